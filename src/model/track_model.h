#pragma once

#include "model/product_state.h"
#include "shop/purchase_records.h"

#include <QString>
#include <optional>

// One track file of an album in a queue, with its choices, paths and state. Its map is part
// of the stored history: keep the keys and their order.
struct TrackModel
{
    QString trackId;
    QString trackTitle; // work + " " + title + " (version)"
    qint64 trackNumber = 0;
    std::optional<QString> trackArtist;
    std::optional<QString> trackPerformer;
    std::optional<QString> trackComposer;
    std::optional<QString> trackGenre;
    std::optional<QString> copyright;
    std::optional<qint64> trackDisc;
    std::optional<QString> trackVersion;
    std::optional<QString> trackWork;
    std::optional<QString> extension; // with its dot: ".flac"
    std::optional<QString> releaseDate;
    Track trackData;
    std::optional<qint64> samplingRate;
    std::optional<qint64> bitDepth;
    std::optional<QString> isrc;
    std::optional<QString> trackOriginalTitle;
    std::optional<QString> token; // asks the store for a fresh file address
    std::optional<QString> size = QStringLiteral("-");
    std::optional<QString> selectedFormat;
    std::optional<QString> downloadUrl;
    std::optional<qint64> downloadDate;
    int retryCount = 0; // not stored
    std::optional<QString> outputFolder;
    std::optional<QString> downloadFolder;
    std::optional<QString> downloadFilename;
    ProductState currentState = ProductState::idle;
    // The downloaded audio decoded cleanly (a lossless output held exactly the same audio).
    // Stored only when true, so that older files read as they always did.
    bool audioVerified = false;
    // The store's file failed the check twice: the reason the track is in error. Stored only when true.
    bool storeFileDamaged = false;
    bool damageRefetched = false; // not stored: the one fetch again of a damaged file was made

    static TrackModel create(const Track& track, const std::optional<QString>& artist,
                             const std::optional<QString>& downloadUrl, const std::optional<QString>& token,
                             const std::optional<QString>& extension, const std::optional<QString>& format,
                             const std::optional<QString>& genre, const std::optional<QString>& releaseDate,
                             const std::optional<Purchase>& purchase);

    // "24Bit - 96kHz"
    QString quality() const;
    // Folder joined with file name, "/" only; none while either is missing.
    std::optional<QString> downloadFullPath() const;
    std::optional<QString> outputFullPath() const;

    OrderedJson toMap() const;
    QString toJson() const;
    static TrackModel fromMap(const OrderedJson& map, const QString& path = {});
    static TrackModel fromJson(const QString& text);

    bool operator==(const TrackModel&) const = default;
};
