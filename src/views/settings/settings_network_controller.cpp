/*
 * Keeps the number of parallel downloads and the bandwidth limit in step between the view, the
 * settings record and the download service. The download count is saved here and then passed to
 * the service, whereas the limit is left to the service when there is one.
 */
#include "views/settings/settings_network_controller.h"

#include "model/local/bandwidth_limit.h"
#include "model/local/settings.h"

SettingsNetworkController::SettingsNetworkController(QObject* parent) : SettingsController(parent)
{
    if (const Settings* s = settings()) {
        m_limitChoice = s->simultaneousDownload.value_or(0);
        // The limit is held in bytes per second and shown in decimal megabytes: 5,000,000 bytes
        // become 5.0. Without a limit the member stays 0.
        if (const auto bytes = bandwidthLimitBytesPerSecond(s->bandwidthLimit))
            m_bandwidthLimit = double(*bytes) / 1e6;
    }
}

void SettingsNetworkController::updateSimultaneousDownloads(int count)
{
    // Only new choices are limited to 1 to 5; the constructor takes over the stored number
    // unchecked.
    if (count < 1 || count > 5)
        return;
    if (m_limitChoice != count) {
        m_limitChoice = count;
        Q_EMIT limitChoiceChanged();
    }
    if (Settings* s = settings())
        s->simultaneousDownload = count;
    save();
    if (auto downloads = services().downloads)
        run(downloads->updateConcurrentDl(count), "Changing the number of downloads failed");
}

void SettingsNetworkController::updateBandwidthLimit(double megabytesPerSecond)
{
    // Negative input and NaN both fail the comparison and become 0. So -3 is shown as 0 and passed
    // on as no limit, while 5 is passed on as 5.
    const double value = megabytesPerSecond > 0 ? megabytesPerSecond : 0;
    if (m_bandwidthLimit != value) {
        m_bandwidthLimit = value;
        Q_EMIT bandwidthLimitChanged();
    }
    const std::optional<double> limit = value > 0 ? std::optional<double>(value) : std::nullopt;
    if (auto downloads = services().downloads) {
        // The service applies the limit and stores it.
        run(downloads->updateBandwidthLimit(limit), "Changing the bandwidth limit failed");
    } else if (Settings* s = settings()) {
        s->bandwidthLimit = bandwidthLimitText(limit);
        save();
    }
}
