#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct AlbumModel;
struct TrackModel;

// The tag values of one converted track, as the tag file carries them. A value that is none
// is written as an empty text.
struct TrackTags
{
    std::optional<QString> artist;
    std::optional<QString> title;
    std::optional<QString> album;
    std::optional<QString> year;
    std::optional<qint64> trackNumber; // "track" and "tracknumber"
    std::optional<QString> genre;
    std::optional<QString> albumArtist;
    std::optional<QString> composer;
    std::optional<QString> copyright;
    std::optional<qint64> discNumber;
    std::optional<qint64> discTotal; // 0 is written as an empty text
    std::optional<QString> isrc;
    std::optional<QString> trackId;
    std::optional<qint64> trackTotal;
    std::optional<QString> work;
    // Loudness tags, as their text: "-6.52 dB", "0.988547". Lines only for those that are set.
    std::optional<QString> replayGainTrackGain;
    std::optional<QString> replayGainTrackPeak;
    std::optional<QString> replayGainAlbumGain;
    std::optional<QString> replayGainAlbumPeak;

    // The values the download flow hands over for a track of an album.
    static TrackTags fromModels(const AlbumModel& album, const TrackModel& track);

    // The tag file's 20 lines (and after them a line per loudness tag that is set), each `key="value"` and a
    // line feed, UTF-8 without a byte-order mark. Quotes stay as they are (the reader takes the last quote of
    // the line as the end); a line break in a value becomes a space, so no value can add a line of its own.
    QByteArray configFileContent() const;

    // "<track number><extension of the audio file with its dot>.tag": 3.flac.tag
    QString configFileName(const QString& audioPath) const;
};
