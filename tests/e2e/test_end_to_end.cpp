// The real program, run headless against a loopback store, checked as a user would: files,
// folders, tags, decoded audio, the store file and the exit status.
#include "services/service_fixture.h"
#include "support/test_utils.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

using json = nlohmann::ordered_json;

namespace {

// The album texts of the store file's queue. at(), not []: a store written before the queue was
// (a purchase still waiting) has no history yet, and this throws.
json storedAlbumTexts(const QString& dataFolder)
{
    const json store = json::parse(readFileBytes(dataFolder + "/downloader.gs").toStdString());
    return json::parse(json::parse(store.at("history").get<std::string>()).at("albums").get<std::string>());
}

// The titles of the albums the store file's queue holds now; none while it has no queue.
QStringList storedTitles(const QString& dataFolder)
{
    QStringList titles;
    try {
        for (const auto& text : storedAlbumTexts(dataFolder))
            titles << QString::fromStdString(
                json::parse(text.get<std::string>()).at("title").get<std::string>());
    } catch (const std::exception&) {
    }
    return titles;
}

bool runFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The MD5 of the decoded audio as ffmpeg gives it, in one sample format for every file.
QByteArray pcmMd5(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-i", path, "-map", "0:a:0", "-c:a", "pcm_s32le", "-f", "md5", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().trimmed();
}

// What ffmpeg's ebur128 filter gives for the files played one after another: the integrated
// loudness in LUFS and the true peak, linear.
struct FfmpegLoudness
{
    double integrated = 0;
    double truePeak = 0;
};

std::optional<FfmpegLoudness> ffmpegLoudness(const QStringList& paths)
{
    QStringList args{"-nostats", "-hide_banner"};
    QString inputs;
    for (int i = 0; i < paths.size(); ++i) {
        args << "-i" << paths[i];
        inputs += QStringLiteral("[%1:a]").arg(i);
    }
    args << "-filter_complex"
         << inputs + QStringLiteral("concat=n=%1:v=0:a=1,ebur128=peak=true").arg(paths.size()) << "-f"
         << "null"
         << "-";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    const QString out = QString::fromUtf8(p.readAll());
    const QString summary = out.mid(out.lastIndexOf(QStringLiteral("Summary:")));
    const auto integrated = QRegularExpression(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS")).match(summary);
    const auto peak = QRegularExpression(QStringLiteral("Peak:\\s+(-?[0-9.]+) dBFS")).match(summary);
    if (!integrated.hasMatch() || !peak.hasMatch()) {
        qWarning("no loudness summary from ffmpeg:\n%s", qPrintable(summary));
        return std::nullopt;
    }
    return FfmpegLoudness{integrated.captured(1).toDouble(),
                          std::pow(10.0, peak.captured(1).toDouble() / 20.0)};
}

QString toQString(const TagLib::String& s)
{
    return QString::fromStdString(s.to8Bit(true));
}

QString id3Text(TagLib::ID3v2::Tag* tag, const char* description)
{
    if (!tag)
        return {};
    auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, description);
    return frame && frame->fieldList().size() > 1 ? toQString(frame->fieldList()[1]) : QString();
}

// A loudness tag where players look for it in each format: Vorbis comments, ID3v2 TXXX
// frames, MP4 free-form atoms in lower case, WMA attributes. key: "REPLAYGAIN_TRACK_GAIN"...
QString loudnessTag(const QString& path, const QString& key)
{
    const QByteArray name = QFile::encodeName(path);
    const std::string upper = key.toStdString();
    const QString ext = QFileInfo(path).suffix();
    if (ext == "flac") {
        TagLib::FLAC::File f(name.constData());
        const auto fields = f.xiphComment() ? f.xiphComment()->fieldListMap() : TagLib::Ogg::FieldListMap();
        return fields.contains(upper) ? toQString(fields[upper].front()) : QString();
    }
    if (ext == "mp3") {
        TagLib::MPEG::File f(name.constData());
        return id3Text(f.ID3v2Tag(), upper.c_str());
    }
    if (ext == "aif") {
        TagLib::RIFF::AIFF::File f(name.constData());
        return id3Text(f.tag(), upper.c_str());
    }
    if (ext == "wav") {
        TagLib::RIFF::WAV::File f(name.constData());
        return id3Text(f.ID3v2Tag(), upper.c_str());
    }
    if (ext == "m4a") {
        TagLib::MP4::File f(name.constData());
        const auto item = f.tag()->item(("----:com.apple.iTunes:" + key.toLower()).toStdString());
        return item.isValid() ? toQString(item.toStringList().front()) : QString();
    }
    if (ext == "wma") {
        TagLib::ASF::File f(name.constData());
        const auto& attributes = f.tag()->attributeListMap();
        return attributes.contains(upper) ? toQString(attributes[upper].front().toString()) : QString();
    }
    return {};
}

// Every file below `root`, as paths relative to it, sorted.
QStringList tree(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void multiDiscAlbum();
    void killedRunIsCompletedWithoutLink();
    void laterRunCountsEarlierAlbums();
    void endedRunLeavesItsLastStatesInTheStore();
    void runWaitsForAnAutomaticRetry();
    void secondInstanceHandsItsLinkOver();
    void lockedDataFolderIsNeverShared();
    void trackWithoutAddressFailsTheRun();
    void shortLinkReachesStoreAsTokenre();
    void killedAtAnyMomentLosesNothing_data();
    void killedAtAnyMomentLosesNothing();
    void waitingPurchaseSurvivesAKill();
    void storeThatCannotBeWrittenEndsTheRunWithItsStatus();
    void fullDiskAtStartIsSaidAtOnce();
    void startsWhenFFMpegCannotBeInstalled();
    void damagedFileIsFetchedAgainAndComesOutWhole();
    void fileDamagedOnEveryRequestFailsTheTrack();
    void loudnessTagsMatchFfmpeg_data();
    void loudnessTagsMatchFfmpeg();
    void albumLoudnessTakesTracksOfAnEarlierRun();

private:
    // A run of the program with its own data folder and HOME, so nothing touches the user's;
    // headless unless asked for the window (drawn off screen).
    QProcess* start(const QString& root, const QStringList& args,
                    const QList<QPair<QString, QString>>& environment = {}, bool headless = true);
    int finish(QProcess* p, int timeoutMs = 120000);
    // Serves the album of "abc"; gives the purchase reply.
    QByteArray serveAlbum(TestServer& server, int trackDelayMs = 0);
    // The album of serveAlbum as "abc", and a second one, "Second", as "second".
    void serveTwoAlbums(TestServer& server, int trackDelayMs = 0);
    // The music folder a run of these links in turn leaves, made once per list.
    QStringList referenceTree(const QStringList& links);

    QTemporaryDir m_media;
    QMap<int, QByteArray> m_flac;
    QByteArray m_cover;
    TestServer m_server;
    QMap<QString, QStringList> m_references;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_media.isValid());
    for (int i = 1; i <= 4; ++i) {
        const QString path = m_media.filePath(QStringLiteral("t%1.flac").arg(i));
        QVERIFY(
            runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=%1:duration=2").arg(300 + 100 * i),
                       "-ac", "2", "-ar", "44100", "-c:a", "flac", path}));
        m_flac[i] = readFileBytes(path);
    }
    const QString cover = m_media.filePath(QStringLiteral("cover.jpg"));
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x64:duration=1", "-frames:v", "1", cover}));
    m_cover = readFileBytes(cover);
    m_server.serveJson(QStringLiteral("/v4/downloader/info/track"), "{}", 404);
}

