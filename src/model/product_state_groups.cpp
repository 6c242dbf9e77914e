/*
 * Answers each question about a state by looking it up in a fixed list, so a state left out of a
 * list gives false there. The groups overlap: error has ended, counts as queued and can be started
 * again. A new state belongs to no group until it is added by hand.
 */
#include "model/product_state_groups.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool isIn(ProductState state, std::initializer_list<ProductState> group)
{
    return std::find(group.begin(), group.end(), state) != group.end();
}

} // namespace

bool isActive(ProductState state)
{
    using enum ProductState;
    return isIn(state, {pending, downloading, downloaded, converting, converted, inprogress});
}

bool hasEnded(ProductState state)
{
    using enum ProductState;
    return isIn(state, {finished, canceled, error});
}

bool countsAsFinished(ProductState state)
{
    using enum ProductState;
    return isIn(state, {finished, canceled});
}

bool countsAsQueued(ProductState state)
{
    using enum ProductState;
    return isIn(state, {idle, pending, paused, error});
}

bool canStartAlbum(ProductState state)
{
    using enum ProductState;
    return isIn(state, {idle, paused, error, canceled});
}

// Narrower than canStartAlbum: a paused or canceled track is refused until its state is changed.
bool canStartTrack(ProductState state)
{
    using enum ProductState;
    return isIn(state, {idle, error});
}

bool isUnstarted(ProductState state)
{
    using enum ProductState;
    return isIn(state, {idle, pending});
}
