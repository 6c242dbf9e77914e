#include "app/headless_runner.h"
#include "services/download/download_service_impl.h"
#include "services/startup/startup_service.h"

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
        runner.start([](int status) { QCoreApplication::exit(status); });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(30000);
        QCOMPARE(QCoreApplication::exec(), 69);
        registry.clear();
    }
};

QTEST_GUILESS_MAIN(TestHeadlessRunner)
#include "test_headless_runner.moc"
