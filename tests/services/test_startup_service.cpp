/*
 * Runs the startup service through ServiceFixture, with a store on disk and a local test server,
 * and checks what is left in the files, the queues and appState(). Start-up brings the stored
 * history into the download queue, clears leftover partial files and takes in the purchases of
 * waiting links. The tests pin down how these steps depend on each other: a link waits for the
 * history, each link is asked for once, and a failing store or an unreadable history does not stop
 * the run. The pending token and the link queue belong to the whole process, so the tests share
 * them.
 */
#include "base/config/app_config.h"
#include "base/errors.h"
#include "services/database/database_service_impl.h"
#include "services/service_fixture.h"
#include "services/startup/startup_service_impl.h"
#include "storage/local_store.h"
#include "support/test_utils.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

class TestStartupService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot before each test function. Without it, a token or link left by one
    // test would be taken in by the next.
    void init()
    {
        appState().pendingToken.reset();
        appState().linkQueue.clear();
    }
    void deletesOnlyTopLevelPartialFiles();
    void restoresHistoryAndResetsStates();
    void tokenOfTheCommandLineIsTakenInOnce();
    void storeThatCannotBeWrittenIsReported();
    void linkWaitsForTheHistory();
    void linksArrivingDuringAnIntakeAreEachTakenInOnceInOrder();
    void unreadableHistoryIsNeverWrittenOver();
};

void TestStartupService::deletesOnlyTopLevelPartialFiles()
{
    ServiceFixture f;
    StartupServiceImpl startup(f.database, f.service);
    const QString folder = f.dir.filePath(QStringLiteral("original"));
    QVERIFY(writeFileBytes(folder + "/a.flac.partial", "a"));
    QVERIFY(writeFileBytes(folder + "/b.flac", "b"));
    // Matches the .partial ending but lies one folder deeper, so it has to survive: the deletion
    // does not descend.
    QVERIFY(writeFileBytes(folder + "/x/c.partial", "c"));
    awaitTask(startup.deletePartialFiles(folder));
    QVERIFY(!QFileInfo::exists(folder + "/a.flac.partial"));
    QVERIFY(QFileInfo::exists(folder + "/b.flac"));
    QVERIFY(QFileInfo::exists(folder + "/x/c.partial"));
    awaitTask(startup.deletePartialFiles(f.dir.filePath(QStringLiteral("missing")))); // nothing to do
}

