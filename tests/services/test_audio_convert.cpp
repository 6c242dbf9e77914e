// Conversion through the real ffmpeg. A thin wrapper in front of it records every command
// line it receives, so the tests see exactly what the service ran and what ffmpeg made of it.

#include "audio_fixtures.h"
#include "ffmpeg/ffmpeg_configurator.h"
#include "model/album_model.h"
#include "model/track_model.h"
#include "services/analytics/analytics_service.h"
#include "services/audio_convert/audio_convert_service_impl.h"
#include "support/test_utils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

namespace {

// Keeps the reported steps in memory. The columns are format, quality, id, ISRC, step and status,
// so mid(4) on an entry gives step and status; settings reports are ignored.
class RecordingAnalytics : public AnalyticsService
{
public:
    void trackSettings(bool, const QString&, const QString&, const QString&, const QString&, const QString&,
                       const QString&, int, const QString&, bool, bool, bool) override
    {
    }
    void trackDownloadStep(const QString& format, const QString& quality, const QString& id,
                           const QString& isrc, const QString& step, const QString& status) override
    {
        steps << QStringList{format, quality, id, isrc, step, status};
    }
    QList<QStringList> steps;
};

// One ffmpeg run as the wrapper saw it.
struct Invocation
{
    // Arguments without the program name, in the order received.
    QStringList args;
    // Stays -1 when the log has no "end" line for the run, as when the wrapper was killed or is
    // still running.
    int exitCode = -1;
};

// Adds the shell line in front of the body and sets the execute bits on top of the permissions the
// file already has. False means that writing or the change of permissions failed.
bool writeScript(const QString& path, const QByteArray& body)
{
    if (!writeFileBytes(path, "#!/bin/sh\n" + body))
        return false;
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

// Turns the wrapper's log into runs: the lines "start", "arg:-i" and "end 0" become one run with
// the argument "-i" and exit code 0. Arguments go to the latest run, so the log must come from
// runs that did not overlap, and an argument may not contain a line break.
QList<Invocation> readInvocations(const QString& logPath)
{
    QList<Invocation> runs;
    // Skipping empty lines loses no empty argument, since that is logged as "arg:" and not as a
    // blank line.
    for (const QString& line : QString::fromUtf8(readFileBytes(logPath)).split('\n', Qt::SkipEmptyParts)) {
        if (line == "start")
            runs.append(Invocation());
        else if (line.startsWith("arg:") && !runs.isEmpty())
            runs.last().args << line.mid(4);
        else if (line.startsWith("end ") && !runs.isEmpty())
            runs.last().exitCode = line.mid(4).toInt();
    }
    // The checks' decodings write to standard output ("-"); only the conversions are of interest.
    runs.removeIf([](const Invocation& run) { return !run.args.isEmpty() && run.args.last() == "-"; });
    return runs;
}

// The nice value of a running process as the kernel reports it, or none when it has ended.
std::optional<int> niceOf(qint64 pid)
{
    const QByteArray stat = readFileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // The command name stands in brackets and may itself contain blanks or brackets, so only the
    // last ")" marks its end reliably.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After the command name: state, then sixteen fields later the nice value.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // A zombie keeps its entry under /proc until its parent collects it, but it no longer runs and
    // so counts as ended.
    if (fields.size() < 17 || fields[0] == "Z")
        return std::nullopt;
    return fields[16].toInt();
}

// Builds a record that fits the files made by init(): number 1 gives id 1001, ISRC USABC1900001
// and the file "01 - Tone.flac". Bit depth and sampling rate are only what the record claims;
// nothing here looks at the audio.
std::shared_ptr<TrackModel> makeTrack(const QString& downloadFolder, const QString& outputFolder,
                                      const QString& format, int bitDepth, int number = 1)
{
    auto track = std::make_shared<TrackModel>();
    track->trackId = QString::number(1000 + number);
    track->trackTitle = QStringLiteral("Tone %1").arg(number);
    track->trackNumber = number;
    track->isrc = QStringLiteral("USABC19000%1").arg(number, 2, 10, QLatin1Char('0'));
    track->extension = QStringLiteral(".flac");
    track->downloadFolder = downloadFolder;
    track->outputFolder = outputFolder;
    // Two digits with a leading zero, because the gated script takes the first two characters of
    // the output's name as the track number.
    track->downloadFilename = QStringLiteral("%1 - Tone.flac").arg(number, 2, 10, QLatin1Char('0'));
    track->selectedFormat = format;
    track->bitDepth = bitDepth;
    track->samplingRate = 44100;
    return track;
}

} // namespace

// A test first prepares the ffmpeg script and the downloads, then creates the service, and then
// either awaits convert() for a single job or queues jobs and watches the converted signal.
// Results are checked from several sides: the published job, the files on disk, the wrapper's log
// and the recorded analytics steps.
class TestAudioConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void convertsIntoEachFormat_data();
    void convertsIntoEachFormat();
    void wmaTakesAtMost48kHz_data();
    void wmaTakesAtMost48kHz();
    void doubledExtensionKeepsTheFolder();
    void queueRunsOneAtATimeInOrder();
    void runsUpToTheLimitAtOnceAndPublishesAsEachEnds();
    void failureAmongParallelConversionsStopsNoOther();
    void clearingStopsEveryRunningConversion();
    void droppedAlbumStopsOnlyItsOwnConversions();
    void conversionLimit_data();
    void conversionLimit();
    void unknownFormatIsAFailedConversion();
    void brokenFFMpegIsAFailedConversion_data();
    void brokenFFMpegIsAFailedConversion();
    void changedAudioIsAFailedConversion_data();
    void changedAudioIsAFailedConversion();
    void originalIsChecked_data();
    void originalIsChecked();
    void otherOriginalsAreChecked_data();
    void otherOriginalsAreChecked();

private:
    std::shared_ptr<AudioConvertServiceImpl>
    makeService(std::shared_ptr<FFMpegConfigurator> configurator = {});
    ConvertJob makeJob(const QString& format, int bitDepth, int number = 1);
    // An ffmpeg that records its pid in pid.NN (NN: the track number), leaves a half-written
    // output and waits for the file go.NN before it runs the real ffmpeg.
    void installGatedFFMpeg();
    // 0 as long as the script for that track has not started, so "> 0" serves as the sign that its
    // process exists.
    qint64 pidOf(int number) const;
    void release(int number) const;

