#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

class TestServerConnection;

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests: JSON and files with GET and HEAD,
// byte ranges, validators, and faults on demand. It runs on the thread that creates it, so the
// test's event loop (QTRY_*, QSignalSpy::wait, awaitTask) drives it. Every answer closes the
// connection ("Connection: close"), which keeps the fixture simple and the faults predictable,
// unless setKeepAlive(true): then a whole answer with a length or in chunks leaves it open for
// the next request.
//
//     TestServer server;
//     server.serveBytes("/a.flac", bytes).etag = "\"v1\"";
//     server.route("/a.flac").closeAfterBytes = 1000;   // tweak a route at any time
//     ... QUrl url = server.url("/a.flac?token=x");
//     QCOMPARE(server.requests("/a.flac").last().header("range"), "bytes=0-");
class TestServer : public QObject
{
    Q_OBJECT
public:
    // One request as it arrived. Header names are kept as sent; header() looks them up
    // case-insensitively and gives an empty array when absent.
    struct Request
    {
        QByteArray method;
        QString path; // decoded, without the query
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    // A custom answer. Content-Length is added unless given in headers.
    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    using Handler = std::function<Response(const Request&)>;

    enum class Stall {
        None,
        BeforeHeaders, // read the request, answer nothing, keep the connection open
        AfterHeaders,  // send the status line and headers, then nothing
    };

    // What one path serves and how it misbehaves. All fields may be changed between requests.
    struct Route
    {
        QByteArray body;  // the content, unless filePath is set
        QString filePath; // a file on disk, streamed (read when a request arrives)
        QByteArray contentType = "application/octet-stream";
        QByteArray etag;         // sent as ETag and compared with If-Range when not empty
        QByteArray lastModified; // sent as Last-Modified and compared with If-Range when not empty
        Handler handler;         // when set, answers everything itself (faults below still count hits)

        bool ignoreRange = false;       // answer 200 with the whole body even when a Range is asked
        bool omitContentLength = false; // no Content-Length: the body ends when the connection closes
        bool chunked = false;           // Transfer-Encoding: chunked, one chunk per write
        qint64 announcedLength = -1;    // announce this Content-Length instead of the true one
        qint64 closeAfterBytes = -1;    // drop the connection after this many body bytes
        int damageFirst = 0; // the first damageFirst GETs of body get one byte in its middle changed
        int failFirst = 0;   // answer failStatus to the first failFirst requests...
        int failStatus = 500;
        QByteArray failMethod; // ...counting only this method (empty: any method)
        Stall stall = Stall::None;
        int chunkSize = 64 * 1024; // body bytes per write
        int chunkDelayMs = 0;      // pause between writes, to make a transfer last

        int hits = 0; // requests answered on this route so far
    };

    explicit TestServer(QObject* parent = nullptr);
    ~TestServer() override;

    quint16 port() const;
    // http://127.0.0.1:<port><pathAndQuery>
    QUrl url(const QString& pathAndQuery) const;

    // Registers (or replaces) a route and returns it for further settings.
    Route& serveBytes(const QString& path, const QByteArray& body,
                      const QByteArray& contentType = "application/octet-stream");
    Route& serveFile(const QString& path, const QString& filePath);
    Route& serveJson(const QString& path, const QByteArray& json, int status = 200);
    Route& serveHandler(const QString& path, Handler handler);
    // The route of a path, created empty if missing. Unknown paths answer 404.
    Route& route(const QString& path);
    void removeRoute(const QString& path);

    // Every request received, in arrival order; or only those for one path.
    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

    // Closes every open connection (stalled ones included).
    void dropConnections();

    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }
    // Connections accepted so far, and those still open.
    int connectionsAccepted() const { return m_connectionsAccepted; }
    int openConnections() const;

Q_SIGNALS:
    void requestReceived(const TestServer::Request& request);

private:
    friend class TestServerConnection;
    void onNewConnection();
    void handle(TestServerConnection* connection, const Request& request);

    QTcpServer m_server;
    QHash<QString, std::shared_ptr<Route>> m_routes;
    QList<Request> m_requests;
    bool m_keepAlive = false;
    int m_connectionsAccepted = 0;
};
