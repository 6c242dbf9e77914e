/*
 * Runs HTTP transfers against servers on loopback ports and checks what the transfer client
 * delivers, often by asking a plain QNetworkAccessManager the same thing and comparing. fetch() is
 * the common path: it sends a request built by requestFor(), spins an event loop until the reply
 * finishes, and gathers body, status, error and signal order in a Fetched. The tests compare that
 * with fixed values or with Qt's own Fetched, and count connections and requests on the server
 * side. Kept connections live in transfer_pool, which outlasts the managers, so init() empties it
 * before each test and data row.
 */
#include "core/http/http_transfer.h"
#include "core/http/network_access.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Gives the same bytes for the same size and seed, so a body can be compared with what was served.
QByteArray sample(int n, int seed = 1)
{
    QByteArray b(n, Qt::Uninitialized);
    // i * 31 alone repeats every 256 bytes; the i / 251 term breaks that, so a block that is lost,
    // doubled or swapped shows. With seed 1, byte 0 is 7 and byte 256 is 7936 + 1 + 7, which masks
    // to 8.
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 31 + i / 251 + seed * 7) & 0xff);
    return b;
}

using Manager = std::unique_ptr<QNetworkAccessManager>;

Manager transferManager()
{
    return Manager(newTransferManager());
}

// What a reply came to, with the signals it gave in order (a run of the same one counted once).
struct Fetched
{
    // True when the reply is a TransferReply. Without this check a test could pass on an answer
    // that Qt's own client gave.
    bool ours = false;
    // Stays false when fetch() gave up waiting, so a transfer that hangs fails a check instead of
    // blocking the run.
    bool finished = false;
    // 0 when no status came at all, as an unset attribute converts to 0.
    int status = 0;
    QByteArray reason;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QUrl url;
    // Kept raw because a HEAD answer announces a length while its body is empty.
    QByteArray contentLength;
    QStringList signalOrder;
};

QNetworkRequest requestFor(const QUrl& url, int transferTimeoutMs = 0)
{
    // As the download engine asks.
    QNetworkRequest request(url);
    // Follows redirects unless they lead from https to http; the "redirect to http" row of tls()
    // relies on it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The limit that the /hop/5 and /hop/6 rows of answersMatchQt() sit on either side of.
    request.setMaximumRedirectsAllowed(5);
    // Asks for the body without compression, so the bytes received can be compared with the bytes
    // served.
    request.setRawHeader("Accept-Encoding", "identity");
    // 0 leaves the timeout unset, and a stalled transfer then ends only with the watchdog in
    // fetch().
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    return request;
}

// How the body is read: readAll() of a reply from get(), or as the download engine does it, a
// reply from getFile() read with takeBody() (in pieces smaller than what arrives, so that pieces
// are cut from the socket's blocks and from decoded chunks).
enum class Reader { ReadAll, TakeBody };

QByteArray readBody(QNetworkReply* r, Reader reader)
{
    // Null for a reply made by Qt's own manager, which has no takeBody() and is read with
    // readAll() whichever reader was asked for.
    auto* own = qobject_cast<TransferReply*>(r);
    if (reader == Reader::ReadAll || !own)
        return r->readAll();
    QByteArray body;
    // An empty piece means that nothing more is there for now, not that the body has ended, so
    // this runs again on the next readyRead. The odd size of 49153 bytes keeps the cuts off the
    // usual block borders.
    for (QByteArray piece; !(piece = own->takeBody(48 * 1024 + 1)).isEmpty();)
        body += piece;
    return body;
}

