/*
 * Exercises how settings are read, defaulted, repaired and stored, using a real store in a
 * temporary folder. Each test builds a Fixture, optionally from a prepared settings file, calls
 * getSettings() and looks at both the returned record and the file. Reading may write as well: a
 * first start, an old version or a clear-text password is saved at once, while values of a wrong
 * type are left in the file until saveSettings(). Writes are finished later by the store, so the
 * tests wait for whenFlushed() before they look at the file. The environment's locale and the
 * pending token are shared by the whole process and are reset before each test.
 */
#include "base/config/app_config.h"
#include "base/errors.h"
#include "platform/linux/platform_linux.h"
#include "recording_analytics.h"
#include "services/database/database_service_impl.h"
#include "support/test_utils.h"

#include <QTemporaryDir>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

// The order counts: firstStartWritesDefaults() compares this list with the stored keys position by
// position, and the ordered JSON type keeps them as they were inserted. A new setting has to be
// added here at its place, and the count in mapRoundTrip() raised with it.
const char* const kKeys[] = {"settingsVersion",
                             "openWithOS",
                             "thememode",
                             "language",
                             "country",
                             "defaultAudioFormat",
                             "storageLocation",
                             "directoryStructure",
                             "fileStructure",
                             "simultaneousDownload",
                             "bandwidthLimit",
                             "useProxy",
                             "proxyAddress",
                             "proxyPort",
                             "proxyType",
                             "proxyUsername",
                             "proxyPassword",
                             "coverDownload",
                             "goodiesDownload",
                             "isFirstLaunch",
                             "lastToken",
                             "simultaneousConversion",
                             "shareUsageStatistics",
                             "loudnessTags"};

// One data folder with its store, the real platform layer and a recording analytics service.
struct Fixture
{
    // Declared first so that it is destroyed last: the folder is removed only after the fixture
    // has let go of the store and the database service.
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<DatabaseServiceImpl> db;

    // `raw`: the settings entry of the file is the JSON value itself, not a text holding it.
    explicit Fixture(const QByteArray& storedSettings = {}, bool raw = false)
    {
        // This replaces the platform for the whole process, so the latest Fixture decides which
        // folder the platform layer uses.
        Platform::setCurrent(std::make_shared<LinuxPlatform>(dir.path()));
        store = std::make_shared<LocalStore>(dir.path());
        // Without stored settings no file is written, and the store sees a first start.
        if (!storedSettings.isEmpty()) {
            json file = json::object();
            // Normally the entry is a string that itself contains JSON, so the record is encoded
            // twice. The raw form puts the parsed value there directly, which lets a test store an
            // entry such as the number 5.
            file["settings"] =
                raw ? json::parse(storedSettings.toStdString()) : json(storedSettings.toStdString());
            writeFileBytes(store->mainPath(), QByteArray::fromStdString(file.dump()));
        }
        // The prepared file has to be in place by now, because this is where the store loads it.
        store->initialize();
        db = std::make_shared<DatabaseServiceImpl>(store, analytics);
    }

    // Reads the file rather than the store's memory, so it shows what would survive a restart. The
    // text is parsed twice, first the file and then the string in its settings entry; a missing
    // entry or one that is not a string throws.
    json storedSettings()
    {
        awaitTask(store->whenFlushed());
        const json file = json::parse(readFileBytes(store->mainPath()).toStdString());
        return json::parse(file.at("settings").get<std::string>());
    }
};

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstStartWritesDefaults();
    void locale_data();
    void locale();
    void upgrade_data();
    void upgrade();
    void readingFillsGaps();
    void storedTemplates_data();
    void storedTemplates();
    void wrongTypesFallBackUnwritten_data();
    void wrongTypesFallBackUnwritten();
    void passwordIsNeverStoredInClear();
    void clearTextPasswordOfOlderFileIsRewrittenProtected();
    void mapRoundTrip();
    void themeMode_data();
    void themeMode();
};