void TestStartupService::restoresHistoryAndResetsStates()
{
    ServiceFixture f;
    auto withFolder = std::make_shared<AlbumModel>();
    withFolder->id = QStringLiteral("a1");
    withFolder->title = QStringLiteral("With folder");
    withFolder->currentState = ProductState::inprogress;
    withFolder->downloadFolder = f.dir.filePath(QStringLiteral("orig"));
    // A partial file with its record is resumed; one without, or a record alone, is a leftover.
    const QString orig = *withFolder->downloadFolder;
    QVERIFY(writeFileBytes(orig + "/t.flac.partial", "x"));
    // The record carries the partial file's full name plus .meta, which is what ties the two
    // together: t has both, s has only the partial file, o only the record.
    QVERIFY(writeFileBytes(orig + "/t.flac.partial.meta", "\"v1\"\n5000\n"));
    QVERIFY(writeFileBytes(orig + "/s.flac.partial", "x"));
    QVERIFY(writeFileBytes(orig + "/o.flac.partial.meta", "\"v1\"\n5000\n"));
    // The order fixes the indexes used in the checks below: tracks[0] was downloading, tracks[1]
    // is finished and tracks[2] was converting.
    for (ProductState s : {ProductState::downloading, ProductState::finished, ProductState::converting}) {
        auto t = std::make_shared<TrackModel>();
        t->trackId = QString::number(int(s));
        t->trackOriginalTitle = QStringLiteral("t");
        t->currentState = s;
        withFolder->tracks.push_back(t);
    }
    // An original whose name was taken has a folder of its own, cleaned by the same rule.
    const QString own = orig + QStringLiteral("/own");
    // Only the track names this folder, so the clean-up has to visit the folders of the tracks as
    // well as the album's. There n has its record and stays, while m has none and goes.
    withFolder->tracks[0]->downloadFolder = own;
    QVERIFY(writeFileBytes(own + "/n.flac.partial", "x"));
    QVERIFY(writeFileBytes(own + "/n.flac.partial.meta", "\"v1\"\n5000\n"));
    QVERIFY(writeFileBytes(own + "/m.flac.partial", "x"));
    auto withoutFolder = std::make_shared<AlbumModel>();
    // This album never gets a download folder, so the clean-up also has to cope with an unset one.
    withoutFolder->id = QStringLiteral("a2");
    withoutFolder->title = QStringLiteral("Without folder");
    withoutFolder->currentState = ProductState::idle;
    auto idleTrack = std::make_shared<TrackModel>();
    idleTrack->trackId = QStringLiteral("9");
    // An error is a result and not work in progress, so it has to come back unchanged, while
    // downloading and converting fall back to idle.
    idleTrack->currentState = ProductState::error;
    withoutFolder->tracks.push_back(idleTrack);
    auto finished = ServiceFixture::finishedAlbum(QStringLiteral("done"));
    finished->downloadFolder = f.dir.filePath(QStringLiteral("done-orig"));
    // This is a complete pair of partial file and record, which an unfinished album would keep.
    // Because the album is finished, both halves have to go, here and in the track's own folder.
    QVERIFY(writeFileBytes(*finished->downloadFolder + "/u.flac.partial", "x"));
    QVERIFY(writeFileBytes(*finished->downloadFolder + "/u.flac.partial.meta", "\"v1\"\n5000\n"));
    const QString finishedOwn = *finished->downloadFolder + QStringLiteral("/own");
    auto finishedTrack = std::make_shared<TrackModel>();
    finishedTrack->trackId = QStringLiteral("77");
    finishedTrack->currentState = ProductState::finished;
    finishedTrack->downloadFolder = finishedOwn;
    finished->tracks.push_back(finishedTrack);
    QVERIFY(writeFileBytes(finishedOwn + "/v.flac.partial", "x"));
    QVERIFY(writeFileBytes(finishedOwn + "/v.flac.partial.meta", "\"v1\"\n5000\n"));
    // The finished album is saved in the middle, so that its place at index 1 after the start
    // shows that the order was kept.
    awaitTask(f.database->saveHistory({withFolder, finished, withoutFolder}));

    StartupServiceImpl startup(f.database, f.service);
    QVERIFY(awaitTask(startup.startupCheck()));
    // Tells whether the history could be read, which startupCheck() does not: that one also gives
    // true for an unreadable history.
    QVERIFY(awaitTask(startup.whenHistoryRead()));
    QVERIFY(startup.isReady());
    auto* queue = f.service->downloadQueue();
    QCOMPARE(queue->at(1)->title, QStringLiteral("done"));
    // Removed once its title is checked, which moves the album without a folder from index 2 to
    // index 1 for the checks below.
    queue->removeAt(1);
    // A finished album downloads nothing more.
    QVERIFY(!QFileInfo::exists(*finished->downloadFolder + "/u.flac.partial"));
    QVERIFY(!QFileInfo::exists(*finished->downloadFolder + "/u.flac.partial.meta"));
    QVERIFY(!QFileInfo::exists(finishedOwn + "/v.flac.partial"));
    QVERIFY(!QFileInfo::exists(finishedOwn + "/v.flac.partial.meta"));
    QCOMPARE(queue->count(), 2);
    QCOMPARE(queue->at(0)->title, QStringLiteral("With folder"));
    QCOMPARE(queue->at(0)->currentState, ProductState::idle);
    QCOMPARE(queue->at(0)->tracks[0]->currentState, ProductState::idle); // was downloading
    QCOMPARE(queue->at(0)->tracks[1]->currentState, ProductState::finished);
    QCOMPARE(queue->at(0)->tracks[2]->currentState, ProductState::idle);
    QCOMPARE(queue->at(1)->tracks[0]->currentState, ProductState::error);
    QVERIFY(QFileInfo::exists(orig + "/t.flac.partial"));
    QVERIFY(QFileInfo::exists(orig + "/t.flac.partial.meta"));
    QVERIFY(!QFileInfo::exists(orig + "/s.flac.partial"));
    QVERIFY(!QFileInfo::exists(orig + "/o.flac.partial.meta"));
    QVERIFY(QFileInfo::exists(own + "/n.flac.partial"));
    QVERIFY(QFileInfo::exists(own + "/n.flac.partial.meta"));
    QVERIFY(!QFileInfo::exists(own + "/m.flac.partial"));
    QCOMPARE(f.service->queuedCount(), 2);
    QVERIFY(f.server.requests().isEmpty()); // no token, no purchase request
}