// Sends one request and blocks in a local event loop until it finishes or 20 seconds pass. With
// head set, the reader does not choose the call: nam.head() is used either way.
Fetched fetch(QNetworkAccessManager& nam, const QNetworkRequest& request, bool head = false,
              Reader reader = Reader::ReadAll)
{
    // Released with deleteLater() rather than delete, so that events still queued for the reply
    // can run out first.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        head                         ? nam.head(request)
        : reader == Reader::TakeBody ? getFile(nam, request)
                                     : nam.get(request),
        [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* r = reply.get();
    Fetched f;
    f.ours = qobject_cast<TransferReply*>(r) != nullptr;
    // Collapses runs because the number of readyRead signals depends on how the bytes happen to
    // arrive: readyRead, readyRead, finished is noted as "readyRead finished" and stays comparable
    // between two clients.
    auto note = [&f](const QString& name) {
        if (f.signalOrder.isEmpty() || f.signalOrder.last() != name)
            f.signalOrder << name;
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&] { note(QStringLiteral("metaDataChanged")); });
    // Reads on every signal, so the reply's buffer is drained while the transfer runs and f.body
    // grows in order of arrival.
    QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
        note(QStringLiteral("readyRead"));
        f.body += readBody(r, reader);
    });
    QObject::connect(r, &QNetworkReply::errorOccurred, r, [&] { note(QStringLiteral("errorOccurred")); });
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, [&] {
        note(QStringLiteral("finished"));
        loop.quit();
    });
    // Watchdog: quits the loop without setting anything, so isFinished() below tells a finished
    // reply from one given up on. The loop is the timer's context, so the timer does nothing once
    // fetch() has returned.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    f.finished = r->isFinished();
    // Picks up what came after the last readyRead. The check is needed because a reply that ended
    // in an error may already be closed, and reading a closed device only gives a warning.
    if (r->isOpen())
        f.body += readBody(r, reader);
    f.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    f.error = r->error();
    f.url = r->url();
    f.contentLength = r->rawHeader("Content-Length");
    return f;
}

// Lets QCOMPARE print the name of an error code rather than a bare number when two differ.
const char* errorName(QNetworkReply::NetworkError e)
{
    return QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e);
}

// This machine directly, every other host through an HTTP proxy on a loopback port.
class ProxyOtherHosts : public QNetworkProxyFactory
{
public:
    explicit ProxyOtherHosts(quint16 port) : m_port(port) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        // Compares the text of the host, not the address it stands for: "localhost" would go
        // through the proxy too.
        if (query.peerHostName() == QLatin1String("127.0.0.1"))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port)};
    }

private:
    quint16 m_port;
};

} // namespace

// A slot ending in _data() fills the table for the slot of the same name, which then runs once per
// row. QFETCH names and types must match the addColumn() calls there.
class TestTransferClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Drops connections left by the test or row before; the exact connection counts below hold
    // only from an empty pool.
    void init() { transfer_pool::clear(); }

    void responseForms_data();
    void responseForms();
    void answersMatchQt_data();
    void answersMatchQt();
    void requestCarriesHeaders();
    void reusesConnectionAfterWholeAnswer();
    void closesConnectionOfUnfinishedReply_data();
    void closesConnectionOfUnfinishedReply();
    void retriesWhenServerClosedIdleConnection();
    void boundsIdleConnections();
    void readBufferBoundHoldsSocketBack();
    void proxiedAddressGoesToQt();
    void redirectToProxiedAddressGoesThroughProxy_data();
    void redirectToProxiedAddressGoesThroughProxy();
    void tls_data();
    void tls();
};

// Crosses each way of marking the end of a body with a kept or closed connection and with both
// readers. The odd sizes leave a short last piece: 307207 bytes in writes of 7000 make 43 full
// ones and a rest of 6207.
void TestTransferClient::responseForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("take");
    for (bool take : {false, true}) {
        for (bool keep : {false, true}) {
            const QByteArray s = QByteArray(keep ? ", kept" : "") + (take ? ", taken" : "");
            // Points into s, so it is valid only within this pass of the loop; addRow() formats
            // the name before returning.
            const char* suffix = s.constData();
            QTest::addRow("content-length%s", suffix) << "length" << keep << 300 * 1024 + 7 << take;
            QTest::addRow("chunked%s", suffix) << "chunked" << keep << 200 * 1024 + 3 << take;
            QTest::addRow("empty%s", suffix) << "length" << keep << 0 << take;
            QTest::addRow("empty chunked%s", suffix) << "chunked" << keep << 0 << take;
            // HEAD is left out for takeBody(), since fetch() makes the same call for both readers
            // there.
            if (!take)
                QTest::addRow("head%s", suffix) << "head" << keep << 5000 << take;
        }
        const char* suffix = take ? ", taken" : "";
        // Outside the keep loop because the end of the connection marks the end of such a body, so
        // the connection cannot be kept.
        QTest::addRow("close-delimited%s", suffix) << "close" << false << 150 * 1024 << take;
        QTest::addRow("close-delimited, empty%s", suffix) << "close" << false << 0 << take;
    }
}