// Qt Test calls this before every test function and every data row. It undoes the LC_ALL that
// locale() changes and any token left by an earlier test; the expected defaults "fr" and "CA" come
// from here.
void TestSettings::init()
{
    qputenv("LC_ALL", "fr_CA.UTF-8");
    appState().pendingToken.reset();
}

void TestSettings::firstStartWritesDefaults()
{
    appState().pendingToken = QStringLiteral("tok123");
    Fixture f;
    auto s = awaitTask(f.db->getSettings());
    QVERIFY(s);
    // The caller gets the very object that the service holds. That is why a test can change a
    // field of the returned record and then call saveSettings() without passing anything.
    QCOMPARE(s.get(), f.db->settings.get());
    const json stored = f.storedSettings();
    const QStringList keys = keysOf(stored);
    QStringList expectedKeys;
    for (const char* k : kKeys)
        expectedKeys.append(QString::fromLatin1(k));
    QCOMPARE(keys, expectedKeys);
    QCOMPARE(stored["settingsVersion"], json(1));
    QCOMPARE(stored["language"], json("fr"));
    QCOMPARE(stored["country"], json("CA"));
    QCOMPARE(stored["defaultAudioFormat"], json("FLAC"));
    QCOMPARE(stored["simultaneousDownload"], json(2));
    QCOMPARE(stored["thememode"], json("ThemeMode.system"));
    QCOMPARE(stored["proxyType"], json("http"));
    // An empty password is stored as an empty string, without the prefix that marks a protected
    // one.
    QCOMPARE(stored["proxyPassword"], json(""));
    QCOMPARE(stored["coverDownload"], json(true));
    QCOMPARE(stored["isFirstLaunch"], json(true));
    // A setting without a value is written as null, not left out, so the list of keys stays
    // complete.
    QCOMPARE(stored["bandwidthLimit"], json(nullptr));
    QCOMPARE(stored["lastToken"], json("tok123"));
    QCOMPARE(stored["simultaneousConversion"], json(nullptr));
    QCOMPARE(stored["loudnessTags"], json(false));
    QCOMPARE(stored["storageLocation"], json(DatabaseServiceImpl::documentsFolder().toStdString()));
    // A first start reports the settings exactly once, with the language taken from the
    // environment.
    QCOMPARE(f.analytics->settingsEvents, QStringList{QStringLiteral("fr")});
}

void TestSettings::locale_data()
{
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    // "iw" is the old code for Hebrew and has to be stored as "he"; likewise the former country
    // code "DD" below becomes "DE".
    QTest::newRow("deprecated language") << QByteArray("iw_IL.UTF-8") << "he"
                                         << "IL";
    // A locale that names no country falls back to US, whatever its language.
    QTest::newRow("no country") << QByteArray("ja") << "ja"
                                << "US";
    QTest::newRow("deprecated country") << QByteArray("de_DD") << "de"
                                        << "DE";
}

void TestSettings::locale()
{
    QFETCH(QByteArray, env);
    QFETCH(QString, language);
    QFETCH(QString, country);
    // Replaces the value from init(), and has to come before getSettings(), which derives the
    // defaults from it.
    qputenv("LC_ALL", env);
    Fixture f;
    auto s = awaitTask(f.db->getSettings());
    QCOMPARE(s->language, std::optional<QString>(language));
    QCOMPARE(s->country, std::optional<QString>(country));
}

// A record with version 0 or none counts as old: its "de" gives way to the language of the
// environment, "fr" from init(), and the result is saved. A version 1 record keeps "de" and causes
// no write.
void TestSettings::upgrade_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("saved");
    QTest::newRow("version 0") << QByteArray(R"({"settingsVersion":0,"language":"de","country":"AT"})")
                               << "fr" << true;
    QTest::newRow("no version") << QByteArray(R"({"language":"de","country":"AT"})") << "fr" << true;
    QTest::newRow("version 1") << QByteArray(R"({"settingsVersion":1,"language":"de","country":"AT"})")
                               << "de" << false;
}

