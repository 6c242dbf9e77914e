#include "core/errors.h"
#include "core/storage/local_store.h"
#include "model/local/history.h"
#include "support/test_utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestLocalStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesBothFiles();
    void recovery_data();
    void recovery();
    void twoWritesInOneTurnGiveOneFlush();
    void flushWritesWholeMapCompactWithoutBom();
    void laterFlushTakesLaterWrites();
    void changesKeepComingYetTheWriteComes();
    void pendingWriteReachesDiskWhenTheStoreEnds();
    void writeIntervalGrowsWithTheFile();
    void valuesReadAreWrittenBackAsRead_data();
    void valuesReadAreWrittenBackAsRead();
    void historyRoundTripKeepsOrder();
    void historyShapes_data();
    void historyShapes();
    void unreadableFilesAreKept_data();
    void unreadableFilesAreKept();
    void filesAndFolderAreTheUsersOnly();
    void escapingIsTheSerialisers_data();
    void escapingIsTheSerialisers();
};

namespace {
const QByteArray kValidStore = R"({"settings":"{\"language\":\"fr\"}"})";

QStringList asideFiles(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({name + QStringLiteral(".damaged-*")}, QDir::AllEntries | QDir::Hidden);
}
} // namespace

void TestLocalStore::firstStartCreatesBothFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("new/sub"));
    LocalStore store(folder);
    store.initialize();
    QCOMPARE(readFileBytes(store.mainPath()), QByteArray("{}"));
    QCOMPARE(readFileBytes(store.backupPath()), QByteArray("{}"));
    QVERIFY(store.mainPath().endsWith(QStringLiteral("/new/sub/downloader.gs")));
}

void TestLocalStore::recovery_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("backup"); // "<none>": no backup file
    QTest::addColumn<QString>("language");  // what "settings" holds afterwards, empty: nothing
    QTest::addColumn<bool>("corrupted");
    QTest::addColumn<bool>("unrecoverable");
    QTest::newRow("valid main") << kValidStore << QByteArray("<none>") << "{\"language\":\"fr\"}" << false
                                << false;
    QTest::newRow("broken main, valid backup")
        << QByteArray("{\"settings\":\"{") << kValidStore << "{\"language\":\"fr\"}" << true << false;
    QTest::newRow("broken main, empty backup")
        << QByteArray("{{{") << QByteArray("  \n") << "" << true << false;
    QTest::newRow("broken main, no backup")
        << QByteArray("{{{") << QByteArray("<none>") << "" << true << false;
    QTest::newRow("null main, valid backup")
        << QByteArray("null") << kValidStore << "{\"language\":\"fr\"}" << true << false;
    QTest::newRow("array main") << QByteArray("[1,2]") << kValidStore << "{\"language\":\"fr\"}" << true
                                << false;
    QTest::newRow("not utf-8") << QByteArray("{\"settings\":\"\xff\xfe\"}") << kValidStore
                               << "{\"language\":\"fr\"}" << true << false;
    QTest::newRow("truncated main") << kValidStore.left(20) << kValidStore << "{\"language\":\"fr\"}" << true
                                    << false;
    QTest::newRow("broken main, broken backup")
        << QByteArray("{") << QByteArray("{\"a\":") << "" << true << true;
    QTest::newRow("broken main, backup null") << QByteArray("{") << QByteArray("null") << "" << true << false;
    QTest::newRow("broken main, backup a number")
        << QByteArray("{") << QByteArray("42") << "" << true << true;
}

void TestLocalStore::recovery()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, backup);
    QFETCH(QString, language);
    QFETCH(bool, corrupted);
    QFETCH(bool, unrecoverable);
    QTemporaryDir dir;
    LocalStore store(dir.path());
    QVERIFY(writeFileBytes(store.mainPath(), main));
    if (backup != "<none>")
        QVERIFY(writeFileBytes(store.backupPath(), backup));
    auto capture = LogCapture::attach();
    store.initialize();
    LogHub::instance().removeSink(capture);
    QCOMPARE(capture->count(QStringLiteral("Corrupted box, recovering backup file")), corrupted ? 1 : 0);
    QCOMPARE(capture->count(QStringLiteral("Can not recover Corrupted box")), unrecoverable ? 1 : 0);
    QCOMPARE(store.read(QStringLiteral("settings")).value_or(QString()), language);
    if (corrupted) {
        // The main file is rewritten from what was recovered, and the backup matches it.
        const QByteArray expected = language.isEmpty() ? QByteArray("{}") : kValidStore;
        QCOMPARE(readFileBytes(store.mainPath()), expected);
        QCOMPARE(readFileBytes(store.backupPath()), expected);
    } else {
        QCOMPARE(readFileBytes(store.mainPath()), main);
    }
}

