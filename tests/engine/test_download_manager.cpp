/*
 * Drives a real DownloadManager against a local TestServer and judges it by four traces: the files
 * on disk, the states each task reported, the requests the server received and the lines logged.
 * Before each test function and data row init() builds a new server, folder, manager, recorder and
 * log capture, and cleanup() takes them down. A typical test first shapes a route or lays down a
 * partial file with its record, then adds jobs, waits for an end state and compares. The waits use
 * the QTRY macros, which keep the event loop running while they poll. Values compared without such
 * a wait must already hold when the call before them returns.
 */
#include "download_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <zlib.h>

using Handler = TestServer::Handler;

namespace {

// A sink that runs an action the first time a record with this message is published.
class LogTrigger : public LogSink
{
public:
    LogTrigger(QString message, std::function<void()> action)
        : m_message(std::move(message)), m_action(std::move(action))
    {
    }
    // Compares the whole message, not a part of it, so the text given must match the logged one
    // exactly. Records with other messages pass without effect.
    void publish(const LogRecord& record) override
    {
        if (record.message == m_message && m_action) {
            // The action leaves the member before it runs, because it may log something itself and
            // so re-enter publish(); by then m_action is null and the test above fails. The
            // explicit null is needed since a moved-from std::function is not guaranteed to be
            // empty.
            auto action = std::move(m_action);
            m_action = nullptr;
            action();
        }
    }

private:
    QString m_message;
    // Null once it has run, which is also the only mark that the trigger is spent.
    std::function<void()> m_action;
};

// Serves `body` with ranges, announcing `headLength` in HEAD answers: a server whose HEAD
// disagrees with what its GET delivers.
Handler lyingHead(QByteArray body, qint64 headLength)
{
    // The body is captured by value, as the handler goes on answering requests long after this
    // function has returned.
    return [body, headLength](const TestServer::Request& r) {
        TestServer::Response answer;
        if (r.method == "HEAD") {
            // A HEAD answer has no body to take a length from, so the header is set by hand, and
            // this is the one place where headLength is used. GET answers go by the real size of
            // the body.
            answer.headers.emplaceBack("Content-Length", QByteArray::number(headLength));
            return answer;
        }
        const QByteArray range = r.header("range");
        if (range.startsWith("bytes=")) {
            // Takes the digits between "bytes=" (six characters) and the dash. For
            // "bytes=1000-5000" the dash is at index 10, so mid(6, 4) gives 1000. The end of the
            // range is ignored: the answer runs to the end of the body.
            const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            answer.status = 206;
            // Tells the true size, not the announced one. With a body of 3000 bytes and a start at
            // 1000 this reads "bytes 1000-2999/3000", the last position being inclusive.
            answer.headers.emplaceBack("Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                            QByteArray::number(body.size() - 1) + '/' +
                                                            QByteArray::number(body.size()));
            answer.body = body.mid(from);
        } else {
            answer.body = body;
        }
        return answer;
    };
}

// `data` compressed by zlib: windowBits 31 gives gzip, 15 the zlib form, -15 the raw stream.
QByteArray compressed(const QByteArray& data, int windowBits)
{
    // Zeroed because deflateInit2 reads the allocator fields, and null there selects zlib's own
    // allocator.
    z_stream z{};
    // An empty result means failure. The caller checks for it, since an empty body would otherwise
    // be served as if it were the compressed data.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound depends on the settings made by deflateInit2, so it comes after it. Its upper
    // bound lets a single deflate call with Z_FINISH take the entire input, which is why no loop
    // is needed below.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    // The cast only satisfies the type of next_in; deflate reads the input and does not write to
    // it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from the upper bound to what was written. The tail was never initialized and
    // must not be sent.
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

// Qt Test calls each private slot as a test, apart from init, cleanup and the slots ending in
// _data. A slot with a _data partner runs once per row of the table built there and reads its row
// with QFETCH, by column name and exact type.
class TestDownloadManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void freshTransferWritesFile();
    void olderRecordDoesNotOutliveFreshTransfer();
    void resume_data();
    void resume();
    void partialNotShorterStartsAfresh_data();
    void partialNotShorterStartsAfresh();
    void failedTransfers_data();
    void failedTransfers();
    void refusedHeadStillResumes_data();
    void refusedHeadStillResumes();
    void encodedBody_data();
    void encodedBody();
    void bodyWithoutLengthCutShort_data();
    void bodyWithoutLengthCutShort();
    void redirects_data();
    void redirects();
    void droppedConnectionResumesLater();
    void signedPathIsNeverLogged();
    void jobsOfOneFileRunOneAfterTheOther();
    void jobQueuedFirstRunsNext();
    void sizeMismatchIsQueuedAgainWithinBound_data();
    void sizeMismatchIsQueuedAgainWithinBound();
    void limitOfTwoWithFiveJobs();
    void raisingAndLoweringTheLimit();
    void pauseAndResume();
    void pauseStopsAStalledTransferAtOnce();
    void stalledTransfersLeaveNoConnectionBehind();
    void pauseAndResumeInOneGo();
    void cancel_data();
    void cancel();
    void cancelWhilePausedIsNotRestarted();
    void clearAllCancelsEverything_data();
    void clearAllCancelsEverything();
    void getTaskFindsOnlyRunningJobs();
    void unfetchableAddressFailsAtOnce_data();
    void unfetchableAddressFailsAtOnce();
    void fileSystemFailures_data();
    void fileSystemFailures();
    void renameIsRetried_data();
    void renameIsRetried();
    void bandwidthLimit_data();
    void bandwidthLimit();
    void liftingTheLimitActsOnRunningTransfers();

private:
    // Builds a job for a route of the current m_server, to be saved under `name` in the temporary
    // folder. The key matters only to the test that looks tasks up by it.
    DownloadJob job(const QString& route, const QString& name, const QString& key = {}) const;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DownloadManager> m_manager;
    std::unique_ptr<TaskRecorder> m_recorder;
    // Shared with the LogHub while attached; this pointer is kept so that cleanup() can name the
    // sink to remove.
    std::shared_ptr<LogCapture> m_log;
    // The 5000 bytes served at "/f". The 5000 in records, ranges and lengths of many tests below
    // is this size, so changing it means changing them too.
    QByteArray m_source;
};

// Everything is new for each data row, so a route altered or a limit set by one row does not carry
// over to the next.
void TestDownloadManager::init()
{
    m_server = std::make_unique<TestServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_manager = std::make_unique<DownloadManager>();
    DownloadTuning tuning;
    // Half a second keeps the tests that wait for a stall short. Tests that need a stall to last
    // replace the tuning with 60000.
    tuning.stallTimeoutMs = 500;
    // Three delays allow three retries of a rename; renameIsRetried() counts on that number.
    tuning.renameRetryDelaysMs = {5, 10, 20};
    m_manager->setTuning(tuning);
    // Has to listen before the first addJob, which starts a task before it returns when a place is
    // free. A recorder connected later would miss that task.
    m_recorder = std::make_unique<TaskRecorder>(*m_manager);
    m_log = LogCapture::attach();
    m_source = sampleBytes(5000);
    m_server->serveBytes("/f", m_source);
}

// Also runs after a test that failed half way. The recorder goes before the manager and gives up
// its task pointers and connections, and the manager goes while the server and the folder still
// exist, so that transfers in progress do not lose them first.
void TestDownloadManager::cleanup()
{
    LogHub::instance().removeSink(m_log);
    m_recorder.reset();
    m_manager.reset();
    m_server.reset();
    m_dir.reset();
}

DownloadJob TestDownloadManager::job(const QString& route, const QString& name, const QString& key) const
{
    DownloadJob j;
    // Every address built here carries this query, so a test can tell whether addresses reach the
    // log by searching for its value.
    j.url = m_server->url(route + QStringLiteral("?token=secret")).toString();
    j.path = path(name);
    j.key = key;
    return j;
}

void TestDownloadManager::freshTransferWritesFile()
{
    m_manager->addJob(job("/f", "a.flac"));
    // No event loop has run yet: with a free place the task is made inside addJob.
    QCOMPARE(m_recorder->count(), 1);
    QTRY_VERIFY(m_recorder->ended(0));
    // The full list matters. A run that continues a partial file reports "inQueue" a second time
    // after "downloading", so its absence here shows a plain transfer.
    QCOMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "finished"}));
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::finished);
    QCOMPARE(m_recorder->tasks[0]->contentLength(), std::optional<qint64>(5000));
    QCOMPARE(readFileBytes(path("a.flac")), m_source);
    QVERIFY(!QFile::exists(path("a.flac.partial")));
    QVERIFY(m_manager->runningTasks().isEmpty());

    const auto requests = m_server->requests("/f");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QVERIFY(!requests[0].hasHeader("range"));
    // Asking for identity keeps the bytes received equal to the bytes of the file. encodedBody()
    // covers servers that compress all the same.
    QCOMPARE(requests[0].header("accept-encoding"), QByteArray("identity"));
    QVERIFY(!m_log->contains("secret"));
}