void TestSettings::upgrade()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, language);
    QFETCH(bool, saved);
    Fixture f(stored);
    // Taken after the store is initialized and before the settings are read, so that any increase
    // comes from getSettings(). The wait below lets a write that is still pending be counted.
    const int flushes = f.store->flushCount();
    auto s = awaitTask(f.db->getSettings());
    QCOMPARE(s->settingsVersion, std::optional<int>(1));
    QCOMPARE(s->language, std::optional<QString>(language));
    awaitTask(f.store->whenFlushed());
    QCOMPARE(f.store->flushCount() > flushes, saved);
    if (saved)
        QCOMPARE(f.storedSettings()["settingsVersion"], json(1));
}

void TestSettings::readingFillsGaps()
{
    appState().pendingToken = QStringLiteral("new");
    // The record lacks everything but its version and a token. The gaps are filled with defaults,
    // while the pending token takes precedence over the stored one.
    Fixture f(R"({"settingsVersion":1,"lastToken":"old"})");
    auto s = awaitTask(f.db->getSettings());
    QCOMPARE(s->directoryStructure, std::optional<QString>(Settings::defaultDirectoryStructure));
    QCOMPARE(s->fileStructure, std::optional<QString>(Settings::defaultFileStructure));
    QCOMPARE(s->defaultAudioFormat, std::optional<QString>(QStringLiteral("FLAC")));
    QCOMPARE(s->isFirstLaunch, std::optional<bool>(true));
    QCOMPARE(s->lastToken, std::optional<QString>(QStringLiteral("new")));
    // A link kept for a run that ended before taking it in survives a start without a link of
    // its own: the start-up takes it in.
    appState().pendingToken.reset();
    auto again = awaitTask(f.db->getSettings());
    // The second call returns "old" again, so the first one did not write "new" to the store, and
    // getSettings() reads the stored record afresh instead of returning its earlier result.
    QCOMPARE(again->lastToken, std::optional<QString>(QStringLiteral("old")));
}

