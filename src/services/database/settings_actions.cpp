/*
 * Applies settings changes that depend on a condition or reach outside the settings record, as
 * coroutines over a shared DatabaseService. Fields are changed in memory first and then saved by
 * awaiting saveSettings(); without a service or a settings record nothing is changed or saved.
 * Parameters are taken by value, so each coroutine holds its own copies and its share of the
 * service across the await.
 */
#include "services/database/settings_actions.h"

#include "base/logging/logger.h"
#include "platform/platform.h"

namespace {

const Logger& log()
{
    return getLogger(QStringLiteral("SettingsController"));
}

} // namespace

QCoro::Task<bool> setOpenWithOS(std::shared_ptr<DatabaseService> database, bool enabled,
                                QString executablePath)
{
    if (!database || !database->settings)
        co_return false;
    // The system is asked before the field is touched, so a refusal leaves nothing to roll back.
    if (!Platform::current().setStartAtLogin(enabled, executablePath)) {
        log().severe(enabled ? QStringLiteral("Could not register the program to start with the session")
                             : QStringLiteral("Could not remove the program from the session's start-up"));
        co_return false;
    }
    database->settings->openWithOS = enabled;
    co_await database->saveSettings();
    co_return true;
}

QCoro::Task<NamingCheck> saveNamingTemplates(std::shared_ptr<DatabaseService> database,
                                             QString directoryTemplate, QString fileTemplate)
{
    const NamingCheck check = checkNamingTemplates(directoryTemplate, fileTemplate);
    // The check is returned either way: ok() speaks of the templates, not of a save.
    if (!check.ok() || !database || !database->settings)
        co_return check;
    // Both fields are set before the one save, so the templates are saved as a pair.
    database->settings->directoryStructure = directoryTemplate;
    database->settings->fileStructure = fileTemplate;
    co_await database->saveSettings();
    co_return check;
}

QCoro::Task<> restoreDefaultNamingTemplates(std::shared_ptr<DatabaseService> database)
{
    if (!database || !database->settings)
        co_return;
    database->settings->directoryStructure = Settings::defaultDirectoryStructure;
    database->settings->fileStructure = Settings::defaultFileStructure;
    co_await database->saveSettings();
}
