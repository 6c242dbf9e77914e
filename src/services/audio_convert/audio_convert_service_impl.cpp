/*
 * Turns a downloaded track into its chosen format with ffmpeg and gives the job back with an
 * output path once the result has been checked. A queued job waits in m_queue, which calls
 * convertOrStop() with a stop handle; convert() takes the same path without one. There m_verifier
 * decodes the original beside the conversion, and a lossless result is then decoded too and
 * compared with it. Dropping an album works through two lists: m_droppedAlbums catches jobs that
 * have not begun, m_running those under way. Neither list has a lock, so calls must come from one
 * thread.
 */
#include "services/audio_convert/audio_convert_service_impl.h"

#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/logging/logger.h"
#include "model/album_model.h"
#include "model/track_model.h"
#include "services/analytics/analytics_service.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace {

const Logger& logger()
{
    // The download flow's logger: conversion lines belong to the same story.
    return getLogger(QStringLiteral("DownloadService"));
}

// canonicalFilePath() gives an empty string for a file that does not exist, so two missing files
// do not count as the same one. convertOrStop() asks this before deleting an output, since input
// and output can be one file when the format keeps the extension.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The WMA encoder takes no more than 48 kHz.
constexpr qint64 kMaxWmaSampleRate = 48000;

// The input's sampling rate: a FLAC file's own, from its STREAMINFO block (always the first),
// else what the store's record says.
std::optional<qint64> sourceSampleRate(const TrackModel& track, const QString& input)
{
    QFile file(input);
    if (file.open(QIODevice::ReadOnly)) {
        // 21 bytes reach just far enough: 4 of marker, 4 of block header, then 10 of block and
        // frame sizes put the 20-bit rate at offset 18. The mask below drops the last-block flag
        // from the block type, where 0 is STREAMINFO.
        const QByteArray head = file.read(21);
        if (head.size() == 21 && head.startsWith("fLaC") && (head[4] & 0x7F) == 0) {
            const auto byte = [&head](int i) { return qint64(static_cast<unsigned char>(head[i])); };
            // Two whole bytes and the upper half of a third: 0x17, 0x70 and 0x00 give 94208 + 1792
            // + 0 = 96000.
            const qint64 rate = (byte(18) << 12) | (byte(19) << 4) | (byte(20) >> 4);
            if (rate > 0)
                return rate;
        }
    }
    return track.samplingRate;
}

} // namespace

AudioConvertServiceImpl::AudioConvertServiceImpl(std::shared_ptr<AnalyticsService> analytics,
                                                 std::shared_ptr<FFMpegConfigurator> configurator,
                                                 QObject* parent)
    : AudioConvertService(parent),
      m_configurator(configurator ? std::move(configurator) : FFMpegConfigurator::createDefault()),
      m_helper(std::make_unique<FFMpegHelper>(m_configurator, QStringLiteral("FFMpegHelper"))),
      m_verifier(std::make_unique<AudioVerifier>(
          [configurator = m_configurator] { return configurator->ffmpegExecutable(); })),
      m_analytics(std::move(analytics))
{
    connect(&m_queue, &ConvertQueue::converted, this, &AudioConvertService::converted);
}

QCoro::Task<> AudioConvertServiceImpl::onInit()
{
    co_await m_configurator->initialize();
}

void AudioConvertServiceImpl::addToConversionQueue(ConvertJob job)
{
    const int limit =
        conversionLimit(QThread::idealThreadCount(), m_settingsLimit ? m_settingsLimit() : std::nullopt,
                        appConfig().maxConversions);
    m_queue.setLimit(limit);
    // The checks share the conversions' cores: no more of them at once than conversions.
    m_verifier->setLimit(limit);
    // The job is captured by value and convertOrStop() takes it by value, so the coroutine holds
    // its own copy and the lambda need not outlive the call.
    m_queue.add([this, job](std::shared_ptr<ChildProcessStop> stop) { return convertOrStop(job, stop); });
}

void AudioConvertServiceImpl::setSettingsLimit(std::function<std::optional<int>()> settingsLimit)
{
    m_settingsLimit = std::move(settingsLimit);
}

int AudioConvertServiceImpl::conversionLimit(int cores, std::optional<int> setting,
                                             std::optional<int> commandLine)
{
    // Starts from at least 1 and takes the smallest valid wish: 8 cores with a setting of 4 and a
    // command line of 6 give 4; a setting of 0 or 12 alone leaves 8.
    int limit = std::max(1, cores);
    for (const std::optional<int>& wish : {setting, commandLine}) {
        if (wish && *wish >= 1)
            limit = std::min(limit, *wish);
    }
    return limit;
}

void AudioConvertServiceImpl::clearConversionQueue()
{
    m_queue.clear();
}