// Templates the user saved survive a restart; only what the checker refuses is reset, and of a
// pair only the template that makes it fail.
void TestSettings::storedTemplates_data()
{
    QTest::addColumn<QByteArray>("stored"); // the two template entries of the stored record
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("file");
    const QString defDir = Settings::defaultDirectoryStructure;
    const QString defFile = Settings::defaultFileStructure;
    const QString dir = QStringLiteral("#artist_name#|/|#album_title#|/|CD #track_disc#|/|");
    const QString file = QStringLiteral("#track_disc#|-|#track_number#|. |#track_title#|");
    QTest::newRow("both valid, kept")
        << QByteArray(R"("directoryStructure":"#artist_name#|/|#album_title#|/|CD #track_disc#|/|",)"
                      R"("fileStructure":"#track_disc#|-|#track_number#|. |#track_title#|")")
        << dir << file;
    // The missing file template is filled with the default, and the valid custom directory stays.
    QTest::newRow("custom directory, default file")
        << QByteArray(R"("directoryStructure":"#artist_name#|/|#album_title#|/|CD #track_disc#|/|")") << dir
        << defFile;
    QTest::newRow("unknown placeholder in the file template")
        << QByteArray(R"("directoryStructure":"#artist_name#|/|#album_title#|/|CD #track_disc#|/|",)"
                      R"("fileStructure":"#track_number#|#track_year#|")")
        << dir << defFile;
    // Here "x" gives every track the same name, which the default directory cannot mend either, so
    // both templates are reset.
    QTest::newRow("tracks of two discs would share a file")
        << QByteArray(R"("directoryStructure":"#album_title#|/|","fileStructure":"x")") << defDir << defFile;
    // The directory does not tell discs apart, so track 1 of disc 1 and track 1 of disc 2 would
    // collide. With the default directory the same file template is acceptable, so only the
    // directory is reset. A file template must therefore be judged again after its directory has
    // been replaced.
    QTest::newRow("file valid only with the default directory")
        << QByteArray(
               R"("directoryStructure":"#album_title#|/|","fileStructure":"#track_number#|-|#track_title#|")")
        << defDir << QStringLiteral("#track_number#|-|#track_title#|");
    QTest::newRow("null entries") << QByteArray(R"("directoryStructure":null,"fileStructure":null)") << defDir
                                  << defFile;
}

void TestSettings::storedTemplates()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, directory);
    QFETCH(QString, file);
    // The rows hold only the inside of the object; the version is added here so that the record is
    // not treated as an old one.
    Fixture f(R"({"settingsVersion":1,)" + stored + "}");
    auto s = awaitTask(f.db->getSettings());
    QCOMPARE(s->directoryStructure, std::optional<QString>(directory));
    QCOMPARE(s->fileStructure, std::optional<QString>(file));
    // Saving must store the templates as they were resolved, so that the refused ones do not come
    // back at the next start.
    awaitTask(f.db->saveSettings());
    QCOMPARE(f.storedSettings()["directoryStructure"], json(directory.toStdString()));
    QCOMPARE(f.storedSettings()["fileStructure"], json(file.toStdString()));
}

void TestSettings::wrongTypesFallBackUnwritten_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("logged"); // what the log names
    QTest::addColumn<QString>("field");  // a field of the record read, and its value
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("keepsOthers");
    const QByteArray good = R"("storageLocation":"/music/kept",)";
    // The text "true" is not converted: the field takes its default, false. The valid storage
    // location next to it must be kept.
    QTest::newRow("bool as text") << "{" + good + R"("openWithOS":"true"})" << false << "openWithOS"
                                  << "openWithOS" << QByteArray("false") << true;
    // Cutting 2.5 down to an integer would also give 2, the default, so here the log entry is what
    // shows that the value was refused.
    QTest::newRow("integer as fraction")
        << "{" + good + R"("simultaneousDownload":2.5})" << false << "simultaneousDownload"
        << "simultaneousDownload" << QByteArray("2") << true;
    // JSON tells 1.0 from 1: the parser yields a floating-point number, which is refused even
    // though its value is whole.
    QTest::newRow("integer as 2.0") << "{" + good + R"("settingsVersion":1.0})" << false << "settingsVersion"
                                    << "settingsVersion" << QByteArray("1") << true;
    QTest::newRow("text as number") << "{" + good + R"("proxyPort":8080})" << false << "proxyPort"
                                    << "proxyPort" << QByteArray(R"("")") << true;
    // When the record as a whole cannot be used there is nothing to keep: every setting falls
    // back, and the log names the settings entry instead of a field.
    QTest::newRow("not an object") << QByteArray(R"([1])") << false << "settings"
                                   << "simultaneousDownload" << QByteArray("2") << false;
    QTest::newRow("not json") << QByteArray(R"({"a")") << false << "settings"
                              << "simultaneousDownload" << QByteArray("2") << false;
    QTest::newRow("settings a number") << QByteArray("5") << true << "settings"
                                       << "simultaneousDownload" << QByteArray("2") << false;
}

// A value of the wrong type must not keep the program from starting: the default stands in
// for it, the log names it, and the stored text stays until the user saves.
void TestSettings::wrongTypesFallBackUnwritten()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, raw);
    QFETCH(QString, logged);
    QFETCH(QString, field);
    QFETCH(QByteArray, value);
    QFETCH(bool, keepsOthers);
    Fixture f(stored, raw);
    // The file's exact bytes, for the check that reading alone leaves it untouched.
    const QByteArray before = readFileBytes(f.store->mainPath());
    auto capture = LogCapture::attach();
    const auto s = awaitTask(f.db->getSettings());
    // Detached before the first check, because a failing QVERIFY returns from the function at once
    // and would leave the sink attached for the tests that follow.
    LogHub::instance().removeSink(capture);
    QVERIFY(capture->contains(logged));
    QCOMPARE(s->toMap().at(field.toStdString()), json::parse(value.toStdString()));
    QCOMPARE(s->storageLocation,
             std::optional<QString>(keepsOthers ? QStringLiteral("/music/kept")
                                                : DatabaseServiceImpl::documentsFolder()));
    awaitTask(f.store->whenFlushed());
    QCOMPARE(readFileBytes(f.store->mainPath()), before);
    // An explicit save is what finally replaces the unusable text with a valid record.
    awaitTask(f.db->saveSettings());
    QCOMPARE(f.storedSettings()["settingsVersion"], json(1));
}