void TestEndToEnd::cleanup()
{
    // A failed test must not leave a run behind that talks to the next test's server.
    for (QProcess* p : findChildren<QProcess*>()) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
        delete p;
    }
    m_server.clearRequests();
}

QByteArray TestEndToEnd::serveAlbum(TestServer& server, int trackDelayMs)
{
    for (int i = 1; i <= 4; ++i) {
        auto& route = server.serveBytes(QStringLiteral("/files/%1.flac").arg(i), m_flac[i]);
        route.chunkDelayMs = trackDelayMs;
        route.chunkSize = trackDelayMs ? 2048 : 64 * 1024;
        route.etag = "\"t" + QByteArray::number(i) + '"';
    }
    server.serveBytes(QStringLiteral("/img/cover.jpg"), m_cover);
    server.serveBytes(QStringLiteral("/goodies/booklet.pdf"), "%PDF-1.4\n%%EOF\n");
    const json goodies =
        json::array({json{{"id", 9},
                          {"file_format_id", 21},
                          {"name", "Booklet"},
                          {"description", "Digital Booklet"},
                          {"url", server.url("/goodies/booklet.pdf?sig=g").toString().toStdString()},
                          {"original_url", nullptr}}});
    PurchaseBuilder b(QStringLiteral("abc"));
    b.album(1, QStringLiteral("Two Discs"), server.url(QStringLiteral("/img/cover.jpg?sig=c")).toString(),
            goodies);
    for (int i = 1; i <= 4; ++i) {
        b.track(i, 1, (i - 1) % 2 + 1, (i - 1) / 2 + 1);
        b.audio(i, server.url(QStringLiteral("/files/%1.flac?sig=s%1").arg(i)).toString(), "audio/flac",
                QStringLiteral("tt-%1").arg(i));
    }
    const QByteArray reply = replyOf({b.build()});
    server.serveJson(QStringLiteral("/v4/downloader/info"), reply);
    return reply;
}

void TestEndToEnd::serveTwoAlbums(TestServer& server, int trackDelayMs)
{
    const QByteArray first = serveAlbum(server, trackDelayMs);
    for (int i = 5; i <= 6; ++i) {
        auto& route = server.serveBytes(QStringLiteral("/files/%1.flac").arg(i), m_flac[i - 4]);
        route.chunkDelayMs = trackDelayMs;
        route.chunkSize = trackDelayMs ? 2048 : 64 * 1024;
    }
    PurchaseBuilder b(QStringLiteral("second"));
    b.album(2, QStringLiteral("Second"));
    for (int i = 5; i <= 6; ++i) {
        b.track(i, 2, i - 4);
        b.audio(i, server.url(QStringLiteral("/files/%1.flac?sig=s%1").arg(i)).toString(), "audio/flac",
                QStringLiteral("tt-%1").arg(i));
    }
    const QByteArray second = replyOf({b.build()});
    server.serveHandler(QStringLiteral("/v4/downloader/info"), [first, second](const TestServer::Request& r) {
        TestServer::Response response;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        response.body =
            r.query.queryItemValue(QStringLiteral("token[]")) == QStringLiteral("second") ? second : first;
        return response;
    });
}

