#include "views/settings/settings_controller.h"

#include "base/task_utils.h"
#include "model/local/settings.h"

namespace {
const QString kLogger = QStringLiteral("SettingsController");
} // namespace

SettingsController::SettingsController(QObject* parent) : BaseController(parent)
{
    // Fields never stored fall back to the same values as the member initialisers, which also
    // apply when there is no record.
    if (const Settings* s = settings()) {
        m_openAtLogin = s->openWithOS.value_or(false);
        m_coverAsFile = s->coverDownload.value_or(true);
        m_goodiesEnabled = s->goodiesDownload.value_or(true);
    }
    getLogger(kLogger).finest(QStringLiteral("init done"));
}

void SettingsController::setSelectedSection(int section)
{
    if (section < 1 || section > 4 || section == m_selectedSection)
        return;
    m_selectedSection = section;
    Q_EMIT selectedSectionChanged();
}

Settings* SettingsController::settings() const
{
    // The pointer is borrowed from the database service, so callers fetch it anew for each
    // operation and do not keep it.
    return services().database ? services().database->settings.get() : nullptr;
}

void SettingsController::save()
{
    run(saveAndWait(), "Saving the settings failed");
}

QCoro::Task<> SettingsController::saveAndWait()
{
    // The local copy of the pointer holds the service across the suspension. Without a database
    // the task ends at once and nothing is saved.
    if (auto database = services().database)
        co_await database->saveSettings();
}

void SettingsController::run(QCoro::Task<> task, const char* what)
{
    startDetached(std::move(task), kLogger, QString::fromLatin1(what));
}

void SettingsController::setFlag(bool& field, bool value, void (SettingsController::*signal)())
{
    // Stopping on an equal value keeps bindings from being re-evaluated for nothing; the member
    // pointer lets one helper serve several signals.
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*signal)();
}
