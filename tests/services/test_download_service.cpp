/*
 * Drives the download service through whole runs against a local test server and checks queues,
 * files on disk, stored history, analytics steps and the requests the server saw. Most tests
 * follow one path: PurchaseBuilder makes a store reply, intake puts its albums in the awaiting
 * queue, addToQueue moves them to the download queue, downloadProducts starts the transfers and
 * waitForAlbums waits for the album states. Routes, settings and failure switches have to be set
 * before the step that uses them. A test that needs the service makes its own ServiceFixture, so
 * no queue or folder carries over to the next. Work goes on in the background, so what may settle
 * after an album's state is polled with the QTRY macros.
 */
#include "model/album_state.h"
#include "model/naming.h"
#include "services/service_fixture.h"
#include "support/test_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

// One album "Songs" (store id 1) of two tracks on disc 1 with a cover and a booklet, served.
QByteArray serveOneAlbum(TestServer& server, const QString& token = QStringLiteral("tok"))
{
    // Sizes and seeds matter to the callers. The same two arguments to randomBytes give the same
    // bytes, so goodieAndCoverAreRetried rebuilds the cover and booklet to compare them, and
    // albumCompletes counts on a booklet of 5000 bytes. The 40000 bytes of track 11 also set how
    // long a throttled transfer lasts.
    server.serveBytes(QStringLiteral("/files/11.flac"), randomBytes(40000, 11));
    server.serveBytes(QStringLiteral("/files/12.flac"), randomBytes(30000, 12));
    server.serveBytes(QStringLiteral("/img/cover.jpg"), randomBytes(2000, 1));
    server.serveBytes(QStringLiteral("/goodies/booklet.pdf"), randomBytes(5000, 2));
    // The address carries a query that the route above was registered without: the server finds a
    // route by path alone and keeps the query with the request, where tests can read it back.
    const json goodies =
        json::array({json{{"id", 55},
                          {"file_format_id", 21},
                          {"name", "Booklet"},
                          {"description", "Digital Booklet"},
                          {"url", server.url("/goodies/booklet.pdf?sig=g").toString().toStdString()},
                          {"original_url", nullptr}}});
    // Only the reply is returned, nothing is taken in yet. A caller can therefore slow a route
    // down first, or hand the same reply in several times to get several albums from one store
    // album.
    PurchaseBuilder b(token);
    b.album(1, QStringLiteral("Songs"), server.url(QStringLiteral("/img/cover.jpg")).toString(), goodies)
        .track(11, 1, 1)
        .track(12, 1, 2)
        .audio(11, server.url(QStringLiteral("/files/11.flac?sig=a")).toString(), "audio/flac", "tt-11")
        .audio(12, server.url(QStringLiteral("/files/12.flac?sig=b")).toString(), "audio/flac", "tt-12");
    return replyOf({b.build()});
}

// Serves `body` after answering the first `failures` requests with 503 and, unless empty, the
// Retry-After value given.
TestServer::Handler unavailableAtFirst(QByteArray body, int failures, QByteArray retryAfter)
{
    // The count lives behind a shared pointer because the handler is a copyable function object:
    // copies of it count down together, and the lambda can change the number without being
    // mutable. With failures = 2 the first two requests get 503 and the third gets the body.
    auto left = std::make_shared<int>(failures);
    return [body, left, retryAfter](const TestServer::Request&) {
        if (*left > 0) {
            --*left;
            TestServer::Response busy{503, {}, "busy"};
            if (!retryAfter.isEmpty())
                busy.headers.emplaceBack("Retry-After", retryAfter);
            return busy;
        }
        return TestServer::Response{200, {}, body};
    };
}

// Gives the steps analytics recorded for one track, in the order they came and with the track id
// cut off: for "11", "Downloading/Done/11" loses three characters and becomes "Downloading/Done".
// Matching the slash along with the id keeps track "1" from picking up the steps of track "11".
QStringList stepsOf(const RecordingAnalytics& analytics, const QString& trackId)
{
    QStringList steps;
    for (const QString& s : analytics.steps) {
        if (s.endsWith(QLatin1Char('/') + trackId))
            steps.append(s.chopped(trackId.size() + 1));
    }
    return steps;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row. A new
// test needs its declaration here, or it is never run.
class TestDownloadService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void intakeBuildsAlbums();
    void cdCount_data();
    void cdCount();
    void intakeFailures_data();
    void intakeFailures();
    void sameTokenTwiceGivesTwoEntries();
    void removingLastTrackOrDiscRemovesAlbum();
    void firstFormatChoiceAppliesToAllWaitingAlbums();
    void addToQueue();
    void addToQueueRefusesUnwritableFolder();
    void addingToAQueueSerialisesOnlyTheNewAlbum();
    void onlyStoredRolesMarkAnAlbumChanged_data();
    void onlyStoredRolesMarkAnAlbumChanged();
    void albumCompletes();
    void albumLoudnessIsTaggedOnceEveryTrackIsDone();
    void trackFailsThreeTimesThenRetryAlbumOnce();
    void retryGoesOnWithoutFreshAddress();
    void goodieAndCoverAreRetried_data();
    void goodieAndCoverAreRetried();
    void retryRunsSoonWithItsFreshAddress();
    void staticGoodieAddressIsCompleted();
    void failedStepMakesTheTracksErrors_data();
    void failedStepMakesTheTracksErrors();
    void sameStoreAlbumTwiceThrottles();
    void bandwidthLimitIsStoredAndApplied();
    void resetStateAfterRestartFetchesOnlyUnfinished();
    void albumStatePrecedence_data();
    void albumStatePrecedence();
    void foreignDownloadFolderIsNeverDeleted();
    void namelessAlbumLeavesTheUsersFilesAlone();
    void oversizedCoverIsSkipped_data();
    void oversizedCoverIsSkipped();
    void albumWhoseFolderCannotBeMadeFailsAlone();
    void trackWithoutAddressIsAnError();
    void itemsOfOneAlbumNeverShareAFile_data();
    void itemsOfOneAlbumNeverShareAFile();
    void originalInAFolderOfItsOwnStillFits();
    void removedAlbumStopsAltogether();
    void albumAddedWhilePausedWaitsForResume();
    void sortByTitleIsNumberAware_data();
    void sortByTitleIsNumberAware();
};

void TestDownloadService::intakeBuildsAlbums()
{
    ServiceFixture f;
    PurchaseBuilder b;
    b.album(1, "With audio").album(2, "Without audio");
    // The arguments are track id, album id, position and, if given, disc. Track 13 is thus
    // position 1 of disc 2, which makes cdCount 2 below. Track 21 belongs to album 2 but gets no
    // audio, so album 2 must not reach the queue at all.
    b.track(11, 1, 1).track(12, 1, 2).track(13, 1, 1, 2).track(21, 2, 1);
    b.audio(11, "http://x/11", "audio/alac")
        .audio(12, "http://x/12", "audio/ogg")
        .audio(13, "http://x/13", "audio/mp3");
    f.intake(replyOf({b.build()}));
    auto* queue = f.service->awaitingQueue();
    QCOMPARE(queue->count(), 1);
    const auto album = queue->at(0);
    // The store's album id ends up in zavroId; the model's own id is a different one, made when
    // the album is taken in.
    QCOMPARE(album->zavroId, QStringLiteral("alb-1"));
    QCOMPARE(album->cdCount, 2);
    QCOMPARE(album->tracks.size(), size_t(3));
    QCOMPARE(album->tracks[0]->extension, std::optional<QString>(".m4a"));
    // The extension comes from the audio type of the reply, and audio/ogg ends up as .flac, not
    // .ogg.
    QCOMPARE(album->tracks[1]->extension, std::optional<QString>(".flac"));
    QCOMPARE(album->tracks[2]->extension, std::optional<QString>(".mp3"));
    // Several artists are joined with a bare comma, without a space after it.
    QCOMPARE(album->tracks[0]->trackArtist, std::optional<QString>("Band,Guest"));
    QCOMPARE(album->tracks[0]->selectedFormat, std::optional<QString>("FLAC"));
    QCOMPARE(f.service->awaitingCount(), 1);
    QVERIFY(!f.service->isLoading());
    // The intake is not history: nothing is written.
    awaitTask(f.store->whenFlushed());
    QVERIFY(!f.store->read(QStringLiteral("history")));
    // The token reached the store as the key token[].
    QCOMPARE(f.server.requests(QStringLiteral("/v4/downloader/info")).last().query.queryItemValue("token[]"),
             QStringLiteral("tok"));
}

void TestDownloadService::cdCount_data()
{
    QTest::addColumn<QList<int>>("discs"); // 0: no disc number
    QTest::addColumn<int>("cdCount");
    QTest::newRow("1, 1, 2") << QList<int>{1, 1, 2} << 2;
    QTest::newRow("none") << QList<int>{0, 0} << 1;
    // This row tells the highest disc number from the number of different discs: one track on disc
    // 3 gives 3, not 1. The row above shows the lower bound, as an album without disc numbers
    // still counts one disc.
    QTest::newRow("3 only") << QList<int>{3} << 3;
}