    // Owns the whole folder tree of a test; the paths below point into it and are useless once it
    // has been reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_download, m_output, m_wrapperDir, m_log;
    // Passed to the service by makeService(), so the steps the service reports can be read here.
    std::shared_ptr<RecordingAnalytics> m_analytics;
    std::shared_ptr<AlbumModel> m_album;
};

// Lays out a fresh folder tree with a logging ffmpeg and three short tones. If a check in here
// fails, Qt Test does not run the test function.
void TestAudioConvert::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_download = m_dir->filePath("download");
    m_output = m_dir->filePath("output");
    m_wrapperDir = m_dir->filePath("wrapper");
    m_log = m_dir->filePath("ffmpeg.log");
    QVERIFY(QDir().mkpath(m_download) && QDir().mkpath(m_output) && QDir().mkpath(m_wrapperDir));
    // The path found here is written into the wrapper, which therefore calls the real program
    // directly and cannot end up calling itself.
    const QString real = QStandardPaths::findExecutable("ffmpeg");
    QVERIFY2(!real.isEmpty(), "ffmpeg must be installed");
    // The exit code is saved in rc before the echo, which would overwrite $?, and is then handed
    // on, so the service sees the same result as without the wrapper. Passing both paths in one
    // arg() call keeps a percent sign in the first from being taken for a placeholder.
    QVERIFY(writeScript(m_wrapperDir + "/ffmpeg",
                        QStringLiteral("log='%1'\necho start >> \"$log\"\n"
                                       "for a in \"$@\"; do printf 'arg:%s\\n' \"$a\" >> \"$log\"; done\n"
                                       "'%2' \"$@\"\nrc=$?\necho \"end $rc\" >> \"$log\"\nexit $rc\n")
                            .arg(m_log, real)
                            .toUtf8()));
    QVERIFY(writeScript(m_wrapperDir + "/ffprobe", "exit 0\n"));
    // The names must match downloadFilename in makeTrack(), or the jobs for tracks 1 to 3 would
    // find no download.
    for (int n = 1; n <= 3; ++n)
        QVERIFY(audio::makeTone(
            QStringLiteral("%1/%2 - Tone.flac").arg(m_download).arg(n, 2, 10, QLatin1Char('0'))));
    m_analytics = std::make_shared<RecordingAnalytics>();
    m_album = std::make_shared<AlbumModel>();
    m_album->id = "a1";
    m_album->title = "Album";
}

void TestAudioConvert::cleanup()
{
    // The registry is a process-wide instance and would otherwise carry its services into the next
    // test.
    ServiceRegistry::instance().clear();
    m_dir.reset();
}

std::shared_ptr<AudioConvertServiceImpl>
TestAudioConvert::makeService(std::shared_ptr<FFMpegConfigurator> configurator)
{
    // Without a configurator of its own, a test gets one that finds the script in the wrapper
    // folder. Tests replace that script before they call this method.
    if (!configurator) {
        FFMpegConfiguratorOptions options;
        options.dataFolder = m_dir->filePath("data"); // nothing installed there
        options.searchPaths = QStringList{m_wrapperDir};
        configurator = std::make_shared<FFMpegLinuxConfigurator>(options);
    }
    auto service = std::make_shared<AudioConvertServiceImpl>(m_analytics, configurator);
    // Initialisation is asynchronous and has to be finished before the service gets jobs.
    awaitTask(service->onInit());
    return service;
}

// Jobs made here share m_album, so dropping that album concerns all of them; a job for another
// album has to be put together by hand.
ConvertJob TestAudioConvert::makeJob(const QString& format, int bitDepth, int number)
{
    return ConvertJob{.album = m_album, .track = makeTrack(m_download, m_output, format, bitDepth, number)};
}

void TestAudioConvert::installGatedFFMpeg()
{
    const QString real = QStandardPaths::findExecutable("ffmpeg");
    // The half-written output comes before the pid file, so a test that sees the pid knows that
    // there is something to clean up. The final exec keeps the process id, so the recorded pid is
    // then that of the real ffmpeg. This script replaces the logging one, so these runs do not
    // show up in m_log.
    QVERIFY(writeScript(m_wrapperDir + "/ffmpeg",
                        QStringLiteral("for a; do out=$a; done\n"
                                       "[ \"$out\" = - ] && exec '%2' \"$@\"\n" // the checks' decodings
                                       "n=$(basename \"$out\" | cut -c1-2)\n"
                                       "printf partial > \"$out\"\n"
                                       "echo $$ > '%1/pid.'$n\n"
                                       "while [ ! -e '%1/go.'$n ]; do sleep 0.02; done\n"
                                       "exec '%2' \"$@\"\n")
                            .arg(m_dir->path(), real)
                            .toUtf8()));
}

qint64 TestAudioConvert::pidOf(int number) const
{
    // The shell creates the file before it writes the number, so a read in between finds it empty;
    // that gives 0 like a missing file, and the caller polls again.
    return readFileBytes(m_dir->filePath(QStringLiteral("pid.%1").arg(number, 2, 10, QLatin1Char('0'))))
        .trimmed()
        .toLongLong();
}

void TestAudioConvert::release(int number) const
{
    // Only the existence of the file counts, and it stays for the rest of the test. A track
    // released before its start does not wait at all.
    writeFileBytes(m_dir->filePath(QStringLiteral("go.%1").arg(number, 2, 10, QLatin1Char('0'))), "");
}

