// Installing ffmpeg from its archive, served over loopback by the test server. The archives
// are built here with libarchive, including the malicious ones.

#include "ffmpeg/archive_extractor.h"
#include "ffmpeg/ffmpeg_configurator.h"
#include "ffmpeg/ffmpeg_helper.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

namespace {

// Filled in by position in the tests, so the order of the fields matters. For a symbolic link
// writeZip() ignores content and mode, which is why the link entries pass an empty body and 0.
struct ZipEntry
{
    QString name;
    QByteArray content;
    int mode = 0644;
    QString symlinkTarget; // set: a symbolic link
};

// Writes names and link targets exactly as given, including ones that climb out of the target
// folder; the tests of bad archives need that. Returns false on the first failure, and the handle
// is closed and freed either way.
bool writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const auto& e : entries) {
        if (!ok)
            break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        if (!e.symlinkTarget.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink_utf8(entry, e.symlinkTarget.toUtf8().constData());
            archive_entry_set_perm(entry, 0777);
            // No data is written for a link here; libarchive stores the target from the entry
            // itself.
            archive_entry_set_size(entry, 0);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, e.mode);
            // The size has to be known before the header is written, and the header has to precede
            // the data.
            archive_entry_set_size(entry, e.content.size());
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        // The call returns the number of bytes written or a negative error, so a short write also
        // counts as a failure. An empty file passes with 0 == 0.
        if (ok && e.symlinkTarget.isEmpty())
            ok = archive_write_data(a, e.content.constData(), size_t(e.content.size())) == e.content.size();
        // Reached after a failed write too, since the loop only breaks at the start of the next
        // round.
        archive_entry_free(entry);
    }
    // The close stands first so that it runs even when ok is already false. It writes the end of
    // the archive, so its failure makes the file unusable.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Used both to build the archive and to work out the expected program folder, so the two stay in
// step.
const char* kLinuxRoot = "ffmpeg-master-latest-linux64-gpl";

// Incompressible bytes, so that the download takes several chunks.
QByteArray padding()
{
    QByteArray bytes;
    // 2048 hashes of 32 bytes make 65536 bytes, at least eight of the 8192-byte chunks that
    // serveZip() sets. Hashing a counter gives the same bytes on each run.
    for (int i = 0; i < 2048; ++i)
        bytes += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256);
    return bytes;
}

// A working ffmpeg for the archive: a script that hands over to the system's.
QList<ZipEntry> goodLinuxEntries()
{
    // The script calls this program by its full path, so the test that runs the installed ffmpeg
    // needs one on the system's PATH. The two programs must stay first in the list:
    // refusesBadArchives_data() takes them as entries 0 and 1.
    const QByteArray real = QStandardPaths::findExecutable("ffmpeg").toUtf8();
    const QString bin = QString(kLinuxRoot) + "/bin/";
    return {
        {bin + "ffmpeg", "#!/bin/sh\nexec '" + real + "' \"$@\"\n", 0755, {}},
        {bin + "ffprobe", "#!/bin/sh\nexit 0\n", 0755, {}},
        {QString(kLinuxRoot) + "/doc/lisez-moi é.txt", "documentation", 0644, {}},
        {QString(kLinuxRoot) + "/bin/ff", {}, 0, "ffmpeg"}, // a link that stays inside
        {QString(kLinuxRoot) + "/doc/padding.bin", padding(), 0644, {}},
    };
}

} // namespace

// Installs into a fresh temporary folder from a fresh server in each test. The tests choose a set
// of entries, serve them with serveZip(), pin the returned checksum through options(), and then
// look at the configurator's answer, the files on disk, the progress reports and the server's hit
// count.
class TestFFMpegConfigurator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void installsFromADownloadedArchive();
    void windowsLayoutAndHalfPresentInstallation();
    void refusesBadArchives_data();
    void refusesBadArchives();
    void failedDownloads_data();
    void failedDownloads();
    void usesAnArchiveLeftByAnEarlierRun();
    void damagedLeftoverIsDeletedAndDownloadedNextTime();
    void systemFFMpegCountsOnLinuxOnly();
    void extractionIsBoundedInSize();

