/*
 * Turns a purchase reply into album models in two passes. The first makes a model for each album
 * in the metadata; the second takes each audio entry, finds its track and then that track's album,
 * and appends a track model there, so the albums have to be complete before it starts. Both passes
 * look up the purchase record by album id.
 */
#include "model/purchase_albums.h"

#include "base/errors.h"

#include <QStringList>
#include <algorithm>

namespace {

QString extensionForMimeType(const std::optional<QString>& mimeType)
{
    if (mimeType == QStringLiteral("audio/flac"))
        return QStringLiteral(".flac");
    if (mimeType == QStringLiteral("audio/mp3"))
        return QStringLiteral(".mp3");
    if (mimeType == QStringLiteral("audio/wav"))
        return QStringLiteral(".wav");
    if (mimeType == QStringLiteral("audio/alac"))
        return QStringLiteral(".m4a");
    // An absent type lands here too, as an empty optional equals none of the literals.
    return QStringLiteral(".flac");
}

// Without an id, or with one that no purchase has, the first purchase stands in; the result is
// empty only when the token holds no purchase.
std::optional<Purchase> purchaseFor(const Token& token, const std::optional<QString>& id)
{
    if (id) {
        for (const Purchase& p : token.purchase) {
            if (p.id == *id)
                return p;
        }
    }
    if (!token.purchase.empty())
        return token.purchase.front();
    return std::nullopt;
}

} // namespace

std::vector<std::shared_ptr<AlbumModel>> albumsFromPurchase(const Token& token, const QString& format,
                                                            const QString& baseFolder)
{
    std::vector<std::shared_ptr<AlbumModel>> albums;
    for (const Album& album : token.metadata.albums) {
        qint64 cdCount = 0;
        for (const Track& track : token.metadata.tracks) {
            // Two empty optionals compare equal, so without the first test an album lacking an id
            // would claim tracks whose album lacks one. The highest disc number becomes the disc
            // count: discs 1, 2, 2 give 2.
            if (album.id && track.album.id == album.id)
                cdCount = std::max(cdCount, track.trackDisc.value_or(1));
        }
        if (cdCount == 0)
            cdCount = 1;
        albums.push_back(std::make_shared<AlbumModel>(AlbumModel::create(
            album, int(cdCount), format, baseFolder, album.goodies, purchaseFor(token, album.id))));
    }
    for (const Audio& audio : token.audios) {
        const Track* track = nullptr;
        for (const Track& t : token.metadata.tracks) {
            if (audio.trackId && t.id == audio.trackId) {
                track = &t;
                break;
            }
        }
        // Audio without a matching track is passed over, while a known track without its album
        // stops the whole conversion below.
        if (!track)
            continue;
        std::shared_ptr<AlbumModel> model;
        for (const auto& a : albums) {
            if (track->album.id && a->zavroId == *track->album.id) {
                model = a;
                break;
            }
        }
        if (!model)
            throw FormatError(QStringLiteral("the album of track %1 is not in the purchase")
                                  .arg(track->id ? QString::number(*track->id) : QStringLiteral("?")));
        const auto purchase = purchaseFor(token, model->zavroId);
        QStringList names;
        for (const Composer& artist : model->albumData.artists) {
            // Keeps the listed order and drops repeats: A, B, A gives "A,B".
            if (artist.name && !names.contains(*artist.name))
                names.append(*artist.name);
        }
        model->tracks.push_back(std::make_shared<TrackModel>(TrackModel::create(
            *track, names.join(QLatin1Char(',')), audio.url, audio.trackToken,
            extensionForMimeType(audio.mimeType), format, model->genre, model->releaseDate, purchase)));
    }
    std::erase_if(albums, [](const auto& a) { return a->tracks.empty(); });
    return albums;
}
