#pragma once

#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>

struct AlbumModel;
struct TrackModel;

// One downloaded track handed to the conversion queue. The models are the queue's own
// objects, so whoever receives the finished job can find them by pointer.
struct ConvertJob
{
    std::shared_ptr<AlbumModel> album;
    std::shared_ptr<TrackModel> track;
    std::optional<QString> outputPath; // set only by a conversion that succeeded
};

Q_DECLARE_METATYPE(ConvertJob)