void TestTransferClient::responseForms()
{
    QFETCH(QString, form);
    QFETCH(bool, keepAlive);
    QFETCH(int, size);
    QFETCH(bool, take);
    TestServer server;
    server.setKeepAlive(keepAlive);
    const QByteArray bytes = sample(size);
    // The route stays with the server; the settings below change it through the reference and must
    // be made before the first request.
    TestServer::Route& route = server.serveBytes("/f", bytes);
    route.chunked = form == QLatin1String("chunked");
    route.omitContentLength = form == QLatin1String("close");
    route.chunkSize = 7000; // many writes, so chunks and reads split anywhere

    auto nam = transferManager();
    // Twice: the second goes over the kept connection when there is one.
    for (int round = 0; round < 2; ++round) {
        const Fetched f = fetch(*nam, requestFor(server.url("/f?x=1")), form == QLatin1String("head"),
                                take ? Reader::TakeBody : Reader::ReadAll);
        QVERIFY(f.ours);
        QVERIFY(f.finished);
        QCOMPARE(errorName(f.error), errorName(QNetworkReply::NoError));
        QCOMPARE(f.status, 200);
        if (form == QLatin1String("head")) {
            QCOMPARE(f.body, QByteArray());
            // The HEAD answer must announce the 5000 bytes of the route although none of them
            // arrive.
            QCOMPARE(f.contentLength, QByteArray::number(size));
        } else {
            QCOMPARE(f.body.size(), bytes.size());
            QVERIFY(f.body == bytes);
        }
    }
    // One connection for two rounds proves reuse. Without keep-alive each round must open its own,
    // so 2 is as strict a check as 1.
    QCOMPARE(server.connectionsAccepted(), keepAlive ? 1 : 2);
    QCOMPARE(server.requests("/f").size(), 2);
}

// Rows are paths on the server that answersMatchQt() sets up, except "closed port", a marker for a
// URL where nothing listens. A timeout of 0 means none; the two stalling rows need one to end
// before the watchdog in fetch().
void TestTransferClient::answersMatchQt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("transferTimeoutMs");
    for (int status : {200, 201, 204, 206, 300, 304, 400, 401, 403, 404, 405, 407,
                       409, 410, 416, 418, 429, 500, 501, 502, 503, 504, 599})
        QTest::addRow("status %d", status) << QStringLiteral("/status/%1").arg(status) << 0;
    // 302 is not in the list above: its handler sends no Location, which makes it a case of its
    // own.
    QTest::addRow("redirect without Location") << "/status/302" << 0;
    QTest::addRow("body cut short") << "/cut" << 0;
    QTest::addRow("close-delimited") << "/close" << 0;
    QTest::addRow("nothing listens") << "closed port" << 0;
    QTest::addRow("stalls before the head") << "/stall-head" << 300;
    QTest::addRow("stalls in the body") << "/stall-body" << 300;
    QTest::addRow("redirects twice") << "/hop/2" << 0;
    QTest::addRow("redirects five times (the limit)") << "/hop/5" << 0;
    QTest::addRow("redirects six times") << "/hop/6" << 0;
    QTest::addRow("redirects to itself") << "/loop" << 0;
    QTest::addRow("redirect, relative") << "/relative" << 0;
    QTest::addRow("redirect to ftp") << "/to-ftp" << 0;
    QTest::addRow("303 to an error") << "/see-other" << 0;
}

