/*
 * Takes the token out of a received link, records it in the shared state and has a ready start-up
 * service take in the queue.
 */
#include "app/zvr_listener.h"

#include "base/config/app_config.h"
#include "base/task_utils.h"
#include "services/database/database_service.h"
#include "services/download/download_service.h"
#include "services/startup/startup_service.h"
#include "shop/purchase_link.h"

void ZvrListener::onProtocolUrlReceived(const QString& url)
{
    const QString token = getTokenFromUrl(url);
    appState().pendingToken = token;
    // Queued before the service is looked up, so a link that finds none ready still waits its
    // turn.
    appState().linkQueue.push_back(token);
    auto& registry = ServiceRegistry::instance();
    auto startup = registry.isRegistered<StartupService>() ? registry.find<StartupService>() : nullptr;
    // Until the start-up check has run, it takes the queue in itself.
    if (startup && startup->isReady())
        startup->takeInQueuedLinks();
}
