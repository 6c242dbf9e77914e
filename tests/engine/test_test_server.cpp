/*
 * Exercises the HTTP test server over real connections, so that tests which rely on its ranges,
 * validators, faults and request log can trust what it answers. A test starts its own TestServer,
 * registers a route, adjusts the returned route object by reference, and then sends requests,
 * mostly through fetch(), which waits in a nested event loop for the reply. Route settings must be
 * in place before the request that is meant to see them. The network access manager is the one
 * object shared between tests. Bodies come from sample(), whose bytes depend on their position, so
 * the tests can compare exact slices.
 */
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Status, error and body are copies and stay valid. The reply is already scheduled for deletion,
// so its headers must be read before an event loop runs again, which the next fetch() does.
struct Fetched
{
    // Stays 0 when no status line arrived, because a missing attribute converts to 0; the stall
    // test relies on that.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QNetworkReply* reply = nullptr; // for headers; owned by the caller's scope via deleteLater
};

// Sends one request and blocks until it finishes, so the tests read top to bottom. A
// transferTimeoutMs of 0 sets no transfer timeout; the ten-second limit below still applies.
Fetched fetch(QNetworkAccessManager& nam, const QByteArray& method, const QUrl& url,
              const QList<QPair<QByteArray, QByteArray>>& headers = {}, int transferTimeoutMs = 0)
{
    QNetworkRequest request(url);
    for (const auto& h : headers)
        request.setRawHeader(h.first, h.second);
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = nam.sendCustomRequest(request, method);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait even if the reply never finishes, so a stuck connection cannot block the whole
    // run. The loop is the timer's context, so a timer still pending when fetch() returns does
    // nothing.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // A reply that is already finished may not signal again, and entering the loop would then wait
    // out the ten seconds.
    if (!reply->isFinished())
        loop.exec();
    Fetched f;
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.error = reply->error();
    // A reply aborted by the transfer timeout is closed and cannot be read, so its body counts as
    // empty.
    f.body = reply->isOpen() ? reply->readAll() : QByteArray();
    f.reply = reply;
    reply->deleteLater();
    return f;
}

// The i * 7 part repeats every 256 bytes; i / 251 shifts it so that the repeats differ. Byte 0 is
// 0, while byte 256 is (1792 + 1) & 0xff = 1, so data taken 256 bytes too far on is noticed.
QByteArray sample(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

} // namespace

class TestTestServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs the slot ending in _data first, then the test once for each row it added.
    void ranges_data();
    void ranges();
    void headAnswersHeadersOnly();
    void ifRangeHonoursValidators_data();
    void ifRangeHonoursValidators();
    void servesFileFromDisk();
    void faults_data();
    void faults();
    void failFirstThenSucceeds();
    void stallAfterHeadersTimesOut();
    void recordsRequestsAndRunsHandlers();

private:
    QNetworkAccessManager m_nam;
};

void TestTestServer::ranges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    // The slice of the 5000-byte body that the answer must carry.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::newRow("none") << QByteArray() << 200 << QByteArray() << 0 << 5000;
    // Both ends are inclusive: 1999 - 1000 + 1 = 1000 bytes.
    QTest::newRow("closed") << QByteArray("bytes=1000-1999") << 206 << QByteArray("bytes 1000-1999/5000")
                            << 1000 << 1000;
    // The last of 5000 bytes has position 4999, so the end is cut back to it, leaving 4999 - 1000
    // + 1 = 4000 bytes.
    QTest::newRow("end past length") << QByteArray("bytes=1000-5000") << 206
                                     << QByteArray("bytes 1000-4999/5000") << 1000 << 4000;
    QTest::newRow("open") << QByteArray("bytes=4990-") << 206 << QByteArray("bytes 4990-4999/5000") << 4990
                          << 10;
    // A suffix counts from the end: 5000 - 10 = 4990 is the first byte sent.
    QTest::newRow("suffix") << QByteArray("bytes=-10") << 206 << QByteArray("bytes 4990-4999/5000") << 4990
                            << 10;
    // Position 5000 is one past the last byte. The answer names only the total length and has no
    // body.
    QTest::newRow("unsatisfiable") << QByteArray("bytes=5000-") << 416 << QByteArray("bytes */5000") << 0
                                   << 0;
    QTest::newRow("multi is ignored") << QByteArray("bytes=0-1,5-6") << 200 << QByteArray() << 0 << 5000;
}