// Qt's own manager and ours, asked the same of the same server, give the same error code,
// status, body, final address and order of signals.
void TestTransferClient::answersMatchQt()
{
    QFETCH(QString, path);
    QFETCH(int, transferTimeoutMs);
    TestServer server;
    const QByteArray bytes = sample(100 * 1024);
    // These codes must cover the list in answersMatchQt_data() plus 302, since the rows ask for
    // them by path. 204 and 304 get no body because HTTP allows none with them.
    for (int status : {200, 201, 204, 206, 300, 302, 304, 400, 401, 403, 404, 405,
                       407, 409, 410, 416, 418, 429, 500, 501, 502, 503, 504, 599}) {
        server.serveHandler(QStringLiteral("/status/%1").arg(status), [status](const TestServer::Request&) {
            return TestServer::Response{
                status, {}, status == 204 || status == 304 ? QByteArray() : "answer body"};
        });
    }
    // Announces the full 102400 bytes but closes after 40000, so the client has to notice that the
    // body is short.
    server.serveBytes("/cut", bytes).closeAfterBytes = 40000;
    server.serveBytes("/close", bytes).omitContentLength = true;
    server.serveBytes("/stall-head", bytes).stall = TestServer::Stall::BeforeHeaders;
    server.serveBytes("/stall-body", bytes).stall = TestServer::Stall::AfterHeaders;
    server.serveBytes("/hop/0", bytes);
    // Each hop points one lower until /hop/0 serves the bytes. From /hop/5 that takes five
    // redirects, just within the limit set in requestFor(); /hop/6 would need a sixth.
    for (int i = 1; i <= 6; ++i) {
        server.serveHandler(QStringLiteral("/hop/%1").arg(i), [i](const TestServer::Request&) {
            return TestServer::Response{302, {{"Location", "/hop/" + QByteArray::number(i - 1)}}, "moved"};
        });
    }
    auto redirect = [](int status, QByteArray location) {
        return [status, location](const TestServer::Request&) {
            return TestServer::Response{status, {{"Location", location}}, {}};
        };
    };
    server.serveHandler("/loop", redirect(301, "/loop"));
    // Has no leading slash, so it must be resolved against the address that was asked: /relative
    // becomes /hop/0.
    server.serveHandler("/relative", redirect(307, "hop/0"));
    server.serveHandler("/to-ftp", redirect(302, "ftp://127.0.0.1/file"));
    server.serveHandler("/see-other", redirect(303, "/status/404"));

    // Built once and used for both clients, so that both try the same closed port.
    const QUrl url = path == QLatin1String("closed port")
                         ? QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(unusedLocalPort()))
                         : server.url(path);
    QNetworkAccessManager qt;
    const Fetched theirs = fetch(qt, requestFor(url, transferTimeoutMs));
    auto nam = transferManager();
    const Fetched ours = fetch(*nam, requestFor(url, transferTimeoutMs));
    // These come first: the comparison has a meaning only if one side is our client and the other
    // is Qt's.
    QVERIFY(ours.ours);
    QVERIFY(!theirs.ours);
    QVERIFY(theirs.finished);
    QVERIFY(ours.finished);
    QCOMPARE(errorName(ours.error), errorName(theirs.error));
    QCOMPARE(ours.status, theirs.status);
    QCOMPARE(ours.reason, theirs.reason);
    QCOMPARE(ours.body.size(), theirs.body.size());
    QVERIFY(ours.body == theirs.body);
    QCOMPARE(ours.url, theirs.url);
    // Joined to one string so that a mismatch prints both orders in full.
    QCOMPARE(ours.signalOrder.join(' '), theirs.signalOrder.join(' '));
}