void TestLocalStore::twoWritesInOneTurnGiveOneFlush()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.initialize();
    const int before = store.flushCount();
    store.write(QStringLiteral("settings"), QStringLiteral("{\"a\":1}"));
    store.write(QStringLiteral("history"), QStringLiteral("{\"albums\":null}"));
    // Memory changes at once; the file only at the next turn of the event loop.
    QCOMPARE(store.read(QStringLiteral("history")),
             std::optional<QString>(QStringLiteral("{\"albums\":null}")));
    QCOMPARE(readFileBytes(store.mainPath()), QByteArray("{}"));
    QSignalSpy flushed(&store, &LocalStore::flushed);
    QVERIFY(flushed.wait(5000));
    QCOMPARE(store.flushCount() - before, 1);
    const QByteArray expected = R"({"settings":"{\"a\":1}","history":"{\"albums\":null}"})";
    QCOMPARE(readFileBytes(store.mainPath()), expected);
    // The backup holds the store as it was before this write, whole.
    QCOMPARE(readFileBytes(store.backupPath()), QByteArray("{}"));
    QVERIFY(!flushed.wait(100)); // nothing further was scheduled
}

void TestLocalStore::flushWritesWholeMapCompactWithoutBom()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    QVERIFY(
        writeFileBytes(store.mainPath(), R"({ "settings" : "x", "history" : "a long value to be cut" })"));
    store.initialize();
    store.write(QStringLiteral("history"), QStringLiteral("é"));
    awaitTask(store.whenFlushed());
    // The file is cut to the new, shorter content: no tail of the old one stays behind.
    QCOMPARE(readFileBytes(store.mainPath()), QByteArray("{\"settings\":\"x\",\"history\":\"\xc3\xa9\"}"));
}

void TestLocalStore::laterFlushTakesLaterWrites()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.initialize();
    store.write(QStringLiteral("k"), QStringLiteral("1"));
    awaitTask(store.whenFlushed());
    store.write(QStringLiteral("k"), QStringLiteral("2"));
    awaitTask(store.whenFlushed());
    QCOMPARE(readFileBytes(store.mainPath()), QByteArray(R"({"k":"2"})"));
    // A new store over the same folder reads what was written.
    LocalStore reopened(dir.path());
    reopened.initialize();
    QCOMPARE(reopened.read(QStringLiteral("k")), std::optional<QString>(QStringLiteral("2")));
}

// The write is due one interval after the first unsaved change; changes that keep coming
// do not put it off.
void TestLocalStore::changesKeepComingYetTheWriteComes()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.initialize();
    store.setWriteInterval(std::chrono::milliseconds(50));
    store.write(QStringLiteral("k"), QStringLiteral("0"));
    awaitTask(store.whenFlushed());
    const int before = store.flushCount();
    QSignalSpy flushed(&store, &LocalStore::flushed);
    QElapsedTimer waited;
    waited.start();
    int writes = 0;
    while (flushed.isEmpty() && waited.elapsed() < 20000) {
        store.write(QStringLiteral("k"), QString::number(++writes));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QVERIFY2(!flushed.isEmpty(), "the write was put off for as long as changes came");
    QVERIFY(store.flushCount() - before < writes);
    const auto written = nlohmann::ordered_json::parse(readFileBytes(store.mainPath()));
    QVERIFY(written.at("k").get<std::string>() != "0");
}

void TestLocalStore::pendingWriteReachesDiskWhenTheStoreEnds()
{
    QTemporaryDir dir;
    {
        LocalStore store(dir.path());
        store.initialize();
        store.setWriteInterval(std::chrono::hours(1));
        store.write(QStringLiteral("k"), QStringLiteral("1"));
        awaitTask(store.whenFlushed());
        store.write(QStringLiteral("k"), QStringLiteral("2")); // due in an hour
        QCoreApplication::processEvents();
        QCOMPARE(readFileBytes(store.mainPath()), QByteArray(R"({"k":"1"})"));
        QVERIFY(store.hasPendingFlush());
    }
    QCOMPARE(readFileBytes(dir.filePath(QStringLiteral("downloader.gs"))), QByteArray(R"({"k":"2"})"));
    QCOMPARE(readFileBytes(dir.filePath(QStringLiteral("downloader.bak"))), QByteArray(R"({"k":"1"})"));
}

