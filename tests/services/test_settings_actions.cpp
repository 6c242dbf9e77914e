/*
 * Checks the settings actions against a store on disk: starting the program with the session,
 * saving and restoring naming templates, and turning the bandwidth limit text into bytes per
 * second. Each of the first three tests builds its own Fixture, runs an action through the
 * database service, and then compares the settings in memory, the JSON read back from the store's
 * main file, or the autostart entry. The bandwidth test needs no fixture and runs once per data
 * row.
 */
#include "model/local/bandwidth_limit.h"
#include "platform/linux/platform_linux.h"
#include "recording_analytics.h"
#include "services/database/database_service_impl.h"
#include "services/database/settings_actions.h"
#include "support/test_utils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

// A data folder with its store, the real Linux platform layer with its own autostart folder,
// and the settings read (first start: the defaults).
struct Fixture
{
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<DatabaseServiceImpl> db;

    Fixture()
    {
        // Set before the platform layer is created, so that the autostart entry lands in the
        // temporary folder and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        Platform::setCurrent(std::make_shared<LinuxPlatform>(dir.path()));
        store = std::make_shared<LocalStore>(dir.filePath("data"));
        store->initialize();
        db = std::make_shared<DatabaseServiceImpl>(store, std::make_shared<RecordingAnalytics>());
        // The tests reach through db->settings directly, so the settings have to be loaded before
        // the first of those accesses.
        awaitTask(db->getSettings());
    }

    json stored()
    {
        // A change can still be on its way to the disk when the action is done, so the flush is
        // awaited before the file is read.
        awaitTask(store->whenFlushed());
        const json file = json::parse(readFileBytes(store->mainPath()).toStdString());
        // The settings are held as a string of JSON inside the JSON file, hence the second parse.
        return json::parse(file.at("settings").get<std::string>());
    }
};

} // namespace

class TestSettingsActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startWithSession();
    void refusedRegistrationKeepsTheSetting();
    void namingTemplates();
    void bandwidthLimitText_data();
    void bandwidthLimitText();
};

void TestSettingsActions::startWithSession()
{
    Fixture f;
    const QString exe = "/usr/lib/zavro/zavro-downloader";
    QVERIFY(awaitTask(setOpenWithOS(f.db, true, exe)));
    QCOMPARE(f.stored()["openWithOS"], json(true));
    QVERIFY(QFile::exists(LinuxPlatform::autostartEntryPath()));
    // Uses the same fixture as the step above, so that there is an entry to take away again.
    QVERIFY(awaitTask(setOpenWithOS(f.db, false, exe)));
    QCOMPARE(f.stored()["openWithOS"], json(false));
    QVERIFY(!QFile::exists(LinuxPlatform::autostartEntryPath()));
}

void TestSettingsActions::refusedRegistrationKeepsTheSetting()
{
    Fixture f;
    // Taken from the disk and not written as a constant, so the test does not depend on the
    // default. It has to be a boolean, since get<bool>() throws on null.
    const json before = f.stored()["openWithOS"];
    QDir().mkpath(f.dir.filePath("config"));
    // A plain file at the folder's path means no entry can be created below it, which makes the
    // registration fail. Unlike removed permissions, this also stops a run as root.
    writeFileBytes(f.dir.filePath("config/autostart"), "a file where the folder belongs");
    QVERIFY(!awaitTask(setOpenWithOS(f.db, true, "/usr/bin/zavro-downloader")));
    QCOMPARE(f.db->settings->openWithOS, std::optional<bool>(before.get<bool>()));
    QCOMPARE(f.stored()["openWithOS"], before);
}

void TestSettingsActions::namingTemplates()
{
    Fixture f;
    const QString dir = "#artist_name#|/|#album_title#|/|";
    const QString file = "#track_disc#|-|#track_number#| |#track_title#|";
    QVERIFY(awaitTask(saveNamingTemplates(f.db, dir, file)).ok());
    QCOMPARE(f.stored()["directoryStructure"], json(dir.toStdString()));
    QCOMPARE(f.stored()["fileStructure"], json(file.toStdString()));

    // Refused templates are not stored, in memory or on disk.
    const NamingCheck refused = awaitTask(saveNamingTemplates(f.db, dir, "#track_title#|"));
    // The file template holds nothing but the title, so two tracks of one album with equal titles
    // would get the same file name.
    QCOMPARE(refused.problem, NamingCheck::Problem::sameFileForTwoTracks);
    QCOMPARE(f.db->settings->fileStructure, std::optional<QString>(file));
    QCOMPARE(f.stored()["fileStructure"], json(file.toStdString()));

    awaitTask(restoreDefaultNamingTemplates(f.db));
    QCOMPARE(f.stored()["directoryStructure"], json(Settings::defaultDirectoryStructure.toStdString()));
    QCOMPARE(f.stored()["fileStructure"], json(Settings::defaultFileStructure.toStdString()));
}

void TestSettingsActions::bandwidthLimitText_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<qint64>>("bytesPerSecond");
    using N = std::optional<qint64>;
    QTest::newRow("unset") << std::optional<QString>() << N();
    QTest::newRow("older files") << std::optional<QString>("no limit") << N();
    // One MB is 10^6 bytes here, not 2^20, so 10 MB/s gives 10'000'000.
    QTest::newRow("ours") << std::optional<QString>("10 MB/s") << N(10'000'000);
    QTest::newRow("fraction") << std::optional<QString>("0.5 MB/s") << N(500'000);
    QTest::newRow("bare number") << std::optional<QString>("2") << N(2'000'000);
    // Zero and negative values mean no limit, the same empty result as for an unset text.
    QTest::newRow("zero") << std::optional<QString>("0 MB/s") << N();
    QTest::newRow("negative") << std::optional<QString>("-3 MB/s") << N();
    QTest::newRow("other unit") << std::optional<QString>("10 kB/s") << N();
}

void TestSettingsActions::bandwidthLimitText()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<qint64>, bytesPerSecond);
    QCOMPARE(bandwidthLimitBytesPerSecond(text), bytesPerSecond);
    // What is written reads back as the same limit.
    const std::optional<double> mb =
        bytesPerSecond ? std::optional<double>(double(*bytesPerSecond) / 1e6) : std::nullopt;
    // The leading :: picks the free function, as the plain name would find this test method. For
    // the fraction row, 500'000 / 1e6 is 0.5, which is written as text and has to read back as
    // 500'000.
    QCOMPARE(bandwidthLimitBytesPerSecond(::bandwidthLimitText(mb)), bytesPerSecond);
    if (!bytesPerSecond)
        QCOMPARE(::bandwidthLimitText(mb), QString("no limit"));
}

// This main creates a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSettingsActions)
#include "test_settings_actions.moc"
