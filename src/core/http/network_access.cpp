#include "core/http/network_access.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>

QNetworkAccessManager& networkAccessManager()
{
    static QNetworkAccessManager* manager = [] {
        auto m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

QNetworkAccessManager* newTransferManager()
{
    const QNetworkAccessManager& shared = networkAccessManager();
    auto* m = new QNetworkAccessManager;
    m->setRedirectPolicy(shared.redirectPolicy());
    m->setProxy(shared.proxy());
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