// Each write is the whole file: a large store waits one second per 8 MiB, measured on
// the file last written, so it follows the store as it grows and shrinks.
void TestLocalStore::writeIntervalGrowsWithTheFile()
{
    using std::chrono::milliseconds;
    QTemporaryDir dir;
    const std::string big(std::size_t(40) << 20, 'x');
    {
        LocalStore store(dir.path());
        store.initialize();
        QCOMPARE(store.writeInterval(), milliseconds(1000));
        store.writeValue("big", std::make_shared<TextValue>(big));
        awaitTask(store.whenFlushed());
        QCOMPARE(QFileInfo(store.mainPath()).size(), qint64(big.size() + 10)); // {"big":"..."}
        QCOMPARE(store.writeInterval(), milliseconds(5000));
        store.setWriteInterval(milliseconds(6000)); // the shorter of the two gives way
        QCOMPARE(store.writeInterval(), milliseconds(6000));
    }
    {
        // A store read at start is measured by the file it read.
        LocalStore store(dir.path());
        store.initialize();
        QCOMPARE(store.writeInterval(), milliseconds(5000));
        QCOMPARE(store.readText("big"), std::optional(big));
        store.write(QStringLiteral("big"), QStringLiteral("small"));
        awaitTask(store.whenFlushed());
        QCOMPARE(store.writeInterval(), milliseconds(1000));
    }
}

// A value read from the file goes back to it byte for byte while it does not change, escapes
// the program itself would write otherwise included; what it reads as is its unescaped text.
void TestLocalStore::valuesReadAreWrittenBackAsRead_data()
{
    QTest::addColumn<int>("length"); // of plain text after the escapes
    QTest::newRow("short value") << 0;
    QTest::newRow("long value, kept in the bytes read") << (5 << 20);
}

void TestLocalStore::valuesReadAreWrittenBackAsRead()
{
    QFETCH(int, length);
    const QByteArray plain(length, 'p');
    QTemporaryDir dir;
    LocalStore store(dir.path());
    QVERIFY(writeFileBytes(store.mainPath(), R"({"a":"x\/y\u00e9 \ud83c\udfb5)" + plain + R"(","b":"1"})"));
    store.initialize();
    const QString text = QString::fromUtf8("x/y\xC3\xA9 \xF0\x9F\x8E\xB5" + plain);
    QCOMPARE(store.read(QStringLiteral("a")), std::optional(text));
    // The same text written again is no change.
    store.write(QStringLiteral("a"), text);
    QVERIFY(!store.hasPendingFlush());
    store.write(QStringLiteral("b"), QStringLiteral("2"));
    awaitTask(store.whenFlushed());
    QCOMPARE(readFileBytes(store.mainPath()),
             QByteArray(R"({"a":"x\/y\u00e9 \ud83c\udfb5)" + plain + R"(","b":"2"})"));
}

void TestLocalStore::historyRoundTripKeepsOrder()
{
    const QStringList albums = {QStringLiteral(R"({"id":"b","title":"Say \"hi\""})"),
                                QStringLiteral(R"({"id":"a"})"),
                                QStringLiteral(R"({"id":"c","title":"Ünïcødé / 日本"})")};
    const History saved = History::fromAlbumTexts(albums);
    const QString stored = saved.toJson();
    // Album texts are JSON strings inside the array's JSON text, inside the history object.
    QVERIFY(stored.startsWith(QStringLiteral(R"({"albums":"[\"{\\\"id\\\":\\\"b\\\")")));
    History read;
    read.albums = stored;
    QCOMPARE(read.toAlbumTexts(), albums);
}

void TestLocalStore::historyShapes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("count");
    QTest::newRow("albums null") << R"({"albums":null})" << false << 0;
    QTest::newRow("json null") << "null" << false << 0;
    QTest::newRow("empty array") << R"({"albums":"[]"})" << false << 0;
    QTest::newRow("albums not a text") << R"({"albums":[]})" << true << 0;
    QTest::newRow("element not a text") << R"({"albums":"[{}]"})" << true << 0;
    QTest::newRow("not json") << R"({"albums":)" << true << 0;
}

void TestLocalStore::historyShapes()
{
    QFETCH(QString, stored);
    QFETCH(bool, fails);
    QFETCH(int, count);
    History h;
    h.albums = stored;
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(FormatError, h.toAlbumTexts());
    } else {
        QCOMPARE(h.toAlbumTexts().size(), count);
    }
}