private:
    FFMpegConfiguratorOptions options(const QByteArray& sha) const;
    QByteArray serveZip(const QList<ZipEntry>& entries);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServer> m_server;
    // Filled by the progress callbacks. One test object serves all tests and rows, so init() has
    // to clear it.
    QList<FFMpegProgress> m_reports;
};

void TestFFMpegConfigurator::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<TestServer>();
    m_reports.clear();
    // A real folder without programs, used as the search path so that the system's ffmpeg is not
    // found by accident.
    QVERIFY(QDir().mkpath(m_dir->filePath("empty-path")));
}

void TestFFMpegConfigurator::cleanup()
{
    m_server.reset();
    m_dir.reset();
}

// Keeps the installation inside the temporary folder. Tests that need another search path or
// address change the returned copy before they build a configurator.
FFMpegConfiguratorOptions TestFFMpegConfigurator::options(const QByteArray& sha) const
{
    FFMpegConfiguratorOptions o;
    o.archiveUrl = m_server->url("/ffmpeg.zip");
    o.archiveSha256 = sha;
    o.dataFolder = m_dir->filePath("data");
    o.searchPaths = QStringList{m_dir->filePath("empty-path")};
    return o;
}

// Serves the archive in small chunks (so that progress is reported several times) and gives
// its checksum.
QByteArray TestFFMpegConfigurator::serveZip(const QList<ZipEntry>& entries)
{
    // The archive stays on disk after it is served, so tests can read its size or copy it as a
    // leftover.
    const QString path = m_dir->filePath("served.zip");
    if (!writeZip(path, entries))
        return {};
    const QByteArray bytes = readFileBytes(path);
    auto& route = m_server->serveBytes("/ffmpeg.zip", bytes, "application/zip");
    route.chunkSize = 8192;
    route.chunkDelayMs = 2;
    // Taken from the very bytes that are served. On a failed write the function returns an empty
    // array instead, which the installation test checks for.
    return sha256Hex(bytes);
}

