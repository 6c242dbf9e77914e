#pragma once

#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>

struct AlbumModel;
struct TrackModel;
class TrackLoudness;

// What decoding the downloaded file found.
enum class AudioCheck {
    notChecked,
    verified, // the original decoded cleanly (and matched its MD5); a lossless output held the same audio
    sourceDamaged, // the downloaded file did not decode cleanly: the conversion was dropped
};

// One downloaded track handed to the conversion queue. The models are the queue's own
// objects, so whoever receives the finished job can find them by pointer.
struct ConvertJob
{
    std::shared_ptr<AlbumModel> album;
    std::shared_ptr<TrackModel> track;
    std::optional<QString> outputPath{}; // set only by a conversion that succeeded
    bool measureLoudness = false;        // asked for by whoever queues the job
    AudioCheck audioCheck = AudioCheck::notChecked;
    QString checkError{};                            // why the check failed, for the log
    std::shared_ptr<const TrackLoudness> loudness{}; // when asked for and measured
};

Q_DECLARE_METATYPE(ConvertJob)
