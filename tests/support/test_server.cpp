/*
 * Answers HTTP/1.1 requests on a loopback port for tests, with faults that can be set per route,
 * such as failures, stalls, damaged bytes, wrong lengths and slow or cut bodies. Each accepted
 * socket gets a connection object that gathers bytes until one request is complete and passes it
 * to TestServer::handle(). That records the request, finds the route, and calls back with
 * sendHead() and then sendBody() or endAnswer(), in that order, since the head settles whether the
 * connection is kept. Bodies go out piece by piece from the event loop, so the server's thread
 * must keep running one.
 */
#include "support/test_server.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A status without an entry gets a placeholder phrase; clients go by the number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// One "bytes=a-b", "bytes=a-" or "bytes=-n" range against a body of `total` bytes, as [start, end).
// Returns false for what this fixture does not understand (several ranges, garbage): such a
// request is answered with the whole body, as a server may do.
bool parseRange(const QByteArray& value, qint64 total, qint64* start, qint64* end, bool* satisfiable)
{
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes=") || v.contains(','))
        return false;
    // Six is the length of "bytes=". For a body of 1000 bytes, "0-99" gives [0, 100), "200-" gives
    // [200, 1000) and "-200" gives [800, 1000).
    const QByteArray rangeText = v.mid(6).trimmed();
    const int dash = rangeText.indexOf('-');
    if (dash < 0)
        return false;
    bool okFirst = false, okLast = false;
    const QByteArray first = rangeText.left(dash).trimmed(), last = rangeText.mid(dash + 1).trimmed();
    // Nothing before the dash means the last n bytes. An n larger than the body starts at 0, and n
    // = 0 is understood but cannot be satisfied, which leads to a 416.
    if (first.isEmpty()) {
        const qint64 suffix = last.toLongLong(&okLast);
        if (!okLast || suffix < 0)
            return false;
        *satisfiable = suffix > 0 && total > 0;
        *start = qMax<qint64>(0, total - suffix);
        *end = total;
        return true;
    }
    const qint64 a = first.toLongLong(&okFirst);
    if (!okFirst || a < 0)
        return false;
    // The last position in a header is inclusive, so one is added for the exclusive end. An end
    // past the body is clamped: "990-2000" of 1000 bytes gives [990, 1000). A start at or past the
    // total returns true with satisfiable false, and start and end must then not be used.
    qint64 b = total - 1;
    if (!last.isEmpty()) {
        b = last.toLongLong(&okLast);
        if (!okLast || b < a)
            return false;
    }
    *satisfiable = a < total;
    *start = a;
    *end = qMin(b + 1, total);
    return true;
}

} // namespace

// Names match in any case and the first match wins. A missing header and an empty one both give an
// empty value; hasHeader() tells them apart.
QByteArray TestServer::Request::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool TestServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Reads one request from a socket, then writes one answer and closes.
class TestServerConnection : public QObject
{
public:
    // The server is the parent: it finds its connections among its children, and they end with it
    // at the latest.
    TestServerConnection(TestServer* server, QTcpSocket* socket)
        : QObject(server), m_server(server), m_socket(socket)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &TestServerConnection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &TestServerConnection::onBytesWritten);
        // The signal comes from the socket, which this object owns, so deletion has to wait for
        // the event loop instead of happening inside the signal.
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

    // Bytes already handed to the socket are still sent before it closes, so an answer can be
    // ended right after its last write.
    void close() { m_socket->disconnectFromHost(); }

    // Ends one answer: closes the connection, or waits for the next request on a kept one.
    void endAnswer()
    {
        m_streaming = false;
        m_file.reset();
        if (!m_keepAlive) {
            close();
            return;
        }
        m_requestDone = false;
        // The next request may already be in the buffer, and then no further readyRead would
        // announce it. The call is queued so that the current answer unwinds first and a row of
        // requests does not recurse.
        if (!m_buffer.isEmpty())
            QMetaObject::invokeMethod(this, &TestServerConnection::onReadyRead, Qt::QueuedConnection);
    }

    void sendHead(int status, const QList<QPair<QByteArray, QByteArray>>& headers, bool keepAlive = false)
    {
        // Kept until endAnswer(), which decides by it whether to close; sendBody() may still clear
        // it.
        m_keepAlive = keepAlive;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        for (const auto& h : headers)
            head += h.first + ": " + h.second + "\r\n";
        head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        m_socket->write(head);
    }

    // Sends [start, end) of the bytes or file, at most `limit` bytes (-1: all), then ends the
    // answer (a body cut short by `limit` always closes).
    void sendBody(const QByteArray& bytes, const QString& filePath, qint64 start, qint64 end, qint64 limit,
                  int chunkSize, int chunkDelayMs, bool chunked = false)
    {
        m_bytes = bytes;
        if (!filePath.isEmpty()) {
            m_file = std::make_unique<QFile>(filePath);
            // The head has already been sent, so a file that cannot be opened can only be shown by
            // closing without a body.
            if (!m_file->open(QIODevice::ReadOnly) || !m_file->seek(start)) {
                close();
                return;
            }
        }
        m_pos = start;
        // With start 200, end 1000 and limit 300, sending stops at 500. The head may have promised
        // 800 bytes, so a kept connection would leave the client waiting; closing shows the cut.
        m_end = limit >= 0 ? qMin(end, start + limit) : end;
        m_cut = m_end < end;
        if (m_cut)
            m_keepAlive = false;
        // A size of 0 would read an empty chunk, which writeNextChunk() takes for a failed read.
        m_chunkSize = qMax(1, chunkSize);
        m_chunkDelayMs = chunkDelayMs;
        m_chunked = chunked;
        m_streaming = true;
        writeNextChunk();
    }

