/*
 * Runs the demo store as a separate process and checks it over HTTP, both through StoreApiClient
 * and with plain GET requests. One store is started on an empty cache directory before the first
 * test, and the address it prints is the base for the requests that follow. A purchase reply is
 * followed down to the files it names, which are fetched, then examined by ffprobe and ffmpeg or
 * by a small PDF structure check. Both tools must therefore be on the PATH. The last test starts a
 * second store on the same cache directory, so it depends on the first start having filled it.
 */
#include "base/errors.h"
#include "base/http/network_access.h"
#include "shop/store_api_client.h"
#include "support/test_utils.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

using json = nlohmann::json;

namespace {

// The demo store as a user starts it: its own process, its address read from its first line.
struct StoreProcess
{
    QProcess process;
    QUrl baseUrl;
    QByteArray errors; // what it wrote to stderr up to its first line

    // Collects stdout until a full line has arrived, the process has ended or 90 seconds have
    // passed, and takes the address from that line. On false the process may still be running; the
    // destructor then ends it. With the default port 0 the caller learns the real port from
    // baseUrl.
    bool start(const QString& cacheDir, quint16 port = 0)
    {
        process.start(QStringLiteral(ZAVRO_DEMO_STORE), {QStringLiteral("--cache-dir"), cacheDir,
                                                         QStringLiteral("--port"), QString::number(port)});
        if (!process.waitForStarted(10000))
            return false;
        QByteArray out;
        QDeadlineTimer deadline(90000);
        while (!out.contains('\n') && !deadline.hasExpired() && process.state() == QProcess::Running) {
            // Short waits let the loop look again at the deadline and at the process state, so a
            // store that dies early does not cost the full 90 seconds.
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        errors = process.readAllStandardError();
        // With no newline in out, indexOf gives -1 and left an empty array, so the prefix test
        // below fails and start returns false.
        const QByteArray line = out.left(out.indexOf('\n'));
        if (!line.startsWith("BASE_URL "))
            return false;
        // 9 is the length of "BASE_URL ", including its space.
        baseUrl = QUrl(QString::fromUtf8(line.mid(9)));
        return baseUrl.isValid();
    }

    // Also runs when a QVERIFY leaves a test early, so a failed test leaves no store behind.
    ~StoreProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// A status of 0 means that no HTTP status was received, for instance because the connection was
// refused.
struct Fetched
{
    int status = 0;
    QByteArray body;
};

// Turns the asynchronous request into a blocking call by running a local event loop until the
// reply finishes or 20 seconds pass. An empty range sends no Range header and so asks for the
// whole file.
Fetched fetch(const QString& address, const QByteArray& range = {})
{
    QNetworkRequest request{QUrl(address)};
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply* reply = networkAccessManager().get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when fetch returns is
    // dropped with it.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return result;
}

// ffprobe's view of a file's first stream and its duration; empty when it cannot read it.
json probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-show_entries",
                   "stream=codec_name,sample_rate,channels,width,height:format=duration", "-of", "json",
                   path});
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return {};
    // With exceptions turned off, output that is not JSON gives a discarded value, which the next
    // test catches.
    const json out = json::parse(ffprobe.readAllStandardOutput().toStdString(), nullptr, false);
    if (out.is_discarded() || !out.contains("streams") || out["streams"].empty())
        return {};
    json first = out["streams"][0];
    // The duration belongs to the container, not to the stream, so it is copied in to give callers
    // one flat object. It becomes an empty string if ffprobe names none.
    first["duration"] = out.value("format", json::object()).value("duration", "");
    return first;
}

// Decodes every frame of the file, as a converter would; true when ffmpeg finds nothing wrong.
bool decodesCleanly(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    // ffmpeg can report decoding errors and still exit with 0, so at the "error" log level any
    // text on stderr counts as a failure too.
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0 && ffmpeg.readAllStandardError().isEmpty();
}

// A PDF that a reader can open: header, trailer, and a cross-reference table whose every
// entry points at the object it names.
bool isWellFormedPdf(const QByteArray& pdf)
{
    if (!pdf.startsWith("%PDF-1.") || !pdf.trimmed().endsWith("%%EOF"))
        return false;
    const int start = pdf.lastIndexOf("startxref\n");
    if (start < 0)
        return false;
    // 10 is the length of "startxref\n". Text that is not a number gives offset 0, where the file
    // has "%PDF-" and not "xref\n", so the next test rejects it.
    const qsizetype xref = pdf.mid(start + 10).split('\n').value(0).toLongLong();
    if (pdf.mid(xref, 5) != "xref\n")
        return false;
    const QList<QByteArray> lines = pdf.mid(xref).split('\n');
    // The line after "xref" holds the first object number and the count: "0 6" gives 6, which
    // covers object 0 and objects 1 to 5.
    const int count = lines.value(1).split(' ').value(1).toInt();
    if (count < 2 || !pdf.contains("/Root 1 0 R"))
        return false;
    for (int object = 1; object < count; ++object) {
        // lines[0] is "xref", lines[1] the counts and lines[2] the entry of object 0, so object 1
        // is at lines[3]. An entry is 20 bytes with its line end; the split removes the newline
        // and leaves 19, as in "0000000015 00000 n ".
        const QByteArray entry = lines.value(2 + object);
        if (entry.size() != 19 || !entry.endsWith(" n "))
            return false;
        // The first ten digits are a byte offset: the entry above, for object 1, requires "1 0
        // obj" at byte 15.
        if (!pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(object) + " 0 obj"))
            return false;
    }
    return true;
}

} // namespace

class TestDemoStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the store is stopped before its cache
    // directory is removed.
    StoreProcess m_store;

    // Gives a new client per call. The temporary lives to the end of the full expression, so
    // awaitTask has to be in the same expression as the request.
    StoreApiClient client() const { return StoreApiClient(m_store.baseUrl, StoreApiClient::Timeouts{}); }
    // Puts fetched bytes into a file, because probe and decodesCleanly take a path.
    QString saved(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        writeFileBytes(path, bytes);
        return path;
    }

private Q_SLOTS:
    // If a check fails here, Qt Test runs none of the test functions, so they can rely on a valid
    // baseUrl.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_store.start(m_dir.filePath(QStringLiteral("cache"))), m_store.errors.constData());
        QCOMPARE(m_store.baseUrl.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(m_store.baseUrl.path(), QStringLiteral("/v4"));
        // Shows that this start had to fill the cache; the second start is checked for the absence
        // of the same text.
        QVERIFY(m_store.errors.contains("making the demo files"));
    }

    // discPositions holds "disc-position" pairs in sorted order, since purchase sorts what it saw
    // before comparing.
    void purchase_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("discPositions");
        QTest::addColumn<int>("goodies");
        QTest::newRow("album with booklet") << "demo-album"
                                            << "Demo Album" << QStringList{"1-1", "1-2", "1-3"} << 1;
        QTest::newRow("two discs") << "demo-multidisc"
                                   << "Demo Double Album" << QStringList{"1-1", "1-2", "2-1", "2-2"} << 0;
        QTest::newRow("three discs and a booklet")
            << "demo-box"
            << "Demo Box Set" << QStringList{"1-1", "1-2", "2-1", "2-2", "3-1", "3-2"} << 1;
    }

    // The reply is read by the program's own client, and every file it names is what it claims.
    void purchase()
    {
        QFETCH(QString, token);
        QFETCH(QString, title);
        QFETCH(QStringList, discPositions);
        QFETCH(int, goodies);

        const auto tokens = awaitTask(client()._getPurchaseData({token}));
        QVERIFY(tokens.has_value());
        QCOMPARE(tokens->size(), size_t(1));
        const Token& t = tokens->front();
        QCOMPARE(t.purchaseToken, token);
        QCOMPARE(t.metadata.albums.size(), size_t(1));
        const Album& album = t.metadata.albums.front();
        QCOMPARE(album.title, title);
        QCOMPARE(album.tracksCount, qint64(discPositions.size()));
        QCOMPARE(album.goodies.size(), size_t(goodies));

        QStringList seen;
        std::set<QByteArray> digests;
        for (const Track& track : t.metadata.tracks) {
            QCOMPARE(track.album.id, album.id);
            seen << QStringLiteral("%1-%2").arg(*track.trackDisc).arg(*track.trackPosition);
            // The audio is found by track id, so the two lists need not be in the same order.
            const auto audio = std::find_if(t.audios.begin(), t.audios.end(),
                                            [&](const Audio& a) { return a.trackId == track.id; });
            QVERIFY(audio != t.audios.end());
            QCOMPARE(audio->mimeType, QStringLiteral("audio/flac"));
            QVERIFY(audio->trackToken.has_value());
            const QUrl url(*audio->url);
            QVERIFY2(QUrlQuery(url).hasQueryItem(QStringLiteral("sig")), qPrintable(url.toString()));
            QCOMPARE(url.port(), m_store.baseUrl.port());

            const Fetched file = fetch(*audio->url);
            QCOMPARE(file.status, 200);
            const QString path = saved(QStringLiteral("%1.flac").arg(*track.id), file.body);
            const json info = probe(path);
            QCOMPARE(info.value("codec_name", ""), "flac");
            // ffprobe writes the sample rate and the duration as JSON strings but channels and
            // width as numbers, hence the different kinds of default.
            QCOMPARE(info.value("sample_rate", ""), "96000");
            QCOMPARE(info.value("channels", 0), 2);
            QVERIFY(qAbs(QByteArray::fromStdString(info.value("duration", "0")).toDouble() - 4.0) < 0.1);
            QVERIFY(decodesCleanly(path));
            digests.insert(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256));
        }
        // Sorting makes the order of tracks in the reply irrelevant, while a missing or repeated
        // track still fails. It is a text sort, in which "1-10" would come before "1-2", so the
        // expected lists must follow that order.
        seen.sort();
        QCOMPARE(seen, discPositions);
        QCOMPARE(digests.size(), size_t(discPositions.size())); // every track a tone of its own

        const Fetched cover = fetch(*album.image.large);
        QCOMPARE(cover.status, 200);
        const json coverInfo = probe(saved(QStringLiteral("cover.jpg"), cover.body));
        // ffprobe reports a JPEG image as the codec "mjpeg".
        QCOMPARE(coverInfo.value("codec_name", ""), "mjpeg");
        QCOMPARE(coverInfo.value("width", 0), 600);

        for (const Goodie& goodie : album.goodies) {
            QVERIFY(goodie.url.has_value());
            const Fetched booklet = fetch(*goodie.url);
            QCOMPARE(booklet.status, 200);
            QVERIFY2(isWellFormedPdf(booklet.body), booklet.body.left(200).constData());
        }
    }

    // The answers must come in the order of the request.
    void severalTokensInOneRequest()
    {
        const auto tokens = awaitTask(client()._getPurchaseData({"demo-multidisc", "demo-album"}));
        QVERIFY(tokens.has_value());
        QCOMPARE(tokens->size(), size_t(2));
        QCOMPARE((*tokens)[0].purchaseToken, QStringLiteral("demo-multidisc"));
        QCOMPARE((*tokens)[1].purchaseToken, QStringLiteral("demo-album"));
    }

    void unknownTokensFail_data()
    {
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("short link token") << QStringList{"tokenre"};
        // One unknown token fails the whole request, even beside a known one.
        QTest::newRow("one of two unknown") << QStringList{"demo-album", "demo-nothing"};
    }

    void unknownTokensFail()
    {
        QFETCH(QStringList, tokens);
        QVERIFY_THROWS_EXCEPTION(StoreApiError, awaitTask(client()._getPurchaseData(tokens)));
    }

    // A retry asks for a fresh address: same file, newly signed.
    void trackTokenGivesFreshAddress()
    {
        const auto tokens = awaitTask(client()._getPurchaseData({"demo-album"}));
        QVERIFY(tokens.has_value());
        const Audio& audio = tokens->front().audios.at(1);
        const auto fresh = awaitTask(client().getTrackToken({*audio.trackToken}));
        QVERIFY(fresh.has_value());
        const QUrl before(*audio.url), after(*fresh);
        QCOMPARE(after.path(), before.path());
        QVERIFY(after.query() != before.query());
        QCOMPARE(fetch(*fresh).body, fetch(*audio.url).body);

        QVERIFY_THROWS_EXCEPTION(StoreApiError, awaitTask(client().getTrackToken({"trk-unknown"})));
    }

    // 206 is HTTP's status for partial content. The tail must equal the whole file from byte 1000
    // on, counted from 0.
    void fileResumesFromAnOffset()
    {
        const auto tokens = awaitTask(client()._getPurchaseData({"demo-multidisc"}));
        QVERIFY(tokens.has_value());
        const QString address = *tokens->front().audios.front().url;
        const Fetched whole = fetch(address);
        const Fetched tail = fetch(address, "bytes=1000-");
        QCOMPARE(tail.status, 206);
        QCOMPARE(tail.body, whole.body.mid(1000));
    }

    // A second start reuses the cache and can take a port the user names.
    void secondStartReusesCacheOnNamedPort()
    {
        const QString cache = m_dir.filePath(QStringLiteral("cache"));
        const QFileInfoList files = QDir(cache + QStringLiteral("/v1")).entryInfoList(QDir::Files);
        // The albums in purchase_data have 3 + 4 + 6 = 13 tracks but need only 9 tone files, so
        // some albums share tones.
        QCOMPARE(files.size(), 14); // 9 tones (one file per pitch), 3 covers, 2 booklets
        const quint16 port = unusedLocalPort();
        StoreProcess second;
        QVERIFY2(second.start(cache, port), second.errors.constData());
        QCOMPARE(second.baseUrl.port(), int(port));
        QVERIFY(!second.errors.contains("making the demo files"));
        for (const QFileInfo& f : files)
            QCOMPARE(QFileInfo(f.filePath()).lastModified(), f.lastModified());

        const auto tokens = awaitTask(StoreApiClient(second.baseUrl, {})._getPurchaseData({"demo-album"}));
        QVERIFY(tokens.has_value());
        const QString address = *tokens->front().audios.front().url;
        // File addresses must lead to the store that answered, not to the first one, which is
        // still running on its own port.
        QCOMPARE(QUrl(address).port(), int(port));
        const Fetched file = fetch(address);
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body, readFileBytes(cache + QStringLiteral("/v1/tone-262hz-4s.flac")));
    }
};

QTEST_MAIN(TestDemoStore)
#include "test_demo_store.moc"
