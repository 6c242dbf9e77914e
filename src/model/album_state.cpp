/*
 * Reduces the states of an album's items to one state in successive passes. The first looks for
 * errors and for anything not pending, the next weighs paused tracks against moving ones, the last
 * looks for an unfinished track. The passes return early, so their order sets which state wins: a
 * single error outranks everything else.
 */
#include "model/album_state.h"

ProductState albumStateOf(const AlbumModel& album, bool countGoodies)
{
    bool allPending = true;
    if (countGoodies) {
        for (const auto& g : album.goodies) {
            if (g->currentState != ProductState::pending)
                allPending = false;
            if (g->currentState == ProductState::error)
                return ProductState::error;
        }
    }
    for (const auto& t : album.tracks) {
        if (t->currentState != ProductState::pending)
            allPending = false;
        if (t->currentState == ProductState::error)
            return ProductState::error;
    }
    if (allPending)
        return ProductState::pending;
    // Paused once nothing of it moves any more: tracks still converting keep it in progress,
    // tracks that wait their turn do not.
    bool paused = false;
    bool working = false;
    for (const auto& t : album.tracks) {
        paused = paused || t->currentState == ProductState::paused;
        working = working || t->currentState == ProductState::downloading ||
                  t->currentState == ProductState::downloaded ||
                  t->currentState == ProductState::converting || t->currentState == ProductState::converted;
    }
    // One paused and one pending track give paused; one paused and one converting track fall
    // through to in progress below.
    if (paused && !working)
        return ProductState::paused;
    for (const auto& t : album.tracks) {
        if (t->currentState != ProductState::finished)
            return ProductState::inprogress;
    }
    return ProductState::finished;
}