void TestStartupService::tokenOfTheCommandLineIsTakenInOnce()
{
    appState().pendingToken = QStringLiteral("tok");
    ServiceFixture f; // reads the settings: lastToken takes the pending token
    QCOMPARE(f.settings().lastToken, std::optional<QString>("tok"));
    f.serveOneTrackPurchase();
    StartupServiceImpl startup(f.database, f.service);
    QVERIFY(awaitTask(startup.startupCheck()));
    QCOMPARE(f.server.requests(QStringLiteral("/v4/downloader/info")).size(), 1);
    QCOMPARE(f.service->awaitingQueue()->count(), 1);
    // The token has to be gone from the app state, from the settings in memory and, once flushed,
    // from the settings on disk; otherwise a later start would find it again.
    QVERIFY(!appState().pendingToken);
    QVERIFY(!f.settings().lastToken);
    awaitTask(f.store->whenFlushed());
    const auto stored =
        nlohmann::ordered_json::parse(f.store->read(QStringLiteral("settings"))->toStdString());
    // The entry is kept with the value null and not left out; operator[] on a const JSON object
    // needs the key to exist.
    QVERIFY(stored["lastToken"].is_null());
}

// Two links reach the program while the purchase of the first is being taken in; then one more
// once it is ready. Each purchase arrives once, in the order of the links.
void TestStartupService::linksArrivingDuringAnIntakeAreEachTakenInOnceInOrder()
{
    ServiceFixture f;
    StartupServiceImpl startup(f.database, f.service);
    QStringList asked;
    // Each answer is a purchase titled with its token, so titles and tokens can be compared
    // directly. The token is appended first, so the ids differ: the first request gives album 1
    // with track 10, the second album 2 with track 20.
    f.server.serveHandler(QStringLiteral("/v4/downloader/info"), [&](const TestServer::Request& request) {
        const QString token = request.query.queryItemValue(QStringLiteral("token[]"));
        asked.append(token);
        if (token == QLatin1String("first")) { // as the listener does for each link
            for (const char* later : {"second", "third"}) {
                // The second pass overwrites the pending token with "third", while the link queue
                // holds both. An intake that went by the pending token alone would lose "second".
                appState().pendingToken = QString::fromLatin1(later);
                appState().linkQueue.push_back(QString::fromLatin1(later));
                // Called while the request for "first" is still unanswered, so this must not start
                // another intake beside the running one.
                startup.takeInQueuedLinks();
            }
        }
        PurchaseBuilder b(token);
        b.album(asked.size(), token)
            .track(asked.size() * 10, asked.size(), 1)
            .audio(asked.size() * 10, "http://x/1");
        return TestServer::Response{200, {{"Content-Type", "application/json"}}, replyOf({b.build()})};
    });
    appState().pendingToken = QStringLiteral("first");
    appState().linkQueue.push_back(QStringLiteral("first"));
    QVERIFY(awaitTask(startup.startupCheck()));
    // Checked without waiting: startupCheck() ends only after the links that came in during the
    // intake have been asked for as well.
    QCOMPARE(asked, (QStringList{"first", "second", "third"}));

    appState().linkQueue.push_back(QStringLiteral("fourth"));
    startup.takeInQueuedLinks();
    // takeInQueuedLinks() hands back no task to await, so the event loop is run until the fourth
    // album shows up or the macro's time limit passes.
    QTRY_COMPARE(f.service->awaitingQueue()->count(), 4);
    QCOMPARE(asked, (QStringList{"first", "second", "third", "fourth"}));
    QStringList titles;
    for (const auto& album : f.service->awaitingQueue()->albums())
        titles.append(album->title);
    QCOMPARE(titles, asked);
    QVERIFY(appState().linkQueue.empty());
    QVERIFY(!appState().pendingToken);
}