void TestTestServer::ranges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, from);
    QFETCH(int, length);
    TestServer server;
    const QByteArray data = sample(5000);
    server.serveBytes("/f", data);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!range.isEmpty())
        headers.emplaceBack("Range", range);
    const Fetched f = fetch(m_nam, "GET", server.url("/f"), headers);
    QCOMPARE(f.status, status);
    // rawHeader() gives an empty array for an absent header, so rows with an empty contentRange
    // expect none.
    QCOMPARE(f.reply->rawHeader("Content-Range"), contentRange);
    QCOMPARE(f.body, data.mid(from, length));
}

void TestTestServer::headAnswersHeadersOnly()
{
    TestServer server;
    auto& r = server.serveBytes("/f", sample(1234));
    r.etag = "\"abc\"";
    Fetched f = fetch(m_nam, "HEAD", server.url("/f"));
    QCOMPARE(f.status, 200);
    // HEAD announces the length a GET would deliver, although no body follows.
    QCOMPARE(f.reply->rawHeader("Content-Length"), QByteArray("1234"));
    QCOMPARE(f.reply->rawHeader("ETag"), QByteArray("\"abc\""));
    QVERIFY(f.body.isEmpty());
    // The route is changed through the reference after it has already been served; the next
    // request must see the new setting.
    r.omitContentLength = true;
    f = fetch(m_nam, "HEAD", server.url("/f"));
    QCOMPARE(f.status, 200);
    QVERIFY(!f.reply->hasRawHeader("Content-Length"));
}

void TestTestServer::ifRangeHonoursValidators_data()
{
    QTest::addColumn<QByteArray>("ifRange");
    QTest::addColumn<int>("status");
    QTest::newRow("same etag") << QByteArray("\"v1\"") << 206;
    QTest::newRow("other etag") << QByteArray("\"v0\"") << 200;
    // If-Range carries either an etag or a date, so these rows are matched against lastModified
    // and the first two against etag.
    QTest::newRow("same date") << QByteArray("Tue, 01 Dec 2026 10:00:00 GMT") << 206;
    QTest::newRow("other date") << QByteArray("Mon, 30 Nov 2026 10:00:00 GMT") << 200;
}

void TestTestServer::ifRangeHonoursValidators()
{
    QFETCH(QByteArray, ifRange);
    QFETCH(int, status);
    TestServer server;
    const QByteArray data = sample(300);
    auto& r = server.serveBytes("/f", data);
    r.etag = "\"v1\"";
    r.lastModified = "Tue, 01 Dec 2026 10:00:00 GMT";
    const Fetched f = fetch(m_nam, "GET", server.url("/f"), {{"Range", "bytes=100-"}, {"If-Range", ifRange}});
    QCOMPARE(f.status, status);
    // A matching validator gives the 200 bytes from position 100; a stale one gives all 300, so a
    // client never joins parts of two versions.
    QCOMPARE(f.body, status == 206 ? data.mid(100) : data);
}

void TestTestServer::servesFileFromDisk()
{
    QTemporaryDir dir;
    const QByteArray data = sample(300 * 1024);
    QVERIFY(writeFileBytes(dir.filePath("big.bin"), data));
    TestServer server;
    server.serveFile("/big.bin", dir.filePath("big.bin"));
    QCOMPARE(fetch(m_nam, "GET", server.url("/big.bin")).body, data);
    // Of 307200 bytes, 107200 remain from position 200000. A route backed by a file must honour
    // ranges just as one held in memory does.
    const Fetched part = fetch(m_nam, "GET", server.url("/big.bin"), {{"Range", "bytes=200000-"}});
    QCOMPARE(part.status, 206);
    QCOMPARE(part.body, data.mid(200000));
}

void TestTestServer::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    // Whether Qt reports a network error; received is how many leading bytes of the body still
    // reach the client.
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("received");
    QTest::newRow("close after bytes") << "close" << 200 << true << 700;
    // Whether Qt reports a short body after "Connection: close" as an error depends on the order
    // in which it sees the last bytes and the close; the engine checks the length itself.
    QTest::newRow("announce more") << "longer" << 200 << false << 2000;
    // Qt stops at the announced 100 bytes and regards the reply as complete, so there is no error.
    QTest::newRow("announce less") << "shorter" << 200 << false << 100;
    QTest::newRow("ignore range") << "ignoreRange" << 200 << false << 2000;
}

