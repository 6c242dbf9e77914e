// The tagger program, run as the downloader runs it: in the audio file's folder, with a tag
// file that the downloader's own writer produced. Read back with TagLib.

#include "audio_fixtures.h"
#include "services/tag_manager/track_tags.h"
#include "support/test_utils.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TaggerRun
{
    // The value -1 stands for a process that did not exit normally, so a check for exit code 0
    // fails on a crash too.
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks for up to 30 seconds, then collects both output streams as UTF-8. Reading them after the
// wait is what gives the whole text.
TaggerRun runTagger(const QString& folder, const QStringList& args)
{
    QProcess process;
    // Has to be set before start(), because the tests pass bare names such as "a.flac" that only
    // resolve inside this folder.
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TAGGER_PATH), args);
    process.waitForFinished(30000);
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1
    // here.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Every field set here is read back in writesEveryTagAndTheCover(), so a new field needs a check
// there too. The texts mix letters outside ASCII, a comma and quotes, which must survive both the
// tag file and the audio format.
TrackTags sampleTags()
{
    TrackTags t;
    t.artist = QStringLiteral("Ærøskøbing Ensemble");
    // The tag file puts values between double quotes, as in title="T", so the inner quotes only
    // survive if its writer and its reader agree on how to escape them.
    t.title = QStringLiteral("Say \"Hello\" (Live)");
    t.album = QStringLiteral("Harbour Songs");
    t.year = QStringLiteral("2019");
    // Together with trackTotal this gives "3/12" in formats that join the two, or "3" and "12"
    // where they are apart. The disc numbers below give "1/2" in the same way.
    t.trackNumber = 3;
    t.genre = QStringLiteral("Jazz");
    t.albumArtist = QStringLiteral("Ærøskøbing Ensemble, Guest");
    t.composer = QStringLiteral("Jørgen Composer");
    t.copyright = QStringLiteral("℗ 2019 Label");
    t.discNumber = 1;
    t.discTotal = 2;
    t.isrc = QStringLiteral("USABC1900003");
    t.trackId = QStringLiteral("98765");
    t.trackTotal = 12;
    t.work = QStringLiteral("Harbour Suite");
    return t;
}

} // namespace

// Each test makes its own temporary folder per data row, so rows share no files and can run in any
// order.
class TestTagger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesEveryTagAndTheCover_data();
    void writesEveryTagAndTheCover();
    void failsWithAReason_data();
    void failsWithAReason();
    void tagsWithoutPictureWhenNoCoverIsThere_data();
    void tagsWithoutPictureWhenNoCoverIsThere();
};

// One row per container and codec. The two flags choose how the number checks expect totals: FLAC
// splits track and disc, WMA splits only the track, and the rest join both with a slash.
void TestTagger::writesEveryTagAndTheCover_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("encoderArgs");
    QTest::addColumn<bool>("separateTotals");   // Vorbis comments keep totals apart
    QTest::addColumn<bool>("customTrackTotal"); // WMA keeps the number alone and the total aside

    QTest::newRow("FLAC") << "07 - Name.flac" << QStringList{} << true << false;
    // ALAC and AAC share the .m4a ending, so only the encoder arguments tell these two rows apart.
    QTest::newRow("ALAC") << "07 - Name.m4a" << QStringList{"-c:a", "alac"} << false << false;
    QTest::newRow("AAC") << "07 - Name.m4a" << QStringList{"-c:a", "aac", "-b:a", "128k"} << false << false;
    QTest::newRow("AIFF") << "07 - Name.aif" << QStringList{} << false << false;
    QTest::newRow("WAV") << "07 - Name.wav" << QStringList{} << false << false;
    QTest::newRow("WMA") << "07 - Name.wma" << QStringList{} << false << true;
    QTest::newRow("MP3") << "07 - Name.mp3" << QStringList{"-b:a", "128k"} << false << false;
}

