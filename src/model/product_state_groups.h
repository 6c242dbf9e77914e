#pragma once

#include "model/product_state.h"

// The groups of states that the queues, their counters and the runs rely on, named once.

// Work under way: waiting for the engine, transferring, converting (pending, downloading,
// downloaded, converting, converted, inprogress).
bool isActive(ProductState state);
// Ended, well or not: finished, canceled, error.
bool hasEnded(ProductState state);
// Counted as finished in the download queue: finished, canceled.
bool countsAsFinished(ProductState state);
// Counted as queued in the download queue: idle, pending, paused, error.
bool countsAsQueued(ProductState state);
// An album that starting the downloads takes (again): idle, paused, error, canceled.
bool canStartAlbum(ProductState state);
// A track that may be handed to the engine: idle, error.
bool canStartTrack(ProductState state);
// A track that has not reached the engine yet: idle, pending.
bool isUnstarted(ProductState state);