// Each row gives the exact options expected for a format. Where the list is empty, ffmpeg's choice
// by file extension already gives the codec in the last column.
void TestAudioConvert::convertsIntoEachFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<QStringList>("options"); // between "-y" and the output
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("codec");

    QTest::newRow("FLAC") << "FLAC" << 24 << QStringList{} << "flac"
                          << "flac";
    // ffmpeg treats an embedded cover as a video stream, which "-c:v copy" takes over without
    // encoding it again. The audio codec must be named, because ".m4a" alone does not ask for
    // ALAC.
    QTest::newRow("ALAC") << "ALAC" << 16 << QStringList{"-c:v", "copy", "-c:a", "alac"} << "m4a"
                          << "alac";
    // A 24-bit source needs its codec named; the next row shows that ffmpeg by itself writes
    // 16-bit samples into AIFF, which would lose the lower eight bits.
    QTest::newRow("AIFF 24") << "AIFF" << 24 << QStringList{"-c:a", "pcm_s24be"} << "aif"
                             << "pcm_s24be";
    QTest::newRow("AIFF 16") << "AIFF" << 16 << QStringList{} << "aif"
                             << "pcm_s16be";
    // As with AIFF, the default for WAV is 16 bits, so only the 24-bit row names a codec.
    QTest::newRow("WAV 24") << "WAV" << 24 << QStringList{"-c:a", "pcm_s24le", "-ar", "0"} << "wav"
                            << "pcm_s24le";
    QTest::newRow("WAV 16") << "WAV" << 16 << QStringList{} << "wav"
                            << "pcm_s16le";
    QTest::newRow("WMA") << "WMA" << 24 << QStringList{} << "wma"
                         << "wmav2";
    QTest::newRow("MP3") << "MP3" << 24 << QStringList{"-b:a", "320k"} << "mp3"
                         << "mp3";
    QTest::newRow("AAC") << "AAC" << 16 << QStringList{"-b:a", "320k", "-c:a", "aac"} << "m4a"
                         << "aac";
}

void TestAudioConvert::convertsIntoEachFormat()
{
    QFETCH(QString, format);
    QFETCH(int, bitDepth);
    QFETCH(QStringList, options);
    QFETCH(QString, extension);
    QFETCH(QString, codec);

    // Attached before the service exists, so that no record of the run is missed.
    auto logs = LogCapture::attach();
    auto service = makeService();
    const ConvertJob job = awaitTask(service->convert(makeJob(format, bitDepth)));

    const QString in = m_download + "/01 - Tone.flac";
    const QString out = m_output + "/01 - Tone." + extension;
    QCOMPARE(job.outputPath, std::optional<QString>(out));
    QCOMPARE(job.audioCheck, AudioCheck::verified);
    QVERIFY(QFileInfo(out).size() > 0);
    QCOMPARE(audio::probeAudio(out, "codec_name"), codec);

    // Exactly one conversion is expected. Decodings made for the audio check are not counted,
    // since readInvocations() leaves them out.
    const auto runs = readInvocations(m_log);
    QCOMPARE(runs.size(), 1);
    // The whole list is compared, so an added, missing or moved option fails the test. The input
    // has to come second, which the script in changedAudioIsAFailedConversion relies on.
    QCOMPARE(runs[0].args, QStringList({"-i", in, "-loglevel", "info", "-y"}) + options + QStringList{out});
    // Only failures are reported from here; a successful conversion adds no step.
    QVERIFY(m_analytics->steps.isEmpty());
    // ffmpeg's own report reaches the log at level finer.
    bool sawStderr = false;
    // "Output #0" is part of what ffmpeg itself prints, so finding it shows that its output was
    // passed on and not just a message of the service.
    for (const auto& r : logs->records)
        sawStderr = sawStderr || (r.loggerName == "FFMpegHelper" && r.level == LogLevel::Finer &&
                                  r.message.contains("Output #0"));
    QVERIFY(sawStderr);
    LogHub::instance().removeSink(logs);
}

// The WMA encoder refuses anything above 48 kHz ("sample rate is too high"): such sources are
// resampled to 48 kHz, and only for WMA. The rate is the file's own, since the store's record
// may lack it.
void TestAudioConvert::wmaTakesAtMost48kHz_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("sourceRate");
    QTest::addColumn<int>("recordRate"); // 0: the record has none
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("outputRate");
    QTest::newRow("WMA from 96 kHz") << "WMA" << 96000 << 96000 << QStringList{"-ar", "48000"} << "wma"
                                     << "48000";
    // The record says nothing, yet the result must be 48 kHz. This row fails if the rate is taken
    // from the record and not from the file.
    QTest::newRow("WMA from 96 kHz, record without rate")
        << "WMA" << 96000 << 0 << QStringList{"-ar", "48000"} << "wma"
        << "48000";
    // Exactly 48000 is still allowed, so no "-ar" is added at the boundary.
    QTest::newRow("WMA from 48 kHz") << "WMA" << 48000 << 48000 << QStringList{} << "wma"
                                     << "48000";
    QTest::newRow("WMA from 44.1 kHz") << "WMA" << 44100 << 44100 << QStringList{} << "wma"
                                       << "44100";
    // Shows that the cap is not applied to other formats: the output keeps its 96 kHz.
    QTest::newRow("FLAC from 96 kHz") << "FLAC" << 96000 << 96000 << QStringList{} << "flac"
                                      << "96000";
}

