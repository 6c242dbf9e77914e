// The tag writer: its tag file, the installation of the tagger carried inside the program, and
// the run of the tagger in the audio file's folder.

#include "audio_fixtures.h"
#include "base/errors.h"
#include "model/album_model.h"
#include "model/track_model.h"
#include "services/tag_manager/tag_manager_service_impl.h"
#include "support/test_utils.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

AlbumModel sampleAlbum()
{
    AlbumModel album;
    album.id = "a1";
    album.title = "Harbour Songs (Live)";
    // Holds letters outside ASCII, so the tests also cover the encoding of the tag file and of the
    // tags in the audio file.
    album.artist = "Ærø Ensemble, Guest";
    album.trackCount = 12;
    album.cdCount = 2;
    return album;
}

// These values appear again literally in the expected tag file and in the checks on the real
// tagger's result, so a change here has to be made there too.
TrackModel sampleTrack()
{
    TrackModel track;
    track.trackId = "555";
    track.trackTitle = "Suite I. Allegro";
    track.trackNumber = 7;
    track.trackArtist = "Ærø Ensemble";
    track.trackComposer = "J. Composer";
    track.trackGenre = "Jazz";
    track.copyright = "(P) 2019 Label";
    track.trackDisc = 1;
    track.trackWork = "Suite";
    track.releaseDate = "2019";
    track.isrc = "USABC1900007";
    return track;
}

// The first line lets the system run the file through the shell, and the execute bits are added to
// the permissions it already has. Gives false if either step fails.
bool writeScript(const QString& path, const QByteArray& body)
{
    return writeFileBytes(path, "#!/bin/sh\n" + body) &&
           QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

// An album folder in `dir` holding a converted tone for each name, waiting for its tags.
QString folderWithTones(const QTemporaryDir& dir, const QStringList& names)
{
    // An empty result means that the folder or one of the tones could not be made, so callers
    // check isEmpty() before they go on.
    const QString folder = dir.filePath("Artist/Album");
    if (!QDir().mkpath(folder))
        return {};
    for (const QString& name : names) {
        if (!audio::makeTone(folder + "/" + name))
            return {};
    }
    return folder;
}

// Gives the position of the first record that matches in both text and level, or -1. Positions let
// a test compare the order in which lines were logged.
int indexOf(const std::vector<LogRecord>& records, const QString& message, LogLevel level)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].message == message && records[i].level == level)
            return int(i);
    return -1;
}

} // namespace

// The tests get their tagger in different ways. Where the data folder does not exist yet, the
// service installs the real one. runsTheInstalledTaggerInTheAudioFolder() puts a shell script in
// its place beforehand, and missingTaggerAbortsAndKeepsTheTagFile() makes the installation
// impossible.
class TestTagManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tagFileLines_data();
    void tagFileLines();
    void tagFileName();
    void installsAndRunsTheRealTagger();
    void runsTheInstalledTaggerInTheAudioFolder_data();
    void runsTheInstalledTaggerInTheAudioFolder();
    void missingTaggerAbortsAndKeepsTheTagFile();
    void tracksOfOneNumberTaggedAtOnceKeepTheirOwnTags();
    void coverInPlaceIsNeverTakenAway_data();
    void coverInPlaceIsNeverTakenAway();
};

