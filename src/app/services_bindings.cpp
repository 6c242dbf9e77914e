/*
 * Wires the services together by giving the registry one factory per service. Nothing but the user
 * channel is handed over ready-made; a factory looks up what its service needs when it runs, so
 * asking for one service builds those it depends on first. Lookups made while building must not
 * form a circle, which is why two of them are put off in callbacks.
 */
#include "app/services_bindings.h"

#include "services/analytics/analytics_service_impl.h"
#include "services/audio_convert/audio_convert_service_impl.h"
#include "services/database/database_service_impl.h"
#include "services/download/download_service_impl.h"
#include "services/startup/startup_service_impl.h"
#include "services/tag_manager/tag_manager_service_impl.h"

void ServicesBindings::dependencies(ServiceRegistry& registry, std::shared_ptr<LocalStore> store,
                                    std::shared_ptr<UserInteraction> user)
{
    const Logger& log = getLogger(QStringLiteral("Services"));
    log.finest(QStringLiteral("starting services ..."));
    registry.put<UserInteraction>(user);
    auto* r = &registry;
    // The analytics factory is registered only after this one; that works because the lookup waits
    // until the factory runs, not until it is registered.
    registry.lazyPut<DatabaseService>([r, store]() -> std::shared_ptr<DatabaseService> {
        return std::make_shared<DatabaseServiceImpl>(store, r->find<AnalyticsService>());
    });
    registry.lazyPut<AnalyticsService>(
        []() -> std::shared_ptr<AnalyticsService> { return std::make_shared<AnalyticsServiceImpl>(); });
    registry.lazyPut<DownloadService>([r]() -> std::shared_ptr<DownloadService> {
        DownloadServiceImpl::Dependencies deps;
        deps.database = r->find<DatabaseService>();
        deps.analytics = r->find<AnalyticsService>();
        deps.converter = r->find<AudioConvertService>();
        deps.store = std::make_shared<StoreApiClient>();
        deps.user = r->find<UserInteraction>();
        // Handed over as a function, so building the download service does not itself look up the
        // tag manager.
        deps.tagManager = [r] { return r->find<TagManagerService>(); };
        return std::make_shared<DownloadServiceImpl>(std::move(deps));
    });
    registry.lazyPut<AudioConvertService>([r]() -> std::shared_ptr<AudioConvertService> {
        auto service = std::make_shared<AudioConvertServiceImpl>(r->find<AnalyticsService>());
        // The limit is read from the settings at each call, so a later change is seen. Looking the
        // database up here also keeps it out of the converter's construction. Without a database
        // or settings the callback gives no value.
        service->setSettingsLimit([r]() -> std::optional<int> {
            const auto database = r->find<DatabaseService>();
            return database && database->settings ? database->settings->simultaneousConversion : std::nullopt;
        });
        return service;
    });
    registry.lazyPut<TagManagerService>(
        []() -> std::shared_ptr<TagManagerService> { return std::make_shared<TagManagerServiceImpl>(); });
    registry.lazyPut<StartupService>([r]() -> std::shared_ptr<StartupService> {
        return std::make_shared<StartupServiceImpl>(r->find<DatabaseService>(), r->find<DownloadService>());
    });
    log.finest(QStringLiteral("All services registered..."));
}
