#include "app/zvr_listener.h"

#include "core/config/app_config.h"
#include "core/task_utils.h"
#include "services/database/database_service.h"
#include "services/download/download_service.h"
#include "services/startup/startup_service.h"
#include "store/purchase_link.h"

namespace {

// A handed-over link stays stored until its intake has ended (see DatabaseService::keepLink).
QCoro::Task<> takeIn(std::shared_ptr<DownloadService> downloads, QString token)
{
    co_await downloads->updateOrderProducts(token);
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<DatabaseService>())
        registry.find<DatabaseService>()->forgetLink(token);
}

} // namespace

void ZvrListener::onProtocolUrlReceived(const QString& url)
{
    const QString token = getTokenFromUrl(url);
    appState().pendingToken = token;
    auto& registry = ServiceRegistry::instance();
    auto startup = registry.isRegistered<StartupService>() ? registry.find<StartupService>() : nullptr;
    if (!startup || !startup->isReady())
        return;
    if (auto downloads = registry.find<DownloadService>())
        startDetached(takeIn(downloads, token), QStringLiteral("DownloadService"),
                      QStringLiteral("Intake failed"));
}