void TestDownloadManager::olderRecordDoesNotOutliveFreshTransfer()
{
    // A record left beside no partial file (an earlier partial file of another version) must
    // not stay beside the new one, even when one write completes it and it gets no record.
    QVERIFY(writeFileBytes(path("a.flac.partial.meta"), "\"v0\"\n9000\n"));
    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY(m_recorder->ended(0));
    // No second "inQueue": the record alone, without a partial file, does not lead to a resume.
    QCOMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "finished"}));
    QCOMPARE(readFileBytes(path("a.flac")), m_source);
    QVERIFY(!QFile::exists(path("a.flac.partial.meta")));
}

void TestDownloadManager::resume_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("recorded"); // what the partial file's record holds; empty: none
    QTest::addColumn<QByteArray>("expectedIfRange");
    // Read only in rows that expect a ranged request. The rows with an empty expectedIfRange
    // return from the test before it counts.
    QTest::addColumn<bool>("fellBackToFresh");

    // The form of a record: the validator as the server sent it, quotes included, on the first
    // line, and the length of the whole file on the second.
    const QByteArray v1 = "\"v1\"\n5000\n";
    // A server that honours the range: only the missing bytes are fetched and appended, asked
    // with the validator recorded when the partial file was begun.
    QTest::newRow("206 with etag sends If-Range") << "etag" << v1 << QByteArray("\"v1\"") << false;
    QTest::newRow("206 with date sends If-Range")
        << "date" << QByteArray("Tue, 01 Dec 2026 10:00:00 GMT\n5000\n")
        << QByteArray("Tue, 01 Dec 2026 10:00:00 GMT") << false;
    // A server that ignores the range answers 200 with the whole file: written from byte 0.
    QTest::newRow("200 ignores range") << "ignore" << v1 << QByteArray("\"v1\"") << false;
    // The file changed between HEAD and GET: If-Range no longer matches, the whole new file comes.
    QTest::newRow("changed file comes whole") << "changed" << v1 << QByteArray("\"v1\"") << false;
    // The file changed before the resume: the HEAD names the new version, the record the old one.
    QTest::newRow("changed before the resume") << "changedBefore" << v1 << QByteArray("\"v1\"") << false;
    // A 206 that starts elsewhere than the partial file ends is not appended.
    QTest::newRow("206 at wrong offset") << "offset" << v1 << QByteArray("\"v1\"") << true;
    // A 416 (the server disagrees about the length) falls back to a fresh transfer.
    QTest::newRow("416") << "416" << v1 << QByteArray("\"v1\"") << true;
    // Nothing tells that the server's file is still the one begun: no resume at all.
    QTest::newRow("no record") << "etag" << QByteArray() << QByteArray() << true;
    // The validator matches and the partial file is good, but the record says 4000 bytes and the
    // server 5000. The length alone rules the resume out.
    QTest::newRow("other length announced") << "etag" << QByteArray("\"v1\"\n4000\n") << QByteArray() << true;
}

// `mode` shapes the server and the partial file. What follows is common to the rows: one job, a
// finished file equal to `expected`, no partial file or record left, and then a check of the
// requests that led there.
void TestDownloadManager::resume()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, recorded);
    QFETCH(QByteArray, expectedIfRange);
    QFETCH(bool, fellBackToFresh);

    QByteArray expected = m_source;
    auto& route = m_server->route("/f");
    // The partial file holds the first 1000 bytes, except where the server is to send everything:
    // there its bytes are wrong, so an append would show.
    QByteArray partial = m_source.left(1000);
    if (mode == "etag" || mode == "changed" || mode == "ignore")
        route.etag = "\"v1\"";
    if (mode == "date")
        route.lastModified = "Tue, 01 Dec 2026 10:00:00 GMT";
    if (mode == "ignore") {
        route.ignoreRange = true;
        partial = QByteArray(1000, 'x');
    }
    // The partial file stays the start of the old version here, while both body and etag are new.
    // An append would give 1000 old bytes followed by new ones and fail the comparison with
    // `expected`.
    if (mode == "changedBefore") {
        expected = sampleBytes(5000, 9);
        route.body = expected;
        route.etag = "\"v2\"";
    }
    if (mode == "changed") {
        partial = QByteArray(1000, 'x');
        expected = sampleBytes(5000, 9);
        // The HEAD still sees "v1"; the swap happens when the GET comes in and must take effect
        // before that GET is answered. The connection ends with m_server, which is replaced for
        // the next row.
        connect(m_server.get(), &TestServer::requestReceived, this,
                [this, expected](const TestServer::Request& r) {
                    if (r.method == "GET") {
                        auto& changed = m_server->route("/f");
                        changed.body = expected;
                        changed.etag = "\"v2\"";
                    }
                });
    }
    // Whatever range is asked for, the answer claims to start at byte 0, although the partial file
    // ends at 1000. A request without a range gets a plain 200, which the fallback needs to
    // succeed.
    if (mode == "offset") {
        partial = QByteArray(1000, 'x');
        m_server->serveHandler("/f", [this](const TestServer::Request& r) {
            TestServer::Response answer{200, {}, m_source};
            if (r.hasHeader("range")) {
                answer.status = 206;
                answer.headers.emplaceBack("Content-Range", "bytes 0-4999/5000");
            }
            if (r.method == "HEAD") {
                answer.body.clear();
                // The body was just cleared, so the length has to be announced by hand. It must
                // equal the recorded 5000, or the ranged request under test would not be made.
                answer.headers.emplaceBack("Content-Length", "5000");
            }
            return answer;
        });
    }
    if (mode == "416") {
        partial = QByteArray(1000, 'x');
        // Only requests with a range are refused. The HEAD passes the resume check and the later
        // plain GET delivers the file.
        m_server->serveHandler("/f", [this](const TestServer::Request& r) {
            if (r.hasHeader("range"))
                return TestServer::Response{416, {{"Content-Range", "bytes */5000"}}, {}};
            TestServer::Response answer{200, {}, m_source};
            if (r.method == "HEAD") {
                answer.body.clear();
                answer.headers.emplaceBack("Content-Length", "5000");
            }
            return answer;
        });
    }
    QVERIFY(writeFileBytes(path("a.flac.partial"), partial));
    if (!recorded.isEmpty())
        QVERIFY(writeFileBytes(path("a.flac.partial.meta"), recorded));

    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY(m_recorder->ended(0));
    QCOMPARE(m_recorder->reportedNames(0).last(), QString("finished"));
    QCOMPARE(readFileBytes(path("a.flac")), expected);
    QVERIFY(!QFile::exists(path("a.flac.partial")));
    QVERIFY(!QFile::exists(path("a.flac.partial.meta")));

    const auto requests = m_server->requests("/f");
    // Rows without an expected If-Range end here. They have already shown that the file is right;
    // what remains is that no range was ever asked for.
    if (expectedIfRange.isEmpty()) {
        // No ranged request at all: the file comes whole.
        for (const auto& r : requests)
            QVERIFY(!r.hasHeader("range"));
        return;
    }
    // The second "inQueue" marks the switch to the resume. A resume that falls back to a fresh
    // transfer shows the same list, so only the requests and the log tell the two apart.
    QCOMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "inQueue", "finished"}));
    // HEAD and ranged GET, plus one plain GET when the resume is given up.
    QCOMPARE(requests.size(), fellBackToFresh ? 3 : 2);
    QCOMPARE(requests[0].method, QByteArray("HEAD"));
    QCOMPARE(requests[1].method, QByteArray("GET"));
    // The partial file holds bytes 0 to 999, so the first one missing is 1000. The end is the
    // file's length, one more than its last position 4999; HTTP lets a range reach past the end,
    // and the server then stops at the last byte.
    QCOMPARE(requests[1].header("range"), QByteArray("bytes=1000-5000"));
    QCOMPARE(requests[1].header("if-range"), expectedIfRange);
    if (fellBackToFresh) {
        QVERIFY(!requests[2].hasHeader("range"));
        QCOMPARE(m_log->count("Resume failed, downloading from the start", LogLevel::Severe), 1);
    }
}

