#pragma once

#include "model/album_model.h"
#include "shop/purchase_records.h"

#include <memory>
#include <vector>

// The albums one purchase reply gives, each with the tracks that have an audio file in the
// reply, in the reply's order; albums left without a track are left out. Every album and track
// takes the output format and the base folder given. A track whose album is not in the reply
// raises FormatError.
std::vector<std::shared_ptr<AlbumModel>> albumsFromPurchase(const Token& token, const QString& format,
                                                            const QString& baseFolder);