void TestAudioConvert::wmaTakesAtMost48kHz()
{
    QFETCH(QString, format);
    QFETCH(int, sourceRate);
    QFETCH(int, recordRate);
    QFETCH(QStringList, options);
    QFETCH(QString, extension);
    QFETCH(QString, outputRate);
    const QString in = m_download + "/01 - Tone.flac";
    // Overwrites the tone from init() with one at the wanted rate. The next check confirms that
    // rate, so a fixture that did not resample cannot make the test pass by accident.
    QVERIFY(audio::makeTone(in, {"-ar", QString::number(sourceRate), "-sample_fmt", "s32"}));
    QCOMPARE(audio::probeAudio(in, "sample_rate"), QString::number(sourceRate));
    auto service = makeService();
    ConvertJob job = makeJob(format, 24);
    // A 0 in the table stands for a record without a rate and becomes an empty optional, not a
    // rate of zero.
    job.track->samplingRate = recordRate ? std::optional<qint64>(recordRate) : std::nullopt;
    job = awaitTask(service->convert(job));

    const QString out = m_output + "/01 - Tone." + extension;
    QCOMPARE(job.outputPath, std::optional<QString>(out));
    QVERIFY(audio::decodesCleanly(out));
    QCOMPARE(audio::probeAudio(out, "sample_rate"), outputRate);
    const auto runs = readInvocations(m_log);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].args, QStringList({"-i", in, "-loglevel", "info", "-y"}) + options + QStringList{out});
}

void TestAudioConvert::doubledExtensionKeepsTheFolder()
{
    // A folder named after the extension exists under its own name; only the file's name changes.
    const QString folder = m_dir->filePath("Best of.flac");
    QVERIFY(QDir().mkpath(folder));
    auto service = makeService();
    ConvertJob job = makeJob("MP3", 16);
    job.track->outputFolder = folder;
    // convertedPath() only works out a name and converts nothing. The folder keeps its ".flac"
    // while the file's extension is exchanged.
    QCOMPARE(AudioConvertServiceImpl::convertedPath(*job.track, *AudioFormat::findByName("MP3")),
             std::optional<QString>(folder + "/01 - Tone.mp3"));
    job.track->downloadFilename = "01 - Tone.flac.flac";
    QVERIFY(QFile::copy(m_download + "/01 - Tone.flac", m_download + "/01 - Tone.flac.flac"));
    const ConvertJob done = awaitTask(service->convert(job));
    // Both extensions in the file name are exchanged, so "01 - Tone.flac.flac" becomes "01 -
    // Tone.mp3.mp3".
    QCOMPARE(done.outputPath, std::optional<QString>(folder + "/01 - Tone.mp3.mp3"));
    QVERIFY(QFileInfo::exists(*done.outputPath));

    // ALAC and AAC share ".m4a".
    QCOMPARE(AudioConvertServiceImpl::convertedPath(*job.track, *AudioFormat::findByName("ALAC")),
             std::optional<QString>(folder + "/01 - Tone.m4a.m4a"));
    QCOMPARE(AudioConvertServiceImpl::convertedPath(*job.track, *AudioFormat::findByName("AAC")),
             std::optional<QString>(folder + "/01 - Tone.m4a.m4a"));
}

void TestAudioConvert::queueRunsOneAtATimeInOrder()
{
    auto service = makeService();
    // The limit is given as a function that returns the setting, and 1 forces strict succession
    // even on a machine with many cores.
    service->setSettingsLimit([] { return std::optional<int>(1); });
    QSignalSpy spy(service.get(), &AudioConvertService::converted);
    for (int n = 1; n <= 3; ++n)
        service->addToConversionQueue(makeJob("FLAC", 16, n));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 3, 60000);

    QStringList published;
    for (const auto& args : spy) {
        // The signal carries the finished job by value inside a QVariant, from which it has to be
        // unpacked.
        const auto job = args.at(0).value<ConvertJob>();
        QVERIFY(job.outputPath && QFileInfo::exists(*job.outputPath));
        published << job.track->trackId;
    }
    QCOMPARE(published, (QStringList{"1001", "1002", "1003"}));

    // The log holds start, args, end for each run: a second start before an end would mean overlap.
    const QStringList lines = QString::fromUtf8(readFileBytes(m_log)).split('\n', Qt::SkipEmptyParts);
    // Unlike readInvocations(), this keeps the markers of all ffmpeg runs. Exactly three pairs are
    // expected, so checking FLAC against FLAC must not start ffmpeg either.
    QStringList markers;
    for (const auto& line : lines)
        if (line == "start" || line.startsWith("end "))
            markers << line;
    QCOMPARE(markers, (QStringList{"start", "end 0", "start", "end 0", "start", "end 0"}));
    const auto runs = readInvocations(m_log);
    // Argument 1 is the input that follows "-i": run 0 must have read "01 - Tone.flac", run 1 "02
    // - Tone.flac", and so on.
    for (int n = 0; n < 3; ++n)
        QCOMPARE(runs[n].args.at(1), QStringLiteral("%1/0%2 - Tone.flac").arg(m_download).arg(n + 1));
    QVERIFY(!service->queue().running());
}

