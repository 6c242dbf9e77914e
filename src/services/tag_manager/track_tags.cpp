/*
 * Turns the metadata of one converted track into the text and the name of a tag file. fromModels
 * fills the fields from the album and track models, configFileContent writes them as key and value
 * lines, and configFileName derives the file's name from the audio file. fromModels does not set
 * the four loudness values, so they must be assigned before configFileContent runs if their lines
 * are to appear.
 */
#include "services/tag_manager/track_tags.h"

#include "model/album_model.h"
#include "model/track_model.h"

#include <QFileInfo>
#include <QStringList>
#include <utility>

namespace {

QString text(const std::optional<QString>& value)
{
    QString s = value.value_or(QString());
    // The pair goes first so that one Windows line break becomes one space: "a\r\nb" gives "a b",
    // while replacing the single characters first would give two spaces.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Only none becomes empty. A zero is written as "0", which is why disctotal tests for zero itself
// instead of calling this.
QString number(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

QByteArray TrackTags::configFileContent() const
{
    const QString track = number(trackNumber);
    // Every key of this block is written even when its value is none, so the block keeps 20 lines.
    // A disc total of 0 gives disctotal="", a total of 2 gives disctotal="2".
    const std::pair<const char*, QString> lines[] = {
        {"artist", text(artist)},
        {"title", text(title)},
        {"album", text(album)},
        {"year", text(year)},
        {"track", track},
        {"genre", text(genre)},
        {"comment", QString()},
        {"albumArtist", text(albumArtist)},
        {"composer", text(composer)},
        {"copyright", text(copyright)},
        {"discnumber", number(discNumber)},
        {"disctotal", discTotal && *discTotal != 0 ? QString::number(*discTotal) : QString()},
        {"encodedby", QString()},
        {"isrc", text(isrc)},
        {"license", QString()},
        {"picture", QStringLiteral("folder.jpg")},
        {"trackId", text(trackId)},
        {"tracknumber", track},
        {"tracktotal", number(trackTotal)},
        {"work", text(work)},
    };
    QByteArray content;
    for (const auto& [key, value] : lines) {
        content += key;
        content += "=\"";
        content += value.toUtf8();
        content += "\"\n";
    }
    // The pairs refer to the members instead of copying them, which holds because the table does
    // not outlive this call.
    const std::pair<const char*, const std::optional<QString>&> loudness[] = {
        {"replaygain_track_gain", replayGainTrackGain},
        {"replaygain_track_peak", replayGainTrackPeak},
        {"replaygain_album_gain", replayGainAlbumGain},
        {"replaygain_album_peak", replayGainAlbumPeak},
    };
    for (const auto& [key, value] : loudness) {
        // Unlike the block above, an unset value leaves out its whole line.
        if (value)
            content += QByteArray(key) + "=\"" + value->toUtf8() + "\"\n";
    }
    return content;
}

// The folder part is dropped, so "/music/03 Song.flac" gives "03 Song.flac.tag" and the caller
// chooses where it goes.
QString TrackTags::configFileName(const QString& audioPath) const
{
    // Named after the audio file, which no other item of the folder shares: conversions end and
    // are tagged side by side, and two tracks of one number in one folder (an album whose discs
    // the store does not number) must not write one another's tags.
    return QFileInfo(audioPath).fileName() + QStringLiteral(".tag");
}

TrackTags TrackTags::fromModels(const AlbumModel& album, const TrackModel& track)
{
    TrackTags tags;
    tags.artist = track.trackArtist.value_or(QString());
    tags.title = track.trackTitle;
    tags.album = album.title;
    tags.albumArtist = album.artist;
    tags.year = track.releaseDate.value_or(QString());
    tags.trackNumber = track.trackNumber;
    tags.trackTotal = album.trackCount;
    tags.discNumber = track.trackDisc;
    tags.discTotal = album.cdCount;
    tags.genre = track.trackGenre.value_or(QString());
    tags.composer = track.trackComposer.value_or(QString());
    tags.copyright = track.copyright.value_or(QString());
    tags.isrc = track.isrc.value_or(QString());
    tags.trackId = track.trackId;
    tags.work = track.trackWork;
    return tags;
}