void TestTransferClient::requestCarriesHeaders()
{
    TestServer server;
    server.serveBytes("/f", sample(1000));
    auto nam = transferManager();
    // Has an escaped blank and an escaped slash in the query; both must arrive as Qt sends them,
    // neither decoded nor escaped twice.
    QNetworkRequest request = requestFor(server.url("/f?token=a%20b&x=%2F"));
    request.setRawHeader("Range", "bytes=10-");
    request.setRawHeader("If-Range", "\"v1\"");
    QVERIFY(fetch(*nam, request).ours);
    QNetworkAccessManager qt;
    fetch(qt, request);
    const auto requests = server.requests("/f");
    QCOMPARE(requests.size(), 2);
    // The server lists requests in order of arrival, so the order of the two fetches above decides
    // which is which.
    const TestServer::Request& ours = requests[0];
    const TestServer::Request& theirs = requests[1];
    QCOMPARE(ours.method, QByteArray("GET"));
    QCOMPARE(ours.query.toString(QUrl::FullyEncoded), theirs.query.toString(QUrl::FullyEncoded));
    for (const char* name : {"Host", "Range", "If-Range", "Accept-Encoding", "User-Agent"})
        QCOMPARE(ours.header(name), theirs.header(name));

    // A value with a line break (a validator a server sent) never reaches the wire.
    request.setRawHeader("If-Range", "\"v1\"\r\nX-Injected: 1");
    const Fetched refused = fetch(*nam, request);
    QCOMPARE(errorName(refused.error), errorName(QNetworkReply::ProtocolInvalidOperationError));
    // Still the two from before: the refused request did not reach the server.
    QCOMPARE(server.requests("/f").size(), 2);
}

void TestTransferClient::reusesConnectionAfterWholeAnswer()
{
    TestServer server;
    server.setKeepAlive(true);
    server.serveBytes("/a", sample(64 * 1024));
    server.serveHandler("/missing", [](const TestServer::Request&) {
        return TestServer::Response{404, {}, "not here"};
    });
    // A manager per transfer, as the engine has one per run: the pool is the process's.
    for (const char* path : {"/a", "/missing", "/a"}) {
        auto nam = transferManager();
        const Fetched f = fetch(*nam, requestFor(server.url(QString::fromLatin1(path))));
        QVERIFY(f.ours);
        QCOMPARE(f.status, QByteArray(path) == "/a" ? 200 : 404);
    }
    QCOMPARE(server.connectionsAccepted(), 1);
    // The one connection is back in the pool although all three managers are gone.
    QCOMPARE(transfer_pool::idleConnections(), 1);
}

void TestTransferClient::closesConnectionOfUnfinishedReply_data()
{
    QTest::addColumn<QString>("end");
    QTest::addRow("aborted") << "abort";
    QTest::addRow("deleted half-read") << "delete";
    QTest::addRow("timed out") << "timeout";
}

// Ends a reply before its body is complete, in three ways, and checks that its connection is not
// used again. Bytes of the old body may still be on their way there and would be taken for the
// start of the next answer.
void TestTransferClient::closesConnectionOfUnfinishedReply()
{
    QFETCH(QString, end);
    TestServer server;
    server.setKeepAlive(true);
    server.serveBytes("/a", sample(1000));
    TestServer::Route& slow = server.serveBytes("/slow", sample(4 * 1024 * 1024));
    slow.chunkSize = 16 * 1024;
    // Puts one kept connection into the pool, so the slow transfer starts on a reused connection
    // rather than a new one.
    QVERIFY(fetch(*transferManager(), requestFor(server.url("/a"))).ours);
    QCOMPARE(server.connectionsAccepted(), 1);

    if (end == QLatin1String("timeout")) {
        slow.stall = TestServer::Stall::AfterHeaders;
        const Fetched f = fetch(*transferManager(), requestFor(server.url("/slow"), 200));
        QCOMPARE(errorName(f.error), errorName(QNetworkReply::OperationCanceledError));
    } else {
        // 4 MiB in chunks of 16 KiB are 256 chunks, which at 5 ms each take over a second.
        slow.chunkDelayMs = 5; // lasts long enough to be cut
        auto nam = transferManager();
        QNetworkReply* reply = nam->get(requestFor(server.url("/slow")));
        QVERIFY(qobject_cast<TransferReply*>(reply));
        QSignalSpy firstBytes(reply, &QNetworkReply::readyRead);
        // Waits for body bytes, so the reply is cut in the middle of an answer and not before it
        // began.
        QVERIFY(firstBytes.wait(10000));
        QVERIFY(!reply->isFinished());
        if (end == QLatin1String("abort")) {
            QSignalSpy finished(reply, &QNetworkReply::finished);
            reply->abort();
            // Checked with no event loop in between: abort() must emit finished before it returns,
            // and once only.
            QCOMPARE(finished.size(), 1);
            QCOMPARE(errorName(reply->error()), errorName(QNetworkReply::OperationCanceledError));
            QCOMPARE(reply->bytesAvailable(), 0);
        }
        // In the "delete" row the reply is still running here, so its destructor alone has to
        // close the connection.
        delete reply;
    }
    // The connection that carried it is closed, not kept: the server sees it go.
    QTRY_COMPARE(server.openConnections(), 0);
    QCOMPARE(transfer_pool::idleConnections(), 0);
    slow.stall = TestServer::Stall::None;
    slow.chunkDelayMs = 0;
    const Fetched next = fetch(*transferManager(), requestFor(server.url("/a")));
    QCOMPARE(next.status, 200);
    // One connection carried the first /a and /slow; the last /a had to open the second.
    QCOMPARE(server.connectionsAccepted(), 2);
}