// Builds one album with a track for each entry of the row; an entry of 0 is passed on as an empty
// optional, so that the track has no disc number instead of disc zero.
void TestDownloadService::cdCount()
{
    QFETCH(QList<int>, discs);
    QFETCH(int, cdCount);
    ServiceFixture f;
    PurchaseBuilder b;
    b.album(1, "A");
    for (int i = 0; i < discs.size(); ++i) {
        b.track(100 + i, 1, i + 1, discs[i] ? std::optional<int>(discs[i]) : std::nullopt);
        b.audio(100 + i, "http://x/t");
    }
    f.intake(replyOf({b.build()}));
    QCOMPARE(f.service->awaitingQueue()->at(0)->cdCount, cdCount);
}

void TestDownloadService::intakeFailures_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    PurchaseBuilder good;
    good.album(1, "A").track(11, 1, 1).audio(11, "http://x/11");
    // A token with no albums and no tracks, put behind a good one below. The row expects an empty
    // queue, so one bad token makes the whole reply fail and the albums of the good one are not
    // kept.
    PurchaseBuilder empty(QStringLiteral("second"));
    PurchaseBuilder orphan;
    // Track 11 names album 2 while the token holds album 1 only, so its audio leads to an album
    // that is not there.
    orphan.album(1, "A").track(11, 2, 1).audio(11, "http://x/11");
    QTest::newRow("second token without tracks") << replyOf({good.build(), empty.build()}) << 200;
    QTest::newRow("audio of a missing album") << replyOf({orphan.build()}) << 200;
    QTest::newRow("token rejected") << QByteArray("{\"error\":\"unknown\"}") << 404;
    QTest::newRow("not json") << QByteArray("<html>") << 200;
    QTest::newRow("wrong shape") << QByteArray("[{\"metadata\":5}]") << 200;
}

// However the reply is bad, the outcome is the same: no album waits, the user is told exactly
// once, and the loading flag is off again. A failure path that forgot the flag would leave the
// service looking busy.
void TestDownloadService::intakeFailures()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    ServiceFixture f;
    // The reply is served and asked for by hand here because the HTTP status is part of the row.
    f.server.serveJson(QStringLiteral("/v4/downloader/info"), reply, status);
    awaitTask(f.service->updateOrderProducts(QStringLiteral("tok")));
    QCOMPARE(f.service->awaitingQueue()->count(), 0);
    QCOMPARE(f.user->downloadingErrors, 1);
    QVERIFY(!f.service->isLoading());
}

// The store's id is equal for both entries while the model's id differs, so code that means one
// entry of a queue has to look it up by id and not by zavroId.
void TestDownloadService::sameTokenTwiceGivesTwoEntries()
{
    ServiceFixture f;
    PurchaseBuilder b;
    b.album(1, "A").track(11, 1, 1).audio(11, "http://x/11");
    f.intake(replyOf({b.build()}));
    QTest::qWait(2); // ids carry the creation time in milliseconds
    f.intake(replyOf({b.build()}));
    auto* queue = f.service->awaitingQueue();
    QCOMPARE(queue->count(), 2);
    QVERIFY(queue->at(0)->id != queue->at(1)->id);
    QCOMPARE(queue->at(0)->zavroId, queue->at(1)->zavroId);
    QCOMPARE(f.service->awaitingCount(), 2);
}

void TestDownloadService::removingLastTrackOrDiscRemovesAlbum()
{
    ServiceFixture f;
    PurchaseBuilder b;
    b.album(1, "A").album(2, "B");
    // Album 1 gets two tracks without a disc given, album 2 one track on each of discs 1 and 2.
    // The first is then emptied track by track, the second disc by disc.
    b.track(11, 1, 1).track(12, 1, 2).track(21, 2, 1, 1).track(22, 2, 1, 2);
    b.audio(11, "http://x/11").audio(12, "http://x/12").audio(21, "http://x/21").audio(22, "http://x/22");
    f.intake(replyOf({b.build()}));
    auto controller = f.awaiting();
    auto* queue = f.service->awaitingQueue();
    // Both albums are held here before anything is removed. The queue lets go of an album with its
    // last track, and its rows move up, so at(0) would mean another album later on.
    const auto a = queue->at(0);
    const auto bAlbum = queue->at(1);
    awaitTask(controller->removeTrack(a, a->tracks[0]));
    QCOMPARE(queue->count(), 2);
    QCOMPARE(a->tracks.size(), size_t(1));
    // The former second track has moved to index 0, so this removes the last one and the album
    // goes with it.
    awaitTask(controller->removeTrack(a, a->tracks[0]));
    QCOMPARE(queue->count(), 1);
    awaitTask(controller->removeCd(bAlbum, 2));
    QCOMPARE(bAlbum->tracks.size(), size_t(1));
    awaitTask(controller->removeCd(bAlbum, 1));
    QCOMPARE(queue->count(), 0);
    QCOMPARE(f.service->awaitingCount(), 0);
}

// While the settings still say first launch, one choice of format goes to every waiting album and
// its tracks and becomes the stored default. The same step turns isFirstLaunch off, which is why
// the second choice below leaves the other album and the default alone.
void TestDownloadService::firstFormatChoiceAppliesToAllWaitingAlbums()
{
    ServiceFixture f;
    PurchaseBuilder b;
    b.album(1, "A")
        .album(2, "B")
        .track(11, 1, 1)
        .track(21, 2, 1)
        .audio(11, "http://x/11")
        .audio(21, "http://x/21");
    f.intake(replyOf({b.build()}));
    auto controller = f.awaiting();
    QVERIFY(controller->isFirstLaunch());
    auto* queue = f.service->awaitingQueue();
    awaitTask(controller->updateAlbumFormat(queue->at(0), QStringLiteral("MP3")));
    QCOMPARE(queue->at(0)->format, std::optional<QString>("MP3"));
    QCOMPARE(queue->at(1)->format, std::optional<QString>("MP3"));
    QCOMPARE(queue->at(1)->tracks[0]->selectedFormat, std::optional<QString>("MP3"));
    QCOMPARE(f.settings().defaultAudioFormat, std::optional<QString>("MP3"));
    QCOMPARE(f.settings().isFirstLaunch, std::optional<bool>(false));
    // Two albums changed, but the user made one choice, so one event is sent.
    QCOMPARE(f.analytics->settingsEvents.size(), 1);
    // Later choices change one album only.
    awaitTask(controller->updateAlbumFormat(queue->at(1), QStringLiteral("WAV")));
    QCOMPARE(queue->at(0)->format, std::optional<QString>("MP3"));
    QCOMPARE(queue->at(1)->format, std::optional<QString>("WAV"));
    QCOMPARE(f.settings().defaultAudioFormat, std::optional<QString>("MP3"));
}

void TestDownloadService::addToQueue()
{
    ServiceFixture f;
    const QByteArray reply = serveOneAlbum(f.server);
    f.intake(reply);
    f.addToQueue();
    QCOMPARE(f.service->awaitingQueue()->count(), 0);
    QCOMPARE(f.service->downloadQueue()->count(), 1);
    QCOMPARE(f.service->downloadQueue()->at(0)->baseFolder, std::optional<QString>(f.musicFolder()));
    QCOMPARE(f.service->downloadQueue()->at(0)->currentState, ProductState::idle);
    QCOMPARE(f.user->toasts, QList<int>{1});
    // One step per track, in track order; the list is compared as a whole, so an extra event would
    // fail the test too.
    QCOMPARE(f.analytics->steps,
             (QStringList{QStringLiteral("Add2Queue/Ready/11"), QStringLiteral("Add2Queue/Ready/12")}));
    QCOMPARE(f.storedAlbumStates(), QStringList{QStringLiteral("ProductState.idle")});
    QVERIFY(f.server.requests(QStringLiteral("/files/11.flac")).isEmpty()); // nothing running: nothing starts

    // With downloads running, albums added later start at once.
    f.server.route(QStringLiteral("/files/11.flac")).chunkDelayMs = 50;
    // 40000 bytes in pieces of 1000, with 50 ms between them, take about two seconds. That keeps
    // the first album running while the second purchase is taken in and queued.
    f.server.route(QStringLiteral("/files/11.flac")).chunkSize = 1000;
    awaitTask(f.service->downloadProducts());
    QTRY_VERIFY(f.service->inProgressCount() > 0);
    // Album ids hold the creation time in milliseconds, so the second intake must not fall into
    // the same one.
    QTest::qWait(2);
    f.intake(reply);
    f.addToQueue();
    // The first album was idle at this point, as nothing ran when it was added; this one goes
    // straight to pending.
    QCOMPARE(f.service->downloadQueue()->at(1)->currentState, ProductState::pending);
}

