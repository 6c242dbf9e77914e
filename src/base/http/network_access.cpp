#include "base/http/network_access.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>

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
        // Kept for the process's life only: a download gateway may set a cookie on its redirect
        // and check it on the next hop.
        m->setCookieJar(new QNetworkCookieJar(m));
        return m;
    }();
    return *manager;
}

namespace {

QString originOf(const QUrl& url)
{
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(
               url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

QHash<QString, int>& generations()
{
    static QHash<QString, int> g;
    return g;
}

constexpr int kMaxCaseLetters = 20;

QList<qsizetype> letterPositions(const QString& host)
{
    QList<qsizetype> letters;
    for (qsizetype i = 0; i < host.size() && letters.size() < kMaxCaseLetters; ++i) {
        // ASCII only: the case of other letters is not the same for every form of the name.
        if (host[i] >= QLatin1Char('a') && host[i] <= QLatin1Char('z'))
            letters.append(i);
    }
    return letters;
}

} // namespace

void prepareConnection(QNetworkRequest& request)
{
    // Generation 0 is Qt's own key (no name given); generation g > 0 names the host with the
    // letters that g - 1 picks in upper case. They go round once the forms are used up; a host
    // without letters (an address) has one form besides Qt's own.
    const QString host = request.url().host().toLower();
    const QList<qsizetype> letters = letterPositions(host);
    const qint64 forms = (qint64(1) << letters.size()) + 1;
    const qint64 generation = generations().value(originOf(request.url())) % forms;
    if (generation == 0) {
        request.setPeerVerifyName(QString());
        return;
    }
    QString name = host;
    for (qsizetype bit = 0; bit < letters.size(); ++bit) {
        if ((generation - 1) & (qint64(1) << bit))
            name[letters[bit]] = name[letters[bit]].toUpper();
    }
    request.setPeerVerifyName(name);
}

void retireConnections(const QUrl& url)
{
    ++generations()[originOf(url)];
}

int retiredConnections(const QUrl& url)
{
    return generations().value(originOf(url));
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