void TestDownloadManager::partialNotShorterStartsAfresh_data()
{
    QTest::addColumn<int>("partialLength");
    QTest::addColumn<int>("announced"); // by the HEAD answer; -1: as recorded
    // Nothing is left to fetch by the record: no request is needed to know it.
    QTest::newRow("as long as recorded") << 5000 << -1;
    QTest::newRow("longer than recorded") << 6000 << -1;
    // The server now announces another length: the file changed.
    QTest::newRow("HEAD announces another length") << 1000 << 4000;
}

void TestDownloadManager::partialNotShorterStartsAfresh()
{
    QFETCH(int, partialLength);
    QFETCH(int, announced);
    const QByteArray body = announced < 0 ? m_source : sampleBytes(announced, 4);
    // The etag equals the recorded one in every row, so that the lengths alone decide. With
    // `announced` at 4000 the body is 4000 bytes long against the 5000 of the record.
    m_server->serveBytes("/f", body).etag = "\"v1\"";
    // None of these bytes belong to the served file, so anything kept from the partial file would
    // show in the comparison.
    QVERIFY(writeFileBytes(path("a.flac.partial"), QByteArray(partialLength, 'x')));
    QVERIFY(writeFileBytes(path("a.flac.partial.meta"), "\"v1\"\n5000\n"));

    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY(m_recorder->ended(0));
    // One "inQueue" only: the transfer counts as fresh, although a partial file was there.
    QCOMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "finished"}));
    QCOMPARE(readFileBytes(path("a.flac")), body);
    const auto requests = m_server->requests("/f");
    // With 5000 or 6000 bytes on disk and 5000 recorded, a single plain GET is sent. With 1000 on
    // disk a HEAD goes first, and its 4000 leads to the plain GET.
    QCOMPARE(requests.size(), announced < 0 ? 1 : 2);
    if (announced >= 0)
        QCOMPARE(requests[0].method, QByteArray("HEAD"));
    QVERIFY(!requests.last().hasHeader("range"));
}

void TestDownloadManager::failedTransfers_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("partialBefore"); // empty: no partial file
    // Whether partialBefore must still be on disk, byte for byte. The row with the length
    // announced too long has false here and a check of its own, because its partial file arises
    // during the transfer.
    QTest::addColumn<bool>("partialKept");
    // Text the log must contain; empty where the row makes no demand.
    QTest::addColumn<QString>("logged");

    QTest::newRow("206 on a fresh transfer")
        << "206" << QByteArray() << false << "Download failed with status code 206";
    QTest::newRow("404 keeps the partial file") << "404" << QByteArray(1000, 'p') << true << QString();
    QTest::newRow("500 keeps the partial file") << "500" << QByteArray(1000, 'p') << true << QString();
    QTest::newRow("404 without partial file") << "404" << QByteArray() << false << QString();
    QTest::newRow("length announced too long") << "longer" << QByteArray() << false << QString();
    QTest::newRow("stall before headers") << "stallBefore" << QByteArray() << false << QString();
    QTest::newRow("stall after headers") << "stallAfter" << QByteArray() << false << QString();
    QTest::newRow("connection refused") << "refused" << QByteArray() << false << QString();
}

// Every fault must end the same way: state "failed", no file under the final name and no task left
// running. The rows differ in what remains of the partial file.
void TestDownloadManager::failedTransfers()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, partialBefore);
    QFETCH(bool, partialKept);
    QFETCH(QString, logged);

    auto& route = m_server->route("/f");
    QString url = "/f";
    if (fault == "206") {
        m_server->serveHandler("/f", [](const TestServer::Request&) {
            return TestServer::Response{206, {{"Content-Range", "bytes 0-9/10"}}, "0123456789"};
        });
    } else if (fault == "404" || fault == "500") {
        route.failFirst = 2; // the HEAD of the resume check, then the ranged GET
        route.failStatus = fault.toInt();
    } else if (fault == "longer") {
        // The answer promises 9000 bytes and delivers 5000, so the body ends before the announced
        // length is reached.
        route.announcedLength = 9000;
    } else if (fault == "stallBefore") {
        route.stall = TestServer::Stall::BeforeHeaders;
    } else if (fault == "stallAfter") {
        route.stall = TestServer::Stall::AfterHeaders;
    }
    if (!partialBefore.isEmpty()) {
        // Recorded when it was begun, so that it is worth a resume check.
        route.etag = "\"v1\"";
        QVERIFY(writeFileBytes(path("a.flac.partial"), partialBefore));
        QVERIFY(writeFileBytes(path("a.flac.partial.meta"), "\"v1\"\n5000\n"));
    }
    DownloadJob j = job(url, "a.flac");
    if (fault == "refused") {
        // Lives only to the end of this block. The address is copied into the job before its port
        // closes.
        TestServer closed;
        j.url = closed.url("/f").toString();
    } // the server is gone here: nothing listens on its port

    m_manager->addJob(j);
    // The two stall rows get here only after the stall limit of 500 ms set in init().
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(0), 5000);
    // Just the first and last states are compared, as the ones between depend on whether a resume
    // was tried.
    const QStringList states = m_recorder->reportedNames(0);
    QCOMPARE(states.last(), QString("failed"));
    QCOMPARE(states.first(), QString("inQueue"));
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::failed);
    QVERIFY(!QFile::exists(path("a.flac")));
    QVERIFY(m_manager->runningTasks().isEmpty());
    // Three outcomes: an earlier partial file survives untouched, the bytes of a body that broke
    // off are kept, and otherwise no partial file is left.
    if (partialKept)
        QCOMPARE(readFileBytes(path("a.flac.partial")), partialBefore);
    else if (fault == "longer")
        QCOMPARE(readFileBytes(path("a.flac.partial")), m_source); // kept for a resume
    else
        QVERIFY(!QFile::exists(path("a.flac.partial")));
    if (!logged.isEmpty())
        QVERIFY2(m_log->contains(logged), qPrintable(logged));
    QVERIFY(!m_log->contains("secret"));
}

void TestDownloadManager::refusedHeadStillResumes_data()
{
    QTest::addColumn<bool>("changed");
    // Addresses signed for GET alone answer HEAD with 403: the ranged GET still appends.
    QTest::newRow("same file appends") << false;
    QTest::newRow("changed file comes whole") << true;
}

void TestDownloadManager::refusedHeadStillResumes()
{
    QFETCH(bool, changed);
    const QByteArray expected = changed ? sampleBytes(5000, 6) : m_source;
    auto& route = m_server->serveBytes("/f", expected);
    // A changed file also has a new etag. The If-Range of the recorded "v1" then no longer matches
    // and the server sends the whole file instead of a part.
    route.etag = changed ? "\"v2\"" : "\"v1\"";
    // Together with failMethod this refuses one HEAD and leaves the GET alone.
    route.failFirst = 1;
    route.failMethod = "HEAD";
    route.failStatus = 403;
    // Bytes that differ from the file, so that an append to a changed file would show.
    QVERIFY(writeFileBytes(path("a.flac.partial"), changed ? QByteArray(1000, 'x') : m_source.left(1000)));
    QVERIFY(writeFileBytes(path("a.flac.partial.meta"), "\"v1\"\n5000\n"));

    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY(m_recorder->ended(0));
    QCOMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "inQueue", "finished"}));
    QCOMPARE(readFileBytes(path("a.flac")), expected);
    const auto requests = m_server->requests("/f");
    // The refused HEAD costs no extra round: the ranged GET follows directly, and no plain GET is
    // needed even when the file has changed.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].method, QByteArray("HEAD"));
    QCOMPARE(requests[1].header("range"), QByteArray("bytes=1000-5000"));
    QCOMPARE(requests[1].header("if-range"), QByteArray("\"v1\""));
}

