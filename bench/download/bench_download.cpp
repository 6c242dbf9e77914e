// Downloads a list of addresses into a folder with DownloadManager at a given limit, and says
// how many files finished. Used by run.sh, which times it against curl on the same files.
//
//     bench_download --limit 2 --out /tmp/dir URL...
//     bench_download --limit 2 --out /tmp/dir --list urls.txt
//     bench_download --read-buffer 1048576 ...   (bytes a transfer may hold in memory)
//     bench_download --bandwidth 10000000 ...    (bytes per second for all transfers together)
//     bench_download --ca-file cert.pem ...      (trusts that certificate too, for a test server)

#include "engine/download_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTextStream>
#include <QUrl>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int limit = 2;
    qint64 readBuffer = 0;
    qint64 bandwidth = 0;
    QString out;
    QStringList urls;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--limit" && i + 1 < args.size()) {
            limit = args[++i].toInt();
        } else if (args[i] == "--read-buffer" && i + 1 < args.size()) {
            readBuffer = args[++i].toLongLong();
        } else if (args[i] == "--bandwidth" && i + 1 < args.size()) {
            bandwidth = args[++i].toLongLong();
        } else if (args[i] == "--ca-file" && i + 1 < args.size()) {
            const auto certificates = QSslCertificate::fromPath(args[++i]);
            if (certificates.isEmpty()) {
                std::fprintf(stderr, "no certificate in %s\n", qPrintable(args[i]));
                return 2;
            }
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(certificates);
            QSslConfiguration::setDefaultConfiguration(tls);
        } else if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--list" && i + 1 < args.size()) {
            QFile list(args[++i]);
            if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(list.fileName()));
                return 2;
            }
            QTextStream in(&list);
            while (!in.atEnd()) {
                const QString line = in.readLine().trimmed();
                if (!line.isEmpty())
                    urls << line;
            }
        } else {
            urls << args[i];
        }
    }
    if (out.isEmpty() || urls.isEmpty() || limit < 1) {
        std::fprintf(stderr, "usage: bench_download --limit N --out DIR (URL... | --list FILE)\n");
        return 2;
    }
    QDir().mkpath(out);

    DownloadManager manager;
    manager.setMaxConcurrentDownloads(limit);
    if (readBuffer > 0) {
        DownloadTuning tuning = manager.tuning();
        tuning.readBufferBytes = readBuffer;
        manager.setTuning(tuning);
    }
    if (bandwidth > 0)
        manager.setBandwidthLimit(bandwidth);
    int finished = 0, failed = 0;
    QObject::connect(&manager, &DownloadManager::taskStream, &app, [&](std::shared_ptr<DownloadTask> task) {
        QObject::connect(task.get(), &DownloadTask::stateChanged, &app, [&](DownloadState state) {
            if (state == DownloadState::finished)
                ++finished;
            else if (state == DownloadState::failed || state == DownloadState::canceled)
                ++failed;
            if (finished + failed == urls.size())
                app.quit();
        });
    });
    // The transfers' own time, without the process's start: what a rate limit is judged by.
    QElapsedTimer transfer;
    transfer.start();
    for (const QString& url : urls) {
        DownloadJob job;
        job.url = url;
        job.path = QDir(out).filePath(QUrl(url).fileName());
        manager.addJob(job);
    }
    app.exec();
    std::printf("finished %d, failed %d\ntransfer %.3f s\n", finished, failed, transfer.nsecsElapsed() / 1e9);
    return failed == 0 ? 0 : 1;
}