QStringList TestEndToEnd::referenceTree(const QStringList& links)
{
    const QString key = links.join(QLatin1Char(' '));
    if (!m_references.contains(key)) {
        QTemporaryDir reference;
        serveTwoAlbums(m_server);
        for (const QString& link : links) {
            if (finish(start(reference.path(), {"--dest", reference.filePath("Music"), link})) != 0)
                return {};
        }
        m_references[key] = tree(reference.filePath("Music"));
    }
    return m_references[key];
}

QProcess* TestEndToEnd::start(const QString& root, const QStringList& args,
                              const QList<QPair<QString, QString>>& environment, bool headless)
{
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    QDir().mkpath(root + QStringLiteral("/run"));
    QFile::setPermissions(root + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!headless)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    const QStringList common{"--data-dir", root + "/data", "--store-url", m_server.url("/v4").toString()};
    p->start(QStringLiteral(ZAVRO_PROGRAM),
             (headless ? QStringList{"--headless"} : QStringList{}) + common + args);
    return p;
}

int TestEndToEnd::finish(QProcess* p, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (p->state() != QProcess::NotRunning && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
        qWarning("program timed out:\n%s", p->readAllStandardOutput().constData());
        return -1;
    }
    if (p->exitCode() != 0) {
        // Kept for the test; standard output is peeked, not read, so a test may still read it.
        p->setProperty("stdout", p->peek(p->bytesAvailable()));
        p->setProperty("stderr", p->readAllStandardError());
        qWarning("stdout:\n%s\nstderr:\n%s", p->property("stdout").toByteArray().constData(),
                 p->property("stderr").toByteArray().constData());
    }
    return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
}

void TestEndToEnd::multiDiscAlbum()
{
    serveAlbum(m_server);
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("Music"));
    QCOMPARE(finish(start(root.path(), {"--dest", music, "--format", "FLAC", "zvrdl://abc/"})), 0);

    const QString album = music + QStringLiteral("/Band, Guest/Two Discs");
    QCOMPARE(tree(music),
             (QStringList{"Band, Guest/Two Discs/1/1-Song 1.flac", "Band, Guest/Two Discs/1/2-Song 2.flac",
                          "Band, Guest/Two Discs/1/folder.jpg", "Band, Guest/Two Discs/2/1-Song 3.flac",
                          "Band, Guest/Two Discs/2/2-Song 4.flac", "Band, Guest/Two Discs/2/folder.jpg",
                          "Band, Guest/Two Discs/folder.jpg",
                          "Band, Guest/Two Discs/goodies/Digital Booklet.pdf"}));
    QVERIFY(!QFileInfo::exists(album + QStringLiteral("/original")));
    QCOMPARE(readFileBytes(album + QStringLiteral("/folder.jpg")), m_cover);

    for (const QString& rel : tree(album)) {
        const QString path = album + QLatin1Char('/') + rel;
        if (!rel.endsWith(QStringLiteral(".flac")))
            continue;
        QVERIFY2(runFfmpeg({"-i", path, "-f", "null", "-"}), qPrintable(path)); // decodes cleanly
        TagLib::FileRef file(path.toUtf8().constData());
        QVERIFY(!file.isNull() && file.tag());
        QCOMPARE(QString::fromStdString(file.tag()->album().to8Bit(true)), QStringLiteral("Two Discs"));
        const auto props = file.file()->properties();
        QVERIFY(props.contains("DISCNUMBER"));
        QCOMPARE(QString::fromStdString(props["DISCTOTAL"].front().to8Bit(true)), QStringLiteral("2"));
    }
    const json albums = storedAlbumTexts(root.filePath("data"));
    QCOMPARE(albums.size(), size_t(1));
    const json stored = json::parse(albums[0].get<std::string>());
    QCOMPARE(stored["currentState"], json("ProductState.finished"));
    // A track's size is taken when its conversion ends; the tags written after it are not
    // counted. The album's size is the sum of its tracks' and its booklet's.
    qint64 total = 15; // the booklet
    for (const auto& t : stored["tracks"]) {
        QCOMPARE(t["currentState"], json("ProductState.finished"));
        total += std::stoll(t["size"].get<std::string>());
    }
    QCOMPARE(stored["size"], json(std::to_string(total)));
}