// Adding a purchase to a queue that already holds albums serialises the new album only: the
// albums already stored did not change.
void TestDownloadService::addingToAQueueSerialisesOnlyTheNewAlbum()
{
    ServiceFixture f;
    const QByteArray reply = serveOneAlbum(f.server);
    for (int i = 0; i < 4; ++i) {
        f.intake(reply);
        f.addToQueue();
    }
    int serialised = 0;
    // The counter goes in once four albums are queued and stored, so it sees the fifth addition
    // alone. It still has to return the album's real text, because the stored states are read back
    // below.
    f.database->setAlbumSerializer([&serialised](const AlbumModel& album) {
        ++serialised;
        return album.toMap().dump();
    });
    f.intake(reply);
    f.addToQueue();
    QCOMPARE(serialised, 1);
    QCOMPARE(f.storedAlbumStates().size(), 5);
}

// A row announced with only its transfer figures (several times a second while a track
// downloads) leaves the album's stored text as it is; any other role stands for a change.
void TestDownloadService::onlyStoredRolesMarkAnAlbumChanged_data()
{
    using Model = AlbumListModel;
    QTest::addColumn<QList<int>>("roles");
    QTest::addColumn<int>("serialised");
    // In Qt's model signals an empty role list means that any role may have changed, so it has to
    // count as a change to the stored text.
    QTest::newRow("every role") << QList<int>{} << 1;
    QTest::newRow("state") << QList<int>{Model::StateRole} << 1;
    QTest::newRow("expanded") << QList<int>{Model::IsExpandedRole} << 1;
    QTest::newRow("bytes") << QList<int>{Model::BytesDoneRole, Model::BytesTotalRole} << 0;
    QTest::newRow("progress, speed, time left")
        << QList<int>{Model::ProgressRole, Model::SpeedRole, Model::TimeLeftRole} << 0;
    QTest::newRow("track progress") << QList<int>{Model::TrackProgressRole} << 0;
    // One stored role in the list is enough, even beside a role that is not stored.
    QTest::newRow("progress and state") << QList<int>{Model::ProgressRole, Model::StateRole} << 1;
}

// The signal is emitted by hand and the album itself stays the same, so the roles alone decide
// whether it is serialised again. A wrong answer would either rewrite the history several times a
// second during a download or lose a real change.
void TestDownloadService::onlyStoredRolesMarkAnAlbumChanged()
{
    QFETCH(QList<int>, roles);
    QFETCH(int, serialised);
    ServiceFixture f;
    f.intake(serveOneAlbum(f.server));
    f.addToQueue();
    int count = 0;
    // Installed after addToQueue, whose own storing of the new album would otherwise be counted.
    f.database->setAlbumSerializer([&count](const AlbumModel& album) {
        ++count;
        return album.toMap().dump();
    });
    AlbumListModel* queue = f.service->downloadQueue();
    Q_EMIT queue->dataChanged(queue->index(0), queue->index(0), roles);
    awaitTask(f.service->saveHistory());
    QCOMPARE(count, serialised);
}

// A folder below a regular file cannot be made by any user, so the refusal does not hang on the
// permissions the test runs with. The user is told once and the album keeps waiting, ready for
// another folder.
void TestDownloadService::addToQueueRefusesUnwritableFolder()
{
    ServiceFixture f;
    f.intake(serveOneAlbum(f.server));
    auto controller = f.awaiting();
    const QString file = f.dir.filePath(QStringLiteral("a-file"));
    QVERIFY(writeFileBytes(file, "x"));
    controller->setSelectedFolder(file + QStringLiteral("/sub"));
    awaitTask(controller->addToQueue());
    QCOMPARE(f.user->folderErrors, 1);
    QCOMPARE(f.service->awaitingQueue()->count(), 1);
    QCOMPARE(f.service->downloadQueue()->count(), 0);
}

// Follows one album through download, tagging, conversion and clean-up, and checks what is left on
// disk, in the model, in analytics and in the stored history.
void TestDownloadService::albumCompletes()
{
    ServiceFixture f;
    f.intake(serveOneAlbum(f.server));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    const auto album = f.service->downloadQueue()->at(0);
    qint64 expectedSize = 0;
    for (const auto& t : album->tracks) {
        QCOMPARE(t->currentState, ProductState::finished);
        const QString out =
            QDir(*t->outputFolder).filePath(QFileInfo(*t->downloadFilename).completeBaseName() + ".conv");
        QVERIFY2(QFileInfo::exists(out), qPrintable(out));
        // A track's size is that of the converted file, not of the download, and is kept as
        // decimal text.
        QCOMPARE(t->size, std::optional<QString>(QString::number(QFileInfo(out).size())));
        expectedSize += QFileInfo(out).size();
    }
    // An album is finished when its tracks are; its goodie may still be on its way then, and
    // the album's size takes it in when it ends.
    const auto& goodie = album->goodies.at(0);
    QTRY_COMPARE(goodie->currentState, ProductState::finished);
    QCOMPARE(goodie->size, std::optional<QString>("5000"));
    expectedSize += 5000;
    QTRY_COMPARE(album->size, std::optional<QString>(QString::number(expectedSize)));
    QVERIFY(QDir(*album->goodiesFolder()).entryList(QDir::Files).size() == 1);
    // The originals are gone; the cover is in the album folder because cover storage is on.
    QVERIFY(!QFileInfo::exists(*album->downloadFolder));
    QVERIFY(QFileInfo::exists(*album->coverPath()));
    // One tagger call per track, since loudness tags are off here; with them on there would be a
    // second round.
    QCOMPARE(f.tagger->calls.size(), size_t(2));
    QCOMPARE(f.tagger->calls[0].tags.album, std::optional<QString>("Songs"));
    QCOMPARE(f.tagger->calls[0].cover, album->coverTmpPath());
    QCOMPARE(stepsOf(*f.analytics, "11"),
             (QStringList{"Add2Queue/Ready", "Downloading/Done", "Adding MetaData/Done", "Converting/Done",
                          "Finish/Done"}));
    const json stored = f.storedAlbum(0);
    QCOMPARE(stored["currentState"], json("ProductState.finished"));
    // The history has to hold the size with the goodie in it, although the goodie may end after
    // the album already counted as finished: the late change must be stored as well.
    QCOMPARE(stored["size"], json(QString::number(expectedSize).toStdString()));
    QCOMPARE(f.service->finishedCount(), 1);
    QCOMPARE(f.service->inProgressCount(), 0);
}

// With loudness tags on, the last track to finish writes the album's loudness into every track's
// file: the tagger runs once more for each, with the album's gain, and analytics hears of each
// track's tagging once.
void TestDownloadService::albumLoudnessIsTaggedOnceEveryTrackIsDone()
{
    ServiceFixture f;
    f.settings().loudnessTags = true;
    f.intake(serveOneAlbum(f.server));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    // Two tracks, each tagged first on its own and then again with the album's gain, make four
    // calls. They are waited for because the second round may still be running when the album
    // reads finished.
    QTRY_COMPARE(f.tagger->calls.size(), size_t(4));
    for (std::size_t i = 0; i < 4; ++i) {
        const TrackTags& tags = f.tagger->calls[i].tags;
        QVERIFY(tags.replayGainTrackGain);
        // Calls 0 and 1 come before the album's gain is known, as it needs the loudness of both
        // tracks; calls 2 and 3 carry it.
        QCOMPARE(bool(tags.replayGainAlbumGain), i >= 2);
    }
    QCOMPARE(f.tagger->calls[2].tags.replayGainAlbumGain, f.tagger->calls[3].tags.replayGainAlbumGain);
    for (const char* track : {"11", "12"})
        QCOMPARE(stepsOf(*f.analytics, QString::fromLatin1(track)),
                 (QStringList{"Add2Queue/Ready", "Downloading/Done", "Adding MetaData/Done",
                              "Converting/Done", "Finish/Done"}));
}

