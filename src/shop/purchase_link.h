#pragma once

#include <QString>

// The purchase token of a zvrdl://TOKEN/ link, percent-encoded as one URI component so that
// it can go into the store's query as it is. A link of 8 characters or fewer yields 'tokenre',
// which the store rejects like any unknown token.
QString getTokenFromUrl(const QString& url);