void TestTagManager::tagFileLines_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("sparse"); // no artist, genre, composer, copyright, isrc, work, totals; 0 discs
    // Holds either the whole file or just the title line; tagFileLines() tells them apart by the
    // number of line feeds, 20 or 1.
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("every value") << "Suite I. Allegro" << false
                                 << QByteArray("artist=\"Ærø Ensemble\"\n"
                                               "title=\"Suite I. Allegro\"\n"
                                               "album=\"Harbour Songs (Live)\"\n"
                                               "year=\"2019\"\n"
                                               "track=\"7\"\n"
                                               "genre=\"Jazz\"\n"
                                               "comment=\"\"\n"
                                               "albumArtist=\"Ærø Ensemble, Guest\"\n"
                                               "composer=\"J. Composer\"\n"
                                               "copyright=\"(P) 2019 Label\"\n"
                                               "discnumber=\"1\"\n"
                                               "disctotal=\"2\"\n"
                                               "encodedby=\"\"\n"
                                               "isrc=\"USABC1900007\"\n"
                                               "license=\"\"\n"
                                               "picture=\"folder.jpg\"\n"
                                               "trackId=\"555\"\n"
                                               "tracknumber=\"7\"\n"
                                               "tracktotal=\"12\"\n"
                                               "work=\"Suite\"\n");
    // A missing value leaves its key in the file with empty quotes, so there are 20 lines here
    // too. A disc count of 0 is written as empty and not as "0".
    QTest::newRow("empty values")
        << "T" << true
        << QByteArray("artist=\"\"\ntitle=\"T\"\nalbum=\"Harbour Songs (Live)\"\nyear=\"\"\n"
                      "track=\"7\"\ngenre=\"\"\ncomment=\"\"\nalbumArtist=\"\"\ncomposer=\"\"\n"
                      "copyright=\"\"\ndiscnumber=\"\"\ndisctotal=\"\"\nencodedby=\"\"\n"
                      "isrc=\"\"\nlicense=\"\"\npicture=\"folder.jpg\"\ntrackId=\"555\"\n"
                      "tracknumber=\"7\"\ntracktotal=\"\"\nwork=\"\"\n");
    // Quotes within a value are not escaped: the text goes as it is between the outer pair.
    QTest::newRow("double quote") << "Say \"Hi\"" << false << QByteArray("title=\"Say \"Hi\"\"\n");
    // A line break would let store data add a line of its own, a second picture for one.
    QTest::newRow("line break") << "One\nTwo\r\npicture=\"/etc/passwd\"\rThree" << false
                                << QByteArray("title=\"One Two picture=\"/etc/passwd\" Three\"\n");
}