void TestEndToEnd::killedRunIsCompletedWithoutLink()
{
    QTemporaryDir reference, root;
    serveAlbum(m_server);
    QCOMPARE(finish(start(reference.path(), {"--dest", reference.filePath("Music"), "zvrdl://abc/"})), 0);

    // Slow files: the first run is stopped while a track is half downloaded. Changes reach the
    // store file up to a second after they are made (and later on a busy machine), so each file
    // lasts several seconds: with files of half a second the downloads could all be over before
    // the queue was in the store, and the run then ended without ever being stopped.
    serveAlbum(m_server, 500);
    QProcess* first = start(root.path(), {"--dest", root.filePath("Music"), "zvrdl://abc/"});
    const QString original = root.filePath("Music/Band, Guest/Two Discs/original");
    // Stopped when a track is half downloaded and the queue has reached the store.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(original).entryList({"*.partial"}, QDir::Files).isEmpty() &&
                                 readFileBytes(root.filePath("data/downloader.gs")).contains("Two Discs"),
                             60000);
    // Killed while a partial file with its record holds some of a track.
    QMap<QString, qint64> begun; // partial file name -> bytes it held
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QFileInfo& p : QDir(original).entryInfoList({"*.partial"}, QDir::Files)) {
                if (p.size() > 0 && QFileInfo::exists(p.filePath() + ".meta"))
                    return true;
            }
            return false;
        }(),
        60000);
    first->kill();
    first->waitForFinished();
    for (const QFileInfo& p : QDir(original).entryInfoList({"*.partial"}, QDir::Files)) {
        if (QFileInfo::exists(p.filePath() + ".meta"))
            begun.insert(p.fileName(), p.size());
    }
    QVERIFY(!begun.isEmpty());

    serveAlbum(m_server);
    m_server.clearRequests();
    QCOMPARE(finish(start(root.path(), {})), 0);
    // Each partial file was completed by a ranged request from where it ended.
    QStringList ranges;
    for (const auto& r : m_server.requests()) {
        if (r.method == "GET" && r.hasHeader("range"))
            ranges << r.header("range") + " " + r.header("if-range");
    }
    for (auto it = begun.cbegin(); it != begun.cend(); ++it) {
        if (it.value() == 0)
            continue;
        const QString wanted = QStringLiteral("bytes=%1-").arg(it.value());
        QVERIFY2(std::any_of(ranges.cbegin(), ranges.cend(),
                             [&](const QString& r) { return r.startsWith(wanted); }),
                 qPrintable(it.key() + ": " + wanted + " not in " + ranges.join(", ")));
    }
    QCOMPARE(tree(root.filePath("Music")), tree(reference.filePath("Music")));
    for (const QString& rel : tree(reference.filePath("Music"))) {
        const QByteArray got = readFileBytes(root.filePath("Music/" + rel));
        const QByteArray want = readFileBytes(reference.filePath("Music/" + rel));
        qsizetype at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at])
            ++at;
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1 differs from byte %2 (%3 and %4 bytes): %5 / %6")
                                             .arg(rel)
                                             .arg(at)
                                             .arg(got.size())
                                             .arg(want.size())
                                             .arg(QString::fromLatin1(got.mid(at, 40).toHex()),
                                                  QString::fromLatin1(want.mid(at, 40).toHex()))));
    }
}

// A run lists what it did and what is left undone; finished albums of earlier runs, which a
// loyal customer has by the thousand, are counted, not listed line by line.
void TestEndToEnd::laterRunCountsEarlierAlbums()
{
    serveAlbum(m_server);
    QTemporaryDir root;
    const QStringList args = {"--dest", root.filePath("Music")};
    QProcess* first = start(root.path(), args + QStringList{"zvrdl://abc/"});
    QCOMPARE(finish(first), 0);
    const QByteArray firstOut = first->readAllStandardOutput();
    QVERIFY(firstOut.contains("album Two Discs: finished"));
    QVERIFY(!firstOut.contains("earlier:"));

    QProcess* second = start(root.path(), args);
    QCOMPARE(finish(second), 0);
    const QByteArray out = second->readAllStandardOutput();
    QVERIFY2(!out.contains("Two Discs"), out.constData());
    QVERIFY2(out.contains("earlier: 1 album(s) finished in earlier runs\n"), out.constData());
    QVERIFY2(out.contains("summary: 1 finished, 0 failed, 0 not started"), out.constData());
}

// A request to end (SIGTERM) ends the run in order: what it changed last, a track that was
// downloading, is in the store when the process is gone.
void TestEndToEnd::endedRunLeavesItsLastStatesInTheStore()
{
    QTemporaryDir root;
    serveAlbum(m_server, 500); // the end is asked for while a file is still on its way
    QProcess* run = start(root.path(), {"--dest", root.filePath("Music"), "zvrdl://abc/"});
    const QString original = root.filePath("Music/Band, Guest/Two Discs/original");
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(original).entryList({"*.partial"}, QDir::Files).isEmpty(), 60000);
    ::kill(pid_t(run->processId()), SIGTERM);
    QVERIFY(run->waitForFinished(30000));
    QCOMPARE(run->exitStatus(), QProcess::NormalExit);
    QCOMPARE(run->exitCode(), 128 + SIGTERM);
    const json albums = storedAlbumTexts(root.filePath("data"));
    const json album = json::parse(albums.at(0).get<std::string>());
    QStringList states;
    for (const auto& t : album["tracks"])
        states.append(QString::fromStdString(t["currentState"].get<std::string>()));
    QVERIFY2(states.contains(QStringLiteral("ProductState.downloading")), qPrintable(states.join(' ')));
}

void TestEndToEnd::runWaitsForAnAutomaticRetry()
{
    serveAlbum(m_server);
    m_server.route(QStringLiteral("/files/2.flac")).failFirst = 1;
    m_server.route(QStringLiteral("/files/2.flac")).failStatus = 503;
    QTemporaryDir root;
    // The retry comes five seconds after the failure, with nothing running meanwhile: the run
    // must not take that quiet for the end.
    QCOMPARE(finish(start(root.path(), {"--dest", root.filePath("Music"), "zvrdl://abc/"})), 0);
    QVERIFY(QFileInfo::exists(root.filePath("Music/Band, Guest/Two Discs/1/2-Song 2.flac")));
    QVERIFY(m_server.requests(QStringLiteral("/files/2.flac")).size() >= 2);
}

