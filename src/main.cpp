/*
 * Sets up the data folder, the log and the local store in one console run, then exits with 0.
 */
#include "app/command_line.h"
#include "core/config/app_config.h"
#include "core/logging/log_setup.h"
#include "services/database/local_store.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zavro Downloader"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zavro"));
    QCoreApplication::setApplicationVersion(appVersion());

    std::optional<int> exitCode;
    const CommandLine options = CommandLine::parse(QCoreApplication::arguments(), exitCode);
    // A set exit code ends the run here, before the data folder is resolved.
    if (exitCode)
        return *exitCode;

    // Stored first, because the logger and the store are both given this folder.
    appState().storeFolder = resolveDataFolder();
    initLogger(appState().storeFolder);
    LocalStore store(appState().storeFolder);
    store.initialize();
    getLogger(QCoreApplication::applicationName())
        .info(QStringLiteral("Data folder: ") + appState().storeFolder);
    return 0;
}
