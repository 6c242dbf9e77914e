#include "services/download/download_progress.h"
#include "services/service_fixture.h"
#include "support/test_utils.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

std::shared_ptr<AlbumModel> albumOf(const QString& id, std::initializer_list<QString> trackIds)
{
    auto album = std::make_shared<AlbumModel>();
    album->id = id;
    album->title = id;
    for (const QString& t : trackIds) {
        auto track = std::make_shared<TrackModel>();
        track->trackId = t;
        album->tracks.push_back(track);
    }
    return album;
}

bool hasProgressRole(const QList<int>& roles)
{
    for (int role : roles) {
        if (role >= AlbumListModel::BytesDoneRole && role <= AlbumListModel::TrackProgressRole)
            return true;
    }
    return false;
}

} // namespace

class TestDownloadProgress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transferRate_data();
    void transferRate();
    void albumFiguresCountEveryTrack();
    void queueCountsEveryAlbumOfTheRun();
    void throttledTransfer();
};

void TestDownloadProgress::transferRate_data()
{
    QTest::addColumn<int>("chunkBytes");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("forMs");
    QTest::addColumn<int>("askAtMs"); // after the last chunk
    QTest::addColumn<double>("expected");

    // 10 kB every 10 ms is 1 MB/s, whether the window is full yet or long since.
    QTest::newRow("first second") << 10000 << 10 << 1000 << 0 << 1e6;
    QTest::newRow("long steady") << 10000 << 10 << 20000 << 0 << 1e6;
    // One early chunk does not make a wild first figure: its time counts from the start.
    QTest::newRow("first chunk") << 50000 << 10 << 10 << 0 << 50000 * 4.0;
    // A transfer that stopped falls to nothing once the window has passed.
    QTest::newRow("stopped half a window ago") << 10000 << 10 << 10000 << 1500 << 0.5e6;
    QTest::newRow("stopped a window ago") << 10000 << 10 << 10000 << 3000 << 0.0;
}

void TestDownloadProgress::transferRate()
{
    QFETCH(int, chunkBytes);
    QFETCH(int, everyMs);
    QFETCH(int, forMs);
    QFETCH(int, askAtMs);
    QFETCH(double, expected);

    TransferRate rate(3000);
    const qint64 start = 5'000'000;
    rate.add(start, 0);
    qint64 t = start;
    for (qint64 elapsed = everyMs; elapsed <= forMs; elapsed += everyMs) {
        t = start + elapsed;
        rate.add(t, chunkBytes);
    }
    QCOMPARE(qRound64(rate.bytesPerSecond(t + askAtMs)), qRound64(expected));
    QCOMPARE(secondsLeft(3'000'000, 1e6), 3);
    QCOMPARE(secondsLeft(3'000'000, 0), -1);
}

void TestDownloadProgress::albumFiguresCountEveryTrack()
{
    ManualClock clock;
    AlbumListModel queue;
    const auto album = albumOf("a", {"1", "2", "3"});
    const auto other = albumOf("b", {"9"});
    album->tracks[2]->currentState = ProductState::finished; // done in an earlier run
    queue.append({album, other});
    DownloadProgress progress(&queue, clock);

    progress.trackBytes(album, "1", 0, 1000);
    clock.advanceMillis(1000);
    progress.trackBytes(album, "1", 500, 1000);
    // Track 2 has not said its length: it counts with the average of those that have.
    ProgressFigures f = progress.album(*album);
    QCOMPARE(f.bytesTotal, 3000);
    QCOMPARE(f.bytesDone, 1500);
    QCOMPARE(f.progress, 0.5);
    QCOMPARE(qRound(f.bytesPerSecond), 500);
    QCOMPARE(f.secondsLeft, 3);
    QCOMPARE(progress.track(*album, "1").progress, 0.5);

    // Every byte on disk is not yet "done": only the finished file is.
    progress.trackBytes(album, "1", 1000, 1000);
    QVERIFY(progress.track(*album, "1").progress < 1.0);
    progress.trackDownloaded(album, "1");
    QCOMPARE(progress.track(*album, "1").progress, 1.0);
    progress.trackBytes(album, "2", 2000, 4000);
    progress.trackStopped(album.get(), "2");
    f = progress.album(*album);
    QCOMPARE(f.bytesTotal, 1000 + 4000 + 2500);
    QCOMPARE(f.bytesDone, 1000 + 2000 + 2500);
    QVERIFY(f.progress < 1.0);
    QCOMPARE(progress.track(*album, "2").bytesPerSecond, 0.0);

    // A resumed transfer first reports what was already on disk: that is no speed.
    progress.trackBytes(other, "9", 8000, 10000);
    clock.advanceMillis(1000);
    progress.trackBytes(other, "9", 8100, 10000);
    QCOMPARE(qRound(progress.track(*other, "9").bytesPerSecond), 100);

    progress.trackDownloaded(album, "2");
    QCOMPARE(progress.album(*album).progress, 1.0);
    QCOMPARE(progress.album(*album).secondsLeft, 0);
}