void TestEndToEnd::secondInstanceHandsItsLinkOver()
{
    serveAlbum(m_server, 30); // keeps the first run busy
    QTemporaryDir root;
    QProcess* first = start(root.path(), {"--dest", root.filePath("Music"), "zvrdl://abc/"});
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(QStringLiteral("/files/1.flac")).isEmpty(), 60000);
    m_server.clearRequests();
    QProcess* second = start(root.path(), {"zvrdl://second/"});
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(second->readAllStandardOutput().contains("handed"));
    // The running program took the link in: its purchase request reaches the store.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(QStringLiteral("/v4/downloader/info")).isEmpty(), 30000);
    QCOMPARE(m_server.requests(QStringLiteral("/v4/downloader/info")).last().query.queryItemValue("token[]"),
             QStringLiteral("second"));
    QCOMPARE(finish(first), 0);
}

void TestEndToEnd::lockedDataFolderIsNeverShared()
{
    serveAlbum(m_server);
    m_server.clearRequests();
    QTemporaryDir root;
    // A program holds the data folder but takes no links (still starting, or hung).
    QVERIFY(QDir().mkpath(root.filePath("data")));
    QLockFile holder(root.filePath("data/instance.lock"));
    QVERIFY(holder.tryLock(0));
    QProcess* p = start(root.path(), {"--dest", root.filePath("Music"), "zvrdl://abc/"});
    QCOMPARE(finish(p), 75);
    QVERIFY(m_server.requests(QStringLiteral("/v4/downloader/info")).isEmpty());
    QVERIFY(!QFileInfo::exists(root.filePath("data/downloader.gs")));
}

void TestEndToEnd::trackWithoutAddressFailsTheRun()
{
    PurchaseBuilder b(QStringLiteral("nourl"));
    b.album(1, QStringLiteral("No Address")).track(1, 1, 1).audio(1, QStringLiteral("unused"));
    json token = b.build();
    token["audios"][0].erase("url");
    m_server.serveJson(QStringLiteral("/v4/downloader/info"), replyOf({token}));
    QTemporaryDir root;
    QProcess* p = start(root.path(), {"--dest", root.filePath("Music"), "zvrdl://nourl/"});
    QCOMPARE(finish(p, 60000), 1);
}

// No ffmpeg on the PATH and its archive out of reach: every start goes on without it. The
// installation's progress callback once corrupted the heap on its way out, in most runs.
void TestEndToEnd::startsWhenFFMpegCannotBeInstalled()
{
    for (int run = 0; run < 6; ++run) {
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.filePath("empty-path")));
        const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(unusedLocalPort());
        QProcess* p = start(root.path(),
                            {"--ffmpeg-archive-url", unreachable + "/ffmpeg.zip", "--update-url",
                             unreachable + "/updates.json"},
                            {{QStringLiteral("PATH"), root.filePath("empty-path")}});
        QCOMPARE(finish(p, 60000), 0);
        QVERIFY((p->readAllStandardOutput() + p->readAllStandardError())
                    .contains("FFMpeg could not be installed"));
    }
}

void TestEndToEnd::shortLinkReachesStoreAsTokenre()
{
    m_server.serveJson(QStringLiteral("/v4/downloader/info"), "{\"error\":\"unknown token\"}", 400);
    m_server.clearRequests();
    QTemporaryDir root;
    QProcess* p = start(root.path(), {"zvrdl:/x"});
    QCOMPARE(finish(p), 3);
    const auto requests = m_server.requests(QStringLiteral("/v4/downloader/info"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].query.queryItemValue("token[]"), QStringLiteral("tokenre"));
}

// A purchase taken in, a queue changed by a link handed over, a link handed over: a run killed
// (a crash, an out-of-memory kill, a power cut) at any of these moments loses none of them. The
// next start, without a link, finishes every album and leaves nothing behind.
void TestEndToEnd::killedAtAnyMomentLosesNothing_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("afterMs");
    QTest::newRow("intake, at its first file") << "intake" << 0;
    QTest::newRow("intake, 0.3 s after its first file") << "intake" << 300;
    QTest::newRow("intake, 0.7 s after its first file") << "intake" << 700;
    QTest::newRow("handover, when it is answered") << "handover" << 0;
    QTest::newRow("handover, 0.3 s after it is answered") << "handover" << 300;
    QTest::newRow("queue change, at the handed album's first file") << "queued" << 0;
    QTest::newRow("queue change, once the store file queues the handed album") << "stored" << 0;
}

