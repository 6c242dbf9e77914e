/*
 * Checks what the analytics service posts to a local test server and what it writes to the log.
 * Before each test a new server is started and the global configuration is pointed at it; the test
 * then makes a service, reports events and waits for requests or log lines. Tracking calls return
 * before the network has answered, so results are polled for. A test that needs another address or
 * no token changes the configuration before it makes the service.
 */
#include "core/config/app_config.h"
#include "core/http/network_access.h"
#include "platform/platform.h"
#include "services/analytics/analytics_service_impl.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QtTest>

class TestAnalytics : public QObject
{
    Q_OBJECT
private:
    // Made anew for each test, so the request counts start at zero.
    std::unique_ptr<TestServer> server;
    std::shared_ptr<LogCapture> logs;
    // In microseconds, while the events carry milliseconds: 1765000000123000 appears as
    // 1765000000123 in the expected bodies. The fixed clock is what lets whole bodies be compared.
    ManualClock clock{1'765'000'000'123'000};
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Read by the handler when a request arrives, so a test can change it after the service was
    // made.
    QByteArray answer = "{\"error\": null, \"status\": 1}";

    // Waits for the start to finish, so a test can report events straight away.
    std::unique_ptr<AnalyticsServiceImpl> makeService()
    {
        auto service = std::make_unique<AnalyticsServiceImpl>(clock);
        awaitTask(service->onInit());
        return service;
    }

    // The part shared by both kinds of event, in the order it is sent. The system name is expected
    // as the fixed text "windows", while the version comes from the current platform.
    QByteArray common() const
    {
        return "\"appOS\":\"windows\",\"appOSVersion\":\"" + Platform::current().osVersionText().toUtf8() +
               "\",\"appVersion\":\"" + appVersion().toUtf8() + "\"";
    }

    // Varies just the id, so tests can tell their events apart by itemID.
    void trackTrack(AnalyticsServiceImpl& s, const QString& id)
    {
        s.trackDownloadStep(QStringLiteral("FLAC"), QStringLiteral("24-Bit / 96 kHz"), id,
                            QStringLiteral("USRC17607839"), QStringLiteral("Add2Queue"),
                            QStringLiteral("Ready"));
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<TestServer>();
        server->serveHandler(QStringLiteral("/track"), [this](const TestServer::Request&) {
            TestServer::Response r;
            r.body = answer;
            return r;
        });
        logs = LogCapture::attach();
        // The configuration is global. Setting it here also undoes what an earlier test did, such
        // as clearing the token or using a closed port.
        appConfig().analyticsUrl = server->url(QStringLiteral("/track"));
        appConfig().analyticsToken = token;
        // Puts back the accepting answer after a test that made the server reject events.
        answer = "{\"error\": null, \"status\": 1}";
    }
    // Runs after a failed test too, so the capture never stays in the hub for the next one.
    void cleanup() { LogHub::instance().removeSink(logs); }

    void settingsEventBody()
    {
        auto service = makeService();
        service->trackSettings(true, QStringLiteral("ThemeMode.dark"), QStringLiteral("fr"),
                               QStringLiteral("FLAC"), QStringLiteral("/home/u/Music"),
                               QStringLiteral("$artist/$album"), QStringLiteral("$track - $title"), 3,
                               QStringLiteral("10 MB/s"), false, true, false);
        // Keeps the event loop running while it checks again; the request could not go out
        // otherwise.
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 1);
        const auto request = server->requests(QStringLiteral("/track")).first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("ip")), QStringLiteral("0"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        // Compared byte by byte, so the order of the keys matters: the shared part follows
        // openWithOS, and token and time come last. For the bandwidth the body says "no limit",
        // though the call passes "10 MB/s".
        const QByteArray expected =
            "[{\"event\":\"DownloaderApp Settings\",\"properties\":{\"openWithOS\":true," + common() +
            ",\"displayMode\":\"ThemeMode.dark\",\"language\":\"fr\",\"defaultFormat\":\"FLAC\","
            "\"storageLocation\":\"/home/u/Music\",\"directoryStructure\":\"$artist/$album\","
            "\"fileStructure\":\"$track - $title\",\"simultaneousDownload\":3,\"bandwidthLimit\":\"no "
            "limit\","
            "\"proxy\":false,\"coverDownload\":true,\"goodiesDownload\":false,"
            "\"token\":\"0123456789abcdef0123456789abcdef\",\"time\":1765000000123}}]";
        QCOMPARE(request.body, expected);
        // Saving twice reports twice.
        service->trackSettings(false, QStringLiteral("ThemeMode.light"), QStringLiteral("en"),
                               QStringLiteral("MP3"), {}, {}, {}, 1, QStringLiteral("no limit"), true, false,
                               true);
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 2);
        // An answer with status 1 counts as accepted and leaves no warning.
        QCOMPARE(logs->count(QStringLiteral("Analytics not sent")), 0);
    }

    // The second row shows that empty values are sent as empty strings; their keys are not left
    // out.
    void stepEventBody_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("isrc");
        QTest::newRow("with format and ISRC") << "ALAC"
                                              << "GBAYE0601498";
        QTest::newRow("neither") << ""
                                 << "";
    }
    void stepEventBody()
    {
        QFETCH(QString, format);
        QFETCH(QString, isrc);
        auto service = makeService();
        service->trackDownloadStep(format, QStringLiteral("16-Bit / 44.1 kHz"), QStringLiteral("9001"), isrc,
                                   QStringLiteral("Converting"), QStringLiteral("Failed"));
        // Logged at once, with the blank before "itemQuality" missing as readers of old logs expect.
        QCOMPARE(logs->count(
                     QStringLiteral("Download step: Converting, stepStatus: Failed, itemFormat: ") + format +
                         QStringLiteral(",itemQuality: 16-Bit / 44.1 kHz, itemID: 9001, itemISRC: ") + isrc,
                     LogLevel::Finer),
                 1);
        // The step is logged under the download logger, not under AnalyticsService. Looking at the
        // last record works because the event loop has not run since the call.
        QCOMPARE(logs->records.back().loggerName, QStringLiteral("DownloadService"));
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 1);
        // Here the shared part comes after the step fields, unlike in the settings event.
        const QByteArray expected =
            "[{\"event\":\"Download step\",\"properties\":{\"itemFormat\":\"" + format.toUtf8() +
            "\",\"itemQuality\":\"16-Bit / 44.1 kHz\",\"itemID\":\"9001\",\"itemISRC\":\"" + isrc.toUtf8() +
            "\",\"step\":\"Converting\",\"stepStatus\":\"Failed\"," + common() + ",\"token\":\"" +
            token.toUtf8() + "\",\"time\":1765000000123}}]";
        QCOMPARE(server->requests(QStringLiteral("/track")).first().body, expected);
    }

    // Each event gets its own request, so twelve tracks make twelve posts, not one batch.
    void albumOfTwelveTracks()
    {
        auto service = makeService();
        for (int i = 1; i <= 12; ++i)
            trackTrack(*service, QString::number(1000 + i));
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 12);
        // Requests may arrive in another order than they were made, so the ids are gathered in a
        // set. Twelve different ones out of twelve requests mean none was lost or sent twice.
        QSet<QString> ids;
        for (const auto& r : server->requests(QStringLiteral("/track"))) {
            const auto event = QJsonDocument::fromJson(r.body).array().first().toObject();
            QCOMPARE(event.value("event").toString(), QStringLiteral("Download step"));
            const auto p = event.value("properties").toObject();
            QCOMPARE(p.value("step").toString(), QStringLiteral("Add2Queue"));
            QCOMPARE(p.value("stepStatus").toString(), QStringLiteral("Ready"));
            ids.insert(p.value("itemID").toString());
        }
        QCOMPARE(ids.size(), 12);
    }

    void unreachableEndpoint()
    {
        // Listening and closing again gives a port number that was free a moment ago, so
        // connections to it are refused at once instead of running into a timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        appConfig().analyticsUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/track").arg(port));
        auto service = makeService();
        for (int i = 0; i < 3; ++i)
            trackTrack(*service, QString::number(i));
        service->trackSettings(true, {}, {}, {}, {}, {}, {}, 2, {}, false, false, false);
        // Nothing waited for the network: the calls came back before any failure was known.
        QCOMPARE(logs->count(QStringLiteral("Analytics not sent")), 0);
        // Meanwhile other transfers go on.
        server->serveBytes(QStringLiteral("/file"), QByteArray(100000, 'x'));
        // The caller owns the reply that get() returns, and the unique_ptr deletes it even when a
        // check fails.
        std::unique_ptr<QNetworkReply> download(
            networkAccessManager().get(QNetworkRequest(server->url("/file"))));
        // Three track events and one settings event give four warnings.
        QTRY_COMPARE(logs->count(QStringLiteral("Analytics not sent"), LogLevel::Warning), 4);
        QTRY_VERIFY(download->isFinished());
        QCOMPARE(download->readAll().size(), 100000);
        for (const auto& r : logs->records) {
            if (r.message != QLatin1String("Analytics not sent"))
                continue;
            QCOMPARE(r.loggerName, QStringLiteral("AnalyticsService"));
            QVERIFY(r.error.has_value());
            QVERIFY(!r.error->text.isEmpty());
            // The error text goes into the log, so it must hold neither the token nor anything of
            // the event body.
            QVERIFY(!r.error->text.contains(token));
            QVERIFY(!r.error->text.contains(QStringLiteral("Add2Queue")));
        }
        // Gives a retry time to show up; without the wait the count would prove nothing.
        QTest::qWait(200);
        QCOMPARE(logs->count(QStringLiteral("Analytics not sent")), 4); // one per event, no retries
    }

    void refusedAndRejectedAnswers()
    {
        auto service = makeService();
        // The request succeeds as HTTP, but status 0 in the body means the event was rejected. The
        // answer repeats the token on purpose, to show that the server's words do not carry it
        // into the log.
        answer = "{\"error\": \"token " + token.toUtf8() + " is unknown\", \"status\": 0}";
        trackTrack(*service, QStringLiteral("1"));
        QTRY_COMPARE(logs->count(QStringLiteral("Analytics not sent"), LogLevel::Warning), 1);
        QVERIFY(logs->records.back().error->text.contains(QStringLiteral("did not accept")));
        QVERIFY(!logs->records.back().error->text.contains(token));
        // A status other than 200 is dropped without a line.
        server->route(QStringLiteral("/track")).failFirst = 1;
        server->route(QStringLiteral("/track")).failStatus = 503;
        trackTrack(*service, QStringLiteral("2"));
        // The failed request is counted as well, so two means the second event did reach the
        // server.
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 2);
        // Leaves time for a late warning; the count must stay at the one from the rejected event.
        QTest::qWait(100);
        QCOMPARE(logs->count(QStringLiteral("Analytics not sent")), 1);
    }

    void noTokenSendsNothing()
    {
        // Done before the service is made; init() restores the token for the next test.
        appConfig().analyticsToken.clear();
        auto service = makeService();
        trackTrack(*service, QStringLiteral("77"));
        service->trackSettings(true, {}, {}, {}, {}, {}, {}, 2, {}, false, false, false);
        // The step is logged even when nothing is sent, so the log stays complete without
        // analytics.
        QCOMPARE(logs->count(QStringLiteral(
                                 "Download step: Add2Queue, stepStatus: Ready, itemFormat: FLAC,itemQuality: "
                                 "24-Bit / 96 kHz, itemID: 77, itemISRC: USRC17607839"),
                             LogLevel::Finer),
                 1);
        // That nothing is sent can only be seen by letting the event loop run for a while.
        QTest::qWait(200);
        // Asks without a path, so a request to any address on the server would be noticed.
        QVERIFY(server->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAnalytics)
#include "test_analytics.moc"