void TestTransferClient::retriesWhenServerClosedIdleConnection()
{
    TestServer server;
    server.setKeepAlive(true);
    const QByteArray bytes = sample(5000);
    server.serveBytes("/a", bytes);
    QCOMPARE(fetch(*transferManager(), requestFor(server.url("/a"))).body, bytes);
    QCOMPARE(transfer_pool::idleConnections(), 1);
    // Closes the server's end while the client's pool still counts the connection as idle, so the
    // next request may be written to a dead connection.
    server.dropConnections();
    // Whether the client has seen the close yet or not, the request is answered.
    const Fetched f = fetch(*transferManager(), requestFor(server.url("/a")));
    QCOMPARE(errorName(f.error), errorName(QNetworkReply::NoError));
    QCOMPARE(f.body, bytes);
    // The second connection shows that the answer came over a new one.
    QCOMPARE(server.connectionsAccepted(), 2);
}

// Starts eight transfers before the event loop runs, so none can wait for another's connection,
// then checks how many of the eight are kept.
void TestTransferClient::boundsIdleConnections()
{
    TestServer server;
    server.setKeepAlive(true);
    TestServer::Route& route = server.serveBytes("/a", sample(256 * 1024));
    route.chunkSize = 8 * 1024;
    auto nam = transferManager();
    // Declared after the manager, so the replies are destroyed before it.
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    int finished = 0;
    for (int i = 0; i < 8; ++i) {
        replies.emplace_back(nam->get(requestFor(server.url("/a"))));
        connect(replies.back().get(), &QNetworkReply::readyRead, replies.back().get(),
                [r = replies.back().get()] { r->readAll(); });
        connect(replies.back().get(), &QNetworkReply::finished, this, [&finished] { ++finished; });
    }
    QTRY_COMPARE(finished, 8);
    for (const auto& r : replies)
        QCOMPARE(errorName(r->error()), errorName(QNetworkReply::NoError));
    QCOMPARE(server.connectionsAccepted(), 8);
    QCOMPARE(transfer_pool::idleConnections(), transfer_pool::kMaxIdlePerHost);
    // The pool's count is final once the replies have finished, but the server sees the surplus
    // connections close a little later, so this check waits.
    QTRY_COMPARE(server.openConnections(), transfer_pool::kMaxIdlePerHost);
}

void TestTransferClient::readBufferBoundHoldsSocketBack()
{
    TestServer server;
    // More than the kernel's buffers on both ends hold, so only the client's reading lets it end.
    const QByteArray bytes = sample(24 * 1024 * 1024, 3);
    server.serveBytes("/big", bytes);
    auto nam = transferManager();
    std::unique_ptr<QNetworkReply> reply(nam->get(requestFor(server.url("/big"))));
    const qint64 bound = 64 * 1024;
    // Set before the event loop first runs, so it holds from the first byte on.
    reply->setReadBufferSize(bound);
    QSignalSpy ready(reply.get(), &QNetworkReply::readyRead);
    QVERIFY(ready.wait(10000));
    // Nothing is read for a while: what the reply holds stays within the bound.
    QTest::qWait(300);
    // The sender must be held back by now: a client that read on regardless could have taken the
    // whole body in this time.
    QVERIFY(!reply->isFinished());
    QVERIFY2(reply->bytesAvailable() <= bound, QByteArray::number(reply->bytesAvailable()).constData());
    QVERIFY(reply->bytesAvailable() > 0);
    // Reading lets the rest come, in order.
    QByteArray got;
    // Connected only after the pause, so that nothing drains the reply before. With at most 65536
    // bytes held at a time, the 24 MiB need at least 384 fills.
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        QVERIFY(reply->bytesAvailable() <= bound);
        got += reply->readAll();
    });
    // Starts the flow again. With its buffer full the reply may have nothing new to signal, so
    // waiting for readyRead first could wait forever.
    got += reply->readAll();
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
    got += reply->readAll();
    QCOMPARE(errorName(reply->error()), errorName(QNetworkReply::NoError));
    QCOMPARE(got.size(), bytes.size());
    QVERIFY(got == bytes);
}