// A track gets three attempts in all. The first two failures are reported as Retry and each leads
// to a request for a new address; the third is reported as Failed and makes the track and its
// album errors.
void TestDownloadService::trackFailsThreeTimesThenRetryAlbumOnce()
{
    ServiceFixture f;
    PurchaseBuilder b;
    b.album(1, "Broken")
        .track(11, 1, 1)
        .audio(11, f.server.url("/files/gone.flac?sig=1").toString(), "audio/flac", "tt-11");
    f.server.serveJson(QStringLiteral("/files/gone.flac"), "{}", 404);
    f.server.serveJson(
        QStringLiteral("/v4/downloader/info/track"),
        QByteArray::fromStdString(
            json{{"url", f.server.url("/files/gone.flac?sig=fresh").toString().toStdString()}}.dump()));
    f.intake(replyOf({b.build()}));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QTRY_COMPARE_WITH_TIMEOUT(stepsOf(*f.analytics, "11").count("Downloading/Failed"), 1, 20000);
    QVERIFY(f.waitForAlbums({ProductState::error}));
    QCOMPARE(stepsOf(*f.analytics, "11"), (QStringList{"Add2Queue/Ready", "Downloading/Retry",
                                                       "Downloading/Retry", "Downloading/Failed"}));
    // One first attempt and two retries.
    QCOMPARE(f.server.requests(QStringLiteral("/files/gone.flac")).size(), 3);
    // Each retry asked for a fresh address with the track token.
    const auto tokenRequests = f.server.requests(QStringLiteral("/v4/downloader/info/track"));
    QCOMPARE(tokenRequests.size(), 2);
    QCOMPARE(tokenRequests[0].query.queryItemValue("trackToken"), QStringLiteral("tt-11"));
    QCOMPARE(f.service->downloadQueue()->at(0)->tracks[0]->downloadUrl,
             std::optional<QString>(f.server.url("/files/gone.flac?sig=fresh").toString()));

    // A retry of the album makes one more attempt, whose failure is final at once.
    awaitTask(f.service->retryAlbum(f.service->downloadQueue()->at(0)->id));
    QTRY_COMPARE_WITH_TIMEOUT(stepsOf(*f.analytics, "11").count("Downloading/Failed"), 2, 20000);
    // A retry waits about 20 ms in these tests, so one scheduled by mistake after the final
    // failure would show up within this time.
    QTest::qWait(100);
    QCOMPARE(stepsOf(*f.analytics, "11").count("Downloading/Retry"), 2);
    // Three requests from the first run and a single one from the album's retry, which does not
    // start a new round of three.
    QCOMPARE(f.server.requests(QStringLiteral("/files/gone.flac")).size(), 4);

    // Clearing finished albums takes errors too, and the history follows.
    awaitTask(f.service->clearFinished());
    QCOMPARE(f.service->downloadQueue()->count(), 0);
    QCOMPARE(f.storedAlbumStates(), QStringList());
}

// A fresh address is a help and not a condition. Here both the file's first request and the
// request for an address fail, and the track still completes on its second attempt.
void TestDownloadService::retryGoesOnWithoutFreshAddress()
{
    ServiceFixture f;
    PurchaseBuilder b;
    b.album(1, "A").track(11, 1, 1).audio(11, f.server.url("/files/flaky.flac").toString(), "audio/flac",
                                          "tt-11");
    f.server.serveBytes(QStringLiteral("/files/flaky.flac"), randomBytes(3000, 5)).failFirst = 1;
    f.server.serveJson(QStringLiteral("/v4/downloader/info/track"), "{}", 500);
    f.intake(replyOf({b.build()}));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    // The store cannot give a fresh address; the retry goes on with the old one and succeeds.
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    QCOMPARE(f.server.requests(QStringLiteral("/v4/downloader/info/track")).size(), 1);
    QCOMPARE(stepsOf(*f.analytics, "11").count("Downloading/Retry"), 1);
}

void TestDownloadService::goodieAndCoverAreRetried_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<bool>("finishes");
    // Tracks wait 20 ms before a retry here; a Retry-After second is 10 ms.
    QTest::newRow("one 503 each") << 1 << QByteArray() << true;
    QTest::newRow("two 503 each") << 2 << QByteArray() << true;
    // The retry delay below is an hour: only the server's Retry-After lets the retries come.
    QTest::newRow("Retry-After in seconds") << 2 << QByteArray("3") << true;
    // The date lies in the past, so the wait it asks for is over at once.
    QTest::newRow("Retry-After as a date") << 1 << QByteArray("Thu, 01 Jan 1970 00:00:00 GMT") << true;
    // A day asked for is waited a minute at most.
    QTest::newRow("Retry-After capped") << 1 << QByteArray("86400") << true;
    // The first attempt and two retries are all answered 503, which uses up the attempts.
    QTest::newRow("three 503 fail for good") << 3 << QByteArray() << false;
}

// The cover and the booklet follow the same rule of at most two retries, but end differently: the
// goodie has a state that can become an error, while the cover is checked through its requests and
// its file.
void TestDownloadService::goodieAndCoverAreRetried()
{
    QFETCH(int, failures);
    QFETCH(QByteArray, retryAfter);
    QFETCH(bool, finishes);
    ServiceFixture f;
    f.intake(serveOneAlbum(f.server));
    const QByteArray cover = randomBytes(2000, 1);
    const QByteArray booklet = randomBytes(5000, 2);
    // These handlers take the place of the plain routes serveOneAlbum set up, so they have to come
    // after it and before the downloads start.
    f.server.serveHandler(QStringLiteral("/img/cover.jpg"), unavailableAtFirst(cover, failures, retryAfter));
    f.server.serveHandler(QStringLiteral("/goodies/booklet.pdf"),
                          unavailableAtFirst(booklet, failures, retryAfter));
    if (!retryAfter.isEmpty())
        f.service->setRetryDelay(std::chrono::hours(1));
    // With a unit of 10 ms, "3" is a wait of 30 ms. The 86400 of the capped row would be 864
    // seconds; cut to sixty units it is 0.6 seconds, and only so does it fit the ten-second limits
    // below.
    f.service->setRetryAfterUnit(std::chrono::milliseconds(10));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    const auto album = f.service->downloadQueue()->at(0);
    const auto& goodie = album->goodies.at(0);
    QTRY_VERIFY_WITH_TIMEOUT(
        goodie->currentState == ProductState::finished || goodie->currentState == ProductState::error, 10000);
    // The cover has no state of its own to watch, so the request counts are read once the service
    // says nothing is pending. Read earlier, they could miss a retry still to come.
    QTRY_VERIFY_WITH_TIMEOUT(!f.service->hasPendingWork(), 10000);
    // Retries stop at two: one failure gives 2 requests, two failures give 3, and three failures
    // also give 3.
    const int tries = std::min(failures, 2) + 1;
    QCOMPARE(f.server.requests(QStringLiteral("/img/cover.jpg")).size(), tries);
    QCOMPARE(f.server.requests(QStringLiteral("/goodies/booklet.pdf")).size(), tries);
    if (finishes) {
        QCOMPARE(goodie->currentState, ProductState::finished);
        // The file's name is chosen by the service, so the test takes the first file it finds in
        // the goodies folder.
        QVERIFY(readFileBytes(QDir(*album->goodiesFolder())
                                  .filePath(QDir(*album->goodiesFolder()).entryList(QDir::Files).value(0))) ==
                booklet);
        QVERIFY(f.waitForAlbums({ProductState::finished}));
        QVERIFY(readFileBytes(*album->coverPath()) == cover);
    } else {
        QCOMPARE(goodie->currentState, ProductState::error);
        QVERIFY(f.waitForAlbums({ProductState::error}));
    }
}

// A track whose first request is answered 503 while the files of another album wait in the
// engine's queue, as in a long run: the retry asks once for a fresh address and fetches the file
// with it soon after, not behind every waiting file, by when a signed address may have expired.
void TestDownloadService::retryRunsSoonWithItsFreshAddress()
{
    ServiceFixture f;
    // One transfer at a time puts the requests in a strict order, which the check at the end
    // reads.
    awaitTask(f.service->updateConcurrentDl(1));
    for (int album = 1; album <= 2; ++album) {
        PurchaseBuilder b(QStringLiteral("tok%1").arg(album));
        b.album(album, QStringLiteral("Album %1").arg(album));
        for (int position = 1; position <= 3; ++position) {
            const int id = album * 10 + position;
            const QString path = QStringLiteral("/files/%1.flac").arg(id);
            // Ids run from 11 to 13 and from 21 to 23, and the id added to the size gives each
            // file its own length. About 20000 bytes in pieces of 2000 every 40 ms take some 0.4
            // seconds per file.
            auto& route = f.server.serveBytes(path, randomBytes(20000 + id, quint32(id)));
            // Each takes a while, so that the retry is queued long before the last has run.
            route.chunkSize = 2000;
            route.chunkDelayMs = 40;
            b.track(id, album, position)
                .audio(id, f.server.url(path + "?sig=old").toString(), "audio/flac",
                       QStringLiteral("tt-%1").arg(id));
        }
        f.intake(replyOf({b.build()}), QStringLiteral("tok%1").arg(album));
    }
    TestServer::Route& flaky = f.server.route(QStringLiteral("/files/12.flac"));
    flaky.failFirst = 1;
    flaky.failStatus = 503;
    f.server.serveJson(
        QStringLiteral("/v4/downloader/info/track"),
        QByteArray::fromStdString(
            json{{"url", f.server.url("/files/12.flac?sig=fresh").toString().toStdString()}}.dump()));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished, ProductState::finished}));
    QCOMPARE(f.server.requests(QStringLiteral("/v4/downloader/info/track")).size(), 1);
    const auto fetches = f.server.requests(QStringLiteral("/files/12.flac"));
    // The first fetch used the old signature and got the 503, the second must carry the new one.
    QCOMPARE(fetches.size(), 2);
    QCOMPARE(fetches[1].query.queryItemValue("sig"), QStringLiteral("fresh"));
    QCOMPARE(stepsOf(*f.analytics, "12").count("Downloading/Retry"), 1);
    // The retry ran before the last waiting file, not after the whole queue.
    QStringList order;
    for (const auto& r : f.server.requests()) {
        // "/files/" is seven characters long, so the two after it are the track id:
        // "/files/12.flac" gives "12". Requests for anything else are left out.
        if (r.path.startsWith(QStringLiteral("/files/")))
            order.append(r.path.mid(7, 2));
    }
    // The last request for 12 is its retry, and 23 is the last file waiting. An order such as 11
    // 12 13 21 12 22 23 passes; one that ends in 23 12 does not.
    QVERIFY2(order.lastIndexOf(QStringLiteral("12")) < order.indexOf(QStringLiteral("23")),
             qPrintable(order.join(QLatin1Char(' '))));
}

