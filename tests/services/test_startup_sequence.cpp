// The start-up sequence when ffmpeg is missing and its archive cannot be had: start-up goes on
// and ends ready, every time.

#include "base/config/app_config.h"
#include "ffmpeg/ffmpeg_configurator.h"
#include "services/startup/startup_sequence.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands in for the real startup service, so that only the course of the sequence is tested: the
// check succeeds at once and sets the inherited m_ready flag, and deleting partial files does
// nothing.
class ReadyStartup : public StartupService
{
public:
    QCoro::Task<bool> startupCheck() override
    {
        m_ready = true;
        co_return true;
    }
    QCoro::Task<> deletePartialFiles(QString) override { co_return; }
};

} // namespace

class TestStartupSequence : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void goesOnWhenFFMpegCannotBeInstalled_data();
    void goesOnWhenFFMpegCannotBeInstalled();
};

void TestStartupSequence::goesOnWhenFFMpegCannotBeInstalled_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("archive not found") << QStringLiteral("404");
    QTest::newRow("server not reachable") << QStringLiteral("refused");
    // The bytes arrive, with progress reports, but are not the pinned archive.
    QTest::newRow("archive of the wrong checksum") << QStringLiteral("checksum");
}

void TestStartupSequence::goesOnWhenFFMpegCannotBeInstalled()
{
    QFETCH(QString, fault);
    TestServer server;
    const QByteArray bytes = randomBytes(300000, 7);
    // In pieces of 16 KiB the 300000 bytes take 19 chunks, which leaves room for progress reports
    // along the way.
    server.serveBytes(QStringLiteral("/ffmpeg.zip"), bytes).chunkSize = 16 * 1024;
    QUrl archive = server.url(QStringLiteral("/ffmpeg.zip"));
    // The 404 row asks for a path that is not served, the refused row for a port without a
    // listener, and the checksum row keeps the working address.
    if (fault == QLatin1String("404"))
        archive = server.url(QStringLiteral("/missing.zip"));
    else if (fault == QLatin1String("refused"))
        archive.setPort(unusedLocalPort());

    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        FFMpegConfiguratorOptions options;
        options.archiveUrl = archive;
        // Has the length of a SHA-256 in hexadecimal but does not match the served bytes, so a
        // complete download is still turned down.
        options.archiveSha256 = QByteArray(64, 'a');
        options.dataFolder = data.path();
        auto ffmpeg = std::make_shared<FFMpegWindowsConfigurator>(options);
        // appState() outlives each row, so the text is cleared to make sure that the check below
        // sees a value set by this run.
        appState().userAgentText.reset();
        auto sequence = std::make_unique<StartupSequence>(std::make_shared<ReadyStartup>(), nullptr, ffmpeg);
        QSignalSpy progress(sequence.get(), &StartupSequence::ffmpegProgress);
        QVERIFY(awaitTask(sequence->run()));
        sequence.reset();
        QVERIFY(appState().userAgentText);
        QVERIFY(!awaitTask(ffmpeg->isFFMpegPresent()));
        if (fault == QLatin1String("checksum")) {
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.last().at(0).toLongLong(), qint64(0)); // the closing (0, 0) report
            // The reports need not match the chunks one to one, so the loop looks for any report
            // whose first value is 300000.
            bool sawAllBytes = false;
            for (const auto& report : progress)
                sawAllBytes = sawAllBytes || report.at(0).toLongLong() == bytes.size();
            QVERIFY(sawAllBytes);
        }
    }
}

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "test_startup_sequence.moc"
