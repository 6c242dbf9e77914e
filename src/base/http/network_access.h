#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The one access manager of the process, so connections are reused. Lives on the main thread.
QNetworkAccessManager& networkAccessManager();

// Qt 6.4 keeps an HTTP/1.1 connection whose reply was aborted before its end (a stall, a pause)
// open and busy until the server closes it: six of those to one server, and every later request
// to it waits behind them. Requests that may be aborted go through prepareConnection(), and an
// abort of one retires its server's connections: later requests to that server open new ones,
// while the busy ones are left to the server to close. (Qt keys its connections by the server
// and the name a certificate is checked against; for a host name that name is the host in
// another letter case, which the check ignores.)
void prepareConnection(QNetworkRequest& request);
void retireConnections(const QUrl& url);
// How often retireConnections() has been called for the server of `url` (for tests).
int retiredConnections(const QUrl& url);

// The address as logs and reports may show it: no query, no fragment, no user or password.
// Tokens and signed-address parameters live in the query.
QString redactedUrl(const QUrl& url);

bool isLoopbackUrl(const QUrl& url);

// http or https: the only schemes the program downloads from.
bool isFetchableUrl(const QUrl& url);

// https, or http to a loopback host (tests and the demo store): for addresses whose answers
// are run or trusted (store, updates, ffmpeg).
bool isTrustedTransportUrl(const QUrl& url);

// Receives every finished HTTP exchange of the program's clients; crash reporting leaves
// breadcrumbs from it and reports 5xx answers.
class HttpObserver
{
public:
    virtual ~HttpObserver() = default;
    virtual void httpFinished(const QString& method, const QUrl& url, int status) = 0;
};

void setHttpObserver(HttpObserver* observer);
void notifyHttpFinished(const QString& method, const QUrl& url, int status);
