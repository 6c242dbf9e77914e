/*
 * Turns an album into the list of section maps that a screen draws under its row. albumSections()
 * picks one of two shapes by the disc count, runs each track through trackLine(), and wraps the
 * result with section(). Sizes go through shownSize(), so missing and unreadable ones look the
 * same to the screen.
 */
#include "views/common/album_sections.h"

#include "views/common/size_text.h"

#include <QVariantMap>

namespace {

// A missing size is first made "-", the mark SizeText::stored() also gives for bad text, so both
// cases end as an empty string.
QString shownSize(const std::optional<QString>& size)
{
    const QString text = SizeText::stored(size.value_or(QStringLiteral("-")));
    return text == QLatin1String("-") ? QString() : text;
}

QVariantMap trackLine(const TrackModel& track)
{
    return {{QStringLiteral("trackId"), track.trackId},
            {QStringLiteral("number"), track.trackNumber},
            {QStringLiteral("title"), track.trackTitle},
            {QStringLiteral("size"), shownSize(track.size)},
            {QStringLiteral("state"), productStateName(track.currentState)},
            {QStringLiteral("audioVerified"), track.audioVerified},
            {QStringLiteral("storeFileDamaged"), track.storeFileDamaged}};
}

QVariantMap section(qint64 disc, QVariantList tracks, QVariantList goodies = {})
{
    return {{QStringLiteral("disc"), disc},
            {QStringLiteral("tracks"), std::move(tracks)},
            {QStringLiteral("goodies"), std::move(goodies)}};
}

} // namespace

QVariantList albumSections(const AlbumModel& album, AlbumSectionRules rules)
{
    // A disc count of 0 or 1 gives a single section, even when the album has no tracks.
    if (album.cdCount < 2) {
        QVariantList tracks;
        for (const auto& t : album.tracks)
            tracks.append(trackLine(*t));
        QVariantList goodies;
        for (size_t i = 0; i < album.goodies.size(); ++i) {
            const GoodieModel& g = *album.goodies[i];
            // The description wins unless it is missing or empty; then the name is used, and an
            // empty label if that is missing too.
            const QString label =
                g.description && !g.description->isEmpty() ? *g.description : g.name.value_or(QString());
            // The index is the goodie's position in album.goodies, so it holds only until that
            // list changes.
            goodies.append(QVariantMap{{QStringLiteral("index"), int(i)},
                                       {QStringLiteral("label"), label},
                                       {QStringLiteral("size"), shownSize(g.size)},
                                       {QStringLiteral("state"), productStateName(g.currentState)}});
        }
        return {section(0, std::move(tracks), std::move(goodies))};
    }
    QVariantList sections;
    for (qint64 disc = 1; disc <= album.cdCount; ++disc) {
        const auto discTracks = album.getCdTracks(disc);
        // Discs left out do not shift the numbers: with 1 track on disc 1 and 12 on disc 2, the
        // only section is headed 2.
        if (rules.hideDiscsWithOneTrack && discTracks.size() < 2)
            continue;
        QVariantList tracks;
        for (const auto& t : discTracks)
            tracks.append(trackLine(*t));
        sections.append(section(disc, std::move(tracks)));
    }
    return sections;
}
