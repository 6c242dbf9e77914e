/*
 * Runs the analytics service against a local HTTP server and checks what reaches the wire, the
 * queue and the log. A tracked event waits in the service's queue until sharing is switched on,
 * then goes out in a JSON array posted to /track, and the tests read the requests that the server
 * recorded. The fixture renews the server, log capture, address, token and answer before a test
 * runs; tests that need another address or no token change the configuration before they create
 * their service. Sending is asynchronous, so arrivals are polled for, while the absence of a
 * request is checked after a short fixed wait.
 */
#include "base/config/app_config.h"
#include "base/http/network_access.h"
#include "platform/platform.h"
#include "services/analytics/analytics_service_impl.h"
#include "services/database/database_service_impl.h"
#include "storage/local_store.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test uses one object of this class for the whole run, so a member changed by one test stays
// changed in the next unless init() sets it again.
class TestAnalytics : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestServer> server;
    std::shared_ptr<LogCapture> logs;
    // Counts microseconds, whereas the events carry milliseconds: 1'765'000'000'123'000 / 1000
    // gives the "time":1765000000123 in the expected bodies.
    ManualClock clock{1'765'000'000'123'000};
    // settingsEventBody spells this value out in its expected text, so the two must change
    // together.
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The handler installed by init() reads this at the moment a request arrives, so a test can
    // change the reply before it tracks the next event.
    QByteArray answer = "{\"error\": null, \"status\": 1}";

    // Gives a service that is initialised and allowed to send. Tests about the time before the
    // user has chosen build the service themselves, because the switch is already on here.
    std::shared_ptr<AnalyticsServiceImpl> makeService()
    {
        auto service = std::make_shared<AnalyticsServiceImpl>(clock);
        awaitTask(service->onInit());
        service->setSharing(true);
        return service;
    }

    // The properties shared by both kinds of event, in the order in which the service writes them;
    // the bodies are compared byte for byte, so order and spacing count. The text has no comma at
    // either end, so the callers add their own.
    QByteArray common() const
    {
#ifdef Q_OS_WIN
        const QByteArray os = "windows";
#else
        const QByteArray os = "linux";
#endif
        return "\"appOS\":\"" + os + "\",\"appOSVersion\":\"" + Platform::current().osVersionText().toUtf8() +
               "\",\"appVersion\":\"" + appVersion().toUtf8() + "\"";
    }

    // Sends a step event in which only the id varies, so receivedIds() can tell the events apart
    // and show their order.
    void trackTrack(AnalyticsServiceImpl& s, const QString& id)
    {
        s.trackDownloadStep(QStringLiteral("FLAC"), QStringLiteral("24-Bit / 96 kHz"), id,
                            QStringLiteral("USRC17607839"), QStringLiteral("Add2Queue"),
                            QStringLiteral("Ready"));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no requests or
    // log records carry over from one to the next.
    void init()
    {
        server = std::make_unique<TestServer>();
        server->serveHandler(QStringLiteral("/track"), [this](const TestServer::Request&) {
            TestServer::Response r;
            r.body = answer;
            return r;
        });
        logs = LogCapture::attach();
        // The address comes from the server just created, so this has to follow its construction.
        appConfig().analyticsUrl = server->url(QStringLiteral("/track"));
        appConfig().analyticsToken = token;
        // refusedAndRejectedAnswers replaces the answer; without this reset the tests after it
        // would get a refusal.
        answer = "{\"error\": null, \"status\": 1}";
    }
    // The log hub is a process-wide instance, so the capture has to be taken out again or it would
    // go on collecting the records of later tests.
    void cleanup()
    {
        LogHub::instance().removeSink(logs);
    }

    // Fixes the exact bytes of a settings event, including key order and unquoted numbers and
    // booleans. bandwidthLimit is expected as "no limit" although the call passes "10 MB/s", so
    // the argument's text does not show in the body.
    void settingsEventBody()
    {
        auto service = makeService();
        service->trackSettings(true, QStringLiteral("ThemeMode.dark"), QStringLiteral("fr"),
                               QStringLiteral("FLAC"), QStringLiteral("/home/u/Music"),
                               QStringLiteral("$artist/$album"), QStringLiteral("$track - $title"), 3,
                               QStringLiteral("10 MB/s"), false, true, false);
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 1);
        const auto request = server->requests(QStringLiteral("/track")).first();
        QCOMPARE(request.method, QByteArray("POST"));
        // The address configured in init() is the bare /track path, so this query item has been
        // added by the service.
        QCOMPARE(request.query.queryItemValue(QStringLiteral("ip")), QStringLiteral("0"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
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
        QCOMPARE(logs->count(QStringLiteral("Analytics not sent")), 0);
    }

    // The second row shows that an empty format or ISRC is sent as an empty string and its key is
    // not left out.
    void stepEventBody_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("isrc");
        QTest::newRow("with format and ISRC") << "ALAC"
                                              << "GBAYE0601498";
        QTest::newRow("neither") << ""
                                 << "";
    }
    // One call has two effects with different timing: the log line is there when the call returns
    // and is checked directly, while the request arrives later and is polled for.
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
        // The step line appears under the download service's logger name, although the analytics
        // service writes it. back() works here because no other record has followed the line yet.
        QCOMPARE(logs->records.back().loggerName, QStringLiteral("DownloadService"));
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 1);
        const QByteArray expected =
            "[{\"event\":\"Download step\",\"properties\":{\"itemFormat\":\"" + format.toUtf8() +
            "\",\"itemQuality\":\"16-Bit / 44.1 kHz\",\"itemID\":\"9001\",\"itemISRC\":\"" + isrc.toUtf8() +
            "\",\"step\":\"Converting\",\"stepStatus\":\"Failed\"," + common() + ",\"token\":\"" +
            token.toUtf8() + "\",\"time\":1765000000123}}]";
        QCOMPARE(server->requests(QStringLiteral("/track")).first().body, expected);
    }

    // The item ids of every event the server received, in the order received.
    QStringList receivedIds() const
    {
        QStringList ids;
        for (const auto& r : server->requests(QStringLiteral("/track"))) {
            // A body is an array that may hold several events, so one request can add several ids.
            // A body that does not parse as a JSON array adds none.
            for (const auto& value : QJsonDocument::fromJson(r.body).array()) {
                const auto event = value.toObject();
                // Settings events have no itemID; without this test they would put empty strings
                // into the list.
                if (event.value("event").toString() == QLatin1String("Download step"))
                    ids.append(event.value("properties").toObject().value("itemID").toString());
            }
        }
        return ids;
    }

    // Ids 1001 to 1012 must arrive complete and in the order of tracking, however the service
    // spreads them over requests. QTRY_COMPARE evaluates receivedIds() again on each attempt, so
    // it sees later requests as well.
    void albumOfTwelveTracks()
    {
        auto service = makeService();
        QStringList sent;
        for (int i = 1; i <= 12; ++i) {
            trackTrack(*service, QString::number(1000 + i));
            sent.append(QString::number(1000 + i));
        }
        QTRY_COMPARE(receivedIds(), sent);
        const auto first = QJsonDocument::fromJson(server->requests(QStringLiteral("/track")).first().body);
        const auto p = first.array().first().toObject().value("properties").toObject();
        QCOMPARE(p.value("step").toString(), QStringLiteral("Add2Queue"));
        QCOMPARE(p.value("stepStatus").toString(), QStringLiteral("Ready"));
    }

    // A service that never answers holds one request, not one per event.
    void oneRequestAtATime()
    {
        // The server records the request but sends nothing back, so the first transfer stays open
        // for the rest of the test.
        server->route(QStringLiteral("/track")).stall = TestServer::Stall::BeforeHeaders;
        auto service = makeService();
        for (int i = 0; i < 120; ++i)
            trackTrack(*service, QString::number(i));
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 1);
        // A second request would come with some delay, so the count is checked again after a
        // pause; the check above could pass too early.
        QTest::qWait(300);
        QCOMPARE(server->requests(QStringLiteral("/track")).size(), 1);
        QCOMPARE(server->openConnections(), 1);
        QCOMPARE(service->queuedCount(), size_t(119)); // the first left at once, on its own
    }

    // Events wait until the user's choice is known; a full queue keeps the newest and counts the
    // rest.
    void fullQueueDropsTheOldest()
    {
        // makeService() would switch sharing on, and this test needs the choice to be still open.
        auto service = std::make_unique<AnalyticsServiceImpl>(clock);
        awaitTask(service->onInit());
        const int tracked = 1000;
        for (int i = 0; i < tracked; ++i)
            trackTrack(*service, QString::number(i));
        // With 1000 events tracked and 700 reported as dropped below, the queue holds 300, which
        // are the ids 700 to 999.
        QCOMPARE(service->queuedCount(), AnalyticsServiceImpl::kMaxQueued);
        QCOMPARE(service->droppedCount(), quint64(tracked) - AnalyticsServiceImpl::kMaxQueued);
        // The warning comes once for the whole overflow and not once for each of the 700 lost
        // events; the number follows in a second line after sending has begun.
        QCOMPARE(logs->count(QStringLiteral("Analytics queue full: the oldest events are dropped"),
                             LogLevel::Warning),
                 1);
        QTest::qWait(100);
        QVERIFY(server->requests().isEmpty());

        // Making the choice is enough to release the queue; no further event has to be tracked.
        service->setSharing(true);
        QStringList newest;
        for (int i = tracked - int(AnalyticsServiceImpl::kMaxQueued); i < tracked; ++i)
            newest.append(QString::number(i));
        QTRY_COMPARE(receivedIds(), newest);
        QCOMPARE(
            logs->count(QStringLiteral("Analytics queue was full: 700 event(s) dropped"), LogLevel::Warning),
            1);
        // Everything was queued before sending began, so the events leave in full batches and none
        // goes ahead on its own. The division is exact only while kMaxQueued is a multiple of
        // kMaxBatch.
        QCOMPARE(server->requests(QStringLiteral("/track")).size(),
                 int(AnalyticsServiceImpl::kMaxQueued / AnalyticsServiceImpl::kMaxBatch));
    }

    // Off sends nothing: not what waited for the choice, not what comes after.
    void sharingOffSendsNothing()
    {
        auto service = std::make_unique<AnalyticsServiceImpl>(clock);
        awaitTask(service->onInit());
        trackTrack(*service, QStringLiteral("1"));
        // Switching off empties the queue at once, so the size is checked without waiting.
        service->setSharing(false);
        QCOMPARE(service->queuedCount(), size_t(0));
        trackTrack(*service, QStringLiteral("2"));
        service->trackSettings(true, {}, {}, {}, {}, {}, {}, 2, {}, false, false, false);
        QCOMPARE(service->queuedCount(), size_t(0));
        QTest::qWait(200);
        QVERIFY(server->requests().isEmpty());
        // Turned on again, it sends what comes next.
        service->setSharing(true);
        trackTrack(*service, QStringLiteral("3"));
        // Only "3" may arrive: events 1 and 2 are gone for good and do not come back when sharing
        // is turned on again.
        QTRY_COMPARE(receivedIds(), QStringList{"3"});
    }

    // The settings decide: on by default, and a save that turns it off is itself not reported.
    void switchInTheSettingsDecides()
    {
        QTemporaryDir dir;
        auto store = std::make_shared<LocalStore>(dir.filePath(QStringLiteral("data")));
        store->initialize();
        std::shared_ptr<AnalyticsServiceImpl> service = makeService();
        // With the switch off, a request further down can only mean that the database service
        // turned it on from the settings.
        service->setSharing(false); // as a start knows nothing yet, the settings tell
        auto database = std::make_shared<DatabaseServiceImpl>(store, service);
        awaitTask(database->getSettings());
        // value_or(false) makes a missing value fail, so the default has to be an explicit true.
        QVERIFY(database->settings->shareUsageStatistics.value_or(false));
        database->settings->storageLocation = dir.path();
        awaitTask(database->saveSettings());
        QTRY_VERIFY(!server->requests(QStringLiteral("/track")).isEmpty());
        // The number of requests is taken only after the queue is empty and a pause has passed; a
        // late arrival from the first save would otherwise look like a report sent after the
        // switch went off.
        QTRY_COMPARE(service->queuedCount(), size_t(0));
        QTest::qWait(100);
        const auto sent = server->requests(QStringLiteral("/track")).size();

        database->settings->shareUsageStatistics = false;
        awaitTask(database->saveSettings());
        trackTrack(*service, QStringLiteral("5"));
        QTest::qWait(200);
        QCOMPARE(server->requests(QStringLiteral("/track")).size(), sent);
        // Saving and writing to disk are separate steps, so the stored text is read only after the
        // store reports its writes as done. The choice itself must be kept even though its save is
        // not reported.
        awaitTask(store->whenFlushed());
        QVERIFY(store->read(QStringLiteral("settings"))
                    ->contains(QStringLiteral("\"shareUsageStatistics\":false")));
    }

    void storageFolderWithoutTheHomeFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("sent");
        QTest::newRow("below home") << "/home/ann/Music"
                                    << "/home/ann"
                                    << "~/Music";
        // A trailing slash makes no difference, and the home folder alone becomes "~" without a
        // slash.
        QTest::newRow("home itself") << "/home/ann/"
                                     << "/home/ann"
                                     << "~";
        // "/home/anna" begins with the text "/home/ann" but is another folder, so a match has to
        // end at a separator.
        QTest::newRow("a longer name") << "/home/anna/Music"
                                       << "/home/ann"
                                       << "/home/anna/Music";
        QTest::newRow("elsewhere") << "/srv/music"
                                   << "/home/ann"
                                   << "/srv/music";