// Queued jobs stay in the queue: convertOrStop() finds the album in m_droppedAlbums when their
// turn comes and gives them back unconverted. Weak pointers keep the list from holding a removed
// album in memory, and expired ones are swept out here.
void AudioConvertServiceImpl::dropAlbum(std::shared_ptr<AlbumModel> album)
{
    std::erase_if(m_droppedAlbums, [](const auto& weak) { return weak.expired(); });
    m_droppedAlbums.push_back(album);
    // Its conversions under way would still write into the folder of an album the user removed.
    for (const auto& [owner, weakStop] : m_running) {
        const auto stop = weakStop.lock();
        if (stop && owner.lock() == album)
            stop->stop();
    }
}

QCoro::Task<std::shared_ptr<const TrackLoudness>> AudioConvertServiceImpl::measureLoudness(QString path)
{
    const DecodedAudio decoded = co_await m_verifier->decode(path, DecodeOptions{true, true, false});
    if (!decoded.ok)
        logger().warning(QStringLiteral("Loudness of %1 not measured: %2").arg(path, decoded.error));
    co_return decoded.ok ? std::shared_ptr<const TrackLoudness>(decoded.loudness)
                         : std::shared_ptr<const TrackLoudness>();
}

bool AudioConvertServiceImpl::isLossless(const AudioFormat& format)
{
    static const QStringList lossless = {QStringLiteral("FLAC"), QStringLiteral("ALAC"),
                                         QStringLiteral("AIFF"), QStringLiteral("WAV")};
    return lossless.contains(format.name);
}

std::optional<QString> AudioConvertServiceImpl::convertedPath(const TrackModel& track,
                                                              const AudioFormat& format)
{
    const std::optional<QString> output = track.outputFullPath();
    if (!output || !track.extension || track.extension->isEmpty())
        return std::nullopt;
    // With no slash lastIndexOf() gives -1, so the folder is empty and the whole path is the name.
    // The track's extension carries its dot: with ".flac" and a format extension of "mp3",
    // "/m/x.flac/01.flac" becomes "/m/x.flac/01.mp3".
    const qsizetype slash = output->lastIndexOf(QLatin1Char('/'));
    const QString folder = output->left(slash + 1);
    QString name = output->mid(slash + 1);
    name.replace(*track.extension, QLatin1Char('.') + format.extension);
    return folder + name;
}

FFMpegCommand AudioConvertServiceImpl::buildCommand(const TrackModel& track, const AudioFormat& format,
                                                    const QString& input, const QString& output)
{
    FFMpegCommand command;
    command.inputs.push_back(FFMpegInput::asset(input));
    command.args.push_back(std::make_shared<LogLevelArgument>(QStringLiteral("info")));
    command.args.push_back(std::make_shared<OverwriteArgument>());
    if (format.bitrate)
        command.args.push_back(std::make_shared<AudioBitrateArgument>(320));
    const bool is24Bit = track.bitDepth == 24;
    // ffmpeg writes 16-bit samples to WAV and AIFF unless told otherwise, which would cut down a
    // 24-bit original and make the later comparison of the samples fail.
    if (format.name == QLatin1String("WAV") && is24Bit) {
        command.args.push_back(std::make_shared<AudioCodecArgument>(QStringLiteral("pcm_s24le")));
        command.args.push_back(std::make_shared<AudioSamplingArgument>(QStringLiteral("0")));
    }
    if (format.name == QLatin1String("AIFF") && is24Bit)
        command.args.push_back(std::make_shared<AudioCodecArgument>(QStringLiteral("pcm_s24be")));
    // Cover art is a video stream to ffmpeg, so it is copied instead of encoded. The audio encoder
    // is named because MP4-type files get AAC by default, which would lose audio.
    if (format.name == QLatin1String("ALAC")) {
        command.args.push_back(std::make_shared<CopyVideoCodecArgument>());
        command.args.push_back(std::make_shared<AudioCodecArgument>(QStringLiteral("alac")));
    }
    if (format.name == QLatin1String("AAC"))
        command.args.push_back(std::make_shared<AudioCodecArgument>(QStringLiteral("aac")));
    // A 96000 Hz input is brought down to 48000; a 44100 Hz one stays as it is, and so does one
    // whose rate is unknown, which counts as 0.
    if (format.name == QLatin1String("WMA") && sourceSampleRate(track, input).value_or(0) > kMaxWmaSampleRate)
        command.args.push_back(std::make_shared<AudioSamplingArgument>(QString::number(kMaxWmaSampleRate)));
    command.outputFilepath = output;
    return command;
}

QCoro::Task<ConvertJob> AudioConvertServiceImpl::convert(ConvertJob job)
{
    // With no stop handle the conversion is not entered in m_running, so neither dropAlbum() nor
    // clearConversionQueue() can stop it once it has begun.
    co_return co_await convertOrStop(std::move(job), nullptr);
}