void TestSettings::passwordIsNeverStoredInClear()
{
    Fixture f;
    auto s = awaitTask(f.db->getSettings());
    s->proxyPassword = QStringLiteral("hunter2");
    awaitTask(f.db->saveSettings());
    awaitTask(f.store->whenFlushed());
    QVERIFY(!readFileBytes(f.store->mainPath()).contains("hunter2"));
    // The store keeps a backup next to the main file, and the password must not leak through that
    // one either.
    QVERIFY(!readFileBytes(f.store->backupPath()).contains("hunter2"));
    const json stored = f.storedSettings();
    QVERIFY(QString::fromStdString(stored["proxyPassword"].get<std::string>())
                .startsWith(QStringLiteral("zvrsec1:")));
    // Reading the settings again must give back the clear text, so the protection has to be
    // reversible.
    auto again = awaitTask(f.db->getSettings());
    QCOMPARE(again->proxyPassword, std::optional<QString>(QStringLiteral("hunter2")));
}

void TestSettings::clearTextPasswordOfOlderFileIsRewrittenProtected()
{
    Fixture f(R"({"settingsVersion":1,"proxyPassword":"plain-old"})");
    auto s = awaitTask(f.db->getSettings());
    QCOMPARE(s->proxyPassword, std::optional<QString>(QStringLiteral("plain-old")));
    // No saveSettings() here: reading the old record is enough to have it rewritten, and the wait
    // lets that write reach the file.
    awaitTask(f.store->whenFlushed());
    QVERIFY(!readFileBytes(f.store->mainPath()).contains("plain-old"));
    // This read starts from the protected form, so it shows that the conversion lost nothing.
    QCOMPARE(awaitTask(f.db->getSettings())->proxyPassword,
             std::optional<QString>(QStringLiteral("plain-old")));
}

void TestSettings::mapRoundTrip()
{
    Fixture f;
    // The fields set below include ones that are null or empty by default, so that the round trip
    // carries real values for them.
    Settings s = awaitTask(f.db->getDefaultSettings());
    s.settingsVersion = 1;
    s.bandwidthLimit = QStringLiteral("5 MB/s");
    s.lastToken = QStringLiteral("t");
    s.proxyPassword = QStringLiteral("p");
    s.simultaneousConversion = 3;
    QCOMPARE(Settings::fromJson(s.toJson()), s);
    Settings empty;
    QCOMPARE(Settings::fromJson(empty.toJson()), empty);
    // A record with nothing set still yields all its entries, one for each name in kKeys.
    QCOMPARE(empty.toMap().size(), size_t(24));
}

void TestSettings::themeMode_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("mode");
    // A null text leaves the field unset, which means light. This differs from the first start,
    // which stores the system mode explicitly.
    QTest::newRow("none") << QString() << int(ThemeMode::Light);
    QTest::newRow("dark") << "ThemeMode.dark" << int(ThemeMode::Dark);
    QTest::newRow("system") << "ThemeMode.system" << int(ThemeMode::System);
}

void TestSettings::themeMode()
{
    QFETCH(QString, stored);
    QFETCH(int, mode);
    Settings s;
    if (!stored.isNull())
        s.thememode = stored;
    QCOMPARE(int(s.getThemeMode()), mode);
    s.setThemeMode(ThemeMode::Dark);
    // The setter has to write the same text form that getThemeMode() reads, prefix included.
    QCOMPARE(s.thememode, std::optional<QString>(QStringLiteral("ThemeMode.dark")));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
