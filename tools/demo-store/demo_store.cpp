/*
 * Runs the store's HTTP side on a TestServer: the constructor registers the API handlers, the
 * update manifest and a static route for each demo and soak file, then lays the soak's faults over
 * the soak routes. The API handlers look tokens up in the catalog or in the soak purchase and
 * answer with JSON whose file addresses are made per reply. Those addresses lead back to the
 * static routes because both sides build the path with the same catalog functions. The public port
 * is read when an address is made, so it can still change after construction.
 */
#include "demo_store.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

TestServer::Response jsonReply(int status, const json& body)
{
    return TestServer::Response{
        status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

TestServer::Response errorReply(int status, const char* message)
{
    return jsonReply(status, json{{"status", "error"}, {"code", status}, {"message", message}});
}

// The value of a query key compared in its decoded form, so "token[]" matches whether the
// client sent the brackets as they are or percent-encoded. The value stays encoded: the
// tokens inside are separated by literal commas, and each is decoded on its own.
std::optional<QString> encodedValue(const QUrlQuery& query, const QString& key)
{
    // Both lists come from the same query, so index i names the same pair in each: the decoded
    // list finds the key, the encoded one supplies the value. When a key is repeated, its first
    // occurrence wins.
    const auto decoded = query.queryItems(QUrl::FullyDecoded);
    const auto encoded = query.queryItems(QUrl::FullyEncoded);
    for (int i = 0; i < decoded.size() && i < encoded.size(); ++i) {
        if (decoded[i].first == key)
            return encoded[i].second;
    }
    return std::nullopt;
}

QStringList splitTokens(const QString& encoded)
{
    QStringList tokens;
    // Splitting comes before decoding, so an encoded comma stays inside its token: "a%2Cb,c" gives
    // "a,b" and "c". An empty part is kept as an empty token.
    for (const QString& part : encoded.split(QLatin1Char(',')))
        tokens << QUrl::fromPercentEncoding(part.toUtf8());
    return tokens;
}

// An entity tag from size and modification time in hex, with the quotes that HTTP requires: 4096
// bytes changed at 255 ms after the epoch give "1000-ff". A file that is made again gets another
// tag, so a client can tell that its partial copy no longer fits.
QByteArray fileTag(const QString& path)
{
    const QFileInfo info(path);
    return "\"" + QByteArray::number(info.size(), 16) + "-" +
           QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16) + "\"";
}

} // namespace

// The media files must exist by now, since their tags are computed here, once. `media` is used
// only during construction, while the handlers keep `this` and read the members at each request.
DemoStore::DemoStore(const DemoMedia& media, Soak soak, QObject* parent)
    : QObject(parent), m_publicPort(m_server.port()), m_soak(std::move(soak))
{
    m_server.serveHandler(QStringLiteral("/v4/downloader/info"),
                          [this](const TestServer::Request& r) { return purchaseInfo(r); });
    m_server.serveHandler(QStringLiteral("/v4/downloader/info/track"),
                          [this](const TestServer::Request& r) { return trackInfo(r); });
    // An update manifest that never offers an update: it names the first release, so the
    // program's check at start succeeds quietly instead of failing on an unreachable server.
    m_server.serveHandler(QStringLiteral("/updates.json"), [this](const TestServer::Request&) {
        const QString installer =
            QStringLiteral("http://127.0.0.1:%1/cdn/downloader_update.exe").arg(m_publicPort);
        return jsonReply(200, json{{"version", "1.0.0"}, {"installer", installer.toStdString()}});
    });

    // Static files with validators, so that an interrupted download resumes with a range.
    auto serve = [this](const QString& path, const QString& file, const QByteArray& type) {
        TestServer::Route& route = m_server.serveFile(path, file);
        route.contentType = type;
        route.etag = fileTag(file);
    };
    // The const reference gives both pointers in the loop below the same type, which the braced
    // list needs; pointers also spare a copy of the catalogs.
    const std::vector<DemoAlbum>& soakAlbums = m_soak.albums;
    for (const auto* albums : {&demoCatalog(), &soakAlbums}) {
        for (const auto& album : *albums) {
            for (const auto& track : album.tracks)
                serve(trackPath(track), media.trackFile(track), "audio/flac");
            serve(coverPath(album), media.coverFile(album), "image/jpeg");
            if (album.bookletId)
                serve(bookletPath(album), media.bookletFile(album), "application/pdf");
        }
    }
    // The map points into m_soak.albums, so it is filled after the soak was moved into the member,
    // and that vector must not change afterwards.
    for (const auto& album : m_soak.albums) {
        for (const auto& track : album.tracks)
            m_soakTracks.insert(track.trackToken, &track);
    }
    // Has to follow the loops above, as it alters the routes they registered.
    injectFaults(media);

    connect(&m_server, &TestServer::requestReceived, this, [](const TestServer::Request& r) {
        // Paths only: queries hold purchase tokens and signatures.
        const QByteArray range = r.header("range");
        std::fprintf(stderr, "demo-store: %s %s%s\n", r.method.constData(), qPrintable(r.path),
                     range.isEmpty() ? ""
                                     : qPrintable(QStringLiteral(" (%1)").arg(QString::fromLatin1(range))));
        std::fflush(stderr);
    });
}