void TestTransferClient::proxiedAddressGoesToQt()
{
    TestServer server;
    server.serveBytes("/a", "abc");
    // The concrete type rather than transferManager(), because handlesItself() is asked directly.
    TransferAccessManager nam;
    QCOMPARE(nam.handlesItself(QNetworkAccessManager::GetOperation, requestFor(server.url("/a"))), true);
    QCOMPARE(nam.handlesItself(QNetworkAccessManager::PostOperation, requestFor(server.url("/a"))), false);
    QCOMPARE(
        nam.handlesItself(QNetworkAccessManager::GetOperation, QNetworkRequest(QUrl("ftp://127.0.0.1/a"))),
        false);
    // A proxy that refuses every connection: the request must reach it, and so it goes to Qt.
    nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), unusedLocalPort()));
    // The same request as in the first check gives the opposite answer: the manager's proxy counts
    // as well as the request.
    QCOMPARE(nam.handlesItself(QNetworkAccessManager::GetOperation, requestFor(server.url("/a"))), false);
    const Fetched f = fetch(nam, requestFor(server.url("/a")));
    QVERIFY(!f.ours);
    QVERIFY(f.error != QNetworkReply::NoError);
    // A direct connection would have succeeded and been counted here.
    QCOMPARE(server.requests().size(), 0);
}

namespace {

// A one-answer HTTPS server with a self-signed certificate for 127.0.0.1.
struct TlsServer
{
    QTemporaryDir dir;
    QSslServer server;
    QSslCertificate certificate;
    QByteArray answer;

    // Makes a key and certificate with the openssl command and listens on a free port. False if
    // the command or TLS support is lacking, or if a step fails; tls() then skips the row.
    bool start()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !QSslSocket::supportsSsl())
            return false;
        QProcess p;
        // -nodes leaves the key without a passphrase, so QSslKey can read it as it is. The
        // subjectAltName carries the address that the client's host check has to match.
        p.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                          "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                          dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return false;
        QFile keyFile(dir.filePath("key.pem")), certFile(dir.filePath("cert.pem"));
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
            return false;
        certificate = QSslCertificate(certFile.readAll());
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        // Concerns client certificates only: the server asks for none. Whether the client accepts
        // this server is decided on the client's side.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(config);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The blank line ends the request's head, and a GET has no body after it.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Reads the member when the request comes, so answer may be set after start()
                    // but must be set before the request is sent.
                    socket->write(answer);
                    // Closes only after the pending bytes are written, so the answer is not cut.
                    socket->disconnectFromHost();
                });
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
};

} // namespace

void TestTransferClient::redirectToProxiedAddressGoesThroughProxy_data()
{
    QTest::addColumn<bool>("proxyListens");
    QTest::addColumn<bool>("take");
    QTest::addRow("through the proxy") << true << false;
    QTest::addRow("through the proxy, taken") << true << true;
    QTest::addRow("proxy refuses") << false << false;
}