#ifdef Q_OS_WIN
        // Both kinds of separator count as equal, and the shortened path comes out with forward
        // slashes.
        QTest::newRow("Windows separators") << "C:\\Users\\ann\\Music"
                                            << "C:/Users/ann"
                                            << "~/Music";
        QTest::newRow("Windows letter case") << "c:/users/ANN/Music"
                                             << "C:/Users/ann"
                                             << "~/Music";
#endif
        // With "/" as home, any absolute path would lie below it, so nothing is shortened.
        QTest::newRow("root as home") << "/Music"
                                      << "/"
                                      << "/Music";
    }
    void storageFolderWithoutTheHomeFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, home);
        QFETCH(QString, sent);
        QCOMPARE(AnalyticsServiceImpl::anonymisedFolder(folder, home), sent);
    }

    // Uses the real home folder of the account running the test, which the service has to find by
    // itself. The last check covers the whole body, so the path may not slip in through another
    // field either.
    void settingsEventCarriesNoHomeFolder()
    {
        auto service = makeService();
        service->trackSettings(true, QStringLiteral("ThemeMode.dark"), QStringLiteral("fr"),
                               QStringLiteral("FLAC"), QDir::homePath() + QStringLiteral("/Music"), {}, {}, 3,
                               {}, false, true, false);
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 1);
        const QByteArray body = server->requests(QStringLiteral("/track")).first().body;
        QVERIFY2(body.contains("\"storageLocation\":\"~/Music\""), body.constData());
        QVERIFY(!body.contains(QDir::homePath().toUtf8()));
    }

    void unreachableEndpoint()
    {
        // Listening and closing again yields a port that was free a moment ago, so connections to
        // it are refused quickly and the test needs no time-out.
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
        // The unique_ptr owns the reply and deletes it at the end of the test.
        std::unique_ptr<QNetworkReply> download(
            networkAccessManager().get(QNetworkRequest(server->url("/file"))));
        QTRY_COMPARE(service->queuedCount(), size_t(0));
        QTRY_VERIFY(logs->count(QStringLiteral("Analytics not sent"), LogLevel::Warning) >= 1);
        QTRY_VERIFY(download->isFinished());
        QCOMPARE(download->readAll().size(), 100000);
        // The error text may come from the network layer, so each failure record is searched for
        // the token and for event contents, which must not end up in a log.
        for (const auto& r : logs->records) {
            if (r.message != QLatin1String("Analytics not sent"))
                continue;
            QCOMPARE(r.loggerName, QStringLiteral("AnalyticsService"));
            QVERIFY(r.error.has_value());
            QVERIFY(!r.error->text.isEmpty());
            QVERIFY(!r.error->text.contains(token));
            QVERIFY(!r.error->text.contains(QStringLiteral("Add2Queue")));
        }
        // One line per failed request, and no retries: the first event left on its own, the
        // other three waited for it and went together.
        QTest::qWait(200);
        QCOMPARE(logs->count(QStringLiteral("Analytics not sent")), 2);
    }

    void refusedAndRejectedAnswers()
    {
        auto service = makeService();
        // The refusal quotes the token, so the check below has something to find if the service
        // copied the server's words into its log unmasked.
        answer = "{\"error\": \"token " + token.toUtf8() + " is unknown\", \"status\": 0}";
        trackTrack(*service, QStringLiteral("1"));
        QTRY_COMPARE(logs->count(QStringLiteral("Analytics not sent"), LogLevel::Warning), 1);
        QVERIFY(logs->records.back().error->text.contains(QStringLiteral("did not accept")));
        QVERIFY(!logs->records.back().error->text.contains(token));
        // A status other than 200 is dropped without a line.
        server->route(QStringLiteral("/track")).failFirst = 1;
        server->route(QStringLiteral("/track")).failStatus = 503;
        trackTrack(*service, QStringLiteral("2"));
        // Waiting for the second request to arrive makes sure that the 503 case was really reached
        // before the log is counted.
        QTRY_COMPARE(server->requests(QStringLiteral("/track")).size(), 2);
        QTest::qWait(100);
        QCOMPARE(logs->count(QStringLiteral("Analytics not sent")), 1);
    }

    // Without a token the local log line is still written, but neither kind of event is posted.
    void noTokenSendsNothing()
    {
        appConfig().analyticsToken.clear();
        auto service = makeService();
        trackTrack(*service, QStringLiteral("77"));
        service->trackSettings(true, {}, {}, {}, {}, {}, {}, 2, {}, false, false, false);
        QCOMPARE(logs->count(QStringLiteral(
                                 "Download step: Add2Queue, stepStatus: Ready, itemFormat: FLAC,itemQuality: "
                                 "24-Bit / 96 kHz, itemID: 77, itemISRC: USRC17607839"),
                             LogLevel::Finer),
                 1);
        QTest::qWait(200);
        QVERIFY(server->requests().isEmpty());
    }
};

// Supplies a main() with an event loop but no GUI, which the timers and the network transfers
// need.
QTEST_GUILESS_MAIN(TestAnalytics)
#include "test_analytics.moc"