private:
    void onReadyRead()
    {
        // Bytes that arrive during an answer are stored but not parsed until endAnswer() allows
        // the next request.
        m_buffer += m_socket->readAll();
        if (m_requestDone)
            return;
        const int headerEnd = m_buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        TestServer::Request request;
        const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
        // Taking parts with value() gives empty text for a malformed request line instead of
        // reading past the list.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        request.path = target.path();
        request.query = QUrlQuery(target);
        qint64 bodyLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        // A missing header converts to 0, meaning no body.
        bodyLength = request.header("content-length").toLongLong();
        // The four bytes are the blank line after the headers: with headerEnd 80 and a body of 10,
        // 94 bytes are needed. Until then the buffer stays untouched and parsing starts over when
        // more arrives.
        if (m_buffer.size() - (headerEnd + 4) < bodyLength)
            return; // wait for the rest of the body
        request.body = m_buffer.mid(headerEnd + 4, bodyLength);
        m_buffer.remove(0, headerEnd + 4 + bodyLength);
        // Must be set before handle(): a short answer can finish inside that call, and endAnswer()
        // clears the flag. Set afterwards, it would block the next request for good.
        m_requestDone = true;
        m_server->handle(this, request);
    }

    void onBytesWritten()
    {
        // Less than one chunk may be queued before the next is added, which keeps a large file out
        // of memory. While the delay timer runs, the timer alone continues the body.
        if (m_streaming && !m_waiting && m_socket->bytesToWrite() < m_chunkSize)
            writeNextChunk();
    }

    void writeNextChunk()
    {
        // The end is noticed on the call after the last piece. A cut chunked body goes without its
        // closing zero chunk, so the client can tell that it is incomplete.
        if (m_pos >= m_end) {
            if (m_chunked && !m_cut)
                m_socket->write("0\r\n\r\n");
            endAnswer();
            return;
        }
        const qint64 n = qMin<qint64>(m_chunkSize, m_end - m_pos);
        const QByteArray chunk = m_file ? m_file->read(n) : m_bytes.mid(m_pos, n);
        // The file could not be read or became shorter than expected, so the promised length
        // cannot be met.
        if (chunk.isEmpty()) {
            m_streaming = false;
            close();
            return;
        }
        m_pos += chunk.size();
        // Chunk sizes are written in hexadecimal: 65536 bytes are announced as "10000".
        if (m_chunked)
            m_socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        else
            m_socket->write(chunk);
        if (m_chunkDelayMs > 0) {
            m_waiting = true;
            // With this object as context, the timer is dropped if the connection goes first.
            QTimer::singleShot(m_chunkDelayMs, this, [this] {
                m_waiting = false;
                writeNextChunk();
            });
        }
    }

    TestServer* m_server;
    QTcpSocket* m_socket;
    QByteArray m_buffer;
    // True from the moment a request is handed over until its answer ends.
    bool m_requestDone = false;
    QByteArray m_bytes;
    std::unique_ptr<QFile> m_file;
    // The next position to send and the exclusive end, with the limit already applied.
    qint64 m_pos = 0, m_end = 0;
    int m_chunkSize = 64 * 1024, m_chunkDelayMs = 0;
    bool m_streaming = false, m_waiting = false;
    bool m_keepAlive = false, m_chunked = false;
    bool m_cut = false; // the body is cut short: a chunked one ends without its last chunk
};