void DemoStore::injectFaults(const DemoMedia& media)
{
    // Draws run in album and track order, so the same seed, albums and percentage give the same
    // faults. A healthy file uses one draw and a faulty one two, so another percentage also shifts
    // the draws of the files that follow.
    QRandomGenerator random(m_soak.seed);
    for (const auto& album : m_soak.albums) {
        for (const auto& track : album.tracks) {
            // bounded(100) gives 0 to 99: at 0 percent no file is faulty, at 100 every one is.
            if (int(random.bounded(100)) >= m_soak.faultPercent)
                continue;
            const QString path = trackPath(track);
            TestServer::Route& route = m_server.route(path);
            // Stalls cost the client its whole time-out, so they are the rare kind.
            const int kind = int(random.bounded(100));
            // Of 100 possible draws, 0 to 47 drop the connection, 48 to 95 answer 503 and 96 to 99
            // stall.
            if (kind < 48) {
                route.closeAfterBytes = QFileInfo(media.trackFile(track)).size() / 2;
                ++m_faults.drops;
            } else if (kind < 96) {
                // This fault is limited by its own count, so the handler below has only the other
                // two kinds to undo.
                route.failFirst = 1;
                route.failStatus = 503;
                ++m_faults.errors;
            } else {
                route.stall = TestServer::Stall::AfterHeaders;
                ++m_faults.stalls;
            }
            m_faultyRequests.insert(path, 0);
        }
    }
    // Told before the answer is made: from its second request on, a faulty file is served well.
    connect(&m_server, &TestServer::requestReceived, this, [this](const TestServer::Request& r) {
        // The count starts at 0: the first request makes it 1 and meets the fault, the second
        // makes it 2 and clears the route, and later ones change nothing more. Paths without a
        // fault are not in the map.
        const auto it = m_faultyRequests.find(r.path);
        if (it == m_faultyRequests.end() || ++*it != 2)
            return;
        TestServer::Route& route = m_server.route(r.path);
        route.closeAfterBytes = -1;
        route.stall = TestServer::Stall::None;
    });
}

QUrl DemoStore::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/v4").arg(m_publicPort));
}

void DemoStore::serveFFMpegArchive(const QString& file)
{
    TestServer::Route& route = m_server.serveFile(QStringLiteral("/downloads/ffmpeg-win64.zip"), file);
    route.contentType = "application/zip";
    route.etag = fileTag(file);
}

QUrl DemoStore::ffmpegArchiveUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/downloads/ffmpeg-win64.zip").arg(m_publicPort));
}

// The address is stamped one hour ahead and carries a random 64-bit number as its signature, so
// two replies for the same file differ in their query but not in their path. The global generator
// is separate from the seeded one that picks the faults.
QString DemoStore::signedAddress(const QString& path) const
{
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + 3600;
    const QString signature = QString::number(QRandomGenerator::global()->generate64(), 16);
    return QStringLiteral("http://127.0.0.1:%1%2?expires=%3&sig=%4")
        .arg(m_publicPort)
        .arg(path)
        .arg(expires)
        .arg(signature);
}

TestServer::Response DemoStore::purchaseInfo(const TestServer::Request& request) const
{
    if (request.method != "GET")
        return errorReply(405, "only GET is served here");
    const auto value = encodedValue(request.query, QStringLiteral("token[]"));
    if (!value || value->isEmpty())
        return errorReply(400, "no purchase token given");
    // The reply is an array even for a single token, in the order the tokens were asked for; a
    // token given twice yields two records.
    json reply = json::array();
    for (const QString& token : splitTokens(*value)) {
        // All soak albums go into one record. Without a soak on offer, the token takes the
        // ordinary lookup below.
        if (token == QLatin1String(kSoakToken) && !m_soak.albums.empty()) {
            reply.push_back(purchaseRecord(token, m_soak.albums,
                                           [this](const QString& path) { return signedAddress(path); }));
            continue;
        }
        const DemoAlbum* album = findPurchase(token);
        // One unknown token fails the whole request; the records gathered so far are discarded.
        if (!album)
            return errorReply(404, "unknown purchase token");
        reply.push_back(purchaseRecord(*album, [this](const QString& path) { return signedAddress(path); }));
    }
    return jsonReply(200, reply);
}

TestServer::Response DemoStore::trackInfo(const TestServer::Request& request) const
{
    if (request.method != "GET")
        return errorReply(405, "only GET is served here");
    const auto value = encodedValue(request.query, QStringLiteral("trackToken"));
    if (!value || value->isEmpty())
        return errorReply(400, "no track token given");
    const QString token = QUrl::fromPercentEncoding(value->toUtf8());
    // A soak track wins over a catalog track with the same token. The catalog lookup is the
    // fallback value and runs in either case; null from it leads to the 404.
    const DemoTrack* track = m_soakTracks.value(token, findTrackToken(token));
    if (!track)
        return errorReply(404, "unknown track token");
    return jsonReply(200, json{{"url", signedAddress(trackPath(*track)).toStdString()}});
}
