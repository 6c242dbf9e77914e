#pragma once

#include "base/service_registry.h"

#include <memory>

class LocalStore;
class UserInteraction;

// Registers the six services, each built at its first lookup and initialised without the
// caller waiting: DatabaseService, AnalyticsService, DownloadService, AudioConvertService,
// TagManagerService, StartupService. The user-interaction channel is registered as it is.
struct ServicesBindings
{
    static void dependencies(ServiceRegistry& registry, std::shared_ptr<LocalStore> store,
                             std::shared_ptr<UserInteraction> user);
};
