/*
 * Keeps the process in the event loop, then lets a running history read end, flushes the store,
 * logs its figures and settles the exit status, in that order.
 */
#include "app/run_to_end.h"

#include "base/logging/logger.h"
#include "services/startup/startup_service.h"
#include "storage/local_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <cstdio>

int runToEnd(LocalStore& store, StartupService* startup)
{
    const int status = QCoreApplication::exec();
    if (startup && startup->isReadingHistory()) {
        // The main loop has returned, so a second one must run for the signal to arrive; it ends
        // whether the read succeeded or failed.
        QEventLoop wait;
        QObject::connect(startup, &StartupService::historyReadFinished, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // The flush stands first in the condition so that it runs whatever the status: a failed write
    // turns 1 into 74, but 3 stays 3 and prints nothing here.
    if (!finishStore(store) && (status == 0 || status == 1)) {
        std::fprintf(stderr, "error: the download queue cannot be saved: %s\n",
                     qPrintable(store.failure().value_or(QString())));
        return kExitStoreFailure;
    }
    return status;
}

bool finishStore(LocalStore& store)
{
    // Flushed before the figures are logged, so that they include this last write.
    const bool written = store.flushNow();
    const Logger& log = getLogger(QStringLiteral("LocalStore"));
    log.info(
        QStringLiteral("Longest store work on the UI thread: %1 us").arg(LocalStore::longestUiWorkMicros()));
    log.info(QStringLiteral("Store file written %1 times, %2 bytes")
                 .arg(store.flushCount())
                 .arg(store.bytesWritten()));
#ifdef Q_OS_LINUX
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly)) {
        const QByteArray text = io.readAll();
        const qsizetype at = text.indexOf("wchar: ");
        // With "rchar: 9\nwchar: 512\n", `at` is 9 and the line break is at 19: 19 - 9 - 7 leaves
        // the 3 digits "512".
        if (at >= 0)
            log.info(QStringLiteral("Process I/O at exit: wchar=") +
                     QString::fromLatin1(text.mid(at + 7, text.indexOf('\n', at) - at - 7)));
    }
#endif
    return written;
}