void TestAudioConvert::runsUpToTheLimitAtOnceAndPublishesAsEachEnds()
{
    // The limit is never above the number of cores, so on a single core the second process would
    // not start and the test would wait in vain.
    if (QThread::idealThreadCount() < 2)
        QSKIP("two conversions at once need two processor cores");
    // Has to come before any job is queued, since otherwise the logging wrapper would convert
    // without waiting for release().
    installGatedFFMpeg();
    auto service = makeService();
    service->setSettingsLimit([] { return std::optional<int>(2); });
    QSignalSpy spy(service.get(), &AudioConvertService::converted);
    for (int n = 1; n <= 3; ++n)
        service->addToConversionQueue(makeJob("MP3", 16, n));

    // Both ffmpeg processes exist at the same time, below normal priority; the third waits.
    QTRY_VERIFY_WITH_TIMEOUT(pidOf(1) > 0 && pidOf(2) > 0, 30000);
    // Conversions run at nice 10, or at the test's own value if that is already higher, because an
    // ordinary process cannot lower its nice value: a test at 0 expects 10, one at 15 expects 15.
    const int expectedNice = std::max(10, ::getpriority(PRIO_PROCESS, 0));
    QCOMPARE(niceOf(pidOf(1)), std::optional<int>(expectedNice));
    QCOMPARE(niceOf(pidOf(2)), std::optional<int>(expectedNice));
    QCOMPARE(service->queue().runningCount(), std::size_t(2));
    QCOMPARE(service->queue().pendingCount(), std::size_t(1));
    // No pid file means that the third script was never started; the pending count alone would not
    // prove that.
    QCOMPARE(pidOf(3), qint64(0));

    // The second one ends first and is published first; its place goes to the third at once,
    // while the first still runs.
    release(2);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 30000);
    QCOMPARE(spy.at(0).at(0).value<ConvertJob>().track->trackId, "1002");
    QTRY_VERIFY_WITH_TIMEOUT(pidOf(3) > 0, 30000);
    // An empty optional would mean that the first process has ended, so this confirms that the
    // third started beside it and did not take its place.
    QVERIFY(niceOf(pidOf(1)));
    QCOMPARE(spy.size(), 1);

    // Releasing 3 before 1, with a wait after each, fixes the order of publication as 1002, 1003,
    // 1001, which differs from the order of queueing.
    release(3);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 30000);
    release(1);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 3, 30000);
    QStringList published;
    for (const auto& args : spy) {
        const auto job = args.at(0).value<ConvertJob>();
        published << job.track->trackId;
        QVERIFY(job.outputPath);
        QCOMPARE(audio::probeAudio(*job.outputPath, "codec_name"), "mp3");
    }
    QCOMPARE(published, (QStringList{"1002", "1003", "1001"}));
    QVERIFY(!service->queue().running());
}

void TestAudioConvert::failureAmongParallelConversionsStopsNoOther()
{
    installGatedFFMpeg();
    // Opens all gates in advance, so the script writes its partial output and goes straight on.
    // With no process held back, the test also works on a single core, where the limit falls to
    // one.
    for (int n = 1; n <= 3; ++n)
        release(n);
    QVERIFY(writeFileBytes(m_download + "/02 - Tone.flac", "this is not audio"));
    auto service = makeService();
    service->setSettingsLimit([] { return std::optional<int>(2); });
    QSignalSpy spy(service.get(), &AudioConvertService::converted);
    for (int n = 1; n <= 3; ++n)
        service->addToConversionQueue(makeJob("MP3", 16, n));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 3, 60000);

    // With two conversions at a time the order of ending is not fixed, so the jobs are looked up
    // by track id. QMap returns its keys sorted, which makes the comparison below stable.
    QMap<QString, ConvertJob> byId;
    for (const auto& args : spy) {
        const auto job = args.at(0).value<ConvertJob>();
        byId[job.track->trackId] = job;
    }
    QCOMPARE(byId.keys(), (QStringList{"1001", "1002", "1003"}));
    QVERIFY(!byId["1002"].outputPath);
    // A download that is no audio is a damaged download, for its owner to fetch again.
    QCOMPARE(byId["1002"].audioCheck, AudioCheck::sourceDamaged);
    QVERIFY(!QFileInfo::exists(m_output + "/02 - Tone.mp3")); // its half-written file is gone
    for (const QString& id : {QStringLiteral("1001"), QStringLiteral("1003")})
        QVERIFY(audio::decodesCleanly(*byId[id].outputPath));
}

void TestAudioConvert::clearingStopsEveryRunningConversion()
{
    if (QThread::idealThreadCount() < 2)
        QSKIP("two conversions at once need two processor cores");
    installGatedFFMpeg();
    auto service = makeService();
    service->setSettingsLimit([] { return std::optional<int>(2); });
    QSignalSpy spy(service.get(), &AudioConvertService::converted);
    for (int n = 1; n <= 3; ++n)
        service->addToConversionQueue(makeJob("WAV", 16, n));
    QTRY_VERIFY_WITH_TIMEOUT(pidOf(1) > 0 && pidOf(2) > 0, 30000);
    // The pids are read while both processes are alive, so they can be looked up again after the
    // queue has been cleared.
    const qint64 first = pidOf(1), second = pidOf(2);
    // Makes sure that both really run at this point; otherwise the later check that they are gone
    // would prove nothing.
    QVERIFY(niceOf(first) && niceOf(second));

    service->clearConversionQueue();
    // Waiting jobs disappear within the call itself, while running ones need time to stop, so that
    // part is polled for.
    QCOMPARE(service->queue().pendingCount(), std::size_t(0));
    QTRY_VERIFY_WITH_TIMEOUT(!service->queue().running(), 30000);
    // Checked without polling: the queue may not call itself idle before the processes have ended.
    QVERIFY(!niceOf(first) && !niceOf(second)); // both processes are gone
    QCOMPARE(spy.size(), 0);                    // nothing called off is published
    for (int n = 1; n <= 3; ++n)
        QVERIFY(!QFileInfo::exists(QStringLiteral("%1/0%2 - Tone.wav").arg(m_output).arg(n)));
    QCOMPARE(pidOf(3), qint64(0)); // the waiting one never started
    QVERIFY(m_analytics->steps.isEmpty());
    QVERIFY(QFileInfo::exists(m_download + "/01 - Tone.flac"));

    // The queue takes the next job as usual.
    release(3);
    service->addToConversionQueue(makeJob("WAV", 16, 3));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 30000);
    QCOMPARE(spy.at(0).at(0).value<ConvertJob>().track->trackId, "1003");
    QVERIFY(QFileInfo::exists(m_output + "/03 - Tone.wav"));
}

