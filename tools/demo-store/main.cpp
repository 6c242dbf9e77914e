// zavro-demo-store: a local music store with two demo purchases, for trying the downloader
// without an account. Prints "BASE_URL <address>" once it serves, then runs until killed.
// The same server answers "/updates.json" (no update on offer) beside that address.

#include "demo_media.h"
#include "demo_store.h"
#include "port_relay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

// Turns the command line into a running demo store: it checks the options, makes the missing media
// files, builds the store, puts a relay in front when a port was named, and prints the addresses
// before entering the event loop. The order matters: the hi-res album must join the catalog before
// anything reads it, the files must exist before the store computes their tags, and the public
// port must be set before an address is printed. Exit code 2 means a bad argument, 1 that the
// files could not be made or the port could not be opened.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zavro-demo-store"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the store's downloader API on 127.0.0.1 for the purchase links "
                       "zvrdl://demo-album/, zvrdl://demo-multidisc/ and zvrdl://demo-box/."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    // The generic cache location is shared by all programs, so the store adds a folder of its own.
    const QString defaultCache = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                                     .filePath(QStringLiteral("zavro-demo-store"));
    const QCommandLineOption cacheOption(
        QStringLiteral("cache-dir"),
        QStringLiteral("Folder for the generated demo files (default: %1).").arg(defaultCache),
        QStringLiteral("DIR"), defaultCache);
    const QCommandLineOption soakOption(
        QStringLiteral("soak-albums"),
        QStringLiteral("Also sell the purchase zvrdl://soak/: N albums of 12 one-second tracks."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption faultOption(
        QStringLiteral("soak-faults"),
        QStringLiteral("Percentage of the soak's track files whose first request fails (dropped "
                       "connection, 503, or no answer)."),
        QStringLiteral("PERCENT"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("soak-seed"),
                                        QStringLiteral("Seed that picks the faulty files."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption hiresOption(
        QStringLiteral("hires-album"),
        QStringLiteral(
            "Also sell zvrdl://demo-hires/: eight 24-bit/96 kHz tracks of 40 s (made on first use)."));
    const QCommandLineOption ffmpegOption(
        QStringLiteral("ffmpeg-archive"),
        QStringLiteral("Also serve this ffmpeg archive (zip) for the program to install; its address "
                       "is printed as FFMPEG_ARCHIVE_URL."),
        QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(ffmpegOption);
    parser.addOption(cacheOption);
    parser.addOption(soakOption);
    parser.addOption(faultOption);
    parser.addOption(seedOption);
    const QCommandLineOption hiresTracksOption(QStringLiteral("hires-tracks"),
                                               QStringLiteral("Tracks of the hi-res album (1 to 99)."),
                                               QStringLiteral("N"), QStringLiteral("8"));
    parser.addOption(hiresOption);
    parser.addOption(hiresTracksOption);
    parser.process(app);
    // Without --hires-album the track count has no effect.
    if (parser.isSet(hiresOption))
        offerHiresAlbum(parser.value(hiresTracksOption).toInt());

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The conversion already refuses negative numbers and text; the range check catches numbers
    // such as 70000, which quint16(port) would cut to 4464.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "demo-store: --port needs a number from 0 to 65535\n");
        return 2;
    }

    // Each number has its own flag because a failed conversion returns 0, which would otherwise
    // pass as a valid album count, percentage or seed.
    bool soakOk = false, faultOk = false, seedOk = false;
    const int soakAlbums = parser.value(soakOption).toInt(&soakOk);
    const int faultPercent = parser.value(faultOption).toInt(&faultOk);
    const quint32 seed = parser.value(seedOption).toUInt(&seedOk);
    if (!soakOk || soakAlbums < 0 || soakAlbums > 9999 || !faultOk || faultPercent < 0 ||
        faultPercent > 100 || !seedOk) {
        std::fprintf(stderr,
                     "demo-store: --soak-albums needs 0 to 9999, --soak-faults 0 to 100, --soak-seed a "
                     "number\n");
        return 2;
    }
    DemoStore::Soak soak{soakCatalog(soakAlbums), faultPercent, seed};

    DemoMedia media(parser.value(cacheOption));
    QString error;
    // The soak's albums are handed over as well, since prepare() covers only the demo catalog by
    // itself. On a first run this can take a while, as ffmpeg makes the files.
    if (!media.prepare(&error, soak.albums)) {
        std::fprintf(stderr, "demo-store: %s\n", qPrintable(error));
        return 1;
    }

    // `soak` is moved from here on, so the code below tests the number soakAlbums instead of the
    // album list.
    DemoStore store(media, std::move(soak));
    const QString ffmpegArchive = parser.value(ffmpegOption);
    if (!ffmpegArchive.isEmpty()) {
        if (!QFileInfo(ffmpegArchive).isFile()) {
            std::fprintf(stderr, "demo-store: no file %s\n", qPrintable(ffmpegArchive));
            return 2;
        }
        // The absolute path keeps the route independent of the working directory.
        store.serveFFMpegArchive(QFileInfo(ffmpegArchive).absoluteFilePath());
    }
    if (soakAlbums > 0) {
        const auto& f = store.faultCounts();
        std::fprintf(stderr,
                     "demo-store: soak of %d albums; faulty track files: %d drops, %d 503s, %d stalls\n",
                     soakAlbums, f.drops, f.errors, f.stalls);
    }
    // Declared outside the block so that the relay lives as long as the event loop, and after the
    // store so that it is destroyed first.
    std::unique_ptr<PortRelay> relay;
    // With port 0 there is no relay, and customers talk to the server directly on the free port it
    // took.
    if (port != 0) {
        relay = std::make_unique<PortRelay>(store.serverPort());
        if (!relay->listen(quint16(port))) {
            std::fprintf(stderr, "demo-store: cannot listen on 127.0.0.1:%u: %s\n", port,
                         qPrintable(relay->errorString()));
            return 1;
        }
        // From here on the store writes the relay's port into its addresses. Without this,
        // BASE_URL and the file links would name the server's own port and bypass the one the user
        // chose.
        store.setPublicPort(relay->port());
    }

    std::printf("BASE_URL %s\n", qPrintable(store.baseUrl().toString()));
    if (!ffmpegArchive.isEmpty())
        std::printf("FFMPEG_ARCHIVE_URL %s\n", qPrintable(store.ffmpegArchiveUrl().toString()));
    // Stdout is usually block-buffered when it goes to a pipe, so without the flush a script
    // waiting for BASE_URL would see nothing while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