void TestTestServer::faults()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(bool, failed);
    QFETCH(int, received);
    TestServer server;
    const QByteArray data = sample(2000);
    auto& r = server.serveBytes("/f", data);
    // Small chunks let the close after 700 bytes fall in the middle of the body, after seven of
    // them.
    r.chunkSize = 100;
    QList<QPair<QByteArray, QByteArray>> headers;
    if (fault == "close")
        r.closeAfterBytes = 700;
    else if (fault == "longer")
        r.announcedLength = 5000;
    else if (fault == "shorter")
        r.announcedLength = 100;
    else if (fault == "ignoreRange") {
        r.ignoreRange = true;
        headers.emplaceBack("Range", "bytes=500-");
    }
    const Fetched f = fetch(m_nam, "GET", server.url("/f"), headers);
    QCOMPARE(f.status, status);
    if (fault != "longer")
        QCOMPARE(f.error != QNetworkReply::NoError, failed);
    QCOMPARE(f.body, data.left(received));
}

void TestTestServer::failFirstThenSucceeds()
{
    TestServer server;
    auto& r = server.serveBytes("/f", "hello");
    r.failFirst = 2;
    r.failStatus = 503;
    r.failMethod = "GET";
    // The failures are limited to GET, so this HEAD succeeds and leaves both for the GETs that
    // follow.
    QCOMPARE(fetch(m_nam, "HEAD", server.url("/f")).status, 200);
    QCOMPARE(fetch(m_nam, "GET", server.url("/f")).status, 503);
    QCOMPARE(fetch(m_nam, "GET", server.url("/f")).status, 503);
    const Fetched f = fetch(m_nam, "GET", server.url("/f"));
    QCOMPARE(f.status, 200);
    QCOMPARE(f.body, QByteArray("hello"));
    // Hits count failed and successful requests of either method: one HEAD and three GETs.
    QCOMPARE(r.hits, 4);
}

void TestTestServer::stallAfterHeadersTimesOut()
{
    TestServer server;
    server.serveBytes("/f", sample(100)).stall = TestServer::Stall::AfterHeaders;
    server.serveBytes("/g", sample(100)).stall = TestServer::Stall::BeforeHeaders;
    // The status line has arrived before the stall, so the status is 200 although the timeout
    // cancels the reply. For /g nothing arrives and the status stays 0.
    const Fetched f = fetch(m_nam, "GET", server.url("/f"), {}, 300);
    QCOMPARE(f.status, 200);
    QCOMPARE(f.error, QNetworkReply::OperationCanceledError);
    QVERIFY(f.body.isEmpty());
    const Fetched g = fetch(m_nam, "GET", server.url("/g"), {}, 300);
    QCOMPARE(g.status, 0);
    QCOMPARE(g.error, QNetworkReply::OperationCanceledError);
}

void TestTestServer::recordsRequestsAndRunsHandlers()
{
    TestServer server;
    server.serveHandler("/api", [](const TestServer::Request& r) {
        return TestServer::Response{201, {{"X-Echo", r.query.queryItemValue("token[]").toUtf8()}}, r.body};
    });
    server.serveJson("/json", R"({"a":1})");
    QNetworkRequest request(server.url("/api?token[]=abc&x=1"));
    request.setRawHeader("X-Custom", "yes");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    // Posted directly because fetch() cannot send a body.
    QNetworkReply* reply = m_nam.post(request, QByteArray("payload"));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(reply->rawHeader("X-Echo"), QByteArray("abc"));
    QCOMPARE(reply->readAll(), QByteArray("payload"));
    reply->deleteLater();

    const Fetched json = fetch(m_nam, "GET", server.url("/json"));
    QCOMPARE(json.reply->rawHeader("Content-Type"), QByteArray("application/json"));
    QCOMPARE(json.body, QByteArray(R"({"a":1})"));
    QCOMPARE(fetch(m_nam, "GET", server.url("/missing")).status, 404);

    // The request for the unknown path is recorded too: /api, /json and /missing.
    QCOMPARE(server.requests().size(), 3);
    // value(0) gives a default request if none was recorded, so the comparisons fail instead of
    // reading out of range.
    const TestServer::Request first = server.requests("/api").value(0);
    QCOMPARE(first.method, QByteArray("POST"));
    QCOMPARE(first.query.queryItemValue("x"), QString("1"));
    QCOMPARE(first.header("x-custom"), QByteArray("yes"));
    QCOMPARE(first.body, QByteArray("payload"));
}

QTEST_GUILESS_MAIN(TestTestServer)
#include "test_test_server.moc"
