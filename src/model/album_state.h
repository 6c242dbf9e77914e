#pragma once

#include "model/album_model.h"

// An album's state as its items make it: any error makes it an error; all pending (or nothing
// counted) is pending; a paused track with no other track moving is paused; every track
// finished is finished; anything else is in progress. Goodies
// count only when they are downloaded (countGoodies), and then only their errors and pendings.
ProductState albumStateOf(const AlbumModel& album, bool countGoodies);
