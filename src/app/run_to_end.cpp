/*
 * Carries the program from its main loop through shutdown: the main loop runs, a second loop lets
 * a history read in progress end, and only then is the store flushed and its figures logged. The
 * exit status is taken before that wait, so nothing during it changes the result.
 */
#include "app/run_to_end.h"

#include "core/logging/logger.h"
#include "core/storage/local_store.h"
#include "services/startup/startup_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

int runToEnd(LocalStore& store, StartupService* startup)
{
    const int status = QCoreApplication::exec();
    if (startup && startup->isReadingHistory()) {
        // The check above matters: had the signal already been sent, this loop would never quit.
        QEventLoop wait;
        QObject::connect(startup, &StartupService::historyReadFinished, &wait, &QEventLoop::quit);
        wait.exec();
    }
    finishStore(store);
    return status;
}

void finishStore(LocalStore& store)
{
    store.flushNow();
    const Logger& log = getLogger(QStringLiteral("LocalStore"));
    log.info(QStringLiteral("Longest store work on the UI thread: %1 us").arg(StoreUiWork::longestMicros()));
    log.info(QStringLiteral("Store file written %1 times, %2 bytes")
                 .arg(store.flushCount())
                 .arg(store.bytesWritten()));
#ifdef Q_OS_LINUX
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly)) {
        const QByteArray text = io.readAll();
        const qsizetype at = text.indexOf("wchar: ");
        // Without the field, as when the text came back empty, nothing is logged.
        if (at >= 0)
            log.info(QStringLiteral("Process I/O at exit: wchar=") +
                     QString::fromLatin1(text.mid(at + 7, text.indexOf('\n', at) - at - 7)));
    }
#endif
}
