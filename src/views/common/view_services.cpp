/*
 * Holds the single set of services, created empty on first use.
 */
#include "views/common/view_services.h"

ViewServices& viewServices()
{
    static ViewServices services;
    return services;
}