// The store may give a goodie's address without a scheme, starting with two slashes. It has to be
// completed with https before the download, as a request needs a full address.
void TestDownloadService::staticGoodieAddressIsCompleted()
{
    ServiceFixture f;
    f.server.serveBytes(QStringLiteral("/files/11.flac"), randomBytes(1000, 3));
    const json goodies = json::array({json{{"id", 7},
                                           {"file_format_id", 21},
                                           {"name", "Booklet"},
                                           {"description", "Booklet"},
                                           {"url", "//static.invalid/booklet.pdf"},
                                           {"original_url", nullptr}}});
    PurchaseBuilder b;
    b.album(1, "A", {}, goodies).track(11, 1, 1).audio(11, f.server.url("/files/11.flac").toString());
    f.intake(replyOf({b.build()}));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    const auto album = f.service->downloadQueue()->at(0);
    // Names under .invalid are reserved and do not resolve, so the test depends on no outside
    // server.
    QCOMPARE(album->goodies[0]->url, std::optional<QString>("https://static.invalid/booklet.pdf"));
    // The address has no host to reach here: the goodie fails and with it the album.
    QVERIFY(f.waitForAlbums({ProductState::error}, 60000));
    QCOMPARE(album->goodies[0]->currentState, ProductState::error);
    // The goodie's address fails at once, often before the track is through its conversion.
    QTRY_COMPARE_WITH_TIMEOUT(album->tracks[0]->currentState, ProductState::finished, 60000);
    // The history keeps the completed address too, so a later start does not meet the bare form
    // again. The JSON library writes slashes unescaped, which is why the address can be searched
    // for as plain text.
    QCOMPARE(f.storedAlbum(0)["goodies"][0].dump().find("https://static.invalid/booklet.pdf") !=
                 std::string::npos,
             true);
}

void TestDownloadService::failedStepMakesTheTracksErrors_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("step");
    QTest::newRow("conversion") << "conversion"
                                << "Converting/Failed";
    // The converter said it was done, but its file is not there.
    QTest::newRow("converted file missing") << "output"
                                            << "Converting/Failed";
    QTest::newRow("tagging") << "tagging"
                             << "Adding MetaData/Failed";
}

// Each row breaks one step for both tracks, checks that they end as errors, then mends it and
// retries the album. A failed step must leave nothing behind that would block the second run.
void TestDownloadService::failedStepMakesTheTracksErrors()
{
    QFETCH(QString, failing);
    QFETCH(QString, step);
    const bool tagging = failing == QLatin1String("tagging");
    ServiceFixture f;
    f.tagger->fail = tagging;
    f.converter->fail = failing == QLatin1String("conversion");
    f.converter->loseOutput = failing == QLatin1String("output");
    f.intake(serveOneAlbum(f.server));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::error}));
    const auto album = f.service->downloadQueue()->at(0);
    // The album reads error as soon as one track has failed, so the other may still be on its way
    // here.
    QTRY_VERIFY(std::all_of(album->tracks.begin(), album->tracks.end(),
                            [](const auto& t) { return t->currentState == ProductState::error; }));
    // After a failed conversion the downloaded original is gone from its place. The tagging row is
    // left out of this check.
    if (!tagging) {
        for (const auto& t : album->tracks)
            QVERIFY(!QFileInfo::exists(*t->downloadFullPath()));
    }
    QCOMPARE(stepsOf(*f.analytics, "11").count(step), 1); // one failure, one event
    // The count of running tag writers has to drop on failure as well, or it would never come back
    // to zero.
    QCOMPARE(f.service->runningTagWriters(), 0);
    // The album can be retried: the tracks are downloaded, converted and tagged again.
    f.converter->fail = false;
    f.converter->loseOutput = false;
    f.tagger->fail = false;
    awaitTask(f.service->retryAlbum(album->id));
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    // One request from the first run and one from the retry: a retried track starts again from the
    // download and not from the step that failed.
    QCOMPARE(f.server.requests(QStringLiteral("/files/11.flac")).size(), 2);
}

void TestDownloadService::bandwidthLimitIsStoredAndApplied()
{
    ServiceFixture f;
    // Reads the limit as it stands in the file. Writing happens later than the change, so the
    // flush is awaited first. The settings are a JSON text stored as a string inside the JSON
    // file, hence the two parses.
    auto storedLimit = [&] {
        awaitTask(f.store->whenFlushed());
        const json file = json::parse(readFileBytes(f.store->mainPath()).toStdString());
        return json::parse(file.at("settings").get<std::string>())["bandwidthLimit"];
    };
    QCOMPARE(f.service->downloadManager().bandwidthLimit(), std::optional<qint64>());
    awaitTask(f.service->updateBandwidthLimit(2.5));
    // Megabytes are decimal here: 2.5 MB/s is 2,500,000 bytes per second and not 2,621,440.
    QCOMPARE(f.service->downloadManager().bandwidthLimit(), std::optional<qint64>(2'500'000));
    QCOMPARE(storedLimit(), json("2.5 MB/s"));

    // The next start applies the stored limit.
    DownloadServiceImpl::Dependencies deps;
    // A second service on the same database plays the part of the next start. Its limit can only
    // come from what the first one stored, read in onInit.
    deps.database = f.database;
    DownloadServiceImpl next(deps);
    awaitTask(next.onInit());
    QCOMPARE(next.downloadManager().bandwidthLimit(), std::optional<qint64>(2'500'000));

    awaitTask(f.service->updateBandwidthLimit(std::nullopt));
    QCOMPARE(f.service->downloadManager().bandwidthLimit(), std::optional<qint64>());
    // No limit is written as a text of its own, so the stored setting tells it from a number.
    QCOMPARE(storedLimit(), json("no limit"));
}

// While one store album is in the queue twice, the service goes down to a single download at a
// time. The user's choice of 3 is not lost: it comes back once both copies are done.
void TestDownloadService::sameStoreAlbumTwiceThrottles()
{
    ServiceFixture f;
    awaitTask(f.service->updateConcurrentDl(3));
    const QByteArray reply = serveOneAlbum(f.server);
    // 40000 bytes in pieces of 4000, 20 ms apart, take about 0.2 seconds, so the throttled state
    // is still there when it is checked right after the start.
    f.server.route(QStringLiteral("/files/11.flac")).chunkDelayMs = 20;
    f.server.route(QStringLiteral("/files/11.flac")).chunkSize = 4000;
    f.intake(reply);
    QTest::qWait(2);
    f.intake(reply);
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QCOMPARE(f.service->concurrentDownloads(), 1);
    QVERIFY(f.service->isThrottled());
    QCOMPARE(f.service->downloadManager().simultaneousDownload(), 1);
    QVERIFY(f.waitForAlbums({ProductState::finished, ProductState::finished}));
    // The old number comes back after the albums have finished, not necessarily in the same
    // moment, so it is waited for.
    QTRY_COMPARE(f.service->concurrentDownloads(), 3);
    QVERIFY(!f.service->isThrottled());
}

void TestDownloadService::resetStateAfterRestartFetchesOnlyUnfinished()
{
    ServiceFixture f;
    f.intake(serveOneAlbum(f.server));
    f.addToQueue();
    const auto album = f.service->downloadQueue()->at(0);
    // The states are set by hand to look like a history written in the middle of a run: one track
    // finished, the other stopped during its conversion.
    album->currentState = ProductState::inprogress;
    album->tracks[0]->currentState = ProductState::finished;
    album->tracks[0]->size = QStringLiteral("40000");
    album->tracks[1]->currentState = ProductState::converting;
    awaitTask(f.service->resetState(f.service->downloadQueue()->albums()));
    // Anything half-way goes back to idle, a finished track stays finished. The track that was
    // converting is fetched again from the start, and the finished one causes no request at all.
    QCOMPARE(album->currentState, ProductState::idle);
    QCOMPARE(album->tracks[0]->currentState, ProductState::finished);
    QCOMPARE(album->tracks[1]->currentState, ProductState::idle);
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    QCOMPARE(f.server.requests(QStringLiteral("/files/11.flac")).size(), 0);
    QCOMPARE(f.server.requests(QStringLiteral("/files/12.flac")).size(), 1);
}