// The limit is the smallest of the number of cores and the limits given, where values of zero or
// less do not count, and it is at least 1. For example, 8 cores with a setting of 2 and a command
// line value of 5 give 2.
void TestAudioConvert::conversionLimit_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<std::optional<int>>("setting");
    QTest::addColumn<std::optional<int>>("commandLine");
    QTest::addColumn<int>("limit");

    const std::optional<int> none;
    QTest::newRow("one per core") << 8 << none << none << 8;
    QTest::newRow("setting lowers") << 8 << std::optional<int>(3) << none << 3;
    QTest::newRow("command line lowers") << 8 << none << std::optional<int>(2) << 2;
    QTest::newRow("the lower of both") << 8 << std::optional<int>(2) << std::optional<int>(5) << 2;
    // Both values exceed the two cores, so the cores decide.
    QTest::newRow("never above the cores") << 2 << std::optional<int>(6) << std::optional<int>(4) << 2;
    QTest::newRow("zero or less is ignored") << 4 << std::optional<int>(0) << std::optional<int>(-1) << 4;
    // Zero cores would give a limit at which no job could ever start, so the result is raised to
    // 1.
    QTest::newRow("at least one") << 0 << none << none << 1;
}

void TestAudioConvert::conversionLimit()
{
    QFETCH(int, cores);
    QFETCH(std::optional<int>, setting);
    QFETCH(std::optional<int>, commandLine);
    QFETCH(int, limit);
    QCOMPARE(AudioConvertServiceImpl::conversionLimit(cores, setting, commandLine), limit);
}

void TestAudioConvert::droppedAlbumStopsOnlyItsOwnConversions()
{
    if (QThread::idealThreadCount() < 2)
        QSKIP("two conversions at once need two processor cores");
    installGatedFFMpeg();
    auto service = makeService();
    service->setSettingsLimit([] { return std::optional<int>(2); });
    QSignalSpy spy(service.get(), &AudioConvertService::converted);
    // A second album for track 2, so that one running conversion belongs to the dropped album and
    // the other does not.
    auto other = std::make_shared<AlbumModel>();
    service->addToConversionQueue(makeJob("WAV", 16, 1));
    service->addToConversionQueue(
        ConvertJob{.album = other, .track = makeTrack(m_download, m_output, "WAV", 16, 2)});
    service->addToConversionQueue(makeJob("WAV", 16, 3));
    QTRY_VERIFY_WITH_TIMEOUT(pidOf(1) > 0 && pidOf(2) > 0, 30000);
    // Both pids are taken before the drop, so that afterwards one can be checked as ended and the
    // other as still running.
    const qint64 dropped = pidOf(1), kept = pidOf(2);

    service->dropAlbum(m_album);
    // The album's running conversion is stopped and not published; its queued one is published
    // without ffmpeg having run; the other album's goes on.
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 30000);
    // The first job published is number 3, which was still waiting. Its empty outputPath tells the
    // receiver that it was not converted, whereas clearConversionQueue() lets waiting jobs vanish
    // without a signal.
    const auto skipped = spy.at(0).at(0).value<ConvertJob>();
    QCOMPARE(skipped.track->trackId, "1003");
    QVERIFY(!skipped.outputPath);
    QCOMPARE(pidOf(3), qint64(0));
    // The job may be published while the stopped process is still ending, so its end is polled
    // for.
    QTRY_VERIFY_WITH_TIMEOUT(!niceOf(dropped), 30000);
    QVERIFY(!QFileInfo::exists(m_output + "/01 - Tone.wav"));
    QVERIFY(niceOf(kept));

    release(2);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 30000);
    const auto converted = spy.at(1).at(0).value<ConvertJob>();
    QCOMPARE(converted.track->trackId, "1002");
    QVERIFY(converted.outputPath && audio::decodesCleanly(*converted.outputPath));
    // A conversion that was called off is not a failed one, so no step is reported.
    QVERIFY(m_analytics->steps.isEmpty());
    QTRY_VERIFY(!service->queue().running());
}

// An unknown format must still come back through the signal, because whoever queued the job waits
// for its result.
void TestAudioConvert::unknownFormatIsAFailedConversion()
{
    auto service = makeService();
    QSignalSpy spy(service.get(), &AudioConvertService::converted);
    ConvertJob job = makeJob("OGG", 24);
    service->addToConversionQueue(job);
    QTRY_COMPARE(spy.size(), 1);
    const auto published = spy.at(0).at(0).value<ConvertJob>();
    QVERIFY(!published.outputPath);
    // Compares the shared pointers: the published job refers to the same track object as the
    // queued one.
    QCOMPARE(published.track, job.track);
    // The quality text is built from the track's record: bit depth 24 and 44100 Hz give "24Bit -
    // 44.1kHz".
    QCOMPARE(m_analytics->steps, (QList<QStringList>{{"OGG", "24Bit - 44.1kHz", "1001", "USABC1900001",
                                                      "Converting", "Failed"}}));
    QVERIFY(readInvocations(m_log).isEmpty());

    // A track that was never downloaded comes back untouched, without a report.
    ConvertJob notDownloaded = makeJob("FLAC", 16);
    // Without a download folder there is nothing to convert. The job comes back without an output
    // path, and the count of one below is still the report for OGG.
    notDownloaded.track->downloadFolder.reset();
    QVERIFY(!awaitTask(service->convert(notDownloaded)).outputPath);
    QCOMPARE(m_analytics->steps.size(), 1);
}

