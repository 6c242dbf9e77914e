#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The one access manager of the process, so connections are reused. Lives on the main thread.
QNetworkAccessManager& networkAccessManager();
// A new manager set up like the shared one (redirects, proxy), owned by the caller, for file
// transfers: GET and HEAD reached without a proxy go through the program's own HTTP/1.1 client
// and its process-wide connection pool (see http_transfer.h).
QNetworkAccessManager* newTransferManager();
// For benchmarks that compare the two: newTransferManager() gives Qt's own manager instead.
void setQtTransfers(bool useQt);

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
