#include "views/settings/settings_network_controller.h"

#include "model/local/settings.h"

SettingsNetworkController::SettingsNetworkController(QObject* parent) : SettingsController(parent)
{
    if (const Settings* s = settings())
        m_limitChoice = s->simultaneousDownload.value_or(0);
}

void SettingsNetworkController::updateSimultaneousDownloads(int count)
{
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