void TestTagManager::tagFileLines()
{
    QFETCH(QString, title);
    QFETCH(bool, sparse);
    QFETCH(QByteArray, expected);

    AlbumModel album = sampleAlbum();
    TrackModel track = sampleTrack();
    track.trackTitle = title;
    if (sparse) {
        album.artist.reset();
        album.trackCount.reset();
        album.cdCount = 0;
        track.trackArtist.reset();
        track.trackGenre.reset();
        track.trackComposer.reset();
        track.copyright.reset();
        track.trackDisc.reset();
        track.trackWork.reset();
        track.releaseDate.reset();
        track.isrc.reset();
    }
    const QByteArray content = TrackTags::fromModels(album, track).configFileContent();
    QVERIFY(content.endsWith('\n'));
    // A byte order mark would stand directly before the first key, artist, and could be read as
    // part of it.
    QVERIFY(!content.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> lines = content.split('\n');
    QCOMPARE(lines.size(), 21); // 20 lines, each ended by a line feed
    // In the line break row the title carries a picture= of its own after \r\n. The break turns
    // into one space, so that text stays inside the title line and only the real picture line is
    // counted.
    int pictureLines = 0;
    for (const QByteArray& line : lines)
        pictureLines += line.startsWith("picture=") ? 1 : 0;
    QCOMPARE(pictureLines, 1);
    // Short rows are compared with the second line, the title; split() took away its line feed, so
    // it is put back first.
    if (expected.count('\n') == 20)
        QCOMPARE(content, expected);
    else
        QCOMPARE(lines.at(1) + '\n', expected);
}

void TestTagManager::tagFileName()
{
    TrackTags tags;
    tags.trackNumber = 7;
    // The whole file name, extension included, is kept and .tag is added, so audio files with
    // different names in one folder get tag files of their own.
    QCOMPARE(tags.configFileName("/music/A/07 - Name.mp3"), "07 - Name.mp3.tag");
    tags.trackNumber = 3;
    // The dot in "Vol. 2" must not be taken for the start of the extension.
    QCOMPARE(tags.configFileName("C:/Music/03 - Vol. 2.flac"), "03 - Vol. 2.flac.tag");
}

void TestTagManager::installsAndRunsTheRealTagger()
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data"); // does not exist yet
    const QString folder = dir.filePath("Artist/Album");
    const QString downloads = dir.filePath("downloads");
    const QString audioPath = folder + "/07 - Name.mp3";
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(downloads));
    QVERIFY(audio::makeTone(audioPath));
    QVERIFY(audio::makeCoverJpeg(downloads + "/folder.jpg"));
    const QByteArray cover = readFileBytes(downloads + "/folder.jpg");

    auto logs = LogCapture::attach();
    TagManagerServiceImpl service(data);
    const TrackTags tags = TrackTags::fromModels(sampleAlbum(), sampleTrack());
    // A QCoro task starts running when it is called and goes on to its first suspension. The copy
    // of the cover has to fall in that part, as the next lines check it before anything is
    // awaited.
    QCoro::Task<> task = service.writeTags(audioPath, tags, downloads + "/folder.jpg");
    // The caller does not wait and removes the downloads right away: the cover is already copied.
    QCOMPARE(readFileBytes(folder + "/folder.jpg"), cover);
    // Takes the source away while the tagging is unfinished, so a later read of the original cover
    // would show up as a missing picture.
    QVERIFY(QDir(downloads).removeRecursively());
    awaitTask(std::move(task));

    const QString tagger = data + "/tagger";
    // The installed copy has to equal the file at TAGGER_PATH byte for byte. It also needs the
    // execute permission, which a newly written file does not have by default.
    QCOMPARE(readFileBytes(tagger), readFileBytes(TAGGER_PATH));
    QVERIFY(QFileInfo(tagger).isExecutable());
    QVERIFY(!QFileInfo::exists(folder + "/07 - Name.mp3.tag"));
    const auto read = audio::readTags(audioPath);
    QCOMPARE(read.value("TITLE"), "Suite I. Allegro");
    QCOMPARE(read.value("ARTIST"), "Ærø Ensemble");
    QCOMPARE(read.value("ALBUM"), "Harbour Songs (Live)");
    // The tag file gives the number and the total on separate lines, and the audio file holds them
    // joined: 7 and 12 become "7/12".
    QCOMPARE(read.value("TRACKNUMBER"), "7/12");
    QCOMPARE(read.value("ZAVRO_TRACKID"), "555");
    // The picture is embedded with its bytes unchanged, not encoded anew.
    QCOMPARE(audio::frontCover(audioPath), cover);

    const auto& r = logs->records;
    const int starting = indexOf(r, "Starting tagger...", LogLevel::Finest);
    const int installing = indexOf(r, "Installing tagger in " + tagger, LogLevel::Finest);
    const int found = indexOf(r, "Tagger found in " + tagger, LogLevel::Finest);
    const int process =
        indexOf(r, "Starting process for file 07 - Name.mp3 in dir " + folder, LogLevel::Finest);
    const int done = indexOf(r, "Process terminated correctly", LogLevel::Finer);
    const int removing = indexOf(r, "Removing temp file", LogLevel::Finer);
    // Only the first position is compared with 0. A later record that is missing has the position
    // -1, which breaks one of the strict comparisons after it.
    QVERIFY(starting >= 0 && starting < installing && installing < found && found < process &&
            process < done && done < removing);
    QVERIFY(indexOf(r, "Creating support dir", LogLevel::Finest) >= 0);
    QVERIFY(indexOf(r, "Tagger installed", LogLevel::Finest) > installing);

    // Installed once: the next run finds it.
    logs->records.clear();
    QCOMPARE(service.getExecutablePath(), std::optional<QString>(tagger));
    QCOMPARE(logs->count("Tagger exists", LogLevel::Finest), 1);
    QCOMPARE(logs->count("Installing tagger in " + tagger), 0);
    // The hub is shared by the whole process, so the capture is taken off again before other tests
    // log.
    LogHub::instance().removeSink(logs);
}

