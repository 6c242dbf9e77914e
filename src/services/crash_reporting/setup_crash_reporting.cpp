#include "services/crash_reporting/setup_crash_reporting.h"

#include "base/config/app_config.h"
#include "base/task_utils.h"
#include "services/crash_reporting/crash_reporter.h"

int setupCrashReporting(const std::function<int()>& routine)
{
    std::shared_ptr<CrashReporter> reporter;
    const QString address = appConfig().crashDsn.trimmed();
    if (!address.isEmpty()) {
        if (const auto dsn = CrashDsn::parse(address)) {
            reporter = std::make_shared<CrashReporter>(*dsn);
            reporter->attach();
            const QString folder = appState().storeFolder;
            if (!folder.isEmpty()) {
                installFatalHandlers(folder);
                startDetached(reporter->sendPendingReports(folder), QStringLiteral("CrashReporting"),
                              QStringLiteral("Crash reports of earlier runs not sent"));
            }
        } else {
            // Not logged with the address: its user part is the project key.
            getLogger(QStringLiteral("CrashReporting"))
                .warning(QStringLiteral("Crash reporting is off: the project address is not valid"));
        }
    }
    const int result = routine();
    if (reporter) {
        reporter->flush(2000); // the last events of the run, such as the one that ended it
        reporter->detach();
    }
    return result;
}
