#include "core/config/app_config.h"
#include "core/errors.h"
#include "core/storage/local_store.h"
#include "services/database/database_service_impl.h"
#include "services/service_fixture.h"
#include "services/startup/startup_service_impl.h"
#include "support/test_utils.h"

#include <QDir>
#include <QtTest>

class TestStartupService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { appState().pendingToken.reset(); }
    void deletesOnlyTopLevelPartialFiles();
    void restoresHistoryAndResetsStates_data();
    void restoresHistoryAndResetsStates();
    void tokenOfTheCommandLineIsTakenInOnce();
    void storeThatCannotBeWrittenFailsTheStart();
    void runQueuedWhileTheHistoryIsReadComesAfterIt();
    void unreadableHistoryIsNeverWrittenOver();
    void queueStartedWhileTheHistoryIsReadTakesItsUnfinishedAlbums();
};

void TestStartupService::deletesOnlyTopLevelPartialFiles()
{
    ServiceFixture f;
    StartupServiceImpl startup(f.database, f.service);
    const QString folder = f.dir.filePath(QStringLiteral("original"));
    QVERIFY(writeFileBytes(folder + "/a.flac.partial", "a"));
    QVERIFY(writeFileBytes(folder + "/b.flac", "b"));
    QVERIFY(writeFileBytes(folder + "/x/c.partial", "c"));
    awaitTask(startup.deletePartialFiles(folder));
    QVERIFY(!QFileInfo::exists(folder + "/a.flac.partial"));
    QVERIFY(QFileInfo::exists(folder + "/b.flac"));
    QVERIFY(QFileInfo::exists(folder + "/x/c.partial"));
    awaitTask(startup.deletePartialFiles(f.dir.filePath(QStringLiteral("missing")))); // nothing to do
}

void TestStartupService::restoresHistoryAndResetsStates_data()
{
    // Without a window, a finished album stays stored unread; its folder is cleaned all the same.
    QTest::addColumn<bool>("keepSettled");
    QTest::newRow("window") << false;
    QTest::newRow("without a window") << true;
}

void TestStartupService::restoresHistoryAndResetsStates()
{
    QFETCH(bool, keepSettled);
    ServiceFixture f;
    f.database->keepSettledAlbumsStored(keepSettled);
    auto withFolder = std::make_shared<AlbumModel>();
    withFolder->id = QStringLiteral("a1");
    withFolder->title = QStringLiteral("With folder");
    withFolder->currentState = ProductState::inprogress;
    withFolder->downloadFolder = f.dir.filePath(QStringLiteral("orig"));
    // A partial file with its record is resumed; one without, or a record alone, is a leftover.
    const QString orig = *withFolder->downloadFolder;
    QVERIFY(writeFileBytes(orig + "/t.flac.partial", "x"));
    QVERIFY(writeFileBytes(orig + "/t.flac.partial.meta", "\"v1\"\n5000\n"));
    QVERIFY(writeFileBytes(orig + "/s.flac.partial", "x"));
    QVERIFY(writeFileBytes(orig + "/o.flac.partial.meta", "\"v1\"\n5000\n"));
    for (ProductState s : {ProductState::downloading, ProductState::finished, ProductState::converting}) {
        auto t = std::make_shared<TrackModel>();
        t->trackId = QString::number(int(s));
        t->trackOriginalTitle = QStringLiteral("t");
        t->currentState = s;
        withFolder->tracks.push_back(t);
    }
    auto withoutFolder = std::make_shared<AlbumModel>();
    withoutFolder->id = QStringLiteral("a2");
    withoutFolder->title = QStringLiteral("Without folder");
    withoutFolder->currentState = ProductState::idle;
    auto idleTrack = std::make_shared<TrackModel>();
    idleTrack->trackId = QStringLiteral("9");
    idleTrack->currentState = ProductState::error;
    withoutFolder->tracks.push_back(idleTrack);
    auto finished = ServiceFixture::finishedAlbum(QStringLiteral("done"));
    finished->downloadFolder = f.dir.filePath(QStringLiteral("done-orig"));
    QVERIFY(writeFileBytes(*finished->downloadFolder + "/u.flac.partial", "x"));
    QVERIFY(writeFileBytes(*finished->downloadFolder + "/u.flac.partial.meta", "\"v1\"\n5000\n"));
    awaitTask(f.database->saveHistory({withFolder, finished, withoutFolder}));

    StartupServiceImpl startup(f.database, f.service);
    QVERIFY(awaitTask(startup.startupCheck()));
    QVERIFY(startup.isReady());
    QVERIFY(awaitTask(startup.whenHistoryRead()));
    auto* queue = f.service->downloadQueue();
    if (!keepSettled) {
        QCOMPARE(queue->at(1)->title, QStringLiteral("done")); // read like the others
        queue->removeAt(1);
    }
    QCOMPARE(f.database->settledAlbumCount(), size_t(keepSettled ? 1 : 0));
    // A finished album downloads nothing more.
    QVERIFY(!QFileInfo::exists(*finished->downloadFolder + "/u.flac.partial"));
    QVERIFY(!QFileInfo::exists(*finished->downloadFolder + "/u.flac.partial.meta"));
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
    QVERIFY(!appState().pendingToken);
    QVERIFY(!f.settings().lastToken);
    awaitTask(f.store->whenFlushed());
    const auto stored =
        nlohmann::ordered_json::parse(f.store->read(QStringLiteral("settings"))->toStdString());
    QVERIFY(stored["lastToken"].is_null());
}