// The rows fix the order in which states win. An error comes first, then a track that is being
// worked on, then a paused one; finished needs all tracks finished. So {paused, error} is an
// error, {converting, paused} is in progress and {finished, paused, pending} is paused.
void TestDownloadService::albumStatePrecedence_data()
{
    QTest::addColumn<QList<ProductState>>("tracks");
    QTest::addColumn<QList<ProductState>>("goodies");
    QTest::addColumn<bool>("goodiesOn");
    QTest::addColumn<ProductState>("expected");
    using S = ProductState;
    QTest::newRow("in progress") << QList<S>{S::finished, S::downloading, S::pending} << QList<S>{} << true
                                 << S::inprogress;
    QTest::newRow("error beats download")
        << QList<S>{S::finished, S::downloading, S::error} << QList<S>{} << true << S::error;
    // Goodies count in one direction only: a failed one makes the album an error while goodies are
    // on, but one still downloading does not keep the album from being finished, as a later row
    // shows.
    QTest::newRow("goodie error counts") << QList<S>{S::finished} << QList<S>{S::error} << true << S::error;
    QTest::newRow("goodie error ignored when off")
        << QList<S>{S::finished} << QList<S>{S::error} << false << S::finished;
    QTest::newRow("all pending") << QList<S>{S::pending, S::pending} << QList<S>{S::pending} << true
                                 << S::pending;
    // An album without tracks must not read as finished just because none of its tracks is
    // unfinished.
    QTest::newRow("no tracks, goodies off") << QList<S>{} << QList<S>{S::finished} << false << S::pending;
    // A canceled track is neither finished nor an error, so the album stays in progress.
    QTest::newRow("canceled keeps in progress")
        << QList<S>{S::finished, S::canceled} << QList<S>{} << true << S::inprogress;
    QTest::newRow("goodie pending does not hold back")
        << QList<S>{S::finished} << QList<S>{S::downloading} << true << S::finished;
    QTest::newRow("paused with others waiting")
        << QList<S>{S::finished, S::paused, S::pending} << QList<S>{} << true << S::paused;
    QTest::newRow("converting keeps paused album in progress")
        << QList<S>{S::converting, S::paused} << QList<S>{} << true << S::inprogress;
    QTest::newRow("error beats paused") << QList<S>{S::paused, S::error} << QList<S>{} << true << S::error;
}

// The state is worked out from the models alone, so no service or server is needed here.
void TestDownloadService::albumStatePrecedence()
{
    QFETCH(QList<ProductState>, tracks);
    QFETCH(QList<ProductState>, goodies);
    QFETCH(bool, goodiesOn);
    QFETCH(ProductState, expected);
    auto album = std::make_shared<AlbumModel>();
    for (ProductState s : tracks) {
        auto t = std::make_shared<TrackModel>();
        t->currentState = s;
        album->tracks.push_back(t);
    }
    for (ProductState s : goodies) {
        auto g = std::make_shared<GoodieModel>();
        g->currentState = s;
        album->goodies.push_back(g);
    }
    QCOMPARE(albumStateOf(*album, goodiesOn), expected);
}

void TestDownloadService::foreignDownloadFolderIsNeverDeleted()
{
    ServiceFixture f;
    auto album = std::make_shared<AlbumModel>();
    album->baseFolder = f.musicFolder();
    auto t = std::make_shared<TrackModel>();
    t->currentState = ProductState::finished;
    album->tracks.push_back(t);
    // This folder has the right name, "original", but lies outside the album's base folder. The
    // next one lies inside it under another name, and the third tried is the base folder itself.
    // None of them may lose a file, so neither the name nor the place is enough alone.
    const QString precious = f.dir.filePath(QStringLiteral("precious/original"));
    QVERIFY(writeFileBytes(precious + QStringLiteral("/keep.txt"), "mine"));
    const QString insideButNotOriginal = f.musicFolder() + QStringLiteral("/Artist");
    QVERIFY(writeFileBytes(insideButNotOriginal + QStringLiteral("/keep.txt"), "mine"));
    for (const QString& folder : {precious, insideButNotOriginal, f.musicFolder()}) {
        album->downloadFolder = folder;
        f.service->deleteOriginals(*album);
    }
    QVERIFY(QFileInfo::exists(precious + QStringLiteral("/keep.txt")));
    QVERIFY(QFileInfo::exists(insideButNotOriginal + QStringLiteral("/keep.txt")));
    // In the folder the program builds, what it wrote there goes, then the folder once empty;
    // a file of the user's keeps it.
    const QString own = f.musicFolder() + QStringLiteral("/Artist/Album/original");
    // Files are told apart by name. The track's download name covers 1-Song.flac and its leftover
    // .partial.meta, and folder.jpg is the cover; mine.flac matches none of these and so stays,
    // and the folder with it.
    t->downloadFolder = own;
    t->downloadFilename = QStringLiteral("1-Song.flac");
    album->cover = QStringLiteral("https://cdn.example/c.jpg");
    for (const char* name : {"1-Song.flac", "1-Song.flac.partial.meta", "folder.jpg", "mine.flac"})
        QVERIFY(writeFileBytes(own + QLatin1Char('/') + QLatin1String(name), "x"));
    album->downloadFolder = own;
    f.service->deleteOriginals(*album);
    QCOMPARE(QDir(own).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mine.flac")});
    QVERIFY(QFile::remove(own + QStringLiteral("/mine.flac")));
    // With the user's file gone, one of the program's own is put back: this time the clean-up
    // empties the folder, and the folder itself has to go too.
    QVERIFY(writeFileBytes(own + QStringLiteral("/1-Song.flac"), "x"));
    f.service->deleteOriginals(*album);
    QVERIFY(!QFileInfo::exists(own));
}

// "?" by "?" cleans up to nothing; filed in the destination itself, its folder of originals
// would be the user's own "original" there.
void TestDownloadService::namelessAlbumLeavesTheUsersFilesAlone()
{
    ServiceFixture f;
    const QString users = f.musicFolder() + QStringLiteral("/original");
    QVERIFY(writeFileBytes(users + QStringLiteral("/holiday.flac"), "mine"));
    f.server.serveBytes(QStringLiteral("/files/11.flac"), randomBytes(4000, 11));
    f.server.serveBytes(QStringLiteral("/img/cover.jpg"), randomBytes(2000, 1));
    PurchaseBuilder b;
    b.album(1, QStringLiteral("?"), f.server.url(QStringLiteral("/img/cover.jpg")).toString())
        .track(11, 1, 1)
        .audio(11, f.server.url(QStringLiteral("/files/11.flac")).toString());
    json token = b.build();
    // The artist is changed in the finished JSON, so that artist and title both clean up to an
    // empty name.
    token["metadata"]["albums"][0]["artists"] = json::array({json{{"name", "?"}}});
    f.intake(replyOf({token}));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    const auto album = f.service->downloadQueue()->at(0);
    QCOMPARE(readFileBytes(users + QStringLiteral("/holiday.flac")), QByteArray("mine"));
    // Each empty name gets a replacement, which keeps two folder levels between the destination
    // and the album's own "original" folder. Without them that folder would be the user's, and the
    // clean-up after the run would work in it.
    QCOMPARE(*album->outputFolder, f.musicFolder() + QStringLiteral("/Unknown artist/Unknown album/"));
    QVERIFY(!QFileInfo::exists(*album->downloadFolder));
}

// A cover is embedded into every track and copied beside them: one of 150 MB is skipped, told
// in the log, and the album finishes without it.
void TestDownloadService::oversizedCoverIsSkipped_data()
{
    QTest::addColumn<bool>("announced"); // the server gives the length before the body
    QTest::newRow("length announced") << true;
    QTest::newRow("no length") << false;
}

// With the length announced, the cover can be refused before its body is read; without it, the
// size shows only as the bytes arrive. Both ways have to end with no cover file, not even a
// partial one, and with a finished album.
void TestDownloadService::oversizedCoverIsSkipped()
{
    QFETCH(bool, announced);
    auto logs = LogCapture::attach();
    ServiceFixture f;
    QFile huge(f.dir.filePath(QStringLiteral("huge.jpg")));
    // Three bytes are written and resize stretches the file to 150 MiB, so the test need not hold
    // or write that much data itself.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write("\xFF\xD8\xFF", 3) == 3 &&
            huge.resize(150 * 1024 * 1024));
    huge.close();
    f.server.serveFile(QStringLiteral("/img/cover.jpg"), huge.fileName()).omitContentLength = !announced;
    f.server.serveBytes(QStringLiteral("/files/11.flac"), randomBytes(4000, 11));
    PurchaseBuilder b;
    b.album(1, QStringLiteral("Big Cover"), f.server.url(QStringLiteral("/img/cover.jpg")).toString())
        .track(11, 1, 1)
        .audio(11, f.server.url(QStringLiteral("/files/11.flac")).toString());
    f.intake(replyOf({b.build()}));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    const auto album = f.service->downloadQueue()->at(0);
    QVERIFY(!QFileInfo::exists(*album->coverPath()));
    QVERIFY(!QFileInfo::exists(*album->coverTmpPath()));
    // The track is still tagged, once, just without a cover beside it.
    QCOMPARE(f.tagger->calls.size(), size_t(1));
    QVERIFY(!QFileInfo::exists(QFileInfo(f.tagger->calls[0].audioPath).dir().filePath("folder.jpg")));
    QVERIFY(logs->contains(QStringLiteral("Cover larger than 16 MiB")));
    LogHub::instance().removeSink(logs);
}