// Encodes a tone that already carries tags, writes the tag file with TrackTags itself, runs the
// tagger and reads the result back. Using the real writer means that a change of format on one
// side only fails here.
void TestTagger::writesEveryTagAndTheCover()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, encoderArgs);
    QFETCH(bool, separateTotals);
    QFETCH(bool, customTrackTotal);

    QTemporaryDir dir;
    const QString audioPath = dir.filePath(fileName);
    // Tags that ffmpeg carries over from a source must not survive next to ours.
    QVERIFY(audio::makeTone(audioPath,
                            encoderArgs + QStringList{"-metadata", "title=Old", "-metadata", "comment=Old"}));
    // The command line does not name the picture. Its bytes are compared with the embedded cover
    // further down.
    QVERIFY(audio::makeCoverJpeg(dir.filePath("folder.jpg")));

    const TrackTags tags = sampleTags();
    // The same name places the tag file in the folder and goes to the tagger as an argument, which
    // resolves it against its working directory.
    const QString configName = tags.configFileName(audioPath);
    QVERIFY(writeFileBytes(dir.filePath(configName), tags.configFileContent()));

    const TaggerRun run = runTagger(dir.path(), {"--config", configName, fileName});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // Kept until the end, where the second run is compared with it.
    const QMap<QString, QString> read = audio::readTags(audioPath);
    QCOMPARE(read.value("ARTIST"), *tags.artist);
    QCOMPARE(read.value("TITLE"), *tags.title);
    QCOMPARE(read.value("ALBUM"), *tags.album);
    QCOMPARE(read.value("DATE"), "2019");
    QCOMPARE(read.value("GENRE"), "Jazz");
    QCOMPARE(read.value("ALBUMARTIST"), *tags.albumArtist);
    QCOMPARE(read.value("COMPOSER"), *tags.composer);
    QCOMPARE(read.value("COPYRIGHT"), *tags.copyright);
    QCOMPARE(read.value("ISRC"), "USABC1900003");
    QCOMPARE(read.value("WORK"), "Harbour Suite");
    QCOMPARE(read.value("ZAVRO_TRACKID"), "98765");
    // For track 3 of 12 on disc 1 of 2, the three branches expect "3", "12", "1", "2"; then "3",
    // "12", "1/2"; then "3/12", "1/2".
    if (separateTotals) {
        QCOMPARE(read.value("TRACKNUMBER"), "3");
        QCOMPARE(read.value("TRACKTOTAL"), "12");
        QCOMPARE(read.value("DISCNUMBER"), "1");
        QCOMPARE(read.value("DISCTOTAL"), "2");
    } else if (customTrackTotal) {
        QCOMPARE(read.value("TRACKNUMBER"), "3");
        QCOMPARE(read.value("TRACKTOTAL"), "12");
        QCOMPARE(read.value("DISCNUMBER"), "1/2");
    } else {
        QCOMPARE(read.value("TRACKNUMBER"), "3/12");
        QCOMPARE(read.value("DISCNUMBER"), "1/2");
    }
    // Empty values are left out, and nothing of the old tags remains.
    QVERIFY(!read.contains("COMMENT"));
    QVERIFY(!read.contains("ENCODEDBY"));
    QVERIFY(!read.contains("LICENSE"));

    // Compared byte for byte, so a cover that was scaled or encoded again would fail.
    QCOMPARE(audio::frontCover(audioPath), readFileBytes(dir.filePath("folder.jpg")));
    QString decodeError;
    // Writing tags can move the audio data within the file, so the stream is decoded once more to
    // show that it is still intact.
    QVERIFY2(audio::decodesCleanly(audioPath, &decodeError), qPrintable(decodeError));

    // Tagging again replaces rather than adds.
    QVERIFY(runTagger(dir.path(), {"--config", configName, fileName}).exitCode == 0);
    // Comparing the whole map also catches a key that only appears, or a value that only changes,
    // on the second run.
    QCOMPARE(audio::readTags(audioPath), read);
}