// The run's figures: every album queued for download counts with all its bytes, started or
// not, and the sum is the rows' sum.
void TestDownloadProgress::queueCountsEveryAlbumOfTheRun()
{
    ManualClock clock;
    AlbumListModel queue;
    const auto a = albumOf("a", {"a1", "a2", "a3"});
    const auto b = albumOf("b", {"b1", "b2"});
    const auto hiRes = albumOf("c", {"c1", "c2"});
    const auto idle = albumOf("d", {"d1"});
    for (const auto& album : {a, b, idle}) {
        album->samplingRate = 44100;
        album->bitDepth = 16;
    }
    hiRes->samplingRate = 96000;
    hiRes->bitDepth = 24;
    queue.append({a, b, hiRes, idle});
    DownloadProgress progress(&queue, clock);
    QList<double> shown;
    auto publish = [&] {
        progress.publish();
        shown << progress.progress();
    };
    auto rowsAgree = [&] {
        qint64 done = 0, total = 0;
        for (const auto& album : {a, b, hiRes}) {
            done += progress.album(*album).bytesDone;
            total += progress.album(*album).bytesTotal;
        }
        return done == progress.queue().bytesDone && total == progress.queue().bytesTotal;
    };

    for (const auto& album : {a, b, hiRes})
        progress.albumQueued(album);
    progress.trackBytes(a, "a1", 0, 1000);
    clock.advanceMillis(1000);
    progress.trackBytes(a, "a1", 500, 1000);
    publish();
    // a: 1000 known + 2 x 1000 by its own average; b and c by the run's only length: 7000.
    QCOMPARE(progress.bytesTotal(), 7000);
    QCOMPARE(progress.bytesDone(), 500);
    QCOMPARE(progress.progress(), 500.0 / 7000.0);
    QCOMPARE(progress.secondsLeft(), 13);
    QVERIFY(rowsAgree());
    // The albums beside the share are the run's: the idle one is not among them.
    QCOMPARE(progress.runAlbums(), 3);
    QCOMPARE(progress.runAlbumsDone(), 0);

    // The first hi-res length makes c bigger, not b: the share done would fall, and it is held.
    progress.trackBytes(hiRes, "c1", 0, 4000);
    clock.advanceMillis(1000);
    progress.trackBytes(hiRes, "c1", 2000, 4000);
    publish();
    QCOMPARE(progress.bytesTotal(), 3000 + 2000 + 8000);
    QCOMPARE(progress.bytesDone(), 2500);
    QVERIFY(rowsAgree());
    progress.trackBytes(b, "b1", 0, 6000);
    publish();
    QCOMPARE(progress.album(*b).bytesTotal, 12000);
    QVERIFY(rowsAgree());

    // A track that failed for good is no longer to come; the run ends at 100 % without it.
    for (const auto& [album, id] : std::vector<std::pair<std::shared_ptr<AlbumModel>, QString>>{
             {a, "a1"}, {a, "a2"}, {a, "a3"}, {b, "b1"}, {hiRes, "c1"}, {hiRes, "c2"}}) {
        QVERIFY(progress.queue().progress < 1.0);
        progress.trackBytes(album, id, 0, 1500);
        progress.trackDownloaded(album, id);
        publish();
    }
    QVERIFY(progress.progress() < 1.0);
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY2(shown[i] >= shown[i - 1],
                 qPrintable(QString("%1 after %2").arg(shown[i]).arg(shown[i - 1])));

    // An album joins while b2 is still to come; finished albums cleared from the queue keep
    // their share while the run lasts.
    a->currentState = ProductState::finished;
    hiRes->currentState = ProductState::finished;
    progress.albumQueued(idle);
    queue.remove(a.get());
    publish();
    QCOMPARE(progress.runAlbums(), 4);
    QCOMPARE(progress.runAlbumsDone(), 2);
    QCOMPARE(progress.bytesDone(), 1500 * 3 + 1500 + 1500 * 2);
    QCOMPARE(progress.bytesTotal(), progress.bytesDone() + 1500 + 1500);
    QCOMPARE(progress.progress(), 9000.0 / 12000.0);

    // A track that failed for good is no longer to come; the run ends at 100 % without it.
    b->tracks[1]->currentState = ProductState::error;
    b->tracks[1]->retryCount = 3;
    progress.trackBytes(b, "b2", 100, 1500);
    progress.trackStopped(b.get(), "b2");
    progress.trackBytes(idle, "d1", 0, 1500);
    progress.trackDownloaded(idle, "d1");
    publish();
    QCOMPARE(progress.progress(), 1.0);
    QCOMPARE(progress.secondsLeft(), 0);

    // A run that has ended gives way to a new one with only what was queued then.
    progress.albumQueued(b);
    publish();
    QCOMPARE(progress.bytesTotal(), 1600);
    QCOMPARE(progress.bytesDone(), 1600);
    QCOMPARE(progress.runAlbums(), 1);

    // Albums that left the queue leave the queue's figures.
    progress.clear();
    publish();
    QCOMPARE(progress.bytesTotal(), 0);
    QCOMPARE(progress.progress(), 0.0);
}

