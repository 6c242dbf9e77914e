// zavro-demo-store: a local music store with two demo purchases, for trying the downloader
// without an account. Prints "BASE_URL <address>" once it serves, then runs until killed.
// The same server answers "/updates.json" (no update on offer) beside that address.

#include "demo_media.h"
#include "demo_store.h"
#include "port_relay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zavro-demo-store"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the store's downloader API on 127.0.0.1 for the purchase links "
                       "zvrdl://demo-album/ and zvrdl://demo-multidisc/."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QString defaultCache = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                                     .filePath(QStringLiteral("zavro-demo-store"));
    const QCommandLineOption cacheOption(
        QStringLiteral("cache-dir"),
        QStringLiteral("Folder for the generated demo files (default: %1).").arg(defaultCache),
        QStringLiteral("DIR"), defaultCache);
    parser.addOption(portOption);
    parser.addOption(cacheOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "demo-store: --port needs a number from 0 to 65535\n");
        return 2;
    }

    DemoMedia media(parser.value(cacheOption));
    QString error;
    if (!media.prepare(&error)) {
        std::fprintf(stderr, "demo-store: %s\n", qPrintable(error));
        return 1;
    }

    DemoStore store(media);
    std::unique_ptr<PortRelay> relay;
    if (port != 0) {
        relay = std::make_unique<PortRelay>(store.serverPort());
        if (!relay->listen(quint16(port))) {
            std::fprintf(stderr, "demo-store: cannot listen on 127.0.0.1:%u: %s\n", port,
                         qPrintable(relay->errorString()));
            return 1;
        }
        store.setPublicPort(relay->port());
    }

    std::printf("BASE_URL %s\n", qPrintable(store.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