// Running on an empty store that cannot be written would lose every change of the run and
// could later overwrite a good backup: the start-up check fails instead, which a window shows
// as its error dialog and a headless run as its exit status.
void TestStartupService::storeThatCannotBeWrittenFailsTheStart()
{
    ServiceFixture f;
    QVERIFY(writeFileBytes(f.dir.filePath(QStringLiteral("blocked")), "a file where a folder should be"));
    auto store = std::make_shared<LocalStore>(f.dir.filePath(QStringLiteral("blocked/data")));
    store->initialize();
    auto database = std::make_shared<DatabaseServiceImpl>(store, nullptr);
    StartupServiceImpl startup(database, f.service);
    bool ok = true;
    try {
        ok = awaitTask(startup.startupCheck());
    } catch (const FileError&) {
        ok = false;
    }
    QVERIFY(!ok);
}

// The link's album is queued and saved while a long history is still being read: the save
// waits, the history comes first in the queue, and the store ends with both.
void TestStartupService::runQueuedWhileTheHistoryIsReadComesAfterIt()
{
    appState().pendingToken = QStringLiteral("tok");
    ServiceFixture f;
    awaitTask(f.database->saveHistory({ServiceFixture::finishedAlbum(QStringLiteral("h1")),
                                       ServiceFixture::finishedAlbum(QStringLiteral("h2"))}));
    f.serveOneTrackPurchase();
    StartupServiceImpl startup(f.database, f.service);
    BlockedPool pool(f.database->historyReaders());
    QVERIFY(awaitTask(startup.startupCheck()));
    QVERIFY(startup.isReadingHistory());
    f.addToQueue();
    QCOMPARE(f.service->downloadQueue()->count(), 1);
    const QString runAlbum = f.service->downloadQueue()->at(0)->id;
    awaitTask(f.store->whenFlushed());
    QCOMPARE(f.storedAlbumStates().size(), 2); // the save of the queue of one waited

    pool.release();
    QVERIFY(awaitTask(startup.whenHistoryRead()));
    QVERIFY(!startup.isReadingHistory());
    QStringList ids;
    for (const auto& album : f.service->downloadQueue()->albums())
        ids.append(album->id);
    QCOMPARE(ids, (QStringList{"h1", "h2", runAlbum}));
    awaitTask(f.store->whenFlushed());
    QCOMPARE(f.storedAlbumStates().size(), 3);
    QCOMPARE(QString::fromStdString(f.storedAlbum(2)["id"].get<std::string>()), runAlbum);
}

// A history the program cannot read stays in the store as it is, whatever the run queues.
void TestStartupService::unreadableHistoryIsNeverWrittenOver()
{
    appState().pendingToken = QStringLiteral("tok");
    ServiceFixture f;
    const QString unreadable = QStringLiteral(R"({"albums":5})");
    f.store->write(QStringLiteral("history"), unreadable);
    f.serveOneTrackPurchase();
    StartupServiceImpl startup(f.database, f.service);
    QVERIFY(awaitTask(startup.startupCheck()));
    QVERIFY(!awaitTask(startup.whenHistoryRead()));
    f.addToQueue();
    awaitTask(f.service->saveHistory());
    awaitTask(f.store->whenFlushed());
    QCOMPARE(f.store->read(QStringLiteral("history")), std::optional<QString>(unreadable));
}

// The user starts the queue before a long history is in: the history's album that an earlier
// run left unfinished starts too once it arrives, as it would have with the history in first.
void TestStartupService::queueStartedWhileTheHistoryIsReadTakesItsUnfinishedAlbums()
{
    ServiceFixture f;
    f.server.serveBytes(QStringLiteral("/files/11.flac"), randomBytes(40000, 11));
    f.server.serveBytes(QStringLiteral("/files/21.flac"), randomBytes(30000, 21));
    PurchaseBuilder earlier;
    earlier.album(1, "Earlier").track(11, 1, 1).audio(11, f.server.url("/files/11.flac").toString());
    f.intake(replyOf({earlier.build()}), QStringLiteral("earlier"));
    f.addToQueue();
    f.service->downloadQueue()->at(0)->currentState = ProductState::inprogress; // cut short by the last end
    awaitTask(f.service->saveHistory());
    f.service->downloadQueue()->clear(); // the program ends; the store keeps the album

    appState().pendingToken = QStringLiteral("now");
    PurchaseBuilder now;
    now.album(2, "Now").track(21, 2, 1).audio(21, f.server.url("/files/21.flac").toString());
    f.server.serveJson(QStringLiteral("/v4/downloader/info"), replyOf({now.build()}));
    StartupServiceImpl startup(f.database, f.service);
    BlockedPool pool(f.database->historyReaders());
    QVERIFY(awaitTask(startup.startupCheck()));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(startup.isReadingHistory());
    pool.release();
    QVERIFY(awaitTask(startup.whenHistoryRead()));
    QCOMPARE(f.service->downloadQueue()->count(), 2);
    QVERIFY(f.waitForAlbums({ProductState::finished, ProductState::finished}));
    QCOMPARE(f.server.requests(QStringLiteral("/files/11.flac")).size(), 1);
}

QTEST_GUILESS_MAIN(TestStartupService)
#include "test_startup_service.moc"