void TestDownloadManager::encodedBody_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("windowBits"); // how the body is compressed; 0: not at all
    QTest::addColumn<int>("cutTo");      // bytes of the encoded body sent; -1: all
    QTest::addColumn<bool>("finishes");
    QTest::newRow("gzip") << QByteArray("gzip") << 31 << -1 << true;
    QTest::newRow("deflate, zlib form") << QByteArray("deflate") << 15 << -1 << true;
    QTest::newRow("deflate, raw stream") << QByteArray("deflate") << -15 << -1 << true;
    // The connection ends in time with the announced length, yet the stream is not whole.
    QTest::newRow("gzip cut short") << QByteArray("gzip") << 31 << 200 << false;
    // With windowBits 0 the body is sent as it is and only the header says "br". The failure must
    // therefore come from the header, not from a decoder tripping over the data.
    QTest::newRow("unknown encoding") << QByteArray("br") << 0 << -1 << false;
}

// Servers send Content-Encoding although the request asked for identity: the file must be the
// decoded bytes, and encoded bytes must never end up as the file.
void TestDownloadManager::encodedBody()
{
    QFETCH(QByteArray, encoding);
    QFETCH(int, windowBits);
    QFETCH(int, cutTo);
    QFETCH(bool, finishes);
    const QByteArray content = sampleBytes(300000, 8);
    QByteArray body = windowBits != 0 ? compressed(content, windowBits) : content;
    QVERIFY(!body.isEmpty());
    if (cutTo >= 0)
        body = body.left(cutTo);
    // Sends the encoded body whatever the request accepts. For the cut row the body was shortened
    // beforehand, so only the decoder can notice that something is missing.
    m_server->serveHandler("/f", [body, encoding](const TestServer::Request&) {
        return TestServer::Response{200, {{"Content-Encoding", encoding}}, body};
    });
    m_manager->addJob(job("/f", "a.pdf"));
    QTRY_VERIFY(m_recorder->ended(0));
    QCOMPARE(m_recorder->reportedNames(0).last(), QString(finishes ? "finished" : "failed"));
    if (finishes) {
        QVERIFY(readFileBytes(path("a.pdf")) == content);
    } else {
        QVERIFY(!QFile::exists(path("a.pdf")));
        // Differs from a plain body that broke off, whose bytes stay for a resume. A range counts
        // bytes of the encoded body, so decoded bytes on disk could not be continued with one.
        QVERIFY(!QFile::exists(path("a.pdf.partial")));
        if (windowBits == 0)
            QVERIFY(m_log->contains("in the encoding \"br\", which cannot be decoded"));
    }
    // Holds for finished and failed rows alike: an encoded transfer leaves no record behind.
    QVERIFY(!QFile::exists(path("a.pdf.partial.meta")));
}

void TestDownloadManager::bodyWithoutLengthCutShort_data()
{
    QTest::addColumn<bool>("ignoreRange");
    // A 206 whose Content-Range tells the whole length, then the connection ends half way.
    QTest::newRow("ranged answer") << false;
    // The whole file again (a server that ignores ranges), its length known from the record.
    QTest::newRow("whole answer") << true;
}

// Neither Content-Length nor chunks: only the connection's end delimits the body. When the
// file's length is known otherwise, a body that broke off is a failed attempt, not a file.
void TestDownloadManager::bodyWithoutLengthCutShort()
{
    QFETCH(bool, ignoreRange);
    auto& route = m_server->route("/f");
    route.etag = "\"v1\"";
    // Without a length the client sees an orderly end of the body when the connection closes, so
    // the HTTP layer reports nothing amiss.
    route.omitContentLength = true;
    route.ignoreRange = ignoreRange;
    // Four chunks of 500 bytes. In the ranged row they add to the 1000 on disk and make 3000; in
    // the other row the answer begins again at byte 0.
    route.closeAfterBytes = 2000;
    route.chunkSize = 500;
    QVERIFY(writeFileBytes(path("a.flac.partial"), m_source.left(1000)));
    QVERIFY(writeFileBytes(path("a.flac.partial.meta"), "\"v1\"\n5000\n"));

    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY(m_recorder->ended(0));
    QCOMPARE(m_recorder->reportedNames(0).last(), QString("failed"));
    QVERIFY(!QFile::exists(path("a.flac")));
    // The expected total has to be known although this answer did not announce it in a
    // Content-Length.
    QVERIFY(m_log->contains("of 5000 bytes"));

    // What arrived stays for the next attempt, which completes the file.
    route.closeAfterBytes = -1;
    m_manager->addJob(job("/f", "a.flac"));
    // The count is tested first, because ended() uses at(), which throws for a task that does not
    // exist yet.
    QTRY_VERIFY(m_recorder->count() == 2 && m_recorder->ended(1));
    QCOMPARE(m_recorder->reportedNames(1).last(), QString("finished"));
    QCOMPARE(readFileBytes(path("a.flac")), m_source);
    // The first attempt went from 1000 to 3000 bytes, hence this range. A server that ignores
    // ranges started over instead, so the figure does not apply to that row.
    if (!ignoreRange)
        QCOMPARE(m_server->requests("/f").last().header("range"), QByteArray("bytes=3000-5000"));
}

void TestDownloadManager::redirects_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("finishes");
    // A download gateway sets a cookie on its redirect and refuses the file without it.
    QTest::newRow("cookie set by a redirect") << 1 << true;
    // This row and the next pin the limit from both sides: five redirects are followed, a sixth is
    // not.
    QTest::newRow("five redirects") << 5 << true;
    QTest::newRow("six redirects") << 6 << false;
}

void TestDownloadManager::redirects()
{
    QFETCH(int, hops);
    QFETCH(bool, finishes);
    for (int i = 0; i < hops; ++i) {
        // Links the hops into a chain that ends at the file. For five hops, /hop0 to /hop3 each
        // name the next one and /hop4 names /file; for a single hop, /hop0 names it directly.
        const QByteArray next = i + 1 < hops ? "/hop" + QByteArray::number(i + 1) : QByteArray("/file");
        m_server->serveHandler(QStringLiteral("/hop%1").arg(i), [next, i](const TestServer::Request&) {
            // A Location without scheme and host, which has to be resolved against the address
            // that sent it.
            TestServer::Response answer{302, {{"Location", next + "?sig=abc"}}, {}};
            // Only the first hop sets the cookie, so in the longer chain it has to last through
            // all the later redirects.
            if (i == 0)
                answer.headers.emplaceBack("Set-Cookie", "gate=open; Path=/");
            return answer;
        });
    }
    const QByteArray content = m_source;
    m_server->serveHandler("/file", [content](const TestServer::Request& r) {
        // Turns a lost cookie into a 403 and thereby into a failed task.
        if (!r.header("cookie").contains("gate=open"))
            return TestServer::Response{403, {}, "no cookie"};
        return TestServer::Response{200, {}, content};
    });
    m_manager->addJob(job("/hop0", "a.flac"));
    QTRY_VERIFY(m_recorder->ended(0));
    QCOMPARE(m_recorder->reportedNames(0).last(), QString(finishes ? "finished" : "failed"));
    // In the row with six hops the sixth redirect is the one that names /file, so a count of zero
    // there shows it was not followed.
    if (finishes)
        QCOMPARE(readFileBytes(path("a.flac")), content);
    else
        QCOMPARE(m_server->requests("/file").size(), 0);
}

void TestDownloadManager::signedPathIsNeverLogged()
{
    // Some stores sign file addresses in the path rather than in the query.
    auto& route = m_server->serveBytes("/sig-7f3a9c/a.flac", m_source);
    // The transfer has to fail, since it is the report of the failure that would mention the
    // address.
    route.failFirst = 1;
    route.failStatus = 503;
    m_manager->addJob(job("/sig-7f3a9c/a.flac", "a.flac"));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(0), 5000);
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::failed);
    // The name is masked but its extension stays. Finding this text also proves that an address
    // was logged at all; without it the two checks below could pass on an empty log.
    QVERIFY(m_log->contains("[redacted].flac"));
    QVERIFY(!m_log->contains("sig-7f3a9c"));
    QVERIFY(!m_log->contains("secret"));
}

