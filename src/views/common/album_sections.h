#pragma once

#include "model/album_model.h"

#include <QVariantList>

// The lines shown under an album's row, as the screens' QML reads them: a list of sections,
// each {disc, tracks, goodies}. An album of fewer than two discs has one section with disc 0
// (no disc header) holding its tracks and then its goodies; an album of several discs has one
// section per disc, headed by its number, and no goodies. A track is {trackId, number, title,
// size, state}; a goodie is {index, label, size, state}; sizes are as the screens show them.
struct AlbumSectionRules
{
    // The awaiting screen leaves out discs of fewer than two tracks; the downloads screen shows
    // every disc.
    bool hideDiscsWithOneTrack = false;
};

QVariantList albumSections(const AlbumModel& album, AlbumSectionRules rules = {});
