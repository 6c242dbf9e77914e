#pragma once

#include "ffmpeg/ffmpeg_command.h"
#include "ffmpeg/ffmpeg_configurator.h"
#include "ffmpeg/ffmpeg_helper.h"
#include "services/audio_convert/audio_convert_service.h"
#include "services/audio_convert/audio_format.h"
#include "services/audio_convert/convert_queue.h"
#include "services/audio_verify/audio_verifier.h"

#include <functional>
#include <memory>

class AnalyticsService;
struct TrackModel;

class AudioConvertServiceImpl : public AudioConvertService
{
    Q_OBJECT
public:
    // analytics: where conversion steps are reported, may be none; configurator: where ffmpeg
    // is found, none means the one this platform uses.
    explicit AudioConvertServiceImpl(std::shared_ptr<AnalyticsService> analytics,
                                     std::shared_ptr<FFMpegConfigurator> configurator = nullptr,
                                     QObject* parent = nullptr);

    QCoro::Task<> onInit() override;
    void addToConversionQueue(ConvertJob job) override;
    QCoro::Task<ConvertJob> convert(ConvertJob job) override;
    void clearConversionQueue() override;
    void dropAlbum(std::shared_ptr<AlbumModel> album) override;
    QCoro::Task<std::shared_ptr<const TrackLoudness>> measureLoudness(QString path) override;
    // The formats whose output must hold exactly the audio of the original.
    static bool isLossless(const AudioFormat& format);

    // Where the settings' wish for the number of conversions at once comes from; asked each
    // time a job is queued, so a changed setting applies to the next job.
    void setSettingsLimit(std::function<std::optional<int>()> settingsLimit);
    // How many conversions run at once: one per core, lowered (never raised) by the setting
    // and by the command line; values below 1 are ignored.
    static int conversionLimit(int cores, std::optional<int> setting, std::optional<int> commandLine);

    // The converted file: the track's output path with its extension replaced by the format's
    // in the file name (every occurrence there); folders are left as they are, since they
    // already exist under their own names. None while the track lacks a path or an extension.
    static std::optional<QString> convertedPath(const TrackModel& track, const AudioFormat& format);
    // The command line for one track.
    static FFMpegCommand buildCommand(const TrackModel& track, const AudioFormat& format,
                                      const QString& input, const QString& output);

    const ConvertQueue& queue() const { return m_queue; }
    const AudioVerifier& verifier() const { return *m_verifier; }

private:
    QCoro::Task<ConvertJob> convertOrStop(ConvertJob job, std::shared_ptr<ChildProcessStop> stop);
    void reportFailure(const TrackModel& track, const std::exception& error);

    ConvertQueue m_queue;
    std::shared_ptr<FFMpegConfigurator> m_configurator;
    std::unique_ptr<FFMpegHelper> m_helper;
    std::unique_ptr<AudioVerifier> m_verifier;
    std::shared_ptr<AnalyticsService> m_analytics;
    std::vector<std::weak_ptr<AlbumModel>> m_droppedAlbums;
    // The conversions under way, each with its album, so that dropping an album stops its own.
    std::vector<std::pair<std::weak_ptr<AlbumModel>, std::weak_ptr<ChildProcessStop>>> m_running;
    std::function<std::optional<int>()> m_settingsLimit;
};