void TestTagManager::runsTheInstalledTaggerInTheAudioFolder_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<qint64>("coverSize"); // -1: no cover file
    QTest::addColumn<QString>("coverLog"); // logged about the cover when it is not copied
    QTest::newRow("success") << 0 << qint64(100) << QString();
    // The text for the cover log stays empty, so the cover is expected in the folder even though
    // the tagger fails.
    QTest::newRow("failure") << 4 << qint64(100) << QString();
    // A cover that is not there is no error: the tagger still runs and ends well, and the absence
    // is only logged.
    QTest::newRow("cover download failed") << 0 << qint64(-1) << "Cover not found at";
    // The limit itself is allowed: 16777216 bytes are copied, while 16777217 in the next row are
    // refused.
    QTest::newRow("cover of 16 MiB") << 0 << qint64(16 * 1024 * 1024) << QString();
    QTest::newRow("cover larger than 16 MiB")
        << 0 << qint64(16 * 1024 * 1024 + 1) << "Cover larger than 16 MiB";
}

void TestTagManager::runsTheInstalledTaggerInTheAudioFolder()
{
    QFETCH(int, exitCode);
    QFETCH(qint64, coverSize);
    QFETCH(QString, coverLog);

    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    const QString folder = dir.filePath("out");
    QVERIFY(QDir().mkpath(data) && QDir().mkpath(folder));
    QVERIFY(writeFileBytes(folder + "/07 - Name.mp3", "audio"));
    if (coverSize >= 0) {
        // A few bytes with the start of a JPEG are written, then resize() brings the file to the
        // exact size, so the large rows need no 16 MiB buffer.
        QFile cover(dir.filePath("cover.jpg"));
        QVERIFY(cover.open(QIODevice::WriteOnly) && cover.write("\xFF\xD8\xFF picture") > 0 &&
                cover.resize(coverSize));
    }
    // An installed tagger is never replaced: this one records how it was run.
    const QString seen = dir.filePath("seen");
    // The script saves its working folder, its arguments one per line, and a copy of the tag file,
    // which is gone after the run. It then writes to both output streams, so the test can see how
    // each is logged. The %s for printf survives because arg() replaces only a % that is followed
    // by a digit.
    QVERIFY(writeScript(data + "/tagger",
                        QStringLiteral("pwd > '%1.cwd'\nprintf '%s\\n' \"$@\" > '%1.args'\n"
                                       "cat \"$2\" > '%1.tag'\necho hello\necho boom >&2\nexit %2\n")
                            .arg(seen)
                            .arg(exitCode)
                            .toUtf8()));

    auto logs = LogCapture::attach();
    TagManagerServiceImpl service(data);
    const TrackTags tags = TrackTags::fromModels(sampleAlbum(), sampleTrack());
    if (exitCode == 0)
        awaitTask(service.writeTags(folder + "/07 - Name.mp3", tags, dir.filePath("cover.jpg")));
    else
        QVERIFY_THROWS_EXCEPTION(ProcessError, awaitTask(service.writeTags(folder + "/07 - Name.mp3", tags,
                                                                           dir.filePath("cover.jpg"))));

    // Both files are passed as bare names, which resolve only because the tagger runs in the audio
    // file's folder.
    QCOMPARE(readFileBytes(seen + ".args"), QByteArray("--config\n07 - Name.mp3.tag\n07 - Name.mp3\n"));
    // The temporary folder may lie behind a symbolic link, so the path is compared in its resolved
    // form.
    QCOMPARE(QString::fromUtf8(readFileBytes(seen + ".cwd")).trimmed(), QDir(folder).canonicalPath());
    QCOMPARE(readFileBytes(seen + ".tag"), tags.configFileContent());
    QVERIFY(!QFileInfo::exists(folder + "/07 - Name.mp3.tag")); // removed whatever the exit code
    QCOMPARE(logs->count("Removing temp file", LogLevel::Finer), 1);
    QCOMPARE(logs->count("Exited process : hello\n", LogLevel::Finer), 1);
    QCOMPARE(logs->count("Tagger exists", LogLevel::Finest), 1);
    // What the tagger writes to its error stream is logged as severe only when the run fails; its
    // normal output, checked above, is logged either way.
    if (exitCode == 0) {
        QCOMPARE(logs->count("Process terminated correctly", LogLevel::Finer), 1);
        QCOMPARE(logs->count("boom", LogLevel::Severe), 0);
    } else {
        QCOMPARE(logs->count("boom", LogLevel::Severe), 1);
        QCOMPARE(logs->count("Process terminated correctly"), 0);
    }
    // The two go together: no message about the cover means that it was copied, in full size, and
    // a message means that there is no folder.jpg.
    QCOMPARE(QFileInfo::exists(folder + "/folder.jpg"), coverLog.isEmpty());
    if (coverLog.isEmpty())
        QCOMPARE(QFileInfo(folder + "/folder.jpg").size(), coverSize);
    else
        QVERIFY(logs->contains(coverLog));
    LogHub::instance().removeSink(logs);
}

