#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Short real audio made by the real ffmpeg, and what TagLib reads back from it.
namespace audio {

// Runs ffmpeg (from the PATH) with these arguments; false when it fails.
bool runFFMpeg(const QStringList& arguments, QString* errorText = nullptr);

// Half a second of a 440 Hz tone into path; encoderArgs go before the output (e.g. -c:a alac).
bool makeTone(const QString& path, const QStringList& encoderArgs = {}, double seconds = 0.5);

// A small red JPEG picture.
bool makeCoverJpeg(const QString& path);

// True when ffmpeg decodes the whole file without an error.
bool decodesCleanly(const QString& path, QString* errorText = nullptr);

// The codec name and bits of the first audio stream, as ffprobe reports them.
QString probeAudio(const QString& path, const QString& field);

// The tags as one map of upper-case keys, whatever the container: common property names,
// plus the free-form MP4 atoms and custom WMA attributes under their own names.
QMap<QString, QString> readTags(const QString& path);

// The bytes of the embedded front cover, or empty.
QByteArray frontCover(const QString& path);

} // namespace audio