void TestDownloadManager::jobsOfOneFileRunOneAfterTheOther()
{
    // Two jobs for one file with room for both: the second waits for the first, while a job for
    // another file behind them does not.
    auto& slow = m_server->serveBytes("/first", sampleBytes(5000, 1));
    // Ten chunks of 500 bytes, 20 ms apart, keep the first job busy for about 200 ms while the
    // others are looked at.
    slow.chunkSize = 500;
    slow.chunkDelayMs = 20;
    const QByteArray second = sampleBytes(5000, 2);
    m_server->serveBytes("/second", second);
    m_manager->addJob(job("/first", "a.flac"));
    m_manager->addJob(job("/second", "a.flac"));
    m_manager->addJob(job("/f", "b.flac"));
    // Two tasks run at once by default, so there is a place free for a second one from the start.
    QTRY_VERIFY(m_recorder->tasks.size() >= 2);
    // Tasks are recorded in the order they start, not the order they were added: the third job
    // comes second here, and the job for "/second" gets index 2.
    QCOMPARE(m_recorder->tasks[1]->job().path, path("b.flac"));
    QCOMPARE(m_manager->queue().size(), 1);
    QTRY_VERIFY(m_recorder->tasks.size() == 3 && m_recorder->ended(2));
    QVERIFY(m_recorder->ended(0));
    // The later job wins: its content has replaced what the first one wrote to the same path.
    QCOMPARE(readFileBytes(path("a.flac")), second);
    QCOMPARE(readFileBytes(path("b.flac")), m_source);
}

void TestDownloadManager::jobQueuedFirstRunsNext()
{
    // Queued while the engine is paused, so that the queue's order alone decides.
    m_manager->setMaxConcurrentDownloads(1);
    m_manager->pauseAllTasks();
    m_manager->addJob(job("/f", "a.flac"));
    m_manager->addJob(job("/f", "b.flac"));
    // Added last, yet it has to come before both waiting jobs. With a limit of one the recorded
    // order is exactly the order in which the queue was emptied.
    m_manager->addJobFirst(job("/f", "retry.flac"));
    m_manager->resumeAllTasks();
    QTRY_VERIFY(m_recorder->count() == 3 && m_recorder->ended(2));
    QCOMPARE(m_recorder->tasks[0]->job().path, path("retry.flac"));
    QCOMPARE(m_recorder->tasks[1]->job().path, path("a.flac"));
    QCOMPARE(m_recorder->tasks[2]->job().path, path("b.flac"));
}

void TestDownloadManager::droppedConnectionResumesLater()
{
    // The connection closes after six chunks of 500 bytes, well short of the 5000.
    m_server->route("/f").closeAfterBytes = 3000;
    m_server->route("/f").chunkSize = 500;
    // Gives the record a validator, without which the second job could not ask for the rest.
    m_server->route("/f").etag = "\"v1\"";
    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY(m_recorder->ended(0));
    QCOMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "failed"}));
    QCOMPARE(readFileBytes(path("a.flac.partial")), m_source.left(3000));
    QVERIFY(!QFile::exists(path("a.flac")));

    // The service retries with a new job for the same file: it resumes from byte 3000.
    m_server->route("/f").closeAfterBytes = -1;
    m_manager->addJob(job("/f", "a.flac"));
    // The failed task has given its place back, so the new one starts within addJob and index 1
    // exists already.
    QTRY_VERIFY(m_recorder->ended(1));
    QCOMPARE(m_recorder->reportedNames(1), QStringList({"inQueue", "downloading", "inQueue", "finished"}));
    QCOMPARE(readFileBytes(path("a.flac")), m_source);
    QCOMPARE(m_server->requests("/f").last().header("range"), QByteArray("bytes=3000-5000"));
}

void TestDownloadManager::sizeMismatchIsQueuedAgainWithinBound_data()
{
    QTest::addColumn<bool>("everyRunResumes");
    // All tasks started, the first run included: one re-queue makes 2, three make 4.
    QTest::addColumn<int>("tasks");
    QTest::addColumn<QString>("lastState");
    // The second run finds no partial file, fetches afresh and gets a consistent answer.
    QTest::newRow("mismatch once") << false << 2 << "finished";
    // Each run resumes and finds the file shorter than announced: after 3 re-queues it fails.
    QTest::newRow("mismatch every time") << true << 4 << "failed";
}

// HEAD announces 5000, which agrees with the record, so the run asks for bytes from 1000 on. The
// answer is "bytes 1000-2999/3000" and the file ends up 3000 bytes long. The task reports
// finished, but the size is not the announced one, so the job goes back to the queue.
void TestDownloadManager::sizeMismatchIsQueuedAgainWithinBound()
{
    QFETCH(bool, everyRunResumes);
    QFETCH(int, tasks);
    QFETCH(QString, lastState);
    const QByteArray actual = sampleBytes(3000);
    m_server->serveHandler("/f", lyingHead(actual, 5000));
    // A partial file begun when the server announced 5000 bytes.
    const auto beginPartial = [this, actual] {
        return writeFileBytes(path("a.flac.partial"), actual.left(1000)) &&
               writeFileBytes(path("a.flac.partial.meta"), "\"v1\"\n5000\n");
    };
    QVERIFY(beginPartial());
    if (everyRunResumes) {
        // Lays a new partial file down each time a task is announced, before that task looks at
        // the disk. Every run then resumes and meets the same mismatch; otherwise the second run
        // would fetch afresh as in the other row.
        connect(m_manager.get(), &DownloadManager::taskStream, this,
                [beginPartial](std::shared_ptr<DownloadTask>) { beginPartial(); });
    }
    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY(m_recorder->count() == tasks && m_recorder->ended(tasks - 1));
    // Gives a run beyond the expected number time to start, so that the count below is final.
    QTest::qWait(50);
    QCOMPARE(m_recorder->count(), tasks);
    for (int i = 0; i < tasks - 1; ++i) {
        // Each run reported finished, but the manager did not take it: the job waits again.
        QCOMPARE(m_recorder->reported.value(m_recorder->tasks[i].get()).last(), DownloadState::finished);
        QCOMPARE(m_recorder->tasks[i]->state(), DownloadState::inQueue);
    }
    // For the last task the manager's verdict is read from state(), not from what the task
    // reported; for the runs before it the two differ.
    QCOMPARE(downloadStateName(m_recorder->tasks[tasks - 1]->state()), lastState);
    if (lastState == "finished") {
        QCOMPARE(readFileBytes(path("a.flac")), actual);
    } else {
        QVERIFY(!QFile::exists(path("a.flac")));
        QCOMPARE(m_log->count("Downloaded file has the wrong size, queued again: " + path("a.flac")), 3);
    }
    QVERIFY(m_manager->runningTasks().isEmpty());
    QVERIFY(m_manager->queue().isEmpty());
}