QCoro::Task<ConvertJob> AudioConvertServiceImpl::convertOrStop(ConvertJob job,
                                                               std::shared_ptr<ChildProcessStop> stop)
{
    // The service can be destroyed while this coroutine waits, so members are touched after a
    // co_await only once self has been checked.
    QPointer<AudioConvertServiceImpl> self(this);
    const std::shared_ptr<TrackModel> track = job.track;
    if (!track || !track->downloadFullPath())
        co_return job;
    for (const auto& dropped : m_droppedAlbums) {
        // A job without an album must not be compared: an expired entry locks to null and would
        // match it.
        if (job.album && dropped.lock() == job.album) {
            job.outputPath.reset();
            co_return job;
        }
    }
    // Cleared before anything can fail, so the exits below that fall short of success give back a
    // job without a path.
    job.outputPath.reset();
    std::optional<QString> output;
    const QString input = *track->downloadFullPath();
    try {
        const QString formatName = track->selectedFormat.value_or(QString());
        const std::optional<AudioFormat> format = AudioFormat::findByName(formatName);
        if (!format)
            throw FormatError(QStringLiteral("No output format named \"%1\"").arg(formatName));
        output = convertedPath(*track, *format);
        if (!output)
            throw FileError(QStringLiteral("Track %1 has no output path or extension").arg(track->trackId));
        if (stop) {
            // An entry left by a conversion that threw has expired by now.
            std::erase_if(m_running, [](const auto& entry) { return entry.second.expired(); });
            m_running.emplace_back(job.album, stop);
        }
        // The original is checked while ffmpeg converts it: a damaged file costs a wasted
        // conversion, a sound one (nearly all) no time of its own.
        // Its samples are hashed only for a lossless output to be compared with.
        QCoro::Task<DecodedAudio> originalCheck =
            m_verifier->decode(input, DecodeOptions{true, job.measureLoudness, isLossless(*format)});
        FFMpegCommand command = buildCommand(*track, *format, input, *output);
        const std::optional<QString> written = co_await m_helper->run(std::move(command), stop);
        if (self && stop)
            std::erase_if(m_running, [&stop](const auto& entry) { return entry.second.lock() == stop; });
        // Thrown before waiting for the original's check, whose outcome no longer matters; the
        // handler removes the partial output.
        if (stop && stop->stopped())
            throw ProcessError(QStringLiteral("Conversion of %1 was stopped").arg(input));
        const DecodedAudio original = co_await originalCheck;
        if (!self)
            co_return job;
        // Asked before the missing output is, because a damaged input can make ffmpeg fail too,
        // and the job must then come back as sourceDamaged and not as a failed conversion.
        if (!original.ok) {
            // Not a failed conversion: the download is what went wrong, and its owner fetches it again.
            logger().warning(QStringLiteral("Downloaded file %1 is damaged: %2").arg(input, original.error));
            if (QFileInfo::exists(*output) && !sameFile(*output, input))
                QFile::remove(*output);
            job.audioCheck = AudioCheck::sourceDamaged;
            job.checkError = original.error;
            co_return job;
        }
        if (!written)
            throw ProcessError(QStringLiteral("ffmpeg could not convert %1 to %2").arg(input, *output));
        if (isLossless(*format)) {
            // Compared with the original sample by sample (through the hash), which says more
            // than the MD5 the encoder recorded of what it was given.
            const DecodedAudio converted = co_await m_verifier->decode(*output, DecodeOptions{false, false});
            if (!self)
                co_return job;
            if (!converted.sameAudioAs(original))
                throw ProcessError(QStringLiteral("the %1 made of %2 does not hold the original's audio%3")
                                       .arg(format->name, input,
                                            converted.ok
                                                ? QString()
                                                : QStringLiteral(" (") + converted.error + QLatin1Char(')')));
        }
        job.track = track;
        // Set after the last check, so whoever sees a path may take the file as finished. For a
        // lossy format, verified speaks of the original alone, as the output is not decoded.
        job.outputPath = *output;
        job.audioCheck = AudioCheck::verified;
        job.loudness = original.loudness;
        co_return job;
    } catch (const std::exception& e) {
        // Whatever ffmpeg left there is unfinished: a later step would take it for the track.
        if (output && QFileInfo::exists(*output) && !sameFile(*output, input))
            QFile::remove(*output);
        // A stopped conversion was called off, not failed; nobody is told of it.
        if (self && !(stop && stop->stopped()))
            reportFailure(*track, e);
    }
    co_return job;
}

// Analytics learns which track failed at which step; the error's text goes to the log alone.
void AudioConvertServiceImpl::reportFailure(const TrackModel& track, const std::exception& error)
{
    if (m_analytics)
        m_analytics->trackDownloadStep(track.selectedFormat.value_or(QString()), track.quality(),
                                       track.trackId, track.isrc.value_or(QString()),
                                       QStringLiteral("Converting"), QStringLiteral("Failed"));
    logger().severe(QStringLiteral("Conversion failed"), error);
}