void TestFFMpegConfigurator::installsFromADownloadedArchive()
{
    const QByteArray sha = serveZip(goodLinuxEntries());
    QVERIFY(!sha.isEmpty());
    const qint64 size = readFileBytes(m_dir->filePath("served.zip")).size();
    auto configurator = std::make_shared<FFMpegLinuxConfigurator>(options(sha));
    // Asked before the paths below are dereferenced. Tests that need a path before any other call
    // await initialize() instead.
    QVERIFY(!awaitTask(configurator->isFFMpegPresent()));
    QCOMPARE(*configurator->targetPath(), m_dir->filePath("data/ffmpeg"));
    // Downloaded where only this user can reach the archive, not in the shared temporary folder.
    QCOMPARE(*configurator->tempFolder(), m_dir->filePath("data/ffmpeg-download"));

    QVERIFY(awaitTask(configurator->setupFFMpeg([this](FFMpegProgress p) { m_reports << p; })));

    // Byte progress while the transfer runs, then (0, 0) before and after the extraction. How many
    // byte reports there are depends on how the chunks meet the reads, which a loaded machine
    // merges; at least the last one, with every byte, is always there.
    QVERIFY(m_reports.size() >= 3);
    const FFMpegProgress zero{0, 0};
    QCOMPARE(m_reports.at(m_reports.size() - 1), zero);
    QCOMPARE(m_reports.at(m_reports.size() - 2), zero);
    qint64 previous = 0;
    // Leaves out the two closing zero reports. Received must grow strictly, so a repeated report
    // or one of zero bytes would fail.
    for (int i = 0; i < m_reports.size() - 2; ++i) {
        QCOMPARE(m_reports[i].total, size);
        QVERIFY(m_reports[i].received > previous);
        previous = m_reports[i].received;
    }
    QCOMPARE(previous, size);

    const QString bin = m_dir->filePath("data/ffmpeg/") + kLinuxRoot + "/bin";
    QCOMPARE(*configurator->binFolder(), bin);
    // The archive stored mode 0755; the execute bit has to survive the extraction or the programs
    // could not be started.
    QVERIFY(QFileInfo(bin + "/ffmpeg").isExecutable());
    QVERIFY(QFileInfo(bin + "/ffprobe").isExecutable());
    // The link holds the relative name "ffmpeg"; Qt resolves it against the link's own folder and
    // gives an absolute path.
    QCOMPARE(QFileInfo(bin + "/ff").symLinkTarget(), bin + "/ffmpeg");
    QCOMPARE(readFileBytes(m_dir->filePath("data/ffmpeg/") + kLinuxRoot + "/doc/lisez-moi é.txt"),
             "documentation");
    QVERIFY(QFileInfo::exists(configurator->archiveFile())); // kept after the extraction
    QVERIFY(!(QFileInfo(*configurator->tempFolder()).permissions() &
              (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
               QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
    // The same object answered false before the installation, so that answer must not be kept.
    QVERIFY(awaitTask(configurator->isFFMpegPresent()));
    QCOMPARE(configurator->ffmpegExecutable(), bin + "/ffmpeg");

    // What was installed runs.
    FFMpegHelper helper(configurator);
    FFMpegCommand command;
    // The sound comes from ffmpeg's own generator, so no input file is needed.
    command.inputs = {FFMpegInput{{"-f", "lavfi", "-i", "sine=duration=0.2"}}};
    command.args = {std::make_shared<LogLevelArgument>(), std::make_shared<OverwriteArgument>()};
    command.outputFilepath = m_dir->filePath("tone.flac");
    QCOMPARE(awaitTask(helper.run(command)), std::optional<QString>(command.outputFilepath));
    QVERIFY(QFileInfo(command.outputFilepath).size() > 0);
}

void TestFFMpegConfigurator::windowsLayoutAndHalfPresentInstallation()
{
    const QString root = "ffmpeg-master-latest-win64-gpl/bin/";
    // The contents are plain text because these programs are only looked for and compared, never
    // run.
    const QByteArray sha = serveZip(
        {{root + "ffmpeg.exe", "MZ ffmpeg", 0644, {}}, {root + "ffprobe.exe", "MZ ffprobe", 0644, {}}});
    FFMpegConfiguratorOptions o = options(sha);
    o.searchPaths.reset(); // the system's PATH holds an ffmpeg; on Windows it does not count
    auto configurator = std::make_shared<FFMpegWindowsConfigurator>(o);
    awaitTask(configurator->initialize());
    // The folder name drops the slash that the entry names need at the end of root.
    const QString bin = m_dir->filePath("data/ffmpeg/") + root.chopped(1);
    QCOMPARE(*configurator->binFolder(), bin);

    // ffmpeg.exe without ffprobe.exe is not an installation.
    QVERIFY(writeFileBytes(bin + "/ffmpeg.exe", "old"));
    QVERIFY(!awaitTask(configurator->isFFMpegPresent()));
    QVERIFY(awaitTask(configurator->setupFFMpeg({})));
    // The lone ffmpeg.exe did not count as installed, so the archive was fetched, and just once.
    QCOMPARE(m_server->route("/ffmpeg.zip").hits, 1);
    // Extraction replaces the file that was already there.
    QCOMPARE(readFileBytes(bin + "/ffmpeg.exe"), "MZ ffmpeg");
    QCOMPARE(readFileBytes(bin + "/ffprobe.exe"), "MZ ffprobe");
    QVERIFY(awaitTask(configurator->isFFMpegPresent()));
}

void TestFFMpegConfigurator::refusesBadArchives_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<bool>("pinChecksum"); // false: a different archive's checksum is pinned
    QTest::addColumn<QString>("reason");

    const QString bin = QString(kLinuxRoot) + "/bin/";
    QList<ZipEntry> good = goodLinuxEntries();
    QTest::newRow("wrong checksum") << good << false << "SHA-256 is";
    // Extracted into data/ffmpeg, this entry would land at data/escaped, one of the places the
    // test checks.
    QTest::newRow("../ entry") << (QList<ZipEntry>{good[0], good[1], {"../escaped", "x", 0644, {}}}) << true
                               << "outside the target folder: ../escaped";
    // The entry sits two folders deep and climbs three, so it also ends at data/escaped. The check
    // has to follow the whole path, not just look at its start.
    QTest::newRow("nested ../ entry")
        << (QList<ZipEntry>{good[0], good[1], {bin + "../../../escaped", "x", 0644, {}}}) << true
        << "outside the target folder";
    QTest::newRow("absolute entry") << (QList<ZipEntry>{good[0], good[1], {"/tmp/escaped", "x", 0644, {}}})
                                    << true << "outside the target folder: /tmp/escaped";
    // Backslashes separate names on Windows, so a link climbs there through them as through slashes.
    QTest::newRow("link out with backslashes")
        << (QList<ZipEntry>{good[0], good[1], {bin + "evil", {}, 0, "..\\..\\..\\..\\escaped"}}) << true
        << "link points outside";
    // Links are resolved from their own folder. From data/ffmpeg/<root>/bin four steps up lead to
    // the temporary folder itself, two levels above the target.
    QTest::newRow("link out") << (QList<ZipEntry>{
                                     good[0], good[1], {bin + "evil", {}, 0, "../../../../escaped"}})
                              << true << "link points outside";
    QTest::newRow("absolute link") << (QList<ZipEntry>{
                                          good[0], good[1], {bin + "evil", {}, 0, "/etc/passwd"}})
                                   << true << "link points outside";
    // Read without the links, "here/here/.." stays inside; through them it climbs out.
    QTest::newRow("link out through another link")
        << (QList<ZipEntry>{good[0], good[1], {"here", {}, 0, "."}, {"evil", {}, 0, "here/here/.."}}) << true
        << "link points outside";
    // Following these links never arrives anywhere, so the check must give up and refuse them
    // rather than run on.
    QTest::newRow("links in a loop") << (QList<ZipEntry>{
                                            good[0], good[1], {"a", {}, 0, "b"}, {"b", {}, 0, "a"}})
                                     << true << "link points outside";
    // The checksum matches and the extraction succeeds, but the setup still fails because nothing
    // usable was installed.
    QTest::newRow("no programs") << (QList<ZipEntry>{{"readme.txt", "x", 0644, {}}}) << true
                                 << "extracted without its programs";
}

void TestFFMpegConfigurator::refusesBadArchives()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(bool, pinChecksum);
    QFETCH(QString, reason);

    const QByteArray sha = serveZip(entries);
    // With another archive's checksum pinned, otherwise good entries must be refused.
    auto configurator = std::make_shared<FFMpegLinuxConfigurator>(
        options(pinChecksum ? sha : sha256Hex("a different archive")));
    // Attached before the setup to catch the reason, and removed straight after it so that later
    // messages are not collected.
    auto logs = LogCapture::attach();
    QVERIFY(!awaitTask(configurator->setupFFMpeg([this](FFMpegProgress p) { m_reports << p; })));
    LogHub::instance().removeSink(logs);
    QVERIFY2(logs->contains(reason), qPrintable(reason));

    // The last report is zero on failure as well, so a display does not stay at a half-finished
    // count.
    QCOMPARE(m_reports.last(), (FFMpegProgress{0, 0}));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("escaped")));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("data/escaped")));
    // Refused as a whole: not even the harmless entries were written.
    QVERIFY(!QFileInfo::exists(*configurator->binFolder() + "/ffmpeg"));
    QVERIFY(!awaitTask(configurator->isFFMpegPresent()));
    // Compared as text through QLatin1String, since the tag is a plain C string. The archive
    // without programs is the exception because it passed the checks made before extraction.
    if (QTest::currentDataTag() != QLatin1String("no programs")) {
        // A rejected archive is deleted, so the next start fetches a fresh one.
        QVERIFY(!QFileInfo::exists(configurator->archiveFile()));
        QCOMPARE(logs->count("ffmpeg archive rejected", LogLevel::Severe), 1);
    }
}