void TestDownloadManager::limitOfTwoWithFiveJobs()
{
    // f0 fails, f1 is cancelled, the others finish: each end lets the next job in.
    for (int i = 2; i < 5; ++i) {
        auto& r = m_server->serveBytes(QStringLiteral("/f%1").arg(i), m_source);
        // Ten chunks of 500 bytes, 15 ms apart: each of these files takes about 150 ms, long
        // enough for places to be taken and freed while others run.
        r.chunkSize = 500;
        r.chunkDelayMs = 15;
    }
    m_server->serveBytes("/f0", {}).failFirst = 1;
    m_server->route("/f0").failStatus = 404;
    // 5000 bytes in chunks of 100, one per second, would take some 50 seconds. This job holds its
    // place until it is cancelled.
    m_server->serveBytes("/f1", m_source).chunkDelayMs = 1000;
    m_server->route("/f1").chunkSize = 100;

    for (int i = 0; i < 5; ++i)
        m_manager->addJob(job(QStringLiteral("/f%1").arg(i), QStringLiteral("%1.flac").arg(i)));
    // Exact at this point because both starts happen inside addJob, and no answer has been handled
    // yet that could end one of them.
    QCOMPARE(m_recorder->events, QStringList({"start /f0", "start /f1"}));
    QCOMPARE(m_manager->runningTasks().size(), 2);
    QCOMPARE(m_manager->queue().size(), 3);
    QCOMPARE(m_manager->queue().first().path, path("2.flac"));

    QTRY_COMPARE(m_recorder->count(), 3); // f0 failed, f2 took its place
    // Makes sure the transfer is writing when it is cancelled, not still waiting for an answer.
    QTRY_VERIFY(QFile::exists(path("1.flac.partial")));
    m_recorder->tasks[1]->cancel();
    // The count goes first, as ended() throws for an index without a task.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->count() == 5 && m_recorder->ended(2) && m_recorder->ended(3) &&
                                 m_recorder->ended(4),
                             10000);

    // Starts in the order added, each (after the first two) right after an end.
    QStringList starts;
    // Replays the log to count the tasks running after each event. It may not exceed two at any
    // step, which is stricter than looking at the manager now and then.
    int running = 0;
    for (int i = 0; i < m_recorder->events.size(); ++i) {
        const QString e = m_recorder->events[i];
        if (e.startsWith("start")) {
            // Skips "start " with its space, six characters, leaving the path.
            starts << e.mid(6);
            ++running;
            QVERIFY2(running <= 2, qPrintable(m_recorder->events.join(", ")));
            // The first two starts fill free places. From the third on, the event just before must
            // be an end, which shows that a place is taken as soon as it is freed and not in some
            // later batch.
            if (starts.size() > 2)
                QVERIFY2(m_recorder->events[i - 1].startsWith("end"),
                         qPrintable(m_recorder->events.join(", ")));
        } else {
            --running;
        }
    }
    QCOMPARE(starts, QStringList({"/f0", "/f1", "/f2", "/f3", "/f4"}));
    QVERIFY(m_recorder->events.contains("end /f0 failed"));
    QVERIFY(m_recorder->events.contains("end /f1 canceled"));
    for (int i = 2; i < 5; ++i)
        QCOMPARE(readFileBytes(path(QStringLiteral("%1.flac").arg(i))), m_source);
}

void TestDownloadManager::raisingAndLoweringTheLimit()
{
    // A minute of stall limit, far longer than this test, so that the stalled transfers end only
    // when cancelled here.
    m_manager->setTuning({60000, {5}, 3});
    // No request gets an answer, so each started task holds its place.
    m_server->route("/f").stall = TestServer::Stall::BeforeHeaders;
    for (int i = 0; i < 6; ++i)
        m_manager->addJob(job("/f", QStringLiteral("%1.flac").arg(i)));
    QCOMPARE(m_recorder->count(), 2);

    // Raising the limit fills the new places before the call returns: no wait stands between it
    // and the count.
    m_manager->setMaxConcurrentDownloads(4);
    QCOMPARE(m_recorder->count(), 4);
    QCOMPARE(m_manager->runningTasks().size(), 4);
    QCOMPARE(m_manager->queue().size(), 2);

    // Lowering it stops nothing. The four tasks go on, above the limit, and their four requests
    // still reach the server.
    m_manager->setMaxConcurrentDownloads(1);
    QTRY_COMPARE(m_server->requests("/f").size(), 4);
    for (int i = 0; i < 4; ++i) {
        QTRY_COMPARE(m_recorder->tasks[i]->state(), DownloadState::downloading);
    }
    // Ending running tasks one by one starts nothing until none runs.
    for (int i = 0; i < 3; ++i) {
        m_recorder->tasks[i]->cancel();
        // After the cancels three, two and one task are left. One is as many as the limit allows,
        // so even then no waiting job may start.
        QTRY_COMPARE(m_manager->runningTasks().size(), 3 - i);
        QCOMPARE(m_recorder->count(), 4);
    }
    // Now none is left running and the fifth of the six jobs gets its turn, with one still
    // waiting.
    m_recorder->tasks[3]->cancel();
    QTRY_COMPARE(m_recorder->count(), 5);
    QCOMPARE(m_manager->runningTasks().size(), 1);
    QCOMPARE(m_manager->queue().size(), 1);
}

void TestDownloadManager::pauseAndResume()
{
    const QByteArray big = sampleBytes(60000, 3);
    auto& slow = m_server->serveBytes("/slow", big);
    slow.chunkSize = 1000;
    slow.chunkDelayMs = 10;
    // Lets the paused transfer continue with a range later, since its record then holds a
    // validator.
    slow.etag = "\"v1\"";
    m_manager->addJob(job("/slow", "a.flac"));
    // The size of a missing file is 0, so this also waits for the partial file to appear.
    QTRY_VERIFY(QFileInfo(path("a.flac.partial")).size() >= 3000);

    m_manager->pauseAllTasks();
    // The task's own state changes within the call, while the reports below take until the
    // transfer has stopped.
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::paused);
    // Jobs added while paused wait.
    m_manager->addJob(job("/f", "b.flac"));
    m_manager->addJob(job("/f", "c.flac"));
    // The second "paused" is the signal to wait for: from then on the file must not grow. Reading
    // its size any earlier could catch a write still under way.
    QTRY_COMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "paused", "paused"}));
    const qint64 kept = QFileInfo(path("a.flac.partial")).size();
    QTest::qWait(100);
    QCOMPARE(QFileInfo(path("a.flac.partial")).size(), kept);
    QCOMPARE(m_recorder->count(), 1);
    QCOMPARE(m_manager->queue().size(), 2);
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::paused);
    // A paused task still counts as running and keeps its place, which is why only one further job
    // can start on resuming.
    QCOMPARE(m_manager->runningTasks().size(), 1);

    m_manager->resumeAllTasks();
    QCOMPARE(m_recorder->count(), 2); // b fills the second place, c waits
    QCOMPARE(m_manager->queue().size(), 1);
    QTRY_VERIFY(m_recorder->count() == 3 && m_recorder->ended(0) && m_recorder->ended(1) &&
                m_recorder->ended(2));
    // The part after the pauses has the same form as a resume from disk: "downloading", "inQueue",
    // "finished".
    QCOMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "paused", "paused",
                                                        "downloading", "inQueue", "finished"}));
    QCOMPARE(readFileBytes(path("a.flac")), big);
    QCOMPARE(readFileBytes(path("b.flac")), m_source);
    QCOMPARE(readFileBytes(path("c.flac")), m_source);
    const auto slowRequests = m_server->requests("/slow");
    // Continues exactly where the pause left the file. With 5000 bytes kept, for instance, the
    // request reads "bytes=5000-60000".
    QCOMPARE(slowRequests.last().header("range"), "bytes=" + QByteArray::number(kept) + "-60000");
}

void TestDownloadManager::pauseStopsAStalledTransferAtOnce()
{
    // The stall limit is a minute and the wait below two seconds, so a transfer that ended by
    // time-out could not pass.
    m_manager->setTuning({60000, {5}, 3});
    m_server->route("/f").stall = TestServer::Stall::AfterHeaders;
    m_manager->addJob(job("/f", "a.flac"));
    QTRY_COMPARE(m_server->requests("/f").size(), 1);
    m_manager->pauseAllTasks();
    // No chunk will ever arrive, yet the transfer stops now, not after the stall limit.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->reportedNames(0),
                              QStringList({"inQueue", "downloading", "paused", "paused"}), 2000);

    // The stall is lifted before resuming, because the resumed run sends a new request and would
    // hang on the same route again.
    m_server->route("/f").stall = TestServer::Stall::None;
    m_manager->resumeAllTasks();
    QTRY_VERIFY(m_recorder->ended(0));
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::finished);
    QCOMPARE(readFileBytes(path("a.flac")), m_source);
}

