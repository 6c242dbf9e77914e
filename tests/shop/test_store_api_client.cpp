#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/http/network_access.h"
#include "shop/store_api_client.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QByteArray kSecret = "secret-tok-42";

QByteArray fixtureReply()
{
    return readFileBytes(QStringLiteral(ZAVRO_MODEL_FIXTURES "/purchase_reply.json"));
}

struct Exchange
{
    QString method;
    QUrl url;
    int status;
};

class RecordingObserver : public HttpObserver
{
public:
    void httpFinished(const QString& method, const QUrl& url, int status) override
    {
        exchanges.push_back({method, url, status});
    }
    std::vector<Exchange> exchanges;
};

// A loopback port whose listen queue is full and never served: a connection to it waits
// for ever, which is what an unreachable store looks like.
class FullListenQueue
{
public:
    FullListenQueue()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(m_listener, 0) != 0)
            return;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Fill the queue; later handshakes are not answered.
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
            m_fillers.push_back(fd);
        }
    }
    ~FullListenQueue()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    quint16 port = 0;

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
};

} // namespace

class TestStoreApiClient : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestServer> server;
    std::shared_ptr<LogCapture> logs;
    RecordingObserver observer;

    StoreApiClient client(StoreApiClient::Timeouts timeouts = {})
    {
        return StoreApiClient(server->url(QStringLiteral("/v4")), timeouts);
    }
    void noSecretsLogged()
    {
        for (const LogRecord& r : logs->records) {
            const QString line = formatLogRecord(r);
            QVERIFY2(!line.contains(QString::fromLatin1(kSecret)), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("purchase_token")), qPrintable(line)); // no body
        }
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<TestServer>();
        logs = LogCapture::attach();
        observer.exchanges.clear();
        setHttpObserver(&observer);
        appState().userAgentText = QStringLiteral("ZavroDownloader/1.0.0 (windows, 10.0.19045)");
    }
    void cleanup()
    {
        noSecretsLogged();
        setHttpObserver(nullptr);
        LogHub::instance().removeSink(logs);
        server.reset();
    }

    void purchaseRequest()
    {
        server->serveJson(QStringLiteral("/v4/downloader/info"), fixtureReply());
        const auto tokens = awaitTask(client()._getPurchaseData({QString::fromLatin1(kSecret)}));
        QVERIFY(tokens);
        QCOMPARE(tokens->size(), size_t(1));
        QCOMPARE(tokens->at(0).metadata.albums.at(0).title.value(), QStringLiteral("Songs"));

        const auto requests = server->requests(QStringLiteral("/v4/downloader/info"));
        QCOMPARE(requests.size(), 1);
        const TestServer::Request& r = requests[0];
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.query.queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{{QStringLiteral("token[]"), QString::fromLatin1(kSecret)}}));
        QCOMPARE(r.header("accept-charset"), QByteArray("utf-8"));
        QCOMPARE(r.header("user-agent"), QByteArray("ZavroDownloader/1.0.0 (windows, 10.0.19045)"));

        QCOMPARE(logs->count(QStringLiteral("Purchase data received: status 200 (%1)")
                                 .arg(server->url(QStringLiteral("/v4/downloader/info")).toString()),
                             LogLevel::Finer),
                 1);
        QCOMPARE(observer.exchanges.size(), size_t(1));
        QCOMPARE(observer.exchanges[0].status, 200);
        QVERIFY(!observer.exchanges[0].url.hasQuery());
    }

    void tokensJoinedAndNotEncodedTwice()
    {
        server->serveJson(QStringLiteral("/v4/downloader/info"), "[]");
        awaitTask(client()._getPurchaseData(
            {QStringLiteral("a"), QStringLiteral("b%2Cc"), QStringLiteral("d&x=1")}));
        const TestServer::Request r = server->requests().at(0);
        // The encoded comma inside a token stays distinct from the joining comma.
        QCOMPARE(r.query.query(QUrl::FullyEncoded), QStringLiteral("token[]=a,b%2Cc,d%26x%3D1"));
        QCOMPARE(r.query.queryItems(QUrl::FullyDecoded).size(), 1);
    }

    void baseAddressWithTrailingSlash()
    {
        server->serveJson(QStringLiteral("/v4/downloader/info"), "[]");
        StoreApiClient c(server->url(QStringLiteral("/v4/")), {});
        QVERIFY(awaitTask(c._getPurchaseData({QStringLiteral("t")})));
        QCOMPARE(server->requests().at(0).path, QStringLiteral("/v4/downloader/info"));
    }

    void configuredBaseAddressIsUsed()
    {
        server->serveJson(QStringLiteral("/api/v4/downloader/info"), "[]");
        const QUrl saved = appConfig().storeUrl;
        appConfig().storeUrl = server->url(QStringLiteral("/api/v4"));
        const auto tokens = awaitTask(StoreApiClient()._getPurchaseData({QStringLiteral("t")}));
        appConfig().storeUrl = saved;
        QVERIFY(tokens && tokens->empty());
    }

    void noUserAgentBeforeItIsBuilt()
    {
        appState().userAgentText.reset();
        server->serveJson(QStringLiteral("/v4/downloader/info"), "[]");
        server->serveJson(QStringLiteral("/v4/downloader/info/track"), "{}");
        awaitTask(client()._getPurchaseData({QStringLiteral("t")}));
        awaitTask(client().getTrackToken({QStringLiteral("t")}));
        for (const auto& r : server->requests())
            QVERIFY2(!r.header("user-agent").startsWith("ZavroDownloader"),
                     r.header("user-agent").constData());
    }

    void purchaseReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "list:N", "none", or the error type and message start
        QTest::newRow("empty array") << 200 << QByteArray("[]") << "list:0";
        QTest::newRow("204") << 204 << QByteArray() << "none";
        QTest::newRow("201 with a body") << 201 << fixtureReply() << "none";
        QTest::newRow("404") << 404 << QByteArray("{}") << "StoreApiError:Store answered 404 Not Found";
        QTest::newRow("500") << 500 << QByteArray("{}") << "StoreApiError:Store answered 500";
        QTest::newRow("503") << 503 << QByteArray() << "StoreApiError:Store answered 503";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>")
                                  << "FormatError:The purchase reply is not JSON";
        QTest::newRow("an object") << 200 << QByteArray("{}")
                                   << "FormatError:The purchase reply must be an array";
        QTest::newRow("element not an object")
            << 200 << QByteArray("[1]") << "FormatError:[0] must be an object";
        // A reply that is fine but for a deep value the reader ignores: kept, it would overflow
        // the stack wherever it is serialised or compared.
        QByteArray deep = fixtureReply();
        deep.insert(deep.indexOf('{') + 1,
                    "\"extra\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + ",");
        QTest::newRow("nested too deep")
            << 200 << deep << "FormatError:The purchase reply is not JSON, or nests too deep";
        QTest::newRow("record of the wrong shape") << 200 << QByteArray("[{\"purchase\":[],\"audios\":[]}]")
                                                   << "FormatError:[0].metadata is missing";
    }
    void purchaseReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        server->serveJson(QStringLiteral("/v4/downloader/info"), body, status);
        QString result;
        try {
            const auto tokens = awaitTask(client()._getPurchaseData({QStringLiteral("t")}));
            result = tokens ? QStringLiteral("list:%1").arg(tokens->size()) : QStringLiteral("none");
        } catch (const ZavroError& e) {
            result = e.typeName() + QLatin1Char(':') + e.message();
        }
        QVERIFY2(result.startsWith(outcome), qPrintable(result));
        QCOMPARE(logs->count(QStringLiteral("Get purchases data error"), LogLevel::Severe),
                 outcome == QLatin1String("none") ? 1 : 0);
        QCOMPARE(observer.exchanges.size(), size_t(1));
        QCOMPARE(observer.exchanges[0].status, status);
    }

    void trackRequest()
    {
        server->serveJson(QStringLiteral("/v4/downloader/info/track"),
                          "{\"url\":\"https://cdn.example/1.flac?s=1\"}");
        const auto url = awaitTask(client().getTrackToken({QString::fromLatin1(kSecret)}));
        QCOMPARE(url.value(), QStringLiteral("https://cdn.example/1.flac?s=1"));
        const TestServer::Request r = server->requests().at(0);
        QCOMPARE(r.path, QStringLiteral("/v4/downloader/info/track"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("trackToken")), QString::fromLatin1(kSecret));
        QVERIFY(!r.hasHeader("accept-charset"));
        QCOMPARE(r.header("user-agent"), QByteArray("ZavroDownloader/1.0.0 (windows, 10.0.19045)"));
        QCOMPARE(logs->count(QStringLiteral("Track token received: status 200 (%1)")
                                 .arg(server->url(QStringLiteral("/v4/downloader/info/track")).toString()),
                             LogLevel::Finest),
                 1);
    }

    void trackTokenCannotReshapeTheQuery()
    {
        server->serveJson(QStringLiteral("/v4/downloader/info/track"), "{}");
        awaitTask(client().getTrackToken({QStringLiteral("ab+c/d==&admin=1#x")}));
        const TestServer::Request r = server->requests().at(0);
        QCOMPARE(r.query.queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{
                     {QStringLiteral("trackToken"), QStringLiteral("ab+c/d==&admin=1#x")}}));
    }

    void trackReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "url:X", "none", or the error type and message start
        QTest::newRow("url") << 200 << QByteArray("{\"url\":\"u\"}") << "url:u";
        QTest::newRow("no url") << 200 << QByteArray("{\"other\":1}") << "none";
        QTest::newRow("null url") << 200 << QByteArray("{\"url\":null}") << "none";
        QTest::newRow("204") << 204 << QByteArray() << "none";
        QTest::newRow("404") << 404 << QByteArray() << "StoreApiError:Store answered 404";
        QTest::newRow("500") << 500 << QByteArray() << "StoreApiError:Store answered 500";
        QTest::newRow("not JSON") << 200 << QByteArray("url=u") << "FormatError:The track reply is not JSON";
        QTest::newRow("an array") << 200 << QByteArray("[]") << "FormatError:track reply must be an object";
        QTest::newRow("url a number")
            << 200 << QByteArray("{\"url\":5}") << "FormatError:track reply.url must be";
    }
    void trackReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        server->serveJson(QStringLiteral("/v4/downloader/info/track"), body, status);
        QString result;
        try {
            const auto url = awaitTask(client().getTrackToken({QStringLiteral("t")}));
            result = url ? QStringLiteral("url:") + *url : QStringLiteral("none");
        } catch (const ZavroError& e) {
            result = e.typeName() + QLatin1Char(':') + e.message();
        }
        QVERIFY2(result.startsWith(outcome), qPrintable(result));
        QCOMPARE(logs->count(QStringLiteral("Get track token error"), LogLevel::Severe),
                 status == 204 ? 1 : 0);
    }

    void redirectsFollowedUpToFive_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("answered");
        QTest::newRow("five") << 5 << true;
        QTest::newRow("six") << 6 << false;
    }
    void redirectsFollowedUpToFive()
    {
        QFETCH(int, redirects);
        QFETCH(bool, answered);
        // A chain of hops: /v4/downloader/info -> /v4/hop1 -> ... -> /v4/hopN, which answers.
        for (int i = 0; i < redirects; ++i) {
            const QString from =
                i == 0 ? QStringLiteral("/v4/downloader/info") : QStringLiteral("/v4/hop%1").arg(i);
            const QByteArray to = server->url(QStringLiteral("/v4/hop%1").arg(i + 1)).toEncoded();
            server->serveHandler(from, [to](const TestServer::Request&) {
                return TestServer::Response{302, {{"Location", to}}, {}};
            });
        }
        server->serveJson(QStringLiteral("/v4/hop%1").arg(redirects), "[]");
        if (answered)
            QVERIFY(awaitTask(client()._getPurchaseData({QStringLiteral("t")})));
        else
            QVERIFY_THROWS_EXCEPTION(StoreApiError,
                                     awaitTask(client()._getPurchaseData({QStringLiteral("t")})));
        QCOMPARE(server->requests(QStringLiteral("/v4/hop%1").arg(redirects)).isEmpty(), !answered);
    }

    void noDataMeansTimeOut_data()
    {
        QTest::addColumn<int>("stall");
        QTest::addColumn<bool>("freshAddress"); // the retry's request instead of the purchase's
        QTest::newRow("before headers") << int(TestServer::Stall::BeforeHeaders) << false;
        QTest::newRow("after headers") << int(TestServer::Stall::AfterHeaders) << false;
        QTest::newRow("fresh address, before headers") << int(TestServer::Stall::BeforeHeaders) << true;
        QTest::newRow("fresh address, after headers") << int(TestServer::Stall::AfterHeaders) << true;
    }
    void noDataMeansTimeOut()
    {
        QFETCH(int, stall);
        QFETCH(bool, freshAddress);
        server->serveJson(QStringLiteral("/v4/downloader/info"), "[]").stall = TestServer::Stall(stall);
        server->serveJson(QStringLiteral("/v4/downloader/info/track"), "{}").stall = TestServer::Stall(stall);
        if (freshAddress)
            QVERIFY_THROWS_EXCEPTION(
                StoreApiError, awaitTask(client({60s, 300ms}).getTrackToken({QStringLiteral("t")}), 20000));
        else
            QVERIFY_THROWS_EXCEPTION(StoreApiError,
                                     awaitTask(client({60s, 300ms})._getPurchaseData({QStringLiteral("t")})));
    }

    void timedOutRepliesLeaveNoConnectionBehind_data()
    {
        QTest::addColumn<int>("stall");
        QTest::newRow("before headers") << int(TestServer::Stall::BeforeHeaders);
        QTest::newRow("after headers") << int(TestServer::Stall::AfterHeaders);
    }
    // Seven replies at once, each cut off by the receive time-out: more than the six
    // connections Qt opens to one host. The store must still be reachable afterwards, not stuck
    // behind connections that stay busy (as aborted file downloads once left them).
    void timedOutRepliesLeaveNoConnectionBehind()
    {
        QFETCH(int, stall);
        TestServer::Route& route = server->serveJson(QStringLiteral("/v4/downloader/info/track"),
                                                     "{\"url\":\"https://cdn.example/1.flac\"}");
        route.stall = TestServer::Stall(stall);
        const int stalls = 7;
        int failed = 0;
        // (A coroutine that builds a QStringLiteral does not compile with g++ 12.)
        auto ask = [](StoreApiClient c, QStringList tokens, int* failures) -> QCoro::Task<> {
            try {
                co_await c.getTrackToken(tokens);
            } catch (const StoreApiError&) {
                ++*failures;
            }
        };
        std::vector<QCoro::Task<>> asked;
        for (int i = 0; i < stalls; ++i)
            asked.push_back(ask(client({5s, 300ms}), {QStringLiteral("t")}, &failed));
        QTRY_COMPARE_WITH_TIMEOUT(failed, stalls, 20000);
        const int hits = route.hits;
        route.stall = TestServer::Stall::None;
        try {
            const auto url = awaitTask(client({5s, 5s}).getTrackToken({QStringLiteral("t")}));
            QCOMPARE(url.value(), QStringLiteral("https://cdn.example/1.flac"));
        } catch (const StoreApiError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(route.hits, hits + 1);
    }

    void slowReplyOnALiveConnectionIsNotCutOff()
    {
        // About a second of trickling data: longer than the connect time-out, never silent
        // for as long as the receive time-out.
        TestServer::Route& route =
            server->serveJson(QStringLiteral("/v4/downloader/info"), "[" + QByteArray(400, ' ') + "]");
        route.chunkSize = 16;
        route.chunkDelayMs = 40;
        const auto tokens = awaitTask(client({300ms, 2s})._getPurchaseData({QStringLiteral("t")}));
        QVERIFY(tokens && tokens->empty());
    }

    void noConnectionMeansTimeOut()
    {
        FullListenQueue unreachable;
        if (unreachable.port == 0)
            QSKIP("no loopback listener");
        StoreApiClient c(QUrl(QStringLiteral("http://127.0.0.1:%1/v4").arg(unreachable.port)), {300ms, 60s});
        try {
            awaitTask(c._getPurchaseData({QStringLiteral("t")}), 20000);
            QFAIL("an unreachable store answered");
        } catch (const StoreApiError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("no connection within 0.3 s")),
                     qPrintable(e.message()));
        }
    }

    void refusedConnectionIsAnError()
    {
        const QUrl base = server->url(QStringLiteral("/v4"));
        server.reset(); // nothing listens there any more
        StoreApiClient c(base, {});
        QVERIFY_THROWS_EXCEPTION(StoreApiError, awaitTask(c.getTrackToken({QStringLiteral("t")})));
        server = std::make_unique<TestServer>();
    }

    void plainHttpStoreIsRefused()
    {
        StoreApiClient c(QUrl(QStringLiteral("http://store.example/v4")), {});
        QVERIFY_THROWS_EXCEPTION(StoreApiError,
                                 awaitTask(c._getPurchaseData({QString::fromLatin1(kSecret)})));
        QVERIFY(observer.exchanges.empty());
    }
};

QTEST_GUILESS_MAIN(TestStoreApiClient)
#include "test_store_api_client.moc"
