#pragma once

#include "shop/purchase_records.h"

#include <QCoroTask>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <optional>
#include <vector>

// The two requests to the store's downloader API: what a purchase token holds, and a fresh
// file address for a track token. Both are GET with a JSON reply on the process's shared
// network access manager; logs carry the status and the address without its query, never a
// token or a body.
//
// Errors are raised to the caller: a status outside 200-299 or a failed exchange
// (StoreApiError), a body that is not JSON or of the wrong shape (FormatError). A success
// status other than 200 gives none after a severe log line.
class StoreApiClient
{
public:
    struct Timeouts
    {
        // Give up without a connection, and without data, after these.
        std::chrono::milliseconds connect{std::chrono::seconds(60)};
        std::chrono::milliseconds receive{std::chrono::seconds(300)};
    };

    // The base address is appConfig().storeUrl at the time of each request.
    StoreApiClient();
    // An empty base address means the same; tests shorten the time-outs.
    StoreApiClient(QUrl baseUrl, Timeouts timeouts);

    // GET <base>/downloader/info?token[]=<tokens joined with ",">. The tokens come
    // percent-encoded (getTokenFromUrl) and are sent as they are.
    QCoro::Task<std::optional<std::vector<Token>>> _getPurchaseData(QStringList tokens);

    // GET <base>/downloader/info/track?trackToken=<tokens joined with ",">: the reply's "url".
    QCoro::Task<std::optional<QString>> getTrackToken(QStringList tokens);

private:
    QUrl m_baseUrl;
    Timeouts m_timeouts;
};