void TestEndToEnd::killedAtAnyMomentLosesNothing()
{
    QFETCH(QString, moment);
    QFETCH(int, afterMs);
    const QStringList links =
        moment == "intake" ? QStringList{"zvrdl://abc/"} : QStringList{"zvrdl://abc/", "zvrdl://second/"};
    const QStringList expected = referenceTree(links);
    QVERIFY(!expected.isEmpty());
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("Music"));
    serveTwoAlbums(m_server, 500); // files that last seconds: the run is still busy when killed
    m_server.clearRequests();
    QProcess* first = start(root.path(), {"--dest", music, "zvrdl://abc/"});
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(QStringLiteral("/files/1.flac")).isEmpty(), 60000);
    if (moment != "intake") {
        QProcess* second = start(root.path(), {"zvrdl://second/"});
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardOutput().contains("handed"));
        if (moment == "queued")
            QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(QStringLiteral("/files/5.flac")).isEmpty(), 60000);
        if (moment == "stored")
            QTRY_VERIFY_WITH_TIMEOUT(storedTitles(root.filePath("data")).contains(QStringLiteral("Second")),
                                     60000);
    }
    if (afterMs > 0)
        QTest::qWait(afterMs);
    QCOMPARE(first->state(), QProcess::Running);
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(30000));

    // The same command without a link: a link handed over but not yet taken in has no folder of
    // its own yet and goes where this run puts what it takes in.
    serveTwoAlbums(m_server);
    QCOMPARE(finish(start(root.path(), {"--dest", music})), 0);
    QCOMPARE(tree(music), expected);
    // Each purchase once: a link taken in again after its albums were queued would queue them twice.
    QStringList titles = storedTitles(root.filePath("data"));
    titles.sort();
    const QStringList bought = moment == "intake"
                                   ? QStringList{QStringLiteral("Two Discs")}
                                   : QStringList{QStringLiteral("Second"), QStringLiteral("Two Discs")};
    QCOMPARE(titles, bought);
    QDirIterator left(root.path(), {QStringLiteral("*.partial"), QStringLiteral("*.partial.meta")},
                      QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
}

// A purchase that arrived while the window was open waits there for a format; a crash then
// (SIGKILL) keeps it, although the store's answer used its link up. A later headless run given a
// link that brings nothing still says so; one without a link downloads the waiting album as a
// run given its link would have.
void TestEndToEnd::waitingPurchaseSurvivesAKill()
{
    const QStringList expected = referenceTree({"zvrdl://abc/"});
    QVERIFY(!expected.isEmpty());
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("Music"));
    const QString storeFile = root.filePath(QStringLiteral("data/downloader.gs"));
    const auto waiting = [&storeFile] {
        try {
            const json store = json::parse(readFileBytes(storeFile).toStdString());
            return json::parse(store.at("awaiting").get<std::string>()).contains("albums");
        } catch (const std::exception&) {
            return false;
        }
    };
    serveAlbum(m_server);
    QProcess* window = start(root.path(), {"zvrdl://abc/"}, {}, false);
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), 60000);
    QCOMPARE(window->state(), QProcess::Running);
    ::kill(pid_t(window->processId()), SIGKILL);
    QVERIFY(window->waitForFinished(30000));

    m_server.serveJson(QStringLiteral("/v4/downloader/info"), "{\"error\":\"unknown token\"}", 400);
    QCOMPARE(finish(start(root.path(), {"--dest", music, "zvrdl://nothing/"})), 3);
    QVERIFY(waiting());

    serveAlbum(m_server);
    QCOMPARE(finish(start(root.path(), {"--dest", music})), 0);
    QCOMPARE(tree(music), expected);
    QVERIFY(!waiting());
}

// The store cannot be written any more (the disk filled during the run): the run downloads what
// it was given, says why its work cannot be kept, and ends with its own status; the last good
// files stay whole. With space back, the next run finishes and keeps its work.
void TestEndToEnd::storeThatCannotBeWrittenEndsTheRunWithItsStatus()
{
    SmallDisk disk(4096);
    if (!disk.isValid())
        QSKIP("mounting a small tmpfs needs root here");
    serveAlbum(m_server, 100);
    m_server.clearRequests();
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("Music"));
    const QString data = disk.path() + QStringLiteral("/data");
    auto run = [&](const QStringList& args) {
        return start(root.path(), QStringList{"--data-dir", data, "--dest", music} + args);
    };
    QProcess* full = run({"zvrdl://abc/"});
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(QStringLiteral("/files/1.flac")).isEmpty(), 60000);
    // The queued album was on disk before its first file was asked for.
    QVERIFY(readFileBytes(data + "/downloader.gs").contains("Two Discs"));
    QVERIFY(disk.fill());
    QCOMPARE(finish(full), 74);
    QVERIFY(full->property("stderr").toByteArray().contains(
        "the download queue cannot be saved: no space left on the device"));
    QVERIFY(QFileInfo::exists(music + "/Band, Guest/Two Discs/folder.jpg")); // the downloads ran on
    QVERIFY(readFileBytes(data + "/downloader.gs").contains("Two Discs"));
    QVERIFY(json::accept(readFileBytes(data + "/downloader.gs").toStdString()));
    QVERIFY(json::accept(readFileBytes(data + "/downloader.bak").toStdString()));
    disk.freeSpace();
    serveAlbum(m_server);
    QCOMPARE(finish(run({})), 0);
    const json albums = storedAlbumTexts(data);
    QCOMPARE(albums.size(), size_t(1));
    QCOMPARE(json::parse(albums[0].get<std::string>())["currentState"], json("ProductState.finished"));
}

