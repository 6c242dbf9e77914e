/*
 * Checks crash reporting from end to end against a local HTTP server that records what it
 * receives. Log records and HTTP results go in through the global hooks, the reporter posts them
 * as envelopes, and the tests read the events back out of the recorded requests. Fatal errors take
 * a longer path: a helper process dies and leaves a report file, and the next start sends and
 * deletes it. The tests share the server, a hand-moved clock and the global app state and config,
 * so the order of setting state, attaching, logging, waiting and detaching matters. Many tests
 * also check that secrets appear in neither the requests nor the file.
 */
#include "base/config/app_config.h"
#include "base/errors.h"
#include "services/crash_reporting/crash_dsn.h"
#include "services/crash_reporting/crash_reporter.h"
#include "services/crash_reporting/secret_scrubber.h"
#include "services/crash_reporting/setup_crash_reporting.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// The key has 32 characters; dsn_data() shows that a three-character one is refused. The project
// number 42 in the path below must match the one in dsnText(), or the server would see no requests
// under this path.
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kEnvelopePath = QStringLiteral("/api/42/envelope/");

// The event of an envelope: header line, item header line, payload.
QJsonObject eventOf(const QByteArray& envelope)
{
    // The payload has to be a single line. A raw line break inside it would split it here and make
    // the length check below fail.
    const QList<QByteArray> lines = envelope.split('\n');
    // A malformed envelope gives an empty object instead of an out-of-range access, so the
    // caller's comparisons fail on missing values.
    if (lines.size() < 3)
        return {};
    const QJsonObject item = QJsonDocument::fromJson(lines[1]).object();
    // The declared length must equal the payload's size in bytes, not in characters; the two
    // differ as soon as the text holds non-ASCII letters.
    if (item.value("type").toString() != QLatin1String("event") ||
        item.value("length").toInt() != lines[2].size())
        return {};
    return QJsonDocument::fromJson(lines[2]).object();
}

QStringList crumbMessages(const QJsonObject& event)
{
    // Missing keys turn into empty objects and arrays on the way down, so an event without
    // breadcrumbs gives an empty list.
    QStringList out;
    for (const auto& c : event.value("breadcrumbs").toObject().value("values").toArray())
        out << c.toObject().value("message").toString();
    return out;
}

} // namespace

