#pragma once

#include <QString>

// The state of an album, a track or a goodie. Stored as "ProductState." + name, so the names
// and their order are a stored format.
enum class ProductState {
    idle,
    downloading,
    downloaded,
    paused,
    pending,
    converting,
    converted,
    finished,
    canceled,
    error,
    inprogress,
};

// The kind of file a download job fetches.
enum class DownloadType {
    cover,
    goodie,
    track,
};

QString productStateName(ProductState state);
// "ProductState.finished"
QString productStateText(ProductState state);
// Removes every "ProductState." and needs the rest to be a state's exact name; else FormatError
// naming `where`.
ProductState productStateFromText(const QString& text, const QString& where = QStringLiteral("currentState"));

QString downloadTypeName(DownloadType type);
// "DownloadType.track"
QString downloadTypeText(DownloadType type);
