/*
 * Holds the one registry of the process, built at first use.
 */
#include "base/service_registry.h"

ServiceRegistry& ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}
