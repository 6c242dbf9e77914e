#pragma once

#include "base/logging/clock.h"
#include "model/goodie_model.h"
#include "model/track_model.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A cover is a picture of a few hundred KB; anything far larger is not one, and would be held
// in memory and embedded into every track.
constexpr qint64 kMaxCoverBytes = 16 * 1024 * 1024;

// One album in the awaiting or the download queue. Tracks and goodies are shared objects:
// the download flow keeps hold of the item it works on while the album changes around it.
// Its map is the stored history's record of the album: keep the keys and their order.
struct AlbumModel
{
    QString id;      // store id + creation time in ms: the queue identity of this entry
    QString zavroId; // the store's album id
    QString title;   // title + " (version)"
    std::optional<QString> originalTitle;
    std::optional<QString> version;
    std::optional<QString> artist;
    std::optional<QString> cover; // large cover image address
    std::optional<QString> type;
    std::optional<QString> size = QStringLiteral("-");
    std::optional<qint64> trackCount;
    int cdCount = 1;
    std::optional<QString> releaseDate; // year, "" when unknown
    std::optional<QString> genre;
    std::vector<std::shared_ptr<TrackModel>> tracks;
    std::vector<std::shared_ptr<GoodieModel>> goodies;
    Album albumData;
    std::optional<qint64> samplingRate;
    std::optional<qint64> bitDepth;
    bool isPreorder = false;
    bool isExpanded = false;
    std::optional<QString> format;
    ProductState currentState = ProductState::idle;
    std::optional<QString> outputFolder;
    std::optional<QString> downloadFolder;
    std::optional<qint64> downloadDate;
    std::optional<QString> baseFolder;
    std::optional<QString> selectedFormat;

    static AlbumModel create(const Album& album, int cdCount, const std::optional<QString>& format,
                             const std::optional<QString>& baseFolder, const std::vector<Goodie>& goodies,
                             const std::optional<Purchase>& purchase, const Clock& clock = Clock::system());

    // The tracks of one disc, in list order; evaluated on each call.
    std::vector<std::shared_ptr<TrackModel>> getCdTracks(qint64 disc) const;

    // "24-Bit - 96 kHz"
    QString quality() const;
    // Paths with "/" only; none while a part is missing.
    std::optional<QString> coverPath() const;
    std::optional<QString> coverTmpPath() const;
    std::optional<QString> goodiesFolder() const;

    OrderedJson toMap() const;
    QString toJson() const;
    // Fails with FormatError naming the key path, for the whole album.
    static AlbumModel fromMap(const OrderedJson& map, const QString& path = {});
    static AlbumModel fromJson(const QString& text);
};