// A store that cannot be written does not stop the run: it is reported, once, with its cause,
// and the run goes on (the window says so, a headless run ends with its own status).
void TestStartupService::storeThatCannotBeWrittenIsReported()
{
    ServiceFixture f;
    QVERIFY(writeFileBytes(f.dir.filePath(QStringLiteral("blocked")), "a file where a folder should be"));
    // The data folder would lie below a plain file, so it cannot be created and writing to the
    // store fails with the system's "not a directory".
    auto store = std::make_shared<LocalStore>(f.dir.filePath(QStringLiteral("blocked/data")));
    store->initialize();
    auto database = std::make_shared<DatabaseServiceImpl>(store, nullptr);
    // Connected before start-up runs, so that a failure reported during it is counted.
    QSignalSpy failed(database.get(), &DatabaseService::storeWriteFailed);
    StartupServiceImpl startup(database, f.service);
    QVERIFY(awaitTask(startup.startupCheck()));
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("not a directory"));
    // The signal is gone once emitted; storeFailure() keeps the cause for whoever asks later.
    QCOMPARE(database->storeFailure(), std::optional(QStringLiteral("not a directory")));
}

// The link's albums are saved together with the history, so its intake waits for the history
// to be in the queue, which comes first; the store ends with both.
void TestStartupService::linkWaitsForTheHistory()
{
    appState().pendingToken = QStringLiteral("tok");
    ServiceFixture f;
    awaitTask(f.database->saveHistory({ServiceFixture::finishedAlbum(QStringLiteral("h1")),
                                       ServiceFixture::finishedAlbum(QStringLiteral("h2"))}));
    f.serveOneTrackPurchase();
    StartupServiceImpl startup(f.database, f.service);
    // Holds up the pool that reads the history until release(), so the test decides when the
    // history arrives.
    BlockedPool pool(f.database->historyReaders());
    bool checked = false;
    // The pointers are passed as parameters and not captured: a coroutine copies its parameters
    // into its frame, whereas captures live in the lambda object, a temporary that is gone after
    // this statement. The task is kept in a variable so that it can run on while the test goes
    // ahead.
    auto check = [](StartupServiceImpl* startup, bool* done) -> QCoro::Task<> {
        co_await startup->startupCheck();
        *done = true;
    }(&startup, &checked);
    // Runs the event loop for 100 ms, in which an intake that did not wait for the history would
    // send its request.
    QTest::qWait(100);
    QVERIFY(!checked);
    QVERIFY(f.server.requests(QStringLiteral("/v4/downloader/info")).isEmpty());
    QVERIFY(!startup.isReady()); // a link handed over meanwhile waits too
    pool.release();
    QTRY_VERIFY(checked);
    QVERIFY(startup.isReady());
    QCOMPARE(f.server.requests(QStringLiteral("/v4/downloader/info")).size(), 1);
    f.addToQueue();
    QStringList ids;
    for (const auto& album : f.service->downloadQueue()->albums())
        ids.append(album->id);
    QCOMPARE(ids.size(), 3);
    // The stored albums keep the front places and the link's album comes third, although its token
    // was pending before the history was read.
    QCOMPARE(ids.mid(0, 2), (QStringList{"h1", "h2"}));
    // Queued albums are on disk once the queue change is done, without waiting for the interval.
    QVERIFY(readFileBytes(f.store->mainPath()).contains(ids[2].toUtf8()));
    QCOMPARE(f.storedAlbumStates().size(), 3);
    QCOMPARE(QString::fromStdString(f.storedAlbum(2)["id"].get<std::string>()), ids[2]);
}

// A history the program cannot read stays in the store as it is, whatever the run queues.
void TestStartupService::unreadableHistoryIsNeverWrittenOver()
{
    appState().pendingToken = QStringLiteral("tok");
    ServiceFixture f;
    // This parses as JSON, but "albums" is a number where a list of albums belongs, so the failure
    // comes from the content and not from the syntax.
    const QString unreadable = QStringLiteral(R"({"albums":5})");
    f.store->write(QStringLiteral("history"), unreadable);
    f.serveOneTrackPurchase();
    StartupServiceImpl startup(f.database, f.service);
    QVERIFY(awaitTask(startup.startupCheck()));
    QVERIFY(!awaitTask(startup.whenHistoryRead()));
    // Two occasions to save follow, the queue change and the explicit saveHistory(). The flush
    // after them makes sure that nothing is still pending when the entry is compared.
    f.addToQueue();
    awaitTask(f.service->saveHistory());
    awaitTask(f.store->whenFlushed());
    QCOMPARE(f.store->read(QStringLiteral("history")), std::optional<QString>(unreadable));
}

QTEST_GUILESS_MAIN(TestStartupService)
#include "test_startup_service.moc"