TestServer::TestServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestServer::onNewConnection);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("TestServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
}

TestServer::~TestServer()
{
    // Done here while the members still exist; QObject's own destructor would delete the
    // connections only after them.
    dropConnections();
}

quint16 TestServer::port() const
{
    return m_server.serverPort();
}

QUrl TestServer::url(const QString& pathAndQuery) const
{
    // The path needs its leading slash. It is inserted last, so that an escape such as %20 in it
    // is not taken for a place marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

TestServer::Route& TestServer::serveBytes(const QString& path, const QByteArray& body,
                                          const QByteArray& contentType)
{
    // Serving a path again installs a fresh route with its counters and faults reset; a reference
    // to the earlier one must no longer be used.
    auto r = std::make_shared<Route>();
    r->body = body;
    r->contentType = contentType;
    m_routes.insert(path, r);
    return *r;
}

TestServer::Route& TestServer::serveFile(const QString& path, const QString& filePath)
{
    Route& r = serveBytes(path, {});
    r.filePath = filePath;
    return r;
}

TestServer::Route& TestServer::serveJson(const QString& path, const QByteArray& json, int status)
{
    Route& r = serveBytes(path, {}, "application/json");
    // Goes through a handler because that can set the status; ranges, validators and damage do not
    // apply to it.
    r.handler = [json, status](const Request&) {
        return Response{status, {{"Content-Type", "application/json"}}, json};
    };
    return r;
}

TestServer::Route& TestServer::serveHandler(const QString& path, Handler handler)
{
    Route& r = serveBytes(path, {});
    r.handler = std::move(handler);
    return r;
}

TestServer::Route& TestServer::route(const QString& path)
{
    // Creates an empty route when there is none, so faults can be set before any content.
    auto it = m_routes.find(path);
    if (it == m_routes.end())
        it = m_routes.insert(path, std::make_shared<Route>());
    return **it;
}

void TestServer::removeRoute(const QString& path)
{
    m_routes.remove(path);
}

QList<TestServer::Request> TestServer::requests(const QString& path) const
{
    QList<Request> out;
    for (const auto& r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

void TestServer::dropConnections()
{
    // The list is taken first because deleting changes the children. Unlike close(), this cuts off
    // an answer that is under way.
    const auto connections = findChildren<TestServerConnection*>(Qt::FindDirectChildrenOnly);
    for (auto* c : connections)
        delete c;
}

void TestServer::onNewConnection()
{
    // One signal may stand for several waiting sockets.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connectionsAccepted;
        new TestServerConnection(this, socket);
    }
}

int TestServer::openConnections() const
{
    return int(findChildren<TestServerConnection*>(Qt::FindDirectChildrenOnly).size());
}

void TestServer::handle(TestServerConnection* connection, const Request& request)
{
    // Recorded before routing, so requests that fail, stall or find no route are listed too. A
    // slot on the signal can still change the routes for this same request.
    m_requests.append(request);
    Q_EMIT requestReceived(request);

    const auto found = m_routes.constFind(request.path);
    if (found == m_routes.constEnd()) {
        connection->sendHead(404, {{"Content-Length", "9"}}, m_keepAlive);
        connection->sendBody("not found", {}, 0, 9, -1, 64, 0);
        return;
    }
    // Keep the route alive while this answer is built even if a handler replaces it.
    const std::shared_ptr<Route> route = *found;
    Route& r = *route;
    ++r.hits;
    const bool isHead = request.method == "HEAD";

    // With failFirst at 2, two matching requests fail and the third is answered normally; an empty
    // failMethod matches any method.
    if (r.failFirst > 0 && (r.failMethod.isEmpty() || r.failMethod == request.method)) {
        --r.failFirst;
        const QByteArray body = "injected failure";
        connection->sendHead(r.failStatus, {{"Content-Length", QByteArray::number(body.size())}},
                             m_keepAlive);
        connection->sendBody(isHead ? QByteArray() : body, {}, 0, isHead ? 0 : body.size(), -1, 64, 0);
        return;
    }
    // The connection stays open and counts as busy, so later requests on it get no answer either.
    if (r.stall == Stall::BeforeHeaders)
        return;

    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray bytes;
    QString filePath;
    qint64 start = 0, end = 0;
    int status = 200;

    if (r.handler) {
        Response answer = r.handler(request);
        status = answer.status;
        headers = answer.headers;
        bytes = answer.body;
        end = bytes.size();
        bool hasLength = false;
        for (const auto& h : headers)
            hasLength = hasLength || h.first.compare("content-length", Qt::CaseInsensitive) == 0;
        // An announced length may differ from the real one to promise the client more or less than
        // it gets.
        if (!hasLength && !r.omitContentLength && !r.chunked)
            headers.emplaceBack(
                "Content-Length",
                QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : bytes.size()));
    } else {
        qint64 total = r.body.size();
        bytes = r.body;
        // Same length, same headers: nothing on the way can tell; only the audio shows it.
        if (!isHead && r.damageFirst > 0 && r.filePath.isEmpty() && !bytes.isEmpty()) {
            --r.damageFirst;
            // Flips bits of the middle byte, index 500 of 1000. XOR with a nonzero value always
            // changes it, and the route's own body stays intact because this is a copy.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        }
        if (!r.filePath.isEmpty()) {
            filePath = r.filePath;
            total = QFileInfo(filePath).size();
        }
        end = total;
        headers.emplaceBack("Content-Type", r.contentType);
        headers.emplaceBack("Accept-Ranges", "bytes");
        if (!r.etag.isEmpty())
            headers.emplaceBack("ETag", r.etag);
        if (!r.lastModified.isEmpty())
            headers.emplaceBack("Last-Modified", r.lastModified);

        const QByteArray range = request.header("range");
        const QByteArray ifRange = request.header("if-range");
        // Without If-Range the range applies. Otherwise the value must equal the ETag, which must
        // not be weak, or the date exactly; if not, the whole body goes out with 200.
        const bool validatorMatches = ifRange.isEmpty() ||
                                      (!r.etag.isEmpty() && ifRange == r.etag && !r.etag.startsWith("W/")) ||
                                      (!r.lastModified.isEmpty() && ifRange == r.lastModified);
        qint64 rs = 0, re = 0;
        bool satisfiable = false;
        if (!range.isEmpty() && !r.ignoreRange && validatorMatches &&
            parseRange(range, total, &rs, &re, &satisfiable)) {
            if (!satisfiable) {
                headers.emplaceBack("Content-Range", "bytes */" + QByteArray::number(total));
                headers.emplaceBack("Content-Length", "0");
                connection->sendHead(416, headers, m_keepAlive);
                connection->endAnswer();
                return;
            }
            status = 206;
            start = rs;
            end = re;
            // Turns the exclusive end back into an inclusive one: [200, 300) of 1000 becomes
            // "bytes 200-299/1000", with a length of 100.
            headers.emplaceBack("Content-Range", "bytes " + QByteArray::number(rs) + '-' +
                                                     QByteArray::number(re - 1) + '/' +
                                                     QByteArray::number(total));
        }
        if (!r.omitContentLength && !r.chunked)
            headers.emplaceBack("Content-Length",
                                QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : end - start));
    }
    if (r.chunked && !isHead)
        headers.emplaceBack("Transfer-Encoding", "chunked");

    // Without a length the client knows the end of the body by the close alone, so the connection
    // cannot be kept.
    const bool keepAlive = m_keepAlive && !r.omitContentLength;
    connection->sendHead(status, headers, keepAlive);
    if (r.stall == Stall::AfterHeaders)
        return;
    if (isHead) {
        connection->endAnswer();
        return;
    }
    connection->sendBody(bytes, filePath, start, end, r.closeAfterBytes, r.chunkSize, r.chunkDelayMs,
                         r.chunked);
}