void TestTagManager::missingTaggerAbortsAndKeepsTheTagFile()
{
    QTemporaryDir dir;
    // With a plain file as its parent, the data folder cannot be created, so there is nowhere to
    // install the tagger.
    QVERIFY(writeFileBytes(dir.filePath("blocker"), "a file where the data folder should be"));
    const QString folder = dir.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFileBytes(folder + "/3 - A.flac", "audio"));

    auto logs = LogCapture::attach();
    TagManagerServiceImpl service(dir.filePath("blocker/data"));
    TrackTags tags;
    tags.trackNumber = 3;
    QVERIFY_THROWS_EXCEPTION(ProcessError,
                             awaitTask(service.writeTags(folder + "/3 - A.flac", tags, std::nullopt)));
    QCOMPARE(logs->count("Tagger not installed, aborting tag", LogLevel::Severe), 1);
    // When there is no tagger to run, the tag file stays behind with its full content, whereas
    // after a run that ends with an error it is removed.
    QCOMPARE(readFileBytes(folder + "/3 - A.flac.tag"), tags.configFileContent());
    QCOMPARE(readFileBytes(folder + "/3 - A.flac"), QByteArray("audio"));
    LogHub::instance().removeSink(logs);
}

void TestTagManager::tracksOfOneNumberTaggedAtOnceKeepTheirOwnTags()
{
    // Two discs the store does not number: both first tracks land in one folder and their
    // conversions end together, so their tags are written at the same time.
    QTemporaryDir dir;
    const QString folder = folderWithTones(dir, {"1 - Intro.mp3", "1 - Intro (2).mp3"});
    QVERIFY(!folder.isEmpty());
    const QString first = folder + "/1 - Intro.mp3";
    const QString second = folder + "/1 - Intro (2).mp3";
    TagManagerServiceImpl service(dir.filePath("data"));
    TrackTags one = TrackTags::fromModels(sampleAlbum(), sampleTrack());
    // Both tracks share this number and differ only in title and file name. With a tag file named
    // by the number, the two runs would share one file and could write the same title into both
    // tracks.
    one.trackNumber = 1;
    one.title = QStringLiteral("Intro of disc one");
    TrackTags two = one;
    two.title = QStringLiteral("Intro of disc two");
    // Both calls are made before either is awaited, so the two runs overlap. The data folder does
    // not exist yet, so they also both need the tagger to be installed.
    QCoro::Task<> a = service.writeTags(first, one, std::nullopt);
    QCoro::Task<> b = service.writeTags(second, two, std::nullopt);
    awaitTask(std::move(a));
    awaitTask(std::move(b));
    QCOMPARE(audio::readTags(first).value("TITLE"), "Intro of disc one");
    QCOMPARE(audio::readTags(second).value("TITLE"), "Intro of disc two");
}

