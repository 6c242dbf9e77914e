#pragma once

#include "shop/purchase_records.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The bodies of the store's two replies, read strictly. A body that is not JSON or not of the
// reply's shape raises FormatError naming what is wrong.

// The purchase reply: an array of Token records, one per purchase token asked for.
std::vector<Token> readPurchaseReply(const QByteArray& body);

// The track reply: an object whose "url" is the track's fresh file address (none when null or
// missing).
std::optional<QString> readTrackReply(const QByteArray& body);