void TestLocalStore::unreadableFilesAreKept_data()
{
    QTest::addColumn<QByteArray>("main"); // "<folder>": a folder where the main file should be
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("mainAside");
    QTest::addColumn<bool>("backupAside");
    const QByteArray deep = QByteArray(R"({"settings":"{\"language\":\"de\"}","x":)") +
                            QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    QTest::newRow("empty main") << QByteArray() << kValidStore << "fr" << false << false;
    QTest::newRow("broken main") << QByteArray("{{{") << kValidStore << "fr" << true << false;
    QTest::newRow("both broken") << QByteArray("{") << QByteArray("{\"a\":") << "" << true << true;
    QTest::newRow("main cannot be opened") << QByteArray("<folder>") << kValidStore << "fr" << true << false;
    QTest::newRow("main nested too deep") << deep << kValidStore << "fr" << true << false;
}

// A store file that cannot be used is recovered from the backup and moved aside with its
// bytes, never overwritten; a good backup is never replaced by an empty store.
void TestLocalStore::unreadableFilesAreKept()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, backup);
    QFETCH(QString, language);
    QFETCH(bool, mainAside);
    QFETCH(bool, backupAside);
    QTemporaryDir dir;
    {
        LocalStore store(dir.path());
        if (main == "<folder>")
            QVERIFY(QDir().mkpath(store.mainPath() + QStringLiteral("/inside")));
        else
            QVERIFY(writeFileBytes(store.mainPath(), main));
        QVERIFY(writeFileBytes(store.backupPath(), backup));
        store.initialize();
        QCOMPARE(store.read(QStringLiteral("settings")),
                 language.isEmpty() ? std::optional<QString>() : "{\"language\":\"" + language + "\"}");
        store.write(QStringLiteral("k"), QStringLiteral("v"));
        awaitTask(store.whenFlushed());
    }
    const QStringList mains = asideFiles(dir.path(), QStringLiteral("downloader.gs"));
    QCOMPARE(mains.size(), mainAside ? 1 : 0);
    if (mainAside && main != "<folder>")
        QCOMPARE(readFileBytes(dir.filePath(mains.first())), main);
    const QStringList backups = asideFiles(dir.path(), QStringLiteral("downloader.bak"));
    QCOMPARE(backups.size(), backupAside ? 1 : 0);
    if (backupAside)
        QCOMPARE(readFileBytes(dir.filePath(backups.first())), backup);
    // What was recovered reaches the main file with the new write.
    const auto written =
        nlohmann::ordered_json::parse(readFileBytes(dir.filePath(QStringLiteral("downloader.gs"))));
    QCOMPARE(written.at("k"), "v");
    QCOMPARE(written.contains("settings"), !language.isEmpty());
}

void TestLocalStore::filesAndFolderAreTheUsersOnly()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    LocalStore store(folder);
    store.initialize();
    store.write(QStringLiteral("k"), QStringLiteral("v"));
    awaitTask(store.whenFlushed());
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(folder).permissions() & ~userBits, owner | QFileDevice::ExeOwner);
    QCOMPARE(QFileInfo(store.mainPath()).permissions() & ~userBits, owner);
    QCOMPARE(QFileInfo(store.backupPath()).permissions() & ~userBits, owner);
}

// Every text the store writes is escaped by its own code; the bytes must be the ones the JSON
// serialiser writes, or the stored format would drift.
void TestLocalStore::escapingIsTheSerialisers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("plain") << QByteArray("plain text");
    QTest::newRow("quotes and backslashes") << QByteArray(R"(a "b" \ \" c)");
    QTest::newRow("short escapes") << QByteArray("\b\f\n\r\t");
    QTest::newRow("other control characters") << QByteArray("\x01\x1f\x7f", 3);
    QTest::newRow("NUL") << QByteArray("a\0b", 3);
    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xE2\x80\xA8");
    QTest::newRow("invalid UTF-8") << QByteArray("a\xC3(b \xFF \xED\xA0\x80 \xE2\x82");
    QTest::newRow("empty") << QByteArray();
}

void TestLocalStore::escapingIsTheSerialisers()
{
    QFETCH(QByteArray, text);
    const std::string input = text.toStdString();
    std::string escaped = "kept";
    appendJsonEscaped(escaped, input);
    const std::string quoted =
        nlohmann::ordered_json(input).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    QCOMPARE(escaped, "kept" + quoted.substr(1, quoted.size() - 2));
}

QTEST_GUILESS_MAIN(TestLocalStore)
#include "test_local_store.moc"