void TestAudioConvert::brokenFFMpegIsAFailedConversion_data()
{
    QTest::addColumn<QByteArray>("script"); // the installed ffmpeg; empty: none at all
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("garbageInput");

    QTest::newRow("exits non-zero after writing")
        << QByteArray("for a; do out=$a; done\nprintf partial > \"$out\"\nexit 3\n") << true << false;
    // The shell kills itself with a signal, so the process ends as crashed and not with an
    // ordinary exit code. It leaves a partial output first, as the row above does.
    QTest::newRow("crashes") << QByteArray(
                                    "for a; do out=$a; done\nprintf partial > \"$out\"\nkill -SEGV $$\n")
                             << true << false;
    // The file exists but has no execute bit, so starting it fails.
    QTest::newRow("cannot start") << QByteArray("exit 0\n") << false << false;
    // "none" is a marker for the test body, which then installs no ffmpeg at all.
    QTest::newRow("missing") << QByteArray("none") << false << false;
}

void TestAudioConvert::brokenFFMpegIsAFailedConversion()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, executable);
    QFETCH(bool, garbageInput);

    std::shared_ptr<FFMpegConfigurator> configurator;
    if (!script.isEmpty()) {
        FFMpegConfiguratorOptions options;
        options.dataFolder = m_dir->filePath("data");
        // Nothing creates this folder, so the ffmpeg placed in the configurator's own bin folder
        // is the only one there to be found.
        options.searchPaths = QStringList{m_dir->filePath("empty")};
        configurator = std::make_shared<FFMpegLinuxConfigurator>(options);
        // Awaited first, because binFolder() is an optional that is dereferenced below.
        awaitTask(configurator->initialize());
        if (script != "none") {
            QVERIFY(QDir().mkpath(*configurator->binFolder()));
            const QString exe = *configurator->binFolder() + "/ffmpeg";
            if (executable)
                QVERIFY(writeScript(exe, script));
            else
                QVERIFY(writeFileBytes(exe, "#!/bin/sh\n" + script));
        }
    }
    if (garbageInput)
        QVERIFY(writeFileBytes(m_download + "/01 - Tone.flac", "this is not audio"));

    auto logs = LogCapture::attach();
    auto service = makeService(configurator);
    // A program that cannot start must fail at once, not after a process time-out.
    const ConvertJob job = awaitTask(service->convert(makeJob("MP3", 16)), 10000);
    QVERIFY(!job.outputPath);
    QVERIFY(!QFileInfo::exists(m_output + "/01 - Tone.mp3"));   // nothing half-written stays
    QVERIFY(QFileInfo::exists(m_download + "/01 - Tone.flac")); // the download is kept
    // One report and one severe log line for a failed job, whatever the cause; a second report
    // would count the same failure twice.
    QCOMPARE(m_analytics->steps.size(), 1);
    QCOMPARE(m_analytics->steps[0].mid(4), (QStringList{"Converting", "Failed"}));
    QCOMPARE(logs->count("Conversion failed", LogLevel::Severe), 1);
    LogHub::instance().removeSink(logs);
}

// A stand-in ffmpeg that converts as the real one does, but from a copy of the input in which
// one sample was changed (when the file "alter" exists); decodings to standard output pass.
void TestAudioConvert::changedAudioIsAFailedConversion_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("alter");
    // These are the lossless formats, where the output must contain exactly the input's samples.
    // MP3, AAC and WMA change the samples by design and cannot be compared in this way.
    for (const auto& [format, extension] :
         {std::pair{"FLAC", "flac"}, {"ALAC", "m4a"}, {"AIFF", "aif"}, {"WAV", "wav"}}) {
        QTest::addRow("%s, one sample changed", format) << format << extension << true;
        QTest::addRow("%s, as it was", format) << format << extension << false;
    }
}

void TestAudioConvert::changedAudioIsAFailedConversion()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QFETCH(bool, alter);
    const QString real = QStandardPaths::findExecutable("ffmpeg");
    // Relies on the call starting with "-i" and the input: $2 is decoded into a 16-bit WAV, "shift
    // 2" drops that pair, and the remaining arguments are run on the WAV. The two bytes written by
    // dd are one 16-bit sample, and conv=notrunc keeps the rest of the file, so the length stays
    // right and only the content differs.
    QVERIFY(writeScript(m_wrapperDir + "/ffmpeg",
                        QStringLiteral("for a; do last=$a; done\n"
                                       "[ \"$last\" = - ] && exec '%2' \"$@\"\n"
                                       "wav='%1/altered.wav'\n"
                                       "'%2' -v error -y -i \"$2\" -c:a pcm_s16le \"$wav\" || exit 1\n"
                                       "[ -e '%1/alter' ] && printf '\\022\\064' | dd of=\"$wav\" bs=1 "
                                       "seek=2000 conv=notrunc 2>/dev/null\n"
                                       "shift 2\n"
                                       "exec '%2' -i \"$wav\" \"$@\"\n")
                            .arg(m_dir->path(), real)
                            .toUtf8()));
    // The script looks for this file by name; its content does not matter.
    if (alter)
        QVERIFY(writeFileBytes(m_dir->filePath("alter"), "1"));
    auto service = makeService();
    const ConvertJob job = awaitTask(service->convert(makeJob(format, 16)));
    const QString out = m_output + "/01 - Tone." + extension;
    QVERIFY(QFileInfo::exists(m_dir->filePath("altered.wav"))); // the stand-in did convert
    // The unaltered rows are the control: the same detour through a WAV must pass, so a failure in
    // the other rows is due to the changed sample alone.
    if (!alter) {
        QCOMPARE(job.outputPath, std::optional<QString>(out));
        QCOMPARE(job.audioCheck, AudioCheck::verified);
        return;
    }
    QCOMPARE(job.outputPath, std::nullopt);
    QVERIFY(!QFileInfo::exists(out)); // a file that is not the original's audio is not kept
    QCOMPARE(m_analytics->steps.size(), 1);
    QCOMPARE(m_analytics->steps[0].mid(4), (QStringList{"Converting", "Failed"}));
}