// Each stall ends at its time-out; more of them than the connections kept to one server must
// not leave that server out of reach for what comes after.
void TestDownloadManager::stalledTransfersLeaveNoConnectionBehind()
{
    const int stalls = 7;
    for (int i = 0; i < stalls; ++i) {
        const QString route = QStringLiteral("/s%1").arg(i);
        m_server->serveBytes(route, m_source).stall = TestServer::Stall::AfterHeaders;
        m_manager->addJob(job(route, QStringLiteral("s%1.flac").arg(i)));
    }
    // Two run at a time and each ends after 500 ms, so seven take four rounds, about two seconds.
    // The last one to start is also the last to end, which makes it enough to wait for.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->count() == stalls && m_recorder->ended(stalls - 1), 30000);
    for (int i = 0; i < stalls; ++i)
        QCOMPARE(m_recorder->tasks[i]->state(), DownloadState::failed);
    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->count() == stalls + 1 && m_recorder->ended(stalls), 10000);
    QCOMPARE(m_recorder->tasks[stalls]->state(), DownloadState::finished);
    QCOMPARE(readFileBytes(path("a.flac")), m_source);
}

void TestDownloadManager::pauseAndResumeInOneGo()
{
    // The resumed run must not touch the partial file before the stopped run has let go of it.
    const QByteArray big = sampleBytes(200000, 5);
    // A hundred chunks of 2000 bytes, 2 ms apart, take at least about 200 ms, which leaves room
    // for several pauses in mid-transfer.
    auto& slow = m_server->serveBytes("/slow", big);
    slow.chunkSize = 2000;
    slow.chunkDelayMs = 2;
    m_manager->addJob(job("/slow", "a.flac"));
    for (int i = 0; i < 5; ++i) {
        QTRY_VERIFY(QFileInfo(path("a.flac.partial")).size() > 0);
        // Nothing runs the event loop between these two calls, so the stopped run has no chance to
        // finish its business there before the resume is asked for.
        m_manager->pauseAllTasks();
        m_manager->resumeAllTasks();
        QTest::qWait(20);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(0), 10000);
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::finished);
    // Two runs writing at once would leave doubled, missing or misplaced bytes, which this
    // comparison would show.
    QCOMPARE(readFileBytes(path("a.flac")), big);
}

void TestDownloadManager::cancel_data()
{
    QTest::addColumn<bool>("resuming");
    QTest::addColumn<QStringList>("states");
    QTest::newRow("during a fresh transfer")
        << false << QStringList({"inQueue", "downloading", "canceled", "canceled"});
    QTest::newRow("during a resume") << true
                                     << QStringList(
                                            {"inQueue", "downloading", "inQueue", "canceled", "canceled"});
}

void TestDownloadManager::cancel()
{
    QFETCH(bool, resuming);
    QFETCH(QStringList, states);
    auto& slow = m_server->serveBytes("/slow", sampleBytes(60000));
    slow.chunkSize = 1000;
    slow.chunkDelayMs = 20;
    slow.etag = "\"v1\"";
    if (resuming) {
        QVERIFY(writeFileBytes(path("a.flac.partial"), sampleBytes(60000).left(1000)));
        QVERIFY(writeFileBytes(path("a.flac.partial.meta"), "\"v1\"\n60000\n"));
    }
    // With a single place the second job can start only if the cancelled task gives up its own.
    m_manager->setMaxConcurrentDownloads(1);
    m_manager->addJob(job("/slow", "a.flac"));
    m_manager->addJob(job("/f", "b.flac"));
    // In the resuming row the file starts out with 1000 bytes, so 3000 proves that the ranged
    // answer is already being appended.
    QTRY_VERIFY(QFileInfo(path("a.flac.partial")).size() >= 3000);

    m_recorder->tasks[0]->cancel();
    QTRY_VERIFY(m_recorder->ended(0));
    // ended() is satisfied by the first "canceled", while the expected list has two. The second
    // may come later, hence another wait.
    QTRY_COMPARE(m_recorder->reportedNames(0), states);
    // A cancel throws the received bytes away, where a pause or a dropped connection keeps them.
    QVERIFY(!QFile::exists(path("a.flac.partial")));
    QVERIFY(!QFile::exists(path("a.flac")));
    // The freed place goes to the waiting job.
    QTRY_VERIFY(m_recorder->count() == 2 && m_recorder->ended(1));
    QCOMPARE(readFileBytes(path("b.flac")), m_source);
}

void TestDownloadManager::cancelWhilePausedIsNotRestarted()
{
    auto& slow = m_server->serveBytes("/slow", sampleBytes(60000));
    slow.chunkSize = 1000;
    slow.chunkDelayMs = 20;
    m_manager->addJob(job("/slow", "a.flac"));
    QTRY_VERIFY(QFileInfo(path("a.flac.partial")).size() > 0);
    m_manager->pauseAllTasks();
    m_recorder->tasks[0]->cancel();
    // A paused task gives up its place when cancelled, without waiting for a resume.
    QTRY_VERIFY(m_manager->runningTasks().isEmpty());
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::canceled);
    // Taken once the task has left the running list, so any later increase would come from the
    // resume.
    const int requests = m_server->requests("/slow").size();
    m_manager->resumeAllTasks();
    QTest::qWait(100);
    QCOMPARE(m_server->requests("/slow").size(), requests);
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::canceled);
    QVERIFY(!QFile::exists(path("a.flac.partial")));
}

void TestDownloadManager::clearAllCancelsEverything_data()
{
    QTest::addColumn<bool>("pausedFirst");
    QTest::newRow("while running") << false;
    QTest::newRow("while paused") << true;
}

void TestDownloadManager::clearAllCancelsEverything()
{
    QFETCH(bool, pausedFirst);
    auto& slow = m_server->serveBytes("/slow", sampleBytes(60000));
    slow.chunkSize = 1000;
    slow.chunkDelayMs = 20;
    for (int i = 0; i < 4; ++i)
        m_manager->addJob(job("/slow", QStringLiteral("%1.flac").arg(i)));
    // Only the first two of the four jobs start under the default limit, so two partial files are
    // all there is to wait for.
    QTRY_VERIFY(QFileInfo(path("0.flac.partial")).size() > 0 && QFileInfo(path("1.flac.partial")).size() > 0);
    if (pausedFirst)
        m_manager->pauseAllTasks();

    // The lists are empty and the pause is lifted as soon as this returns. The tasks themselves
    // wind down afterwards, which is why their reports and the removal of their partial files are
    // waited for.
    m_manager->clearAll();
    QVERIFY(m_manager->queue().isEmpty());
    QVERIFY(m_manager->runningTasks().isEmpty());
    QVERIFY(!m_manager->isPaused());
    for (int i = 0; i < 2; ++i) {
        QTRY_VERIFY(m_recorder->ended(i));
        QCOMPARE(m_recorder->reported.value(m_recorder->tasks[i].get()).last(), DownloadState::canceled);
        QCOMPARE(m_recorder->tasks[i]->state(), DownloadState::canceled);
        QTRY_VERIFY(!QFile::exists(path(QStringLiteral("%1.flac.partial").arg(i))));
    }
    // A new job starts at once.
    m_manager->addJob(job("/f", "new.flac"));
    // Index 2 belongs to the new job. The two jobs that were still queued never became tasks, and
    // neither the old tasks nor the earlier pause holds this one back.
    QCOMPARE(m_recorder->count(), 3);
    QTRY_VERIFY(m_recorder->ended(2));
    QCOMPARE(readFileBytes(path("new.flac")), m_source);
}

void TestDownloadManager::getTaskFindsOnlyRunningJobs()
{
    // The first two tasks have to be still running when they are looked up, so their requests are
    // left without an answer.
    m_server->route("/f").stall = TestServer::Stall::BeforeHeaders;
    m_manager->setTuning({60000, {5}, 3});
    m_manager->setMaxConcurrentDownloads(2);
    m_manager->addJob(job("/f", "g.pdf", "g"));
    m_manager->addJob(job("/f", "t1.flac", "t1"));
    m_manager->addJob(job("/f", "t2.flac", "t2"));

    const auto found = m_manager->getTask("t1");
    QVERIFY(found);
    QCOMPARE(found->job().path, path("t1.flac"));
    // The job is known to the manager but has no task yet, so the lookup gives null, just as for a
    // key that was never used.
    QVERIFY(!m_manager->getTask("t2")); // still queued
    QVERIFY(!m_manager->getTask("t9"));
}

void TestDownloadManager::unfetchableAddressFailsAtOnce_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("ftp") << "ftp://127.0.0.1/f";
    QTest::newRow("qrc") << "qrc:/f";
    QTest::newRow("no scheme") << "/f";
}