// Each row breaks one thing and keeps the rest valid, so the expected reason can only come from
// that one fault.
void TestTagger::failsWithAReason_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("audioBytes"); // empty: a real FLAC tone
    QTest::addColumn<QByteArray>("config");     // empty: no tag file at all
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");

    // A well-formed tag file for the rows whose fault lies elsewhere.
    const QByteArray good = "title=\"T\"\npicture=\"folder.jpg\"\n";
    // The tag file exists but --config is missing, so only the command line is at fault.
    QTest::newRow("usage") << "a.flac" << QByteArray() << good << QStringList{"a.flac"} << "usage";
    QTest::newRow("no tag file") << "a.flac" << QByteArray() << QByteArray()
                                 << QStringList{"--config", "a.flac.tag", "a.flac"}
                                 << "cannot read the tag file";
    // The audio on disk is a.flac while the arguments ask for b.flac.
    QTest::newRow("no audio file") << "a.flac" << QByteArray() << good
                                   << QStringList{"--config", "a.flac.tag", "b.flac"} << "no audio file";
    QTest::newRow("not audio") << "a.flac" << QByteArray("not a flac stream") << good
                               << QStringList{"--config", "a.flac.tag", "a.flac"}
                               << "not a readable FLAC file";
    // The tag file keeps the name a.flac.tag although the audio is a.ogg, because the test writes
    // it under that fixed name.
    QTest::newRow("unknown type") << "a.ogg" << QByteArray("OggS") << good
                                  << QStringList{"--config", "a.flac.tag", "a.ogg"}
                                  << "unsupported file type";
    // A repeated key fails the whole run; neither the first nor the last picture wins.
    QTest::newRow("second picture line")
        << "a.flac" << QByteArray() << QByteArray("picture=\"folder.jpg\"\npicture=\"/etc/passwd\"\n")
        << QStringList{"--config", "a.flac.tag", "a.flac"} << "given twice";
    QTest::newRow("broken line") << "a.flac" << QByteArray() << QByteArray("title=no quotes\n")
                                 << QStringList{"--config", "a.flac.tag", "a.flac"} << "line 1";
}

// A refusal has three parts: a nonzero exit code, the reason on standard error, and an audio file
// left as it was.
void TestTagger::failsWithAReason()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, audioBytes);
    QFETCH(QByteArray, config);
    QFETCH(QStringList, args);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    if (audioBytes.isEmpty())
        QVERIFY(audio::makeTone(dir.filePath(fileName)));
    else
        QVERIFY(writeFileBytes(dir.filePath(fileName), audioBytes));
    if (!config.isEmpty())
        QVERIFY(writeFileBytes(dir.filePath("a.flac.tag"), config));
    // Taken after the setup and before the run, so any difference later is the tagger's doing.
    const QByteArray before = readFileBytes(dir.filePath(fileName));

    const TaggerRun run = runTagger(dir.path(), args);
    // A crash, reported as -1, would pass this line; the check for the reason is what asks for a
    // proper refusal.
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(readFileBytes(dir.filePath(fileName)), before);
}

void TestTagger::tagsWithoutPictureWhenNoCoverIsThere_data()
{
    QTest::addColumn<qint64>("pictureSize"); // -1: no picture file
    // Expected on standard output, not standard error, because the run still succeeds.
    QTest::addColumn<QString>("said");
    QTest::newRow("no picture") << qint64(-1) << "no picture folder.jpg";
    // It would be held in memory and written into every track.
    QTest::newRow("picture larger than 16 MiB") << qint64(16 * 1024 * 1024 + 1) << "larger than 16 MiB";
}

// An unusable cover is not a failure: the title is still written, no picture is embedded and the
// exit code is 0.
void TestTagger::tagsWithoutPictureWhenNoCoverIsThere()
{
    QFETCH(qint64, pictureSize);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(audio::makeTone(dir.filePath("1.mp3")));
    // A size of -1 skips this block, which leaves the folder without a picture.
    if (pictureSize >= 0) {
        QFile picture(dir.filePath("folder.jpg"));
        // The file begins with the JPEG start bytes and is then stretched to 16777217 bytes, one
        // more than 16 MiB, so its size is what rules it out.
        QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write("\xFF\xD8\xFF", 3) == 3 &&
                picture.resize(pictureSize));
    }
    QVERIFY(writeFileBytes(dir.filePath("1.mp3.tag"), "title=\"Only\"\npicture=\"folder.jpg\"\n"));
    const TaggerRun run = runTagger(dir.path(), {"--config", "1.mp3.tag", "1.mp3"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(audio::readTags(dir.filePath("1.mp3")).value("TITLE"), "Only");
    QVERIFY(audio::frontCover(dir.filePath("1.mp3")).isEmpty());
    QVERIFY2(run.out.contains(said), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(TestTagger)
#include "test_tagger.moc"