// A data folder on a full disk is said at once for what it is, not taken for another program
// that does not answer.
void TestEndToEnd::fullDiskAtStartIsSaidAtOnce()
{
    SmallDisk disk(64);
    if (!disk.isValid())
        QSKIP("mounting a small tmpfs needs root here");
    QVERIFY(QDir().mkpath(disk.path() + "/data"));
    QVERIFY(disk.fill());
    QTemporaryDir root;
    QElapsedTimer clock;
    clock.start();
    QProcess* p = start(root.path(), {"--data-dir", disk.path() + "/data", "zvrdl://abc/"});
    QCOMPARE(finish(p), 74);
    QVERIFY(clock.elapsed() < 10000);
    const QByteArray err = p->property("stderr").toByteArray();
    QVERIFY2(err.contains("cannot be written: No space left on device"), err.constData());
    QVERIFY(!err.contains("does not answer"));
}

namespace {

json storedTracks(const QString& dataFolder)
{
    return json::parse(storedAlbumTexts(dataFolder).at(0).get<std::string>()).at("tracks");
}

int getsOf(const TestServer& server, const QString& path)
{
    int n = 0;
    for (const auto& r : server.requests(path))
        n += r.method == "GET" ? 1 : 0;
    return n;
}

} // namespace

// Same length, bytes changed in the middle: no HTTP check sees it, the audio does.
void TestEndToEnd::damagedFileIsFetchedAgainAndComesOutWhole()
{
    serveAlbum(m_server);
    m_server.route(QStringLiteral("/files/2.flac")).damageFirst = 1;
    m_server.serveJson(
        QStringLiteral("/v4/downloader/info/track"),
        QByteArray::fromStdString(
            json{{"url", m_server.url("/files/2.flac?sig=fresh").toString().toStdString()}}.dump()));
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("Music"));
    QProcess* p = start(root.path(), {"--dest", music, "--format", "WAV", "zvrdl://abc/"});
    const int exit = finish(p);
    m_server.serveJson(QStringLiteral("/v4/downloader/info/track"), "{}", 404);
    QCOMPARE(exit, 0);
    const QByteArray out = p->readAllStandardOutput();
    QVERIFY2(out.contains("summary: 1 finished, 0 failed, 0 not started; 4 tracks verified"),
             out.constData());

    // Fetched twice, the second time from the fresh address the track token gave.
    QCOMPARE(getsOf(m_server, QStringLiteral("/files/2.flac")), 2);
    QCOMPARE(m_server.requests(QStringLiteral("/files/2.flac")).last().query.queryItemValue("sig"),
             QStringLiteral("fresh"));
    const QString converted = music + QStringLiteral("/Band, Guest/Two Discs/1/2-Song 2.wav");
    const QByteArray want = pcmMd5(m_media.filePath(QStringLiteral("t2.flac")));
    QVERIFY(!want.isEmpty());
    QCOMPARE(pcmMd5(converted), want);
    for (const auto& t : storedTracks(root.filePath("data")))
        QCOMPARE(t.value("audioVerified", false), true);
}

void TestEndToEnd::fileDamagedOnEveryRequestFailsTheTrack()
{
    serveAlbum(m_server);
    m_server.route(QStringLiteral("/files/2.flac")).damageFirst = 1000;
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("Music"));
    QProcess* p = start(root.path(), {"--dest", music, "--format", "FLAC", "zvrdl://abc/"});
    QCOMPARE(finish(p), 1);
    const QByteArray out = p->readAllStandardOutput();
    QVERIFY2(out.contains("Song 2: error (The store's file for this track is damaged)"), out.constData());
    QVERIFY2(out.contains("album Two Discs: error"), out.constData());
    QVERIFY2(out.contains("3 tracks verified"), out.constData());
    QCOMPARE(getsOf(m_server, QStringLiteral("/files/2.flac")), 2);
    // Nothing of the damaged file reaches the music folder.
    QVERIFY(!QFileInfo::exists(music + QStringLiteral("/Band, Guest/Two Discs/1/2-Song 2.flac")));
    QVERIFY(!QFileInfo::exists(music + QStringLiteral("/Band, Guest/Two Discs/original/2-Song 2.flac")));
    int damaged = 0;
    for (const auto& t : storedTracks(root.filePath("data"))) {
        if (t["trackId"] == "2") {
            QCOMPARE(t["currentState"], json("ProductState.error"));
            QCOMPARE(t.value("storeFileDamaged", false), true);
            QVERIFY(!t.contains("audioVerified"));
            ++damaged;
        } else {
            QCOMPARE(t["currentState"], json("ProductState.finished"));
        }
    }
    QCOMPARE(damaged, 1);
}

void TestEndToEnd::loudnessTagsMatchFfmpeg_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("FLAC") << "FLAC"
                          << "flac";
    QTest::newRow("ALAC") << "ALAC"
                          << "m4a";
    QTest::newRow("AIFF") << "AIFF"
                          << "aif";
    QTest::newRow("WAV") << "WAV"
                         << "wav";
    QTest::newRow("WMA") << "WMA"
                         << "wma";
    QTest::newRow("MP3") << "MP3"
                         << "mp3";
    QTest::newRow("AAC") << "AAC"
                         << "m4a";
}

