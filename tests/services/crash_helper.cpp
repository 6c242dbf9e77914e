// Dies on purpose under the crash-reporting client:
//   zavro_crash_helper <data folder> <project address> segv|throw
#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/logging/logger.h"
#include "services/crash_reporting/setup_crash_reporting.h"

#include <QCoreApplication>
#include <cstring>

namespace {

// A real invalid write, which a sanitizer build must leave to the crash handler rather than
// report itself.
#if defined(__GNUC__)
__attribute__((noinline, no_sanitize("undefined")))
#endif
void writeToNowhere()
{
    // Both volatile: the optimiser may neither tell the pointer is null nor drop the write.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    appState().storeFolder = QString::fromLocal8Bit(argv[1]);
    appConfig().crashDsn = QString::fromLocal8Bit(argv[2]);
    appState().pendingToken = QStringLiteral("purchase0token0secret");
    const bool segv = std::strcmp(argv[3], "segv") == 0;
    return setupCrashReporting([segv]() -> int {
        getLogger(QStringLiteral("DownloadService"))
            .warning(
                QStringLiteral("Get purchases data error for zvrdl://purchase0token0secret/ at "
                               "https://store.example/v4/downloader/info?token[]=purchase0token0secret"));
        getLogger(QStringLiteral("DownloadService"))
            .finest(QStringLiteral("finest lines stay out of reports"));
        if (segv)
            writeToNowhere();
        throw FileError(QStringLiteral("cannot open https://cdn.example/a.flac?sig=purchase0token0secret"));
    });
}