// A transfer the test server throttles to about 800 kB/s, next to an album whose transfer
// never gets an answer: the figures are near the true ones, a bar reaches 100 % exactly when
// the track's file is complete, and the view hears of it in few, single-row updates with
// only the changed roles.
void TestDownloadProgress::throttledTransfer()
{
    ServiceFixture f;
    const int size = 2 * 1024 * 1024;
    const int chunk = 16 * 1024;
    const int delayMs = 20;
    const double nominal = chunk * 1000.0 / delayMs;
    f.server.serveBytes("/files/11.flac", randomBytes(size, 11));
    auto& route = f.server.route("/files/11.flac");
    route.chunkSize = chunk;
    route.chunkDelayMs = delayMs;
    f.server.serveBytes("/files/21.flac", randomBytes(1000, 21)).stall = TestServer::Stall::BeforeHeaders;
    PurchaseBuilder b;
    b.album(1, "Slow")
        .track(11, 1, 1)
        .audio(11, f.server.url("/files/11.flac?sig=a").toString())
        .album(2, "Silent")
        .track(21, 2, 1)
        .audio(21, f.server.url("/files/21.flac?sig=b").toString());
    f.intake(replyOf({b.build()}));
    f.addToQueue();
    AlbumListModel* queue = f.service->downloadQueue();
    QCOMPARE(queue->count(), 2);
    const auto slow = queue->at(0)->title == "Slow" ? queue->at(0) : queue->at(1);
    const int slowRow = queue->indexOf(slow.get());
    DownloadProgress* progress = f.service->progress();

    int progressUpdates = 0;
    bool completeSeen = false;
    QStringList faults;
    // Checked at every update a view could see.
    auto check = [&] {
        const ProductState s = slow->tracks[0]->currentState;
        const bool complete = s != ProductState::pending && s != ProductState::downloading;
        const double album = queue->data(queue->index(slowRow), AlbumListModel::ProgressRole).toDouble();
        const ProgressFigures t = progress->track(*slow, "11");
        if (!complete && (album >= 1.0 || t.progress >= 1.0))
            faults << "100 % before the file was complete";
        if (complete && (album != 1.0 || t.progress != 1.0 || t.bytesDone != size || t.bytesTotal != size))
            faults << QString("%1 of %2 bytes when complete").arg(t.bytesDone).arg(t.bytesTotal);
        completeSeen = completeSeen || complete;
    };
    connect(queue, &QAbstractItemModel::modelReset, this, [&] { faults << "model reset"; });
    connect(queue, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                check();
                if (!hasProgressRole(roles))
                    return;
                ++progressUpdates;
                if (from != to)
                    faults << "several rows in one update";
                if (from.row() != slowRow)
                    faults << "a row without bytes changed";
            });
    connect(f.service.get(), &DownloadService::albumChanged, this, check);

    QElapsedTimer elapsed;
    elapsed.start();
    awaitTask(f.service->downloadProducts());
    // Half-way the speed and time left are near the server's pace (the machine may be slower,
    // never faster).
    QTRY_VERIFY_WITH_TIMEOUT(progress->album(*slow).bytesDone >= size / 2, 30000);
    const ProgressFigures mid = progress->album(*slow);
    QVERIFY2(mid.bytesPerSecond > nominal * 0.2 && mid.bytesPerSecond < nominal * 1.3,
             qPrintable(QString::number(mid.bytesPerSecond)));
    const double remaining = double(size - mid.bytesDone);
    QVERIFY2(mid.secondsLeft >= qint64(remaining / (nominal * 1.3)) &&
                 mid.secondsLeft <= qint64(remaining / (nominal * 0.2)) + 1,
             qPrintable(QString::number(mid.secondsLeft)));
    QCOMPARE(queue->data(queue->index(slowRow), AlbumListModel::BytesTotalRole).toLongLong(), qint64(size));
    const QVariantMap tracks = queue->data(queue->index(slowRow), AlbumListModel::TrackProgressRole).toMap();
    QVERIFY(tracks.value("11").toMap().value("bytesDone").toLongLong() > 0);

    QTRY_COMPARE_WITH_TIMEOUT(slow->currentState, ProductState::finished, 30000);
    const qint64 ms = elapsed.elapsed();
    QVERIFY(completeSeen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    // About ten updates a second at most, however many chunks arrived.
    QVERIFY2(progressUpdates <= ms / DownloadProgress::defaultIntervalMs + 4,
             qPrintable(QString("%1 updates in %2 ms").arg(progressUpdates).arg(ms)));
    QVERIFY(progressUpdates > 2);
    // The queue's figures: the silent album is still to come, with the length of the other.
    QTRY_COMPARE(progress->bytesDone(), qint64(size));
    QCOMPARE(progress->bytesTotal(), qint64(2 * size));
    QCOMPARE(progress->progress(), 0.5);
    awaitTask(f.service->clearQueued());
}

QTEST_GUILESS_MAIN(TestDownloadProgress)
#include "test_download_progress.moc"