// An original put in a folder of its own has a longer path, which must still fit the limit.
void TestDownloadService::originalInAFolderOfItsOwnStillFits()
{
    ServiceFixture f;
    f.server.serveBytes(QStringLiteral("/files/21.flac"), randomBytes(2000, 21));
    f.server.serveBytes(QStringLiteral("/files/22.flac"), randomBytes(2500, 22));
    PurchaseBuilder b;
    b.album(1, "Two Discs")
        .track(21, 1, 1, 1)
        .track(22, 1, 1, 2)
        .audio(21, f.server.url("/files/21.flac").toString())
        .audio(22, f.server.url("/files/22.flac").toString());
    // Both tracks are position 1 and get the same title, so both originals would be called
    // 1-Intro.flac. One of them has to move to a folder of its own.
    json token = b.build();
    for (auto& t : token["metadata"]["tracks"])
        t["title"] = "Intro";
    f.intake(replyOf({token}));
    f.addToQueue();
    const auto album = f.service->downloadQueue()->at(0);
    // A base folder that leaves the shared folder of originals just room for "1-Intro.flac".
    const QString base = f.musicFolder() + QStringLiteral("/deep");
    album->baseFolder = base;
    // "1-Intro.flac" has 12 characters and one more is taken off, so a file directly in the shared
    // folder ends one character below the limit. A further folder level adds at least two, a name
    // and a slash, which is too long unless the file name is shortened.
    const int room = kMaxTrackPathLength - int(QStringLiteral("1-Intro.flac").size()) - 1;
    album->baseFolder =
        base + QString(room - getDownloadFolderPath(&f.settings(), *album).size(), QLatin1Char('x'));
    // The padding is worked out from the path measured with the short base, so this makes sure
    // that every added "x" really lengthened the path by one.
    QCOMPARE(getDownloadFolderPath(&f.settings(), *album).size(), room);
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    for (const auto& t : album->tracks) {
        const qsizetype length = t->downloadFolder->size() + t->downloadFilename->size();
        // Either the path fits as it is, or the name was shortened. A shortened one shows the mark
        // "(...)" and may be as long as the longest allowed prefix, the five characters of the
        // mark and the extension.
        QVERIFY2(length <= kMaxTrackPathLength ||
                     (t->downloadFilename->contains(QStringLiteral("(...)")) &&
                      length <= kMaxShortenedPrefix + 5 + int(QStringLiteral(".flac").size())),
                 qPrintable(*t->downloadFullPath()));
    }
    QVERIFY(album->tracks[0]->downloadFullPath() != album->tracks[1]->downloadFullPath());
}

// Paused, the album reads paused yet still counts as started: one added meanwhile is queued
// behind it and starts with the resume, not only after a new press of start.
void TestDownloadService::albumAddedWhilePausedWaitsForResume()
{
    ServiceFixture f;
    auto& slow = f.server.serveBytes("/files/11.flac", randomBytes(2 * 1024 * 1024, 11));
    // 2 MiB in pieces of 16 KiB is 128 pieces; at 20 ms each the transfer takes over two and a
    // half seconds, which leaves time to pause it half-way.
    slow.chunkSize = 16 * 1024;
    slow.chunkDelayMs = 20;
    f.server.serveBytes("/files/21.flac", randomBytes(4096, 21));
    PurchaseBuilder first;
    first.album(1, "Slow").track(11, 1, 1).audio(11, f.server.url("/files/11.flac").toString());
    f.intake(replyOf({first.build()}));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    const auto album = f.service->downloadQueue()->at(0);
    QTRY_COMPARE(album->tracks[0]->currentState, ProductState::downloading);
    awaitTask(f.service->pauseAllDownloads());
    QTRY_COMPARE(album->currentState, ProductState::paused);
    // A paused album counts as in progress. That is what makes the album added below pending
    // instead of idle.
    QCOMPARE(f.service->inProgressCount(), 1);

    PurchaseBuilder second;
    second.album(2, "Later").track(21, 2, 1).audio(21, f.server.url("/files/21.flac").toString());
    f.intake(replyOf({second.build()}), "second");
    f.addToQueue();
    QCOMPARE(f.service->downloadQueue()->count(), 2);
    const auto later = f.service->downloadQueue()->at(1);
    QTRY_COMPARE(later->currentState, ProductState::pending);
    // Gives a wrongly started transfer time to reach the server, so that the zero below means
    // something.
    QTest::qWait(100);
    QCOMPARE(f.server.requests("/files/21.flac").size(), 0);

    awaitTask(f.service->resumeAllDownloads());
    QVERIFY(f.waitForAlbums({ProductState::finished, ProductState::finished}, 30000));
}

void TestDownloadService::sortByTitleIsNumberAware_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("ascending");
    // Digits compare by value, so 2 comes before 10, and case does not matter: "vol. 2" stands
    // between "Vol. 1" and "Vol. 10".
    QTest::newRow("numbers by value") << "en_US" << QStringList{"Vol. 10", "vol. 2", "Vol. 1", "Vol. 11"}
                                      << QStringList{"Vol. 1", "vol. 2", "Vol. 10", "Vol. 11"};
    QTest::newRow("accents beside their letter")
        << "fr_FR" << QStringList{"Ezra", "Été", "Eagle"} << QStringList{"Eagle", "Été", "Ezra"};
    QTest::newRow("umlauts in German")
        << "de_DE" << QStringList{"Zeit", "Äther", "Auf"} << QStringList{"Äther", "Auf", "Zeit"};
}

// Calls sortByTitle three times and checks the direction it reports: 0 for no title order, 1 for
// ascending, -1 for descending. The first call sorts ascending, and each further one turns the
// order round.
void TestDownloadService::sortByTitleIsNumberAware()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, ascending);
    // A QLocale made without arguments copies the present default, so this has to stand before the
    // default is changed.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // QCOMPARE leaves the function on a failure; the guard restores the locale then too, so later
    // rows and tests are not sorted by the wrong rules.
    auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    ServiceFixture f;
    AlbumListModel* queue = f.service->downloadQueue();
    auto albumTitled = [](const QString& title, const QString& id) {
        auto a = std::make_shared<AlbumModel>();
        a->id = id;
        a->title = title;
        return a;
    };
    std::vector<std::shared_ptr<AlbumModel>> albums;
    for (const QString& t : titles)
        albums.push_back(albumTitled(t, t));
    // Two albums of one title keep their queue order whichever way the list is sorted.
    albums.push_back(albumTitled(ascending.first(), "twin-1"));
    albums.push_back(albumTitled(ascending.first(), "twin-2"));
    queue->append(albums);
    auto ids = [queue] {
        QStringList out;
        for (const auto& a : queue->albums())
            out << a->id;
        return out;
    };
    QCOMPARE(f.service->titleSort(), 0);

    f.service->sortByTitle();
    // The ids are the titles themselves, except for the two twins, which share the first title and
    // were added after it. For en_US this expects Vol. 1, twin-1, twin-2, vol. 2, Vol. 10, Vol.
    // 11.
    QStringList expected = ascending;
    expected.insert(1, "twin-1");
    expected.insert(2, "twin-2");
    QCOMPARE(ids(), expected);
    QCOMPARE(f.service->titleSort(), 1);

    f.service->sortByTitle();
    // Descending is not simply the ascending list backwards: the titles turn round, but the three
    // albums of one title stay in their order at the end, as in Vol. 11, Vol. 10, vol. 2, Vol. 1,
    // twin-1, twin-2. Reversing the whole queue would swap the twins.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    descending << "twin-1"
               << "twin-2";
    QCOMPARE(ids(), descending);
    QCOMPARE(f.service->titleSort(), -1);

    f.service->sortByTitle();
    QCOMPARE(ids(), expected);
    // A new album stands at the end: the list is in no title order any more.
    queue->append({albumTitled("A", "new")});
    QCOMPARE(f.service->titleSort(), 0);
}