// The first address is reached directly and the redirect leads to one behind the proxy, so the
// choice of route must be made anew for the redirect's target. The .example domain is reserved and
// does not resolve, so a direct attempt could not succeed.
void TestTransferClient::redirectToProxiedAddressGoesThroughProxy()
{
    QFETCH(bool, proxyListens);
    QFETCH(bool, take);
    TestServer origin;
    // Stands for the proxy: the absolute request for http://files.example/f lands on its "/f".
    TestServer proxy;
    const QByteArray bytes = sample(300 * 1024 + 5, 4);
    proxy.serveBytes("/f", bytes);
    origin.serveHandler("/start", [](const TestServer::Request&) {
        return TestServer::Response{302, {{"Location", "http://files.example/f"}}, {}};
    });
    const quint16 proxyPort = proxyListens ? proxy.port() : unusedLocalPort();

    QNetworkAccessManager qt;
    // The manager takes ownership of the factory, hence a separate one for each manager.
    qt.setProxyFactory(new ProxyOtherHosts(proxyPort));
    const Fetched theirs = fetch(qt, requestFor(origin.url("/start")));
    auto nam = transferManager();
    nam->setProxyFactory(new ProxyOtherHosts(proxyPort));
    const Fetched ours =
        fetch(*nam, requestFor(origin.url("/start")), false, take ? Reader::TakeBody : Reader::ReadAll);

    // The reply must remain a TransferReply even though its body came through the proxy; otherwise
    // takeBody() would not be there for a caller that started with getFile().
    QVERIFY(ours.ours);
    QVERIFY(ours.finished);
    QCOMPARE(errorName(ours.error), errorName(theirs.error));
    // Pins the result itself, as two clients failing alike would pass the comparison above.
    QCOMPARE(ours.error == QNetworkReply::NoError, proxyListens);
    QCOMPARE(ours.status, theirs.status);
    QCOMPARE(ours.url, theirs.url);
    QCOMPARE(ours.url, QUrl("http://files.example/f"));
    QCOMPARE(ours.signalOrder, theirs.signalOrder);
    QCOMPARE(ours.body.size(), theirs.body.size());
    QVERIFY(ours.body == (proxyListens ? bytes : QByteArray()));
    QCOMPARE(origin.requests("/start").size(), 2);
    // One request per client, or none when the proxy port is closed.
    QCOMPARE(proxy.requests("/f").size(), proxyListens ? 2 : 0);
}

void TestTransferClient::tls_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
    QTest::addRow("trusted") << "127.0.0.1" << true << ok;
    QTest::addRow("unknown issuer") << "127.0.0.1" << false << ok;
    QTest::addRow("another host name") << "localhost" << true << ok;
    // Steps down from https to http, which the redirect policy refuses, so nothing needs to listen
    // at the target.
    QTest::addRow("redirect to http") << "127.0.0.1" << true
                                      << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:9/x\r\n"
                                                    "Content-Length: 0\r\nConnection: close\r\n\r\n");
}

void TestTransferClient::tls()
{
    QFETCH(QString, host);
    QFETCH(bool, trusted);
    QFETCH(QByteArray, answer);
    TlsServer tls;
    if (!tls.start())
        QSKIP("no openssl command or no TLS backend");
    tls.answer = answer;
    QNetworkRequest request =
        requestFor(QUrl(QStringLiteral("https://%1:%2/f").arg(host).arg(tls.server.serverPort())));
    // Adds the self-signed certificate as its own authority, for this request only. Both clients
    // get the same request and so the same trust.
    if (trusted) {
        QSslConfiguration config = request.sslConfiguration();
        config.addCaCertificate(tls.certificate);
        request.setSslConfiguration(config);
    }
    auto nam = transferManager();
    const Fetched ours = fetch(*nam, request);
    QNetworkAccessManager qt;
    const Fetched theirs = fetch(qt, request);
    QVERIFY(ours.ours);
    QCOMPARE(errorName(ours.error), errorName(theirs.error));
    QCOMPARE(ours.status, theirs.status);
    QCOMPARE(ours.body, theirs.body);
    // Equal results could also mean that both failed, so the row that has to succeed is checked
    // against the fixed body too.
    if (QTest::currentDataTag() == QLatin1String("trusted"))
        QCOMPARE(ours.body, QByteArray("hello"));
}

// The tests need an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestTransferClient)
#include "test_transfer_client.moc"