void TestEndToEnd::loudnessTagsMatchFfmpeg()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    serveAlbum(m_server);
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("Music"));
    QCOMPARE(
        finish(start(root.path(), {"--dest", music, "--format", format, "--loudness-tags", "zvrdl://abc/"})),
        0);

    QStringList sources;
    for (int i = 1; i <= 4; ++i)
        sources << m_media.filePath(QStringLiteral("t%1.flac").arg(i));
    const auto album = ffmpegLoudness(sources);
    QVERIFY(album);
    auto gainOf = [](const QString& text) {
        QRegularExpression form(QStringLiteral("^(-?[0-9]+\\.[0-9]{2}) dB$"));
        const auto m = form.match(text);
        return m.hasMatch() ? std::optional<double>(m.captured(1).toDouble()) : std::nullopt;
    };
    const QString folder = music + QStringLiteral("/Band, Guest/Two Discs/");
    const QStringList files = {"1/1-Song 1", "1/2-Song 2", "2/1-Song 3", "2/2-Song 4"};
    for (int i = 0; i < files.size(); ++i) {
        const QString path = folder + files[i] + QLatin1Char('.') + extension;
        const auto track = ffmpegLoudness({sources[i]});
        QVERIFY(track);
        const auto trackGain = gainOf(loudnessTag(path, "REPLAYGAIN_TRACK_GAIN"));
        QVERIFY2(trackGain, qPrintable(path + ": " + loudnessTag(path, "REPLAYGAIN_TRACK_GAIN")));
        QVERIFY2(
            std::abs(*trackGain - (-18.0 - track->integrated)) <= 0.1,
            qPrintable(
                QStringLiteral("%1: %2 against %3 LUFS").arg(path).arg(*trackGain).arg(track->integrated)));
        const auto albumGain = gainOf(loudnessTag(path, "REPLAYGAIN_ALBUM_GAIN"));
        QVERIFY2(albumGain, qPrintable(path));
        QVERIFY2(std::abs(*albumGain - (-18.0 - album->integrated)) <= 0.1,
                 qPrintable(QStringLiteral("%1: album %2 against %3 LUFS")
                                .arg(path)
                                .arg(*albumGain)
                                .arg(album->integrated)));
        // ffmpeg gives the peak to a tenth of a dB, about 1.2 % of its value.
        const QString peakText = loudnessTag(path, "REPLAYGAIN_TRACK_PEAK");
        QVERIFY2(QRegularExpression(QStringLiteral("^[01]\\.[0-9]{6}$")).match(peakText).hasMatch(),
                 qPrintable(peakText));
        QVERIFY2(
            std::abs(peakText.toDouble() / track->truePeak - 1.0) < 0.012,
            qPrintable(QStringLiteral("%1: peak %2 against %3").arg(path, peakText).arg(track->truePeak)));
        const double albumPeak = loudnessTag(path, "REPLAYGAIN_ALBUM_PEAK").toDouble();
        QVERIFY2(std::abs(albumPeak / album->truePeak - 1.0) < 0.012, qPrintable(path));
    }
}

// A track finished before the program was stopped was measured by that run only: the run that
// completes the album measures it again from its file, so every track gets the same album values.
void TestEndToEnd::albumLoudnessTakesTracksOfAnEarlierRun()
{
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("Music"));
    const QString folder = music + QStringLiteral("/Band, Guest/Two Discs/");
    const QStringList args = {"--dest", music, "--format", "FLAC", "--loudness-tags"};
    serveAlbum(m_server);
    for (int i = 2; i <= 4; ++i) { // all but the first track take minutes
        auto& route = m_server.route(QStringLiteral("/files/%1.flac").arg(i));
        route.chunkSize = 1024;
        route.chunkDelayMs = 500;
    }
    QProcess* first = start(root.path(), args + QStringList{"zvrdl://abc/"});
    // Stopped once the store holds the first track as finished.
    auto firstTrackStored = [&root] {
        try {
            for (const auto& t : storedTracks(root.filePath("data")))
                if (t["trackId"] == "1")
                    return t["currentState"] == "ProductState.finished";
        } catch (const std::exception&) {
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(firstTrackStored(), 60000);
    first->kill();
    first->waitForFinished();
    QVERIFY(loudnessTag(folder + "1/1-Song 1.flac", "REPLAYGAIN_ALBUM_GAIN").isEmpty());

    serveAlbum(m_server);
    m_server.clearRequests();
    QCOMPARE(finish(start(root.path(), args)), 0);
    QCOMPARE(getsOf(m_server, QStringLiteral("/files/1.flac")), 0); // measured from its file
    QStringList sources;
    for (int i = 1; i <= 4; ++i)
        sources << m_media.filePath(QStringLiteral("t%1.flac").arg(i));
    const auto album = ffmpegLoudness(sources);
    QVERIFY(album);
    QStringList gains;
    for (const char* file : {"1/1-Song 1", "1/2-Song 2", "2/1-Song 3", "2/2-Song 4"})
        gains << loudnessTag(folder + file + ".flac", "REPLAYGAIN_ALBUM_GAIN");
    QCOMPARE(gains.count(gains[0]), 4);
    QVERIFY2(std::abs(gains[0].section(' ', 0, 0).toDouble() - (-18.0 - album->integrated)) <= 0.1,
             qPrintable(gains[0]));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