// Makes a main function with a QCoreApplication, so the tests run without a display. The slots
// defined below this line are run as well, since Qt finds them through the class declaration.
QTEST_GUILESS_MAIN(TestDownloadService)
#include "test_download_service.moc"

void TestDownloadService::albumWhoseFolderCannotBeMadeFailsAlone()
{
    ServiceFixture f;
    const QByteArray reply = serveOneAlbum(f.server);
    f.intake(reply);
    QTest::qWait(2); // ids carry the creation time in milliseconds
    f.intake(reply, QStringLiteral("tok2"));
    f.addToQueue();
    QCOMPARE(f.service->downloadQueue()->count(), 2);
    const QString file = f.dir.filePath(QStringLiteral("a-file"));
    QVERIFY(writeFileBytes(file, "x"));
    // Set directly on the queued album, after addToQueue, because addToQueue checks the folder
    // itself and would refuse the albums before any download.
    f.service->downloadQueue()->at(0)->baseFolder = file; // no folder can be made below a file
    awaitTask(f.service->downloadProducts());
    // The states are in queue order: the first album fails for its folder, and the second must
    // still be downloaded.
    QVERIFY(f.waitForAlbums({ProductState::error, ProductState::finished}));
}

// A track whose audio has no address fails by itself: the album ends as an error, but the other
// track is still fetched and finished.
void TestDownloadService::trackWithoutAddressIsAnError()
{
    ServiceFixture f;
    f.server.serveBytes(QStringLiteral("/files/11.flac"), randomBytes(1000, 3));
    PurchaseBuilder b;
    b.album(1, "A").track(11, 1, 1).track(12, 1, 2).audio(11, f.server.url("/files/11.flac").toString());
    // The builder wants an address, so a placeholder is given here and the key is then erased from
    // the second audio entry. That leaves an audio without an address, which is not the same as a
    // track without audio.
    b.audio(12, QStringLiteral("unused"));
    json token = b.build();
    token["audios"][1].erase("url");
    f.intake(replyOf({token}));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::error}));
    const auto album = f.service->downloadQueue()->at(0);
    // The album can read error while this track is still running, so its end is waited for.
    QTRY_COMPARE(album->tracks[0]->currentState, ProductState::finished);
    QCOMPARE(album->tracks[1]->currentState, ProductState::error);
}

// The originals of all discs share one folder; the converted files share one only when the
// directory template has no disc level. A name gets a mark only where two files would meet.
void TestDownloadService::itemsOfOneAlbumNeverShareAFile_data()
{
    QTest::addColumn<QString>("directoryTemplate");
    QTest::addColumn<QString>("secondName");
    QTest::newRow("one folder for both discs") << "#artist_name#|/|#album_title#|"
                                               << "1-Intro (2).conv";
    QTest::newRow("a folder per disc") << Settings::defaultDirectoryStructure << "1-Intro.conv";
}

// Two tracks and two goodies that would get equal names go through a whole run, and each file's
// content is compared at the end. Names alone would not show that one file had overwritten another
// or that two were mixed up.
void TestDownloadService::itemsOfOneAlbumNeverShareAFile()
{
    QFETCH(QString, directoryTemplate);
    QFETCH(QString, secondName);
    ServiceFixture f;
    f.settings().directoryStructure = directoryTemplate;
    // Different lengths and seeds, so that a swapped or overwritten file cannot compare equal.
    const QByteArray disc1 = randomBytes(20000, 21);
    const QByteArray disc2 = randomBytes(25000, 22);
    f.server.serveBytes(QStringLiteral("/files/21.flac"), disc1);
    f.server.serveBytes(QStringLiteral("/files/22.flac"), disc2);
    f.server.serveBytes(QStringLiteral("/goodies/a.pdf"), "first booklet");
    f.server.serveBytes(QStringLiteral("/goodies/b.pdf"), "second booklet");
    json goodies = json::array();
    // Both goodies have the same name and description and differ only in id and address, so their
    // file names meet.
    for (const int id : {1, 2})
        goodies.push_back(json{
            {"id", id},
            {"file_format_id", 21},
            {"name", "Booklet"},
            {"description", "Booklet"},
            {"url", f.server.url(id == 1 ? "/goodies/a.pdf" : "/goodies/b.pdf").toString().toStdString()},
            {"original_url", nullptr}});
    PurchaseBuilder b;
    b.album(1, "Two Discs", {}, goodies)
        .track(21, 1, 1, 1)
        .track(22, 1, 1, 2)
        .audio(21, f.server.url("/files/21.flac").toString())
        .audio(22, f.server.url("/files/22.flac").toString());
    json token = b.build();
    for (auto& t : token["metadata"]["tracks"])
        t["title"] = "Intro"; // disc 1 track 1 and disc 2 track 1, one title
    f.intake(replyOf({token}));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished}));

    const auto album = f.service->downloadQueue()->at(0);
    QStringList outputs;
    for (const auto& t : album->tracks)
        outputs
            << QDir(*t->outputFolder).filePath(QFileInfo(*t->downloadFilename).completeBaseName() + ".conv");
    QCOMPARE(QFileInfo(outputs[0]).fileName(), QStringLiteral("1-Intro.conv"));
    // The first track keeps the plain name, and the mark goes to the second, where the row expects
    // one at all.
    QCOMPARE(QFileInfo(outputs[1]).fileName(), secondName);
    QVERIFY(outputs[0] != outputs[1]);
    QCOMPARE(readFileBytes(outputs[0]), disc1);
    QCOMPARE(readFileBytes(outputs[1]), disc2);
    // The originals, wherever they were put, are gone with their folder.
    QVERIFY(!QFileInfo::exists(*album->downloadFolder));
    // A goodie still on its way does not hold the album back.
    for (const auto& goodie : album->goodies)
        QTRY_COMPARE(goodie->currentState, ProductState::finished);
    const QDir goodiesFolder(*album->goodiesFolder());
    // Sorted by name, "Booklet (2).pdf" comes first because a space sorts before a dot; the first
    // goodie is still the one with the plain name.
    QCOMPARE(goodiesFolder.entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Booklet (2).pdf"), QStringLiteral("Booklet.pdf")}));
    QCOMPARE(readFileBytes(goodiesFolder.filePath("Booklet.pdf")), QByteArray("first booklet"));
    QCOMPARE(readFileBytes(goodiesFolder.filePath("Booklet (2).pdf")), QByteArray("second booklet"));
}

void TestDownloadService::removedAlbumStopsAltogether()
{
    ServiceFixture f;
    // With one transfer at a time, track 12 and the booklet are still waiting behind track 11 when
    // the album is removed.
    awaitTask(f.service->updateConcurrentDl(1));
    const QByteArray reply = serveOneAlbum(f.server);
    // The first track trickles, so the album is removed while it runs and the rest waits.
    f.server.route(QStringLiteral("/files/11.flac")).chunkDelayMs = 50;
    // At 1000 bytes every 50 ms, track 11 needs about two seconds, so the removal comes while it
    // is running.
    f.server.route(QStringLiteral("/files/11.flac")).chunkSize = 1000;
    f.intake(reply);
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    // Waits until the request has reached the server; removed any earlier, the album would only
    // test a transfer that had not begun.
    QTRY_VERIFY(!f.server.requests(QStringLiteral("/files/11.flac")).isEmpty());
    const auto removed = f.service->downloadQueue()->at(0);
    awaitTask(f.service->removeAlbum(removed));

    // Another album after it: the engine runs in order, so once this one is done, whatever of the
    // removed album was still queued would have run before it.
    f.server.serveBytes(QStringLiteral("/files/31.flac"), randomBytes(3000, 31));
    PurchaseBuilder b(QStringLiteral("other"));
    b.album(3, "Other").track(31, 3, 1).audio(31, f.server.url("/files/31.flac").toString());
    f.intake(replyOf({b.build()}), QStringLiteral("other"));
    f.addToQueue();
    awaitTask(f.service->downloadProducts());
    // One state is enough, as the removed album has left the queue and the new one is its only
    // entry.
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    QVERIFY(f.server.requests(QStringLiteral("/files/12.flac")).isEmpty());
    QVERIFY(f.server.requests(QStringLiteral("/goodies/booklet.pdf")).isEmpty());
    // The transfer that was cut off must not be passed on to the converter as if it were complete.
    QCOMPARE(f.converter->handed, QStringList{QStringLiteral("31")});
    QVERIFY(f.service->downloadManager().queue().isEmpty());
}