void TestDownloadManager::unfetchableAddressFailsAtOnce()
{
    QFETCH(QString, url);
    DownloadJob j = job("/f", "a.flac");
    j.url = url;
    m_manager->addJob(j);
    QTRY_VERIFY(m_recorder->ended(0));
    // The refusal takes the ordinary path: a task is made, starts and fails, so whoever follows
    // the state stream gets an end as for other failures.
    QCOMPARE(m_recorder->reportedNames(0), QStringList({"inQueue", "downloading", "failed"}));
    QVERIFY(m_log->contains("Download address is not http or https"));
    QVERIFY(!QFile::exists(path("a.flac")));
    QVERIFY(!QFile::exists(path("a.flac.partial")));
}

void TestDownloadManager::fileSystemFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("folder removed before the answer") << "removed";
    QTest::newRow("disk full") << "full";
}

void TestDownloadManager::fileSystemFailures()
{
    QFETCH(QString, fault);
    // In the "missing" row nothing creates the "sub" folder, so the partial file cannot be opened.
    DownloadJob j = job("/f", "sub/a.flac");
    if (fault == "removed") {
        QVERIFY(QDir().mkpath(path("sub")));
        // The folder exists when the job is added and goes when the request arrives, which lets
        // the first look at the disk succeed and a later step fail.
        connect(m_server.get(), &TestServer::requestReceived, this,
                [this] { QDir(path("sub")).removeRecursively(); });
    }
    if (fault == "full") {
        if (!QFile::exists("/dev/full"))
            QSKIP("needs /dev/full");
        QVERIFY(QDir().mkpath(path("sub")));
        // Every write to the partial file fails with "no space left on device": the resume's
        // append, then the fresh transfer's.
        QVERIFY(QFile::link("/dev/full", path("sub/a.flac.partial")));
        // With this record a resume is tried first, so the failing write is met on both ways of
        // writing.
        QVERIFY(writeFileBytes(path("sub/a.flac.partial.meta"), "\"v1\"\n5000\n"));
        m_server->route("/f").etag = "\"v1\"";
    }
    m_manager->addJob(j);
    QTRY_VERIFY(m_recorder->ended(0));
    QCOMPARE(m_recorder->reportedNames(0).last(), QString("failed"));
    QVERIFY(!QFile::exists(path("sub/a.flac")));
    // Asks about the link itself. QFile::exists would follow it to /dev/full and so could not tell
    // whether the link is still there.
    QVERIFY(!QFileInfo(path("sub/a.flac.partial")).isSymLink());
    // At least one, as a row that fails first in the resume and then in the fresh transfer may log
    // more than one.
    QVERIFY(m_log->count("Download failed", LogLevel::Severe) >= 1);
}

void TestDownloadManager::renameIsRetried_data()
{
    QTest::addColumn<bool>("freedInTime");
    QTest::newRow("target freed after the first failure") << true;
    QTest::newRow("target never freed") << false;
}

void TestDownloadManager::renameIsRetried()
{
    QFETCH(bool, freedInTime);
    // A non-empty folder where the file should go makes the rename fail, like a file held open
    // by a scanner on Windows.
    QVERIFY(writeFileBytes(path("a.flac/held"), "x"));
    // Clears the way at the moment the first failure is logged, before the next try, so the number
    // of retries does not hang on timing.
    auto trigger = std::make_shared<LogTrigger>("Rename failed, retrying",
                                                [this] { QDir(path("a.flac")).removeRecursively(); });
    if (freedInTime)
        LogHub::instance().addSink(trigger);
    m_manager->addJob(job("/f", "a.flac"));
    QTRY_VERIFY(m_recorder->ended(0));
    // Taken out before the comparisons, because a failing one returns from the test at once and
    // the hub outlives it, with an action that points to this object.
    LogHub::instance().removeSink(trigger);
    if (freedInTime) {
        QCOMPARE(m_recorder->reportedNames(0).last(), QString("finished"));
        QCOMPARE(readFileBytes(path("a.flac")), m_source);
        QCOMPARE(m_log->count("Rename failed, retrying"), 1);
    } else {
        QCOMPARE(m_recorder->reportedNames(0).last(), QString("failed"));
        // One line for each of the three delays set in init(). After the last try fails too, the
        // task fails, and the partial file goes although it was complete.
        QCOMPARE(m_log->count("Rename failed, retrying"), 3);
        QVERIFY(QFileInfo(path("a.flac")).isDir());
        QVERIFY(!QFile::exists(path("a.flac.partial")));
    }
}

void TestDownloadManager::bandwidthLimit_data()
{
    QTest::addColumn<int>("transfers");
    QTest::newRow("one transfer") << 1;
    QTest::newRow("three share the limit") << 3;
}

// Over loopback the files would arrive in milliseconds; under a limit of 1 MB/s for all
// transfers together they take at least as long as the limit allows (less the bucket's burst),
// and arrive whole.
void TestDownloadManager::bandwidthLimit()
{
    QFETCH(int, transfers);
    const qint64 limit = 1'000'000;
    // Shared out among the transfers: one of 1,500,000 bytes or three of 500,000. The expected
    // time is the same for both rows only if the limit holds for all together; a limit per
    // transfer would let three finish in a third of it.
    const int total = 1'500'000;
    m_manager->setMaxConcurrentDownloads(transfers);
    m_manager->setBandwidthLimit(limit);
    QList<QByteArray> bodies;
    QElapsedTimer elapsed;
    // Started before the first job, as each transfer begins within its addJob.
    elapsed.start();
    for (int i = 0; i < transfers; ++i) {
        // A different seed for each transfer, so that bytes ending up in the wrong file would
        // show.
        bodies << sampleBytes(total / transfers, i + 2);
        m_server->serveBytes(QString("/limited%1").arg(i), bodies.last());
        m_manager->addJob(job(QString("/limited%1").arg(i), QString("limited%1.bin").arg(i)));
    }
    QCOMPARE(m_manager->runningTasks().size(), transfers);
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->runningTasks().isEmpty(), 30000);
    const qint64 ms = elapsed.elapsed();
    for (int i = 0; i < transfers; ++i) {
        QCOMPARE(m_recorder->reportedNames(i), QStringList({"inQueue", "downloading", "finished"}));
        QVERIFY(readFileBytes(path(QString("limited%1.bin").arg(i))) == bodies[i]);
    }
    // A tenth of the limit, 100,000 bytes, may pass without waiting. That leaves 1,400,000 bytes
    // at 1,000,000 per second, so at least 1400 ms. Only the lower bound is tested, so a slow
    // machine does not break it.
    const qint64 burst = limit / 10;
    QVERIFY2(ms >= (total - burst) * 1000 / limit,
             qPrintable(QString("%1 bytes in %2 ms").arg(total).arg(ms)));
}

void TestDownloadManager::liftingTheLimitActsOnRunningTransfers()
{
    // At 20 kB/s this file would take two and a half minutes.
    const QByteArray body = sampleBytes(3'000'000, 9);
    m_server->serveBytes("/big", body);
    m_manager->setBandwidthLimit(20'000);
    m_manager->addJob(job("/big", "big.bin"));
    // Waits until data is flowing under the low limit, so that the change meets a transfer in
    // progress and not one yet to start.
    QTRY_VERIFY(m_recorder->count() == 1 && m_recorder->tasks[0]->bytesReceived() > 0);
    // Shows that the low limit was in force: unthrottled, much more could have arrived over
    // loopback.
    QVERIFY(m_recorder->tasks[0]->bytesReceived() < 1'000'000);
    // An empty optional means no limit at all.
    m_manager->setBandwidthLimit(std::nullopt);
    // Thirty seconds is a fifth of what the old limit would need, so the transfer ends in time
    // only if the change reached it.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(0), 30000);
    QCOMPARE(m_recorder->tasks[0]->state(), DownloadState::finished);
    QVERIFY(readFileBytes(path("big.bin")) == body);
}

// Runs the tests with a QCoreApplication: an event loop for network and timers, but no display
// needed. The moc file is included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestDownloadManager)
#include "test_download_manager.moc"
