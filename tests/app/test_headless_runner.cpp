#include "app/headless_runner.h"
#include "app/run_to_end.h"
#include "base/config/app_config.h"
#include "services/download/download_service_impl.h"
#include "services/service_fixture.h"
#include "services/startup/startup_service_impl.h"
#include "support/test_utils.h"

#include <QtTest>

namespace {

// A start-up check that fails at once, as one that finds the store unusable does.
class FailingStartup : public StartupService
{
public:
    QCoro::Task<bool> startupCheck() override { co_return false; }
    QCoro::Task<> deletePartialFiles(QString) override { co_return; }
};

} // namespace

class TestHeadlessRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failedStartupEndsTheLoopWith69()
    {
        auto& registry = ServiceRegistry::instance();
        registry.put<StartupService>(std::make_shared<FailingStartup>());
        registry.put<DownloadService>(
            std::make_shared<DownloadServiceImpl>(DownloadServiceImpl::Dependencies{}));
        HeadlessRunner runner({}, std::make_shared<ConsoleUserInteraction>());
        // As in the program: the run is started before the loop that it must be able to end.
        // The program lets the store's background read go once the start-up check has ended,
        // failed or not.
        int started = 0;
        runner.start([](int status) { QCoreApplication::exit(status); }, [&started] { ++started; });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(30000);
        QCOMPARE(QCoreApplication::exec(), 69);
        QCOMPARE(started, 1);
        registry.clear();
    }

    // The program is asked to end while a long history is still being read: the album this run
    // queued meanwhile is saved with the history, not lost and not saved in its place.
    // The run ends, and the settings are saved, while the history is still being read: the
    // end waits for the read, and the store keeps both.
    void endWhileTheHistoryIsReadKeepsBoth()
    {
        ServiceFixture f;
        awaitTask(f.database->saveHistory({ServiceFixture::finishedAlbum(QStringLiteral("earlier-album"))}));
        StartupServiceImpl startup(f.database, f.service);
        BlockedPool pool(f.database->historyReaders());
        QVERIFY(awaitTask(startup.startupCheck()));
        QVERIFY(startup.isReadingHistory());
        f.settings().language = QStringLiteral("xx");
        awaitTask(f.database->saveSettings());
        QTimer::singleShot(0, [&] {
            QVERIFY(startup.isReadingHistory());
            QCoreApplication::exit(0);
            pool.release();
        });
        QCOMPARE(runToEnd(*f.store, &startup), 0);
        QVERIFY(!startup.isReadingHistory());
        const QByteArray onDisk = readFileBytes(f.store->mainPath());
        QVERIFY(onDisk.contains("earlier-album"));
        QVERIFY(onDisk.contains("xx"));
    }
};

QTEST_GUILESS_MAIN(TestHeadlessRunner)
#include "test_headless_runner.moc"