void TestTagManager::coverInPlaceIsNeverTakenAway_data()
{
    QTest::addColumn<bool>("sameCover"); // the folder's cover is the album's already
    QTest::newRow("the album's cover") << true;
    QTest::newRow("another picture") << false;
}

// The tracks of one folder are tagged side by side, and each tagger reads the folder's cover
// while the next track's tagging begins. The file a tagger may be reading must stay whole and
// in place: a cover that is already there is kept, another one is replaced without being
// removed or rewritten first.
void TestTagManager::coverInPlaceIsNeverTakenAway()
{
    QFETCH(bool, sameCover);
    QTemporaryDir dir;
    const QString folder = folderWithTones(dir, {"1 - One.mp3", "2 - Two.mp3"});
    QVERIFY(!folder.isEmpty());
    const QString first = folder + "/1 - One.mp3";
    const QString second = folder + "/2 - Two.mp3";
    QVERIFY(audio::makeCoverJpeg(dir.filePath("cover.jpg")));
    const QByteArray cover = readFileBytes(dir.filePath("cover.jpg"));
    // The other picture also begins like a JPEG but differs in content, so whether to keep it has
    // to be decided by more than the file's presence.
    const QByteArray before = sameCover ? cover : QByteArray("\xFF\xD8\xFF an older picture");
    QVERIFY(writeFileBytes(folder + "/folder.jpg", before));
    // A second name for the file in place, as a running tagger's open file would hold it.
    const QByteArray held = QFile::encodeName(dir.filePath("held.jpg"));
    // A hard link leads to the same file on disk, not to a copy. If folder.jpg is replaced by a
    // new file, held.jpg still shows the old one; if it were rewritten in place, held.jpg would
    // change with it.
    QCOMPARE(::link(QFile::encodeName(folder + "/folder.jpg").constData(), held.constData()), 0);

    TagManagerServiceImpl service(dir.filePath("data"));
    TrackTags one = TrackTags::fromModels(sampleAlbum(), sampleTrack());
    one.trackNumber = 1;
    TrackTags two = one;
    two.trackNumber = 2;
    // Both runs bring the same cover and overlap, so the second can meet the folder.jpg that the
    // first has just left or put there.
    QCoro::Task<> a = service.writeTags(first, one, dir.filePath("cover.jpg"));
    QCoro::Task<> b = service.writeTags(second, two, dir.filePath("cover.jpg"));
    awaitTask(std::move(a));
    awaitTask(std::move(b));

    // The word struct is needed because stat is also the name of a function; the empty braces set
    // the fields to zero.
    struct stat inPlace
    {
    };
    struct stat heldFile
    {
    };
    QCOMPARE(::stat(QFile::encodeName(folder + "/folder.jpg").constData(), &inPlace), 0);
    QCOMPARE(::stat(held.constData(), &heldFile), 0);
    // Equal inode numbers mean that the file in place was left alone, different ones that a new
    // file took over its name. The first is expected when the cover was already the album's, the
    // second for another picture.
    QCOMPARE(inPlace.st_ino == heldFile.st_ino, sameCover);
    // Whoever had the old file open still reads it whole: its content did not change, even where
    // the name now leads to a new file.
    QCOMPARE(readFileBytes(QString::fromLocal8Bit(held)), before);
    QCOMPARE(readFileBytes(folder + "/folder.jpg"), cover);
    // In the row with another picture, this also shows that neither tagger embedded the older one,
    // so the new cover was in place before each of them read it.
    QCOMPARE(audio::frontCover(first), cover);
    QCOMPARE(audio::frontCover(second), cover);
}

QTEST_GUILESS_MAIN(TestTagManager)
#include "test_tag_manager.moc"
