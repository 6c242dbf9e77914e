#include "services/analytics/analytics_service_impl.h"

#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/http/network_access.h"
#include "platform/platform.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

namespace {

const Logger& sendLog()
{
    return getLogger(QStringLiteral("AnalyticsService"));
}

// dump() in track() throws on text that is not UTF-8, so QString values go into the JSON through
// this conversion.
std::string utf8(const QString& s)
{
    return s.toStdString();
}

// Whether the service took the event: {"status": 1}, or the plain "1". Gives the service's
// reason when it refused.
std::optional<QString> refusalOf(const QByteArray& body)
{
    const QByteArray trimmed = body.trimmed();
    // The plain answers are compared before parsing because "1" is also valid JSON, a bare number,
    // and would fall through to the last return as not understood.
    if (trimmed == "1")
        return std::nullopt;
    if (trimmed == "0")
        return QStringLiteral("the service did not accept the event");
    // With the last argument false, a malformed body gives a discarded value instead of an
    // exception; it is no object, so it ends at the final return.
    const auto json = nlohmann::ordered_json::parse(trimmed.constData(), trimmed.constData() + trimmed.size(),
                                                    nullptr, false);
    if (json.is_object() && json.contains("status") && json["status"].is_number_integer()) {
        if (json["status"].get<int>() == 1)
            return std::nullopt;
        if (json.contains("error") && json["error"].is_string())
            return QStringLiteral("the service did not accept the event: ") +
                   QString::fromStdString(json["error"].get<std::string>());
        return QStringLiteral("the service did not accept the event");
    }
    return QStringLiteral("the service's answer is not understood");
}

QCoro::Task<> send(QUrl endpoint, QByteArray body, QString token)
{
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(30000);
    std::unique_ptr<QNetworkReply> reply(networkAccessManager().post(request, body));
    auto finishing = qCoro(reply.get());
    co_await finishing.waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        co_return;
    if (reply->error() != QNetworkReply::NoError) {
        // Qt's error texts may quote the address; only its redacted form is logged.
        QString text = reply->errorString();
        text.replace(endpoint.toString(), redactedUrl(endpoint));
        text.replace(token, QStringLiteral("[token]"));
        sendLog().warning(QStringLiteral("Analytics not sent"), NetworkError(text));
        co_return;
    }
    if (auto refusal = refusalOf(reply->readAll())) {
        refusal->replace(token, QStringLiteral("[token]")); // services like to quote what they refused
        sendLog().warning(QStringLiteral("Analytics not sent"), NetworkError(*refusal));
    }
}

// The operating system the program runs on, as the analytics service names them.
const char* operatingSystem()
{
#if defined(Q_OS_WIN)
    return "windows";
#elif defined(Q_OS_MACOS)
    return "macos";
#elif defined(Q_OS_LINUX)
    return "linux";
#else
    return "other";
#endif
}

} // namespace

AnalyticsServiceImpl::AnalyticsServiceImpl(const Clock& clock, QObject* parent)
    : AnalyticsService(parent), m_clock(clock)
{
}

QCoro::Task<> AnalyticsServiceImpl::onInit()
{
    initAnalytics();
    co_await AnalyticsService::onInit();
}

