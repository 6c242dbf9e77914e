#pragma once

#include "base/service_registry.h"
#include "services/audio_convert/convert_job.h"

#include <QCoroTask>

// Converts downloaded tracks into their chosen format with ffmpeg, several at a time (one per
// processor core unless told fewer).
class AudioConvertService : public Service
{
    Q_OBJECT
public:
    using Service::Service;

    // Queues the job; it is published on converted() once its conversion has ended.
    virtual void addToConversionQueue(ConvertJob job) = 0;
    // Converts one track now. Always gives the job back, never fails: outputPath is set only
    // when ffmpeg ran to a successful end.
    virtual QCoro::Task<ConvertJob> convert(ConvertJob job) = 0;
    // Drops the queued jobs and stops the conversions under way (their half-written files are
    // removed); none of them is published.
    virtual void clearConversionQueue() = 0;
    // The album's queued jobs are published without converting them; its conversions under
    // way are stopped (their half-written files are removed) and not published.
    virtual void dropAlbum(std::shared_ptr<AlbumModel> album) = 0;
    // Measures the loudness of an audio file beside the conversions; none when it cannot.
    virtual QCoro::Task<std::shared_ptr<const TrackLoudness>> measureLoudness(QString path)
    {
        Q_UNUSED(path);
        co_return std::shared_ptr<const TrackLoudness>();
    }

Q_SIGNALS:
    void converted(const ConvertJob& job);
};
