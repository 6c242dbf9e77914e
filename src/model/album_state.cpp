/*
 * Folds the states of an album's items into one: a first pass stops at the first error and notes
 * whether everything is still pending, and a second looks for a track that is not finished.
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
    // Has to come before the last loop, which an album without tracks would pass straight through
    // to finished.
    if (allPending)
        return ProductState::pending;
    for (const auto& t : album.tracks) {
        if (t->currentState != ProductState::finished)
            return ProductState::inprogress;
    }
    return ProductState::finished;
}