// Starts from the configured address each time, so a repeated call does not append the two query
// items twice. Items already in that address stay: "a=b" becomes "a=b&ip=0&verbose=1".
void AnalyticsServiceImpl::initAnalytics()
{
    m_appVersion = appVersion();
    m_osVersion = Platform::current().osVersionText();
    m_token = appConfig().analyticsToken;
    m_endpoint = appConfig().analyticsUrl;
    QUrlQuery query(m_endpoint);
    query.addQueryItem(QStringLiteral("ip"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("verbose"), QStringLiteral("1"));
    m_endpoint.setQuery(query);
    m_initialised = true;
}

void AnalyticsServiceImpl::trackSettings(bool openWithOS, const QString& displayMode, const QString& language,
                                         const QString& defaultFormat, const QString& storageLocation,
                                         const QString& directoryStructure, const QString& fileStructure,
                                         int simultaneousDownload, const QString& /*bandwidthLimit*/,
                                         bool proxy, bool coverDownload, bool goodiesDownload)
{
    if (!m_initialised)
        initAnalytics();
    nlohmann::ordered_json p;
    p["openWithOS"] = openWithOS;
    p["appOS"] = operatingSystem();
    p["appOSVersion"] = utf8(m_osVersion);
    p["appVersion"] = utf8(m_appVersion);
    p["displayMode"] = utf8(displayMode);
    p["language"] = utf8(language);
    p["defaultFormat"] = utf8(defaultFormat);
    p["storageLocation"] = utf8(anonymisedFolder(storageLocation, QDir::homePath()));
    p["directoryStructure"] = utf8(directoryStructure);
    p["fileStructure"] = utf8(fileStructure);
    p["simultaneousDownload"] = simultaneousDownload;
    p["bandwidthLimit"] = "no limit"; // the program has no bandwidth limit, whatever is passed
    p["proxy"] = proxy;
    p["coverDownload"] = coverDownload;
    p["goodiesDownload"] = goodiesDownload;
    track(QStringLiteral("DownloaderApp Settings"), std::move(p));
}

void AnalyticsServiceImpl::trackDownloadStep(const QString& itemFormat, const QString& itemQuality,
                                             const QString& itemID, const QString& itemISRC,
                                             const QString& step, const QString& stepStatus)
{
    if (!m_initialised)
        initAnalytics();
    getLogger(QStringLiteral("DownloadService"))
        .finer(QStringLiteral("Download step: ") + step + QStringLiteral(", stepStatus: ") + stepStatus +
               QStringLiteral(", itemFormat: ") + itemFormat + QStringLiteral(",itemQuality: ") +
               itemQuality + QStringLiteral(", itemID: ") + itemID + QStringLiteral(", itemISRC: ") +
               itemISRC);
    nlohmann::ordered_json p;
    p["itemFormat"] = utf8(itemFormat);
    p["itemQuality"] = utf8(itemQuality);
    p["itemID"] = utf8(itemID);
    p["itemISRC"] = utf8(itemISRC);
    p["step"] = utf8(step);
    p["stepStatus"] = utf8(stepStatus);
    p["appOS"] = operatingSystem();
    p["appOSVersion"] = utf8(m_osVersion);
    p["appVersion"] = utf8(m_appVersion);
    track(QStringLiteral("Download step"), std::move(p));
}

QString AnalyticsServiceImpl::anonymisedFolder(const QString& folder, const QString& home)
{
    const QString cleanHome = QDir::cleanPath(QDir::fromNativeSeparators(home));
    const QString cleanFolder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (cleanHome.isEmpty() || cleanHome == QLatin1String("/"))
        return cleanFolder;
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    if (cleanFolder.compare(cleanHome, cs) == 0)
        return QStringLiteral("~");
    // Only a whole folder name: "/home/ann" must not turn "/home/anna/Music" into "~a/Music".
    if (cleanFolder.startsWith(cleanHome + QLatin1Char('/'), cs))
        return QStringLiteral("~") + cleanFolder.mid(cleanHome.size());
    return cleanFolder;
}

void AnalyticsServiceImpl::setSharing(bool on)
{
    m_sharing = on;
    if (!on) {
        m_queue.clear();
        m_droppedSinceLog = 0;
        return;
    }
    sendQueued();
}

void AnalyticsServiceImpl::track(const QString& event, nlohmann::ordered_json properties)
{
    if (m_token.isEmpty() || (m_sharing && !*m_sharing))
        return;
    properties["token"] = utf8(m_token);
    properties["time"] = m_clock.nowMillis();
    nlohmann::ordered_json item;
    item["event"] = utf8(event);
    item["properties"] = std::move(properties);
    if (m_queue.size() >= kMaxQueued) {
        m_queue.pop_front();
        if (m_droppedSinceLog++ == 0)
            sendLog().warning(QStringLiteral("Analytics queue full: the oldest events are dropped"));
        ++m_droppedTotal;
    }
    m_queue.push_back(std::move(item));
    sendQueued();
}

void AnalyticsServiceImpl::sendQueued()
{
    if (m_draining || !m_sharing || !*m_sharing || m_queue.empty())
        return;
    m_draining = true;
    startDetached(drain(), QStringLiteral("AnalyticsService"), QStringLiteral("Analytics not sent"));
}

QCoro::Task<> AnalyticsServiceImpl::drain()
{
    QPointer<AnalyticsServiceImpl> self(this);
    while (self && m_sharing && *m_sharing && !m_queue.empty()) {
        if (m_droppedSinceLog > 0) {
            sendLog().warning(
                QStringLiteral("Analytics queue was full: %1 event(s) dropped").arg(m_droppedSinceLog));
            m_droppedSinceLog = 0;
        }
        if (!isTrustedTransportUrl(m_endpoint)) { // the body carries the project token
            sendLog().warning(
                QStringLiteral("Analytics not sent"),
                ConfigError(QStringLiteral("no usable analytics address: ") + redactedUrl(m_endpoint)));
            m_queue.clear();
            break;
        }
        nlohmann::ordered_json batch = nlohmann::ordered_json::array();
        while (!m_queue.empty() && batch.size() < kMaxBatch) {
            batch.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        const QByteArray body = QByteArray::fromStdString(batch.dump());
        batch = nlohmann::ordered_json();
        const QUrl endpoint = m_endpoint;
        const QString token = m_token;
        try {
            co_await send(endpoint, body, token);
        } catch (const std::exception& e) {
            sendLog().warning(QStringLiteral("Analytics not sent"), e);
        }
    }
    if (self)
        m_draining = false;
}