void TestFFMpegConfigurator::failedDownloads_data()
{
    QTest::addColumn<QString>("url");
    // "00" tells the test to pin the real checksum of the served archive, so that only the
    // download can be at fault.
    QTest::addColumn<QByteArray>("sha");
    QTest::addColumn<int>("failStatus"); // 0: the route works
    // No route has this path, so the server itself answers 404.
    QTest::newRow("404") << "/missing.zip" << QByteArray("00") << 0;
    QTest::newRow("500") << "/ffmpeg.zip" << QByteArray("00") << 500;
    // A success status is not enough: 204 brings no content and so no archive.
    QTest::newRow("204, not 200") << "/ffmpeg.zip" << QByteArray("00") << 204;
    // Plain http is accepted from the loopback server in the other tests, but not from another
    // host. Names under .invalid never resolve, so no outside machine is contacted.
    QTest::newRow("plain http to a remote host")
        << "http://ffmpeg.invalid/ffmpeg.zip" << QByteArray("00") << 0;
    QTest::newRow("no checksum configured") << "/ffmpeg.zip" << QByteArray() << 0;
}

void TestFFMpegConfigurator::failedDownloads()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, sha);
    QFETCH(int, failStatus);

    const QByteArray realSha = serveZip(goodLinuxEntries());
    if (failStatus) {
        // Only the first request fails; a second would get the archive. The expected failure
        // therefore also shows that the setup does not try again by itself.
        m_server->route("/ffmpeg.zip").failFirst = 1;
        m_server->route("/ffmpeg.zip").failStatus = failStatus;
    }
    FFMpegConfiguratorOptions o = options(sha == "00" ? realSha : sha);
    // A path is served by the local server; anything else is taken as a complete address.
    o.archiveUrl = url.startsWith('/') ? m_server->url(url) : QUrl(url);
    auto configurator = std::make_shared<FFMpegLinuxConfigurator>(o);
    QVERIFY(!awaitTask(configurator->setupFFMpeg([this](FFMpegProgress p) { m_reports << p; })));
    QCOMPARE(m_reports.last(), (FFMpegProgress{0, 0}));
    QVERIFY(!QFileInfo::exists(configurator->archiveFile()));
    QVERIFY(!awaitTask(configurator->isFFMpegPresent()));
    // Nothing half-downloaded is left under any name.
    QCOMPARE(QDir(*configurator->tempFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestFFMpegConfigurator::usesAnArchiveLeftByAnEarlierRun()
{
    const QByteArray sha = serveZip(goodLinuxEntries());
    auto configurator = std::make_shared<FFMpegLinuxConfigurator>(options(sha));
    // Makes the download paths available before the setup has run.
    awaitTask(configurator->initialize());
    // QFile::copy() does not create missing folders.
    QVERIFY(QDir().mkpath(*configurator->tempFolder()));
    QVERIFY(QFile::copy(m_dir->filePath("served.zip"), configurator->archiveFile()));

    QVERIFY(awaitTask(configurator->setupFFMpeg([this](FFMpegProgress p) { m_reports << p; })));
    // No byte reports, since nothing is transferred: just the zero reports before and after the
    // extraction.
    QCOMPARE(m_reports, (QList<FFMpegProgress>{{0, 0}, {0, 0}}));
    QCOMPARE(m_server->route("/ffmpeg.zip").hits, 0);
    QVERIFY(awaitTask(configurator->isFFMpegPresent()));
}

void TestFFMpegConfigurator::damagedLeftoverIsDeletedAndDownloadedNextTime()
{
    const QByteArray sha = serveZip(goodLinuxEntries());
    auto configurator = std::make_shared<FFMpegLinuxConfigurator>(options(sha));
    awaitTask(configurator->initialize());
    QVERIFY(writeFileBytes(configurator->archiveFile(), "PK\x03\x04 cut short"));

    // The run that finds the damaged file only deletes it and fails, without a download. Deleting
    // it is what lets the next run start afresh.
    QVERIFY(!awaitTask(configurator->setupFFMpeg({})));
    QVERIFY(!QFileInfo::exists(configurator->archiveFile()));
    QCOMPARE(m_server->route("/ffmpeg.zip").hits, 0);

    // The next start downloads a good one.
    auto nextStart = std::make_shared<FFMpegLinuxConfigurator>(options(sha));
    QVERIFY(awaitTask(nextStart->setupFFMpeg({})));
    QCOMPARE(m_server->route("/ffmpeg.zip").hits, 1);
    QVERIFY(awaitTask(nextStart->isFFMpegPresent()));
}

void TestFFMpegConfigurator::systemFFMpegCountsOnLinuxOnly()
{
    const QString path = m_dir->filePath("path");
    QVERIFY(QDir().mkpath(path));
    // Returns false if either the write or the permission change fails, so it can be used directly
    // in QVERIFY.
    auto makeExe = [&](const QString& name) {
        return writeFileBytes(path + "/" + name, "#!/bin/sh\n") &&
               QFile::setPermissions(path + "/" + name,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The checksum plays no part, as this test never runs the setup.
    FFMpegConfiguratorOptions o = options("00");
    o.searchPaths = QStringList{path};
    FFMpegLinuxConfigurator linux(o);
    FFMpegWindowsConfigurator windows(o);

    QVERIFY(makeExe("ffmpeg"));
    QVERIFY(!awaitTask(linux.isFFMpegPresent())); // ffprobe missing
    QVERIFY(makeExe("ffprobe"));
    QVERIFY(awaitTask(linux.isFFMpegPresent()));
    // Nothing is installed in the data folder, so the program from the search path is the one to
    // use.
    QCOMPARE(linux.ffmpegExecutable(), path + "/ffmpeg");
    // With both names present in the search path, only ignoring that path can make the Windows
    // answer false.
    QVERIFY(makeExe("ffmpeg.exe") && makeExe("ffprobe.exe"));
    QVERIFY(!awaitTask(windows.isFFMpegPresent()));
}

void TestFFMpegConfigurator::extractionIsBoundedInSize()
{
    const QString zip = m_dir->filePath("big.zip");
    // Zeros compress to almost nothing: a small archive, a large extraction.
    QVERIFY(writeZip(zip, {{"a.bin", QByteArray(600 * 1024, '\0'), 0644, {}},
                           {"b.bin", QByteArray(600 * 1024, '\0'), 0644, {}}}));
    QVERIFY(QFileInfo(zip).size() < 100 * 1024);
    const QString target = m_dir->filePath("out");
    // Each file has 614400 bytes, so one fits below the limit of 1048576 but both together,
    // 1228800, do not. The limit must count the whole extraction, not single entries.
    const ArchiveInstallResult refused = extractZipArchive(zip, target, 1024 * 1024);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.error.contains("more than"), qPrintable(refused.error));
    QVERIFY(!QFileInfo::exists(target + "/b.bin"));
    // With 2097152 bytes allowed, the same archive extracts into the same folder, so the refused
    // attempt leaves nothing behind that gets in the way.
    QVERIFY(extractZipArchive(zip, target, 2 * 1024 * 1024).ok);
    QCOMPARE(QFileInfo(target + "/b.bin").size(), 600 * 1024);
}

QTEST_GUILESS_MAIN(TestFFMpegConfigurator)
#include "test_ffmpeg_configurator.moc"