class TestCrashReporting : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestServer> server;
    // Tests move this clock by hand, which lets backsOffWhenAskedTo() pass a 30 second pause
    // without waiting for it.
    ManualClock clock{1'765'000'000'000'000};

    QString dsnText() const
    {
        // The port is read from the running server, so call this only after init() has created
        // one.
        return QStringLiteral("http://%1@127.0.0.1:%2/42").arg(kKey).arg(server->port());
    }
    std::shared_ptr<CrashReporter> attachedReporter()
    {
        // The address is dereferenced unchecked: it has the same form as the "loopback http" row,
        // which must parse. Attach before logging anything the test expects to see, and keep the
        // returned pointer until detach().
        auto reporter = std::make_shared<CrashReporter>(*CrashDsn::parse(dsnText()), clock);
        reporter->attach();
        return reporter;
    }
    QList<QJsonObject> events() const
    {
        // One event for each recorded request, in the order the server lists them. An envelope
        // that can't be read stays in the list as an empty object, so the count still matches the
        // requests.
        QList<QJsonObject> out;
        for (const auto& r : server->requests(kEnvelopePath))
            out << eventOf(r.body);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before each test function and each data row. A new server means
        // request counts start from zero, and tests may replace its answers without affecting the
        // next one.
        server = std::make_unique<TestServer>();
        server->serveJson(kEnvelopePath, "{\"id\": \"x\"}");
        // The app state is global, so a token set by one test would otherwise still be there in
        // the next.
        appState().pendingToken.reset();
    }

    void dsn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("envelope"); // empty: refused
        QTest::newRow("https") << "https://" + kKey + "@reports.example/42"
                               << "https://reports.example/api/42/envelope/";
        // The last path segment is the project, and what stands before it is a prefix that is
        // kept: "/relay/7/" becomes "/relay/api/7/envelope/". The trailing slash does not count as
        // a segment.
        QTest::newRow("path prefix and port") << "https://" + kKey + "@reports.example:8443/relay/7/"
                                              << "https://reports.example:8443/relay/api/7/envelope/";
        // Plain http is accepted for the loopback address but refused for another host two rows
        // below. The tests of this class rely on that, since their server speaks plain http.
        QTest::newRow("loopback http") << "http://" + kKey + "@127.0.0.1:9000/42"
                                       << "http://127.0.0.1:9000/api/42/envelope/";
        QTest::newRow("plain http elsewhere") << "http://" + kKey + "@reports.example/42"
                                              << "";
        QTest::newRow("no key") << "https://reports.example/42"
                                << "";
        QTest::newRow("short key") << "https://abc@reports.example/42"
                                   << "";
        QTest::newRow("project id not numeric") << "https://" + kKey + "@reports.example/abc"
                                                << "";
        QTest::newRow("no project") << "https://" + kKey + "@reports.example/"
                                    << "";
        QTest::newRow("not an address") << "nonsense"
                                        << "";
    }
    void dsn()
    {
        QFETCH(QString, text);
        QFETCH(QString, envelope);
        const auto parsed = CrashDsn::parse(text);
        // The empty column doubles as the expected refusal, so a row can't pass by parsing to an
        // empty address.
        QCOMPARE(parsed.has_value(), !envelope.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->envelopeUrl.toString(), envelope);
            QCOMPARE(parsed->publicKey, kKey);
        }
    }

    void scrub_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The whole query goes, not just the signature, while the words after the address stay.
        QTest::newRow("address query") << "GET https://cdn.example/a.flac?Signature=abc&Expires=1 failed"
                                       << "GET https://cdn.example/a.flac failed";
        QTest::newRow("purchase link") << "link zvrdl://0a1b2c3d/ taken"
                                       << "link zvrdl://[Filtered] taken";
        QTest::newRow("user info") << "at https://user:pw@host.example/x"
                                   << "at https://host.example/x";
        // The value ends at the comma, so the text that follows survives. The row below covers a
        // colon and a space in place of the equals sign.
        QTest::newRow("token field") << "trackToken=abc123, next"
                                     << "trackToken=[Filtered], next";
        QTest::newRow("password field") << "proxy password: hunter2"
                                        << "proxy password: [Filtered]";
        // Nothing around this word marks it as secret. It is found only because scrub() passes it
        // in the list of known secrets.
        QTest::newRow("known secret") << "token q1w2e3r4t5 rejected"
                                      << "token [Filtered] rejected";
        QTest::newRow("home folder") << QDir::homePath() + "/Music/a.flac"
                                     << "~/Music/a.flac";
        // Guards against filtering too much: name and value pairs with harmless names must come
        // through unchanged.
        QTest::newRow("plain text stays") << "Download step: Finish, stepStatus: Done"
                                          << "Download step: Finish, stepStatus: Done";
    }
    void scrub()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(scrubSecrets(text, {QStringLiteral("q1w2e3r4t5")}), expected);
    }

    void logRecordsBecomeBreadcrumbsAndEvents()
    {
        auto reporter = attachedReporter();
        // Set before logging, because the error text below repeats the token as a bare word that
        // no address or field name gives away.
        appState().pendingToken = QStringLiteral("tok3n0fAlink");
        const Logger& log = getLogger(QStringLiteral("DownloadService"));
        log.finest(QStringLiteral("finest stays local"));
        log.info(QStringLiteral("queue restored"));
        log.severe(
            QStringLiteral("Get purchases data error"),
            StoreApiError(QStringLiteral("Bad Request for tok3n0fAlink at "
                                         "https://store.example/v4/downloader/info?token[]=tok3n0fAlink")));
        // Delivery is asynchronous, so wait for both events before detaching. The count is two,
        // not three, because the finest record sends nothing.
        QTRY_COMPARE(server->requests(kEnvelopePath).size(), 2);
        reporter->detach();

        const auto request = server->requests(kEnvelopePath).last();
        QVERIFY(request.header("x-sentry-auth").contains("sentry_key=" + kKey.toUtf8()));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-sentry-envelope"));
        const QList<QJsonObject> sent = events();
        // The two requests may arrive in either order, so the events are told apart by level
        // rather than by position.
        QJsonObject severe = sent[0].value("level").toString() == QLatin1String("error") ? sent[0] : sent[1];
        QJsonObject info = sent[0].value("level").toString() == QLatin1String("info") ? sent[0] : sent[1];
        QCOMPARE(info.value("message").toObject().value("formatted").toString(),
                 QStringLiteral("queue restored"));
        QCOMPARE(severe.value("logger").toString(), QStringLiteral("DownloadService"));
        QCOMPARE(severe.value("message").toObject().value("formatted").toString(),
                 QStringLiteral("Get purchases data error"));
        const QJsonObject exception =
            severe.value("exception").toObject().value("values").toArray()[0].toObject();
        // The error passed to severe() arrives as a separate exception entry with its class name,
        // while the log text stays in the message.
        QCOMPARE(exception.value("type").toString(), QStringLiteral("StoreApiError"));
        QCOMPARE(exception.value("value").toString(),
                 QStringLiteral("Bad Request for [Filtered] at https://store.example/v4/downloader/info"));
        // Both records are breadcrumbs, the finest one is neither breadcrumb nor event.
        QCOMPARE(crumbMessages(severe), (QStringList{"queue restored", "Get purchases data error"}));
        for (const auto& r : server->requests(kEnvelopePath)) {
            QVERIFY(!r.body.contains("tok3n0fAlink"));
            QVERIFY(!r.body.contains("finest stays local"));
            // These are searches over the raw body, so they cover field names as well as values.
            // Log text added to this test must therefore not contain the word "user".
            QVERIFY(!r.body.contains("user"));
            QVERIFY(!r.body.contains("server_name"));
        }
    }

    void recordOfAWorkerThread()
    {
        auto reporter = attachedReporter();
        // The record is logged on a thread that runs no event loop, yet it must still reach the
        // server.
        QThread* worker = QThread::create(
            [] { getLogger(QStringLiteral("FFMpegHelper")).severe(QStringLiteral("Extraction failed")); });
        worker->start();
        // The thread has to end before it is deleted, since destroying a running QThread aborts
        // the program. The main thread is blocked meanwhile; QTRY_COMPARE below then processes
        // events until the request shows up.
        QVERIFY(worker->wait(5000));
        delete worker;
        QTRY_COMPARE(server->requests(kEnvelopePath).size(), 1);
        reporter->detach();
        QCOMPARE(events().first().value("logger").toString(), QStringLiteral("FFMpegHelper"));
    }

    void httpExchanges()
    {
        auto reporter = attachedReporter();
        notifyHttpFinished(QStringLiteral("GET"),
                           QUrl(QStringLiteral("https://cdn.example/a.flac?sig=s3cr3t")), 200);
        notifyHttpFinished(QStringLiteral("HEAD"),
                           QUrl(QStringLiteral("https://cdn.example/b.flac?sig=s3cr3t")), 404);
        // Absence can't be polled for, so the test gives a wrongly sent event 100 ms to arrive.
        QTest::qWait(100);
        QCOMPARE(server->requests(kEnvelopePath).size(), 0); // only 5xx are events
        notifyHttpFinished(QStringLiteral("GET"),
                           QUrl(QStringLiteral("https://store.example/v4/info?token[]=s3cr3t")), 503);
        QTRY_COMPARE(server->requests(kEnvelopePath).size(), 1);
        reporter->detach();
        const QJsonObject event = events().first();
        QCOMPARE(event.value("level").toString(), QStringLiteral("error"));
        QCOMPARE(event.value("request").toObject().value("url").toString(),
                 QStringLiteral("https://store.example/v4/info"));
        const QJsonArray crumbs = event.value("breadcrumbs").toObject().value("values").toArray();
        // The 200 and the 404 sent no event of their own but were kept as breadcrumbs, and the 503
        // adds itself as the third. Index 1 is thus the HEAD request, with its query removed.
        QCOMPARE(crumbs.size(), 3);
        QCOMPARE(crumbs[1].toObject().value("data").toObject().value("status_code").toInt(), 404);
        QCOMPARE(crumbs[1].toObject().value("data").toObject().value("method").toString(),
                 QStringLiteral("HEAD"));
        QCOMPARE(crumbs[1].toObject().value("data").toObject().value("url").toString(),
                 QStringLiteral("https://cdn.example/b.flac"));
        QVERIFY(!server->requests(kEnvelopePath).first().body.contains("s3cr3t"));
    }

    void backsOffWhenAskedTo()
    {
        // Replaces the normal answer from init(): each request now gets a 429 that asks for 30
        // seconds of silence.
        server->serveHandler(kEnvelopePath, [](const TestServer::Request&) {
            TestServer::Response r;
            r.status = 429;
            r.headers = {{"Retry-After", "30"}};
            return r;
        });
        auto reporter = attachedReporter();
        getLogger(QStringLiteral("X")).warning(QStringLiteral("first"));
        // The reporter learns of the pause from the answer, so the next warning must not be logged
        // before the first exchange is over.
        QTRY_COMPARE(reporter->inFlight(), 0);
        getLogger(QStringLiteral("X")).warning(QStringLiteral("held back"));
        // 31 seconds is just past the 30 that were asked for.
        clock.advanceSeconds(31);
        getLogger(QStringLiteral("X")).warning(QStringLiteral("sent again"));
        QTRY_COMPARE(reporter->inFlight(), 0);
        reporter->detach();
        // Three warnings give two requests, and the second one carries the last text. The warning
        // logged during the pause therefore caused no request, then or later.
        QCOMPARE(server->requests(kEnvelopePath).size(), 2);
        QVERIFY(server->requests(kEnvelopePath)[1].body.contains("sent again"));
    }

    void noAddressSendsNothing()
    {
        QTemporaryDir folder;
        // With an empty address the function still has to run the program body and hand back its
        // result, here 7, but without reporting the error or the 500 logged inside.
        appConfig().crashDsn.clear();
        appState().storeFolder = folder.path();
        const int result = setupCrashReporting([] {
            getLogger(QStringLiteral("X")).severe(QStringLiteral("not reported"));
            notifyHttpFinished(QStringLiteral("GET"), QUrl(QStringLiteral("https://a.example/")), 500);
            QTest::qWait(100);
            return 7;
        });
        QCOMPARE(result, 7);
        QVERIFY(server->requests().isEmpty());
    }

    void fatalErrorReportedAtNextStart_data()
    {
        // The mode tells the helper how to die; type and value are what the exception entry must
        // say after the next start.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("fatal signal") << "segv"
                                      << "SIGSEGV"
                                      << "Segmentation fault";
        QTest::newRow("uncaught exception") << "throw"
                                            << "FileError"
                                            << "cannot open https://cdn.example/a.flac";
    }
    void fatalErrorReportedAtNextStart()
    {
        QFETCH(QString, mode);
        QFETCH(QString, type);
        QFETCH(QString, value);
        // The crashing run and the next start share this folder, which is the only way the report
        // passes from one process to the other.
        QTemporaryDir folder;
        // The crashing run's own address leads nowhere: only the next start may deliver the report.
        const QString deadDsn = QStringLiteral("http://%1@127.0.0.1:%2/42").arg(kKey).arg(unusedLocalPort());
        QProcess helper;
        // CRASH_HELPER must expand to a string literal, because QStringLiteral accepts nothing
        // else.
        helper.start(QStringLiteral(CRASH_HELPER), {folder.path(), deadDsn, mode});
        QVERIFY(helper.waitForFinished(30000));
        // The helper has to die of the error. If it caught the error and returned a failure code,
        // this would be NormalExit.
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        const QStringList reports =
            QDir(folder.path()).entryList({QStringLiteral("crash-*.report")}, QDir::Files);
        QCOMPARE(reports.size(), 1);
        const QByteArray file = readFileBytes(folder.filePath(reports.first()));
        QVERIFY(file.startsWith("zavro-crash-report 1\n"));
        // The secret must already be missing from the file on disk, not just from the request made
        // later.
        QVERIFY(!file.contains("purchase0token0secret"));
        QVERIFY(file.contains("Get purchases data error"));

        // The next start.
        appConfig().crashDsn = dsnText();
        appState().storeFolder = folder.path();
        // The lambda plays the part of the running program. It keeps processing events until the
        // report arrives, at most 10 seconds, since returning at once could end the run before
        // anything is sent.
        setupCrashReporting([this] {
            QElapsedTimer waited;
            waited.start();
            while (server->requests(kEnvelopePath).isEmpty() && waited.elapsed() < 10000)
                QTest::qWait(20);
            return 0;
        });
        // The config is global, so the address is cleared for the tests that follow.
        appConfig().crashDsn.clear();
        // The server records the request before the sender has its answer, so the file may outlive
        // the request for a moment and is polled for.
        QTRY_VERIFY(QDir(folder.path()).entryList({QStringLiteral("crash-*.report")}, QDir::Files).isEmpty());

        const auto request = server->requests(kEnvelopePath).first();
        QVERIFY(!request.body.contains("purchase0token0secret"));
        QVERIFY(!request.body.contains(QDir::homePath().toUtf8() + '/'));
        const QJsonObject event = eventOf(request.body);
        QCOMPARE(event.value("level").toString(), QStringLiteral("fatal"));
        const QJsonObject exception =
            event.value("exception").toObject().value("values").toArray()[0].toObject();
        QCOMPARE(exception.value("type").toString(), type);
        QCOMPARE(exception.value("value").toString(), value);
        // The default is true, so a missing field fails the check instead of passing as false.
        QCOMPARE(exception.value("mechanism").toObject().value("handled").toBool(true), false);
        QVERIFY(!exception.value("stacktrace").toObject().value("frames").toArray().isEmpty());
        const QStringList crumbs = crumbMessages(event);
        // This breadcrumb was logged by the crashed process and came through the file. Its link
        // and its query are both scrubbed by the time it arrives.
        QCOMPARE(crumbs.size(), 1);
        QCOMPARE(crumbs.first(), QStringLiteral("Get purchases data error for zvrdl://[Filtered] at "
                                                "https://store.example/v4/downloader/info"));
    }

    void damagedReportIsDropped()
    {
        QTemporaryDir folder;
        // The content breaks off inside the header line, as when writing was cut short. Such a
        // file must be deleted without a request, or it would come up again at each start.
        QVERIFY(writeFileBytes(folder.filePath(QStringLiteral("crash-1-2.report")), "zavro-crash-rep"));
        // The reporter is not attached here: sendPendingReports() works from the folder alone and
        // needs no log records.
        auto reporter = std::make_shared<CrashReporter>(*CrashDsn::parse(dsnText()), clock);
        awaitTask(reporter->sendPendingReports(folder.path()));
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(server->requests().isEmpty());
    }

    void reportKeptWhenServiceUnavailable()
    {
        QTemporaryDir folder;
        // A report with no breadcrumbs and no stack lines is still complete enough to be sent.
        const QByteArray report = "zavro-crash-report 1\nkind: signal\nsignal: 11\ntime: 1765000000000\n"
                                  "breadcrumbs: []\nstack:\n";
        const QString path = folder.filePath(QStringLiteral("crash-1-2.report"));
        QVERIFY(writeFileBytes(path, report));
        // Only the first request gets the 503; the second gets the normal answer that init() set
        // up.
        server->route(kEnvelopePath).failFirst = 1;
        server->route(kEnvelopePath).failStatus = 503;
        auto reporter = std::make_shared<CrashReporter>(*CrashDsn::parse(dsnText()), clock);
        awaitTask(reporter->sendPendingReports(folder.path()));
        QVERIFY(QFile::exists(path)); // tried again at the next start
        // The second call stands for the next start. The file goes only after a successful answer,
        // so the server has seen two requests in all.
        awaitTask(reporter->sendPendingReports(folder.path()));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(server->requests(kEnvelopePath).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCrashReporting)
#include "test_crash_reporting.moc"