// Each damage is a list of keywords that the test body looks for. The rows without a recorded MD5
// show that the check does not depend on it: a whole file passes and a changed one is still found.
void TestAudioConvert::originalIsChecked_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("whole") << "" << false;
    // The length is right, the audio is not. (The middle of so short a file is ffmpeg's
    // padding block, where a changed byte changes no audio.)
    QTest::newRow("a byte changed among the frames") << "frame" << true;
    QTest::newRow("MD5 not recorded, whole") << "no md5" << false;
    QTest::newRow("MD5 not recorded, a byte changed among the frames") << "no md5,frame" << true;
    QTest::newRow("recorded MD5 is not the audio's") << "md5" << true;
    QTest::newRow("no audio at all") << "garbage" << true;
}

void TestAudioConvert::originalIsChecked()
{
    QFETCH(QString, damage);
    QFETCH(bool, damaged);
    const QString in = m_download + "/01 - Tone.flac";
    QByteArray bytes = readFileBytes(in);
    // STREAMINFO follows "fLaC" and its block header; its last 16 bytes are the MD5.
    const qsizetype md5At = 4 + 4 + 18;
    // STREAMINFO holds 18 bytes before its MD5, so the sum runs to offset 4 + 4 + 18 = 26 and the
    // MD5 covers bytes 26 to 41. The marker is checked first, since anything in front of it would
    // shift these offsets.
    QVERIFY(bytes.startsWith("fLaC"));
    // In FLAC, sixteen zero bytes mean that no MD5 was recorded.
    if (damage.contains("no md5"))
        bytes.replace(md5At, 16, QByteArray(16, '\0'));
    // XOR with a value other than zero is certain to change the byte. FLAC frames carry checksums
    // of their own, so the change can be noticed even without the MD5.
    if (damage.contains("frame"))
        bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 0x5A);
    // Compared as a whole and not with contains(), because "no md5" also contains "md5" and would
    // then have a bit set in the field that was just zeroed.
    if (damage == "md5")
        bytes[md5At] = char(bytes[md5At] ^ 0x01);
    if (damage == "garbage")
        bytes = "this is not audio";
    QVERIFY(writeFileBytes(in, bytes));
    auto service = makeService();
    const ConvertJob job = awaitTask(service->convert(makeJob("MP3", 16)));
    if (!damaged) {
        QCOMPARE(job.audioCheck, AudioCheck::verified);
        QVERIFY(audio::decodesCleanly(*job.outputPath));
        return;
    }
    // The result is marked as a damaged source with an explanation in checkError, which separates
    // it from a conversion that failed on a good download.
    QCOMPARE(job.audioCheck, AudioCheck::sourceDamaged);
    QVERIFY(!job.checkError.isEmpty());
    QCOMPARE(job.outputPath, std::nullopt);
    QVERIFY(!QFileInfo::exists(m_output + "/01 - Tone.mp3"));
    // Not a failed conversion: the download is fetched again by its owner.
    QVERIFY(m_analytics->steps.isEmpty());
}

// Originals that are not FLAC are decoded through ffmpeg, which must report no error; converted
// to FLAC, they are compared with what libFLAC decodes of the output.
void TestAudioConvert::otherOriginalsAreChecked_data()
{
    // The encoder options are passed to makeTone() to produce the download; they are not options
    // of the conversion under test.
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("encoder");
    QTest::addColumn<bool>("damage");
    QTest::newRow("ALAC in MP4, whole") << "m4a" << QStringList{"-c:a", "alac"} << false;
    QTest::newRow("ALAC in MP4, bytes changed in its audio") << "m4a" << QStringList{"-c:a", "alac"} << true;
    QTest::newRow("WAV, whole") << "wav" << QStringList{} << false;
    QTest::newRow("WAV, 24-bit, whole") << "wav" << QStringList{"-c:a", "pcm_s24le"} << false;
}

void TestAudioConvert::otherOriginalsAreChecked()
{
    QFETCH(QString, extension);
    QFETCH(QStringList, encoder);
    QFETCH(bool, damage);
    const QString in = m_download + "/01 - Tone." + extension;
    QVERIFY(audio::makeTone(in, encoder));
    if (damage) {
        // ffmpeg writes the audio before the index: the middle of the file is audio.
        QByteArray bytes = readFileBytes(in);
        // Counts from the start of the audio box to the end of the file and takes the middle: with
        // "mdat" at 40 in a file of 10000 bytes this is 40 + 9960 / 2 = 5020.
        const qsizetype at = bytes.indexOf("mdat") + (bytes.size() - bytes.indexOf("mdat")) / 2;
        bytes[at] = char(bytes[at] ^ 0x5A);
        bytes[at + 1] = char(bytes[at + 1] ^ 0x33);
        QVERIFY(writeFileBytes(in, bytes));
    }
    auto service = makeService();
    // The record's bit depth has to agree with the file made above, so only the pcm_s24le row asks
    // for 24.
    ConvertJob job = makeJob("FLAC", encoder.contains("pcm_s24le") ? 24 : 16);
    // Extension and file name both have to describe the new download, since makeTrack() fills them
    // in for a FLAC file.
    job.track->extension = "." + extension;
    job.track->downloadFilename = "01 - Tone." + extension;
    job = awaitTask(service->convert(job));
    if (damage) {
        QCOMPARE(job.audioCheck, AudioCheck::sourceDamaged);
        // The text is checked too, so the test fails if the file was rejected for a reason other
        // than errors while decoding.
        QVERIFY2(job.checkError.contains("decoding errors"), qPrintable(job.checkError));
        QVERIFY(!QFileInfo::exists(m_output + "/01 - Tone.flac"));
    } else {
        QCOMPARE(job.audioCheck, AudioCheck::verified);
        QCOMPARE(job.outputPath, std::optional<QString>(m_output + "/01 - Tone.flac"));
    }
}

// A main() without a GUI is enough, but the event loop is needed for the processes, the signals
// and the polling macros.
QTEST_GUILESS_MAIN(TestAudioConvert)
#include "test_audio_convert.moc"
