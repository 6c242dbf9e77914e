/*
 * Checks which way the shared network access manager sends requests when the environment names a
 * proxy. A TestServer plays the proxy in one test and the target in the other, so the body that
 * comes back shows the route taken.
 */
#include "base/http/network_access.h"
#include "support/test_server.h"

#include <QNetworkReply>
#include <QtTest>
#include <memory>

namespace {

// Runs the event loop until the reply ends or 20 seconds pass. A failure comes back as text in
// place of the body, so the caller's comparison prints the reason.
QByteArray fetch(const QUrl& url)
{
    std::unique_ptr<QNetworkReply> reply(networkAccessManager().get(QNetworkRequest(url)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 20000))
        return "timed out";
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : reply->errorString().toUtf8();
}

} // namespace

class TestNetworkProxy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, since an exemption list inherited from the environment could bypass
    // the proxy.
    void init()
    {
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
    }

    // The environment's proxy carries requests to other hosts.
    void followsTheSystemProxy()
    {
        TestServer proxy;
        proxy.serveBytes("/song.flac", "through the proxy");
        qputenv("http_proxy", proxy.url("/").toString().toUtf8());
        QCOMPARE(fetch(QUrl("http://music.example/song.flac")), QByteArray("through the proxy"));
        QCOMPARE(proxy.requests().size(), 1);
        QCOMPARE(proxy.requests().at(0).header("host"), QByteArray("music.example"));
    }

    // This machine is reached directly, even with a proxy that answers nothing.
    void loopbackGoesDirect()
    {
        TestServer server;
        server.serveBytes("/song.flac", "direct");
        qputenv("http_proxy", "http://127.0.0.1:9/");
        QCOMPARE(fetch(server.url("/song.flac")), QByteArray("direct"));
        QCOMPARE(fetch(QUrl(QString("http://localhost:%1/song.flac").arg(server.port()))),
                 QByteArray("direct"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkProxy)
#include "test_network_proxy.moc"
