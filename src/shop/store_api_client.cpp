#include "shop/store_api_client.h"

#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/http/network_access.h"
#include "base/json_fields.h"
#include "base/logging/logger.h"
#include "shop/store_replies.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace {

const Logger& log()
{
    return getLogger(QStringLiteral("DownloadService"));
}

constexpr int kMaxRedirects = 5;

struct Exchange
{
    int status = 0;
    QString reason;
    QByteArray body;
};

struct Header
{
    QByteArray name;
    QByteArray value;
};

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Tokens arrive percent-encoded (purchase links) or as the store gave them (track tokens).
// Whatever is not yet encoded is encoded here, so that no token can add a parameter or cut
// the query ("&", "#"); encoded bytes ("%2C") go out unchanged.
QString encodeToken(const QString& token)
{
    static const QByteArray kept = QByteArrayLiteral("-_.~!*'()");
    const QByteArray bytes = token.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool escape =
            c == '%' && i + 2 < bytes.size() && isHexDigit(bytes[i + 1]) && isHexDigit(bytes[i + 2]);
        if (isAsciiAlnum(c) || kept.contains(c) || escape) {
            out += c;
        } else {
            out += '%';
            out += QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
        }
    }
    return QString::fromLatin1(out);
}

QString queryValue(const QStringList& tokens)
{
    QStringList encoded;
    for (const QString& token : tokens)
        encoded << encodeToken(token);
    return encoded.join(QLatin1Char(','));
}

QUrl requestUrl(const QUrl& configured, const QString& path, const QString& query)
{
    const QUrl base = configured.isEmpty() ? appConfig().storeUrl : configured;
    // Tokens are secrets: they travel over https only (plain http is for loopback tests).
    if (!isTrustedTransportUrl(base))
        throw StoreApiError(QStringLiteral("The store address must be https: %1").arg(redactedUrl(base)));
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(query);
    return url;
}

QCoro::Task<Exchange> get(QUrl url, std::vector<Header> headers,
                          std::optional<StoreApiClient::Timeouts> timeouts)
{
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    for (const Header& h : headers)
        request.setRawHeader(h.name, h.value);
    if (timeouts)
        request.setTransferTimeout(int(timeouts->receive.count()));

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        networkAccessManager().get(request), [](QNetworkReply* r) { r->deleteLater(); });
    // The access manager has no connect time-out of its own: a timer that the first sent
    // request stops.
    QTimer connectTimer;
    bool connectTimedOut = false;
    if (timeouts) {
        connectTimer.setSingleShot(true);
        QObject::connect(reply.get(), &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
        QObject::connect(&connectTimer, &QTimer::timeout, reply.get(), [&connectTimedOut, r = reply.get()] {
            connectTimedOut = true;
            r->abort();
        });
        connectTimer.start(timeouts->connect);
    }
    co_await reply.get();
    connectTimer.stop();

    Exchange exchange;
    exchange.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    exchange.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Crash reporting sees every exchange (and reports 5xx), never the query with the tokens.
    notifyHttpFinished(QStringLiteral("GET"), QUrl(redactedUrl(url)), exchange.status);
    if (exchange.status == 0) {
        const QString cause =
            connectTimedOut
                ? QStringLiteral("no connection within %1 s").arg(timeouts->connect.count() / 1000.0)
                : reply->errorString();
        throw StoreApiError(QStringLiteral("Store request to %1 failed: %2").arg(redactedUrl(url), cause));
    }
    if (exchange.status < 200 || exchange.status > 299) {
        throw StoreApiError(QStringLiteral("Store answered %1 %2 for %3")
                                .arg(exchange.status)
                                .arg(exchange.reason, redactedUrl(url)));
    }
    if (reply->error() != QNetworkReply::NoError) {
        // A success status whose body broke off or timed out.
        throw StoreApiError(
            QStringLiteral("Store reply from %1 broke off: %2").arg(redactedUrl(url), reply->errorString()));
    }
    exchange.body = reply->readAll();
    co_return exchange;
}

std::optional<QString> userAgent()
{
    return appState().userAgentText;
}

} // namespace

StoreApiClient::StoreApiClient() : StoreApiClient(QUrl(), Timeouts()) {}

StoreApiClient::StoreApiClient(QUrl baseUrl, Timeouts timeouts)
    : m_baseUrl(std::move(baseUrl)), m_timeouts(timeouts)
{
}

// Coroutines below copy what they need from `this` before their first suspension, so the
// client may go away while a request is in flight.

QCoro::Task<std::optional<std::vector<Token>>> StoreApiClient::_getPurchaseData(QStringList tokens)
{
    const QUrl url = requestUrl(m_baseUrl, QStringLiteral("/downloader/info"),
                                QStringLiteral("token[]=") + queryValue(tokens));
    std::vector<Header> headers{{"Accept-Charset", "utf-8"}};
    if (const auto agent = userAgent())
        headers.push_back({"User-Agent", agent->toUtf8()});
    const Exchange reply = co_await get(url, headers, m_timeouts);
    log().finer(
        QStringLiteral("Purchase data received: status %1 (%2)").arg(reply.status).arg(redactedUrl(url)));
    if (reply.status != 200) {
        log().severe(QStringLiteral("Get purchases data error"), LogError::fromText(reply.reason));
        co_return std::nullopt;
    }
    co_return readPurchaseReply(reply.body);
}

QCoro::Task<std::optional<QString>> StoreApiClient::getTrackToken(QStringList tokens)
{
    const QUrl url = requestUrl(m_baseUrl, QStringLiteral("/downloader/info/track"),
                                QStringLiteral("trackToken=") + queryValue(tokens));
    std::vector<Header> headers;
    if (const auto agent = userAgent())
        headers.push_back({"User-Agent", agent->toUtf8()});
    // A retry waits for this address: a stalled store must not hold it for ever.
    const Exchange reply = co_await get(url, headers, m_timeouts);
    log().finest(
        QStringLiteral("Track token received: status %1 (%2)").arg(reply.status).arg(redactedUrl(url)));
    if (reply.status != 200) {
        log().severe(QStringLiteral("Get track token error"), LogError::fromText(reply.reason));
        co_return std::nullopt;
    }
    co_return readTrackReply(reply.body);
}
