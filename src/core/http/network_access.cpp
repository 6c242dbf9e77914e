#include "core/http/network_access.h"

#include "core/http/http_transfer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

namespace {

// The operating system's proxy configuration (environment on Linux, the system settings on
// Windows), so the program works behind a company proxy without a setting of its own. This
// machine itself is never reached through a proxy, whatever the configuration says.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        QUrl url = query.url();
        if (url.host().isEmpty())
            url.setHost(query.peerHostName());
        if (isLoopbackUrl(url))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

} // namespace

QNetworkAccessManager& networkAccessManager()
{
    static QNetworkAccessManager* manager = [] {
        auto m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        m->setProxyFactory(new SystemProxyFactory); // the manager owns it
        return m;
    }();
    return *manager;
}

namespace {
bool g_qtTransfers = false;
}

void setQtTransfers(bool useQt)
{
    g_qtTransfers = useQt;
}

QNetworkAccessManager* newTransferManager()
{
    const QNetworkAccessManager& shared = networkAccessManager();
    auto* m = g_qtTransfers ? new QNetworkAccessManager : new TransferAccessManager;
    m->setRedirectPolicy(shared.redirectPolicy());
    m->setProxyFactory(new SystemProxyFactory); // the same proxy rule as the shared manager
    return m;
}

QString redactedUrl(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

bool isLoopbackUrl(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isFetchableUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isTrustedTransportUrl(const QUrl& url)
{
    if (!isFetchableUrl(url))
        return false;
    return url.scheme().toLower() == QLatin1String("https") || isLoopbackUrl(url);
}

namespace {
HttpObserver* g_observer = nullptr;
}

void setHttpObserver(HttpObserver* observer)
{
    g_observer = observer;
}

void notifyHttpFinished(const QString& method, const QUrl& url, int status)
{
    if (g_observer)
        g_observer->httpFinished(method, url, status);
}
