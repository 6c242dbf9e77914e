#include "core/errors.h"
#include "core/storage/local_store.h"
#include "core/storage/mapped_file.h"
#include "model/local/history.h"
#include "parts_value.h"
#include "support/test_utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <future>
#include <random>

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
    void writesOnlyWhatChanged_data();
    void writesOnlyWhatChanged();
    void mainFileReadAtStart_data();
    void mainFileReadAtStart();
    void backupReadAtStart_data();
    void backupReadAtStart();
    void longValueReadInTheBackground_data();
    void longValueReadInTheBackground();
    void heldReadStartsWhenReleasedOrAsked_data();
    void heldReadStartsWhenReleasedOrAsked();
    void readValuesOutliveWritesInPlace_data();
    void readValuesOutliveWritesInPlace();
    void mappedBytesStayOnceKept_data();
    void mappedBytesStayOnceKept();
    void sealSparesWorkWhileTheFilesStay_data();
    void sealSparesWorkWhileTheFilesStay();
    void killedWhileWritingLeavesAWholeStore_data();
    void killedWhileWritingLeavesAWholeStore();
};

namespace {
const QByteArray kValidStore = R"({"settings":"{\"language\":\"fr\"}"})";

// Puts the store's files in place before it starts; a backup of "<none>" is not written.
bool placeFiles(const LocalStore& store, const QByteArray& main, const QByteArray& backup)
{
    return writeFileBytes(store.mainPath(), main) &&
           (backup == "<none>" || writeFileBytes(store.backupPath(), backup));
}

QStringList asideFiles(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({name + QStringLiteral(".damaged-*")}, QDir::AllEntries | QDir::Hidden);
}

// Parts of `size` bytes, each of its own letter, so that two texts part at a part's first byte.
std::vector<Part> makeParts(int count, std::size_t size)
{
    std::vector<Part> parts;
    for (int i = 0; i < count; ++i)
        parts.push_back(std::make_shared<const std::string>(size, char('A' + i)));
    return parts;
}

std::shared_ptr<PartsValue> partsValue(const std::vector<Part>& pool, const QList<int>& picked)
{
    std::vector<Part> parts;
    for (const int i : picked)
        parts.push_back(pool[std::size_t(i)]);
    return std::make_shared<PartsValue>(std::move(parts));
}

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i < to; ++i)
        out << i;
    return out;
}

// The file a store writes when `entries` are its first write after a first start.
QByteArray writtenFromScratch(const std::vector<std::pair<std::string, std::shared_ptr<StoreValue>>>& entries)
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.initialize();
    for (const auto& [key, value] : entries)
        store.writeValue(key, value);
    awaitTask(store.whenFlushed());
    return readFileBytes(store.mainPath());
}

// Every store file of more than a few bytes has its long value read in the background while
// one lives (when `on`), so that short files show what long ones do.
class BackgroundReads
{
public:
    explicit BackgroundReads(bool on)
    {
        LocalStore::setBackgroundReadFrom(on ? 64 : LocalStore::defaultBackgroundReadFrom);
    }
    ~BackgroundReads() { LocalStore::setBackgroundReadFrom(LocalStore::defaultBackgroundReadFrom); }
};

// Adds each row twice: the file read whole at start, and its long value read in the background
// (the first column, "background").
template <class Rows> void inBothReads(Rows rows)
{
    for (const bool background : {false, true})
        rows([background](const char* name) -> QTestData& {
            return QTest::addRow("%s%s", name, background ? " (long value read later)" : "") << background;
        });
}

qsizetype commonPrefix(const QByteArray& a, const QByteArray& b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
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
    QVERIFY(placeFiles(store, main, backup));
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

// A write that is the whole file makes a large store wait one second per 8 MiB it wrote; one
// that wrote only a change does not, however large the file.
void TestLocalStore::writeIntervalGrowsWithTheFile()
{
    using std::chrono::milliseconds;
    QTemporaryDir dir;
    const std::string big(std::size_t(40) << 20, 'x');
    {
        LocalStore store(dir.path());
        store.initialize();
        QCOMPARE(store.writeInterval(), milliseconds(1000));
        const auto bigValue = std::make_shared<TextValue>(big);
        store.writeValue("big", bigValue);
        awaitTask(store.whenFlushed());
        QCOMPARE(QFileInfo(store.mainPath()).size(), qint64(big.size() + 10)); // {"big":"..."}
        QCOMPARE(store.writeInterval(), milliseconds(5000));
        store.setWriteInterval(milliseconds(6000)); // the shorter of the two gives way
        QCOMPARE(store.writeInterval(), milliseconds(6000));
        store.setWriteInterval(milliseconds(1000));
        // The backup holds no big value yet: whole again. Then the backup holds it too.
        store.write(QStringLiteral("k"), QStringLiteral("1"));
        awaitTask(store.whenFlushed());
        QCOMPARE(store.writeInterval(), milliseconds(5000));
        store.write(QStringLiteral("k"), QStringLiteral("2"));
        awaitTask(store.whenFlushed());
        QCOMPARE(store.writeInterval(), milliseconds(1000));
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

// Three writes: the third goes over the backup, which holds the first. Where most of that is the
// same, only the rest is written; either way the files end as a whole write would leave them.
void TestLocalStore::writesOnlyWhatChanged_data()
{
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");
    QTest::addColumn<QList<int>>("third");
    QTest::addColumn<bool>("touchBackup"); // another program changes the backup before the third
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("oneStep"); // the files swap names in one step, or by renames
    QTest::newRow("albums added at the end")
        << range(0, 20) << range(0, 21) << range(0, 22) << false << true << true;
    QTest::newRow("albums added at the end, names swapped by renames")
        << range(0, 20) << range(0, 21) << range(0, 22) << false << true << false;
    QTest::newRow("last album replaced by a short one")
        << range(0, 21) << (range(0, 20) << 21) << (range(0, 20) << 25) << false << true << true;
    QTest::newRow("albums removed at the end")
        << range(0, 22) << range(0, 21) << range(0, 20) << false << true << true;
    QTest::newRow("nothing changed since the backup")
        << range(0, 20) << range(0, 21) << range(0, 20) << false << true << true;
    QTest::newRow("first album replaced")
        << range(0, 20) << range(0, 21) << (QList<int>{23} << range(1, 21)) << false << false << true;
    QTest::newRow("backup touched") << range(0, 20) << range(0, 21) << range(0, 22) << true << false << true;
}

void TestLocalStore::writesOnlyWhatChanged()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(QList<int>, third);
    QFETCH(bool, touchBackup);
    QFETCH(bool, inPlace);
    QFETCH(bool, oneStep);
    LocalStore::setExchangeInOneStep(oneStep);
    const auto restore = qScopeGuard([] { LocalStore::setExchangeInOneStep(true); });
    auto pool = makeParts(25, 50000);
    pool.push_back(std::make_shared<const std::string>("short"));
    const auto settings = std::make_shared<TextValue>("{\"language\":\"fr\"}");
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.initialize();
    store.writeValue("settings", settings);
    store.writeValue("history", partsValue(pool, first));
    awaitTask(store.whenFlushed());
    const QByteArray firstFile = readFileBytes(store.mainPath());
    store.writeValue("history", partsValue(pool, second));
    awaitTask(store.whenFlushed());
    const QByteArray secondFile = readFileBytes(store.mainPath());
    if (touchBackup)
        QVERIFY(writeFileBytes(store.backupPath(), firstFile + "\n"));

    const auto value = partsValue(pool, third);
    const qint64 before = store.bytesWritten();
    store.writeValue("history", value);
    awaitTask(store.whenFlushed());

    const QByteArray expected = writtenFromScratch({{"settings", settings}, {"history", value}});
    QCOMPARE(readFileBytes(store.mainPath()), expected);
    QCOMPARE(readFileBytes(store.backupPath()), secondFile);
    QVERIFY(!QFileInfo::exists(store.mainPath() + QStringLiteral(".next")));
    const qint64 written = store.bytesWritten() - before;
    if (inPlace)
        QCOMPARE(written, expected.size() - commonPrefix(firstFile, expected));
    else
        QCOMPARE(written, expected.size());
    if (inPlace && third != first)
        QVERIFY2(written < 200000, "more than the changed albums was written");

    // The next start reads the store written.
    LocalStore reopened(dir.path());
    reopened.initialize();
    QCOMPARE(reopened.readText("history"), std::optional(value->text()));
}

// The main file read at start is known to hold what was read when it is laid out as the store
// writes it; its next write (the one after the first, which goes over the backup) then costs the
// change only. Any other layout is written whole first.
void TestLocalStore::mainFileReadAtStart_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("inPlace");
    const QByteArray history(1 << 20, 'h');
    inBothReads([&](auto row) {
        row("as the store writes it") << "{\"history\":\"" + history + "\",\"settings\":\"1\"}" << true;
        row("spaces") << "{ \"history\": \"" + history + "\", \"settings\": \"1\" }" << false;
        row("name escaped") << "{\"\\u0068istory\":\"" + history + "\",\"settings\":\"1\"}" << false;
        row("value escaped") << "{\"history\":\"\\u0068" + history + "\",\"settings\":\"1\"}" << true;
    });
}

void TestLocalStore::mainFileReadAtStart()
{
    QFETCH(bool, background);
    QFETCH(QByteArray, file);
    QFETCH(bool, inPlace);
    BackgroundReads reads(background);
    QTemporaryDir dir;
    LocalStore store(dir.path());
    QVERIFY(writeFileBytes(store.mainPath(), file));
    store.initialize();
    store.write(QStringLiteral("settings"), QStringLiteral("2"));
    awaitTask(store.whenFlushed());
    QCOMPARE(readFileBytes(store.backupPath()), file);
    const QByteArray second = readFileBytes(store.mainPath());

    const qint64 before = store.bytesWritten();
    store.write(QStringLiteral("settings"), QStringLiteral("3"));
    awaitTask(store.whenFlushed());
    const qint64 written = store.bytesWritten() - before;
    QByteArray expected = second;
    expected.replace("\"settings\":\"2\"", "\"settings\":\"3\"");
    QCOMPARE(readFileBytes(store.mainPath()), expected);
    QCOMPARE(readFileBytes(store.backupPath()), second);
    QCOMPARE(written, inPlace ? qint64(strlen("\"3\"}")) : expected.size()); // the new value on
}

// The backup is read against the main file at start: as far as the two agree, the first write
// need not write it again.
void TestLocalStore::backupReadAtStart_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("backup"); // "<none>": no backup file
    QTest::addColumn<qint64>("written");    // by the first write, -1: the whole file
    const QByteArray history(1 << 20, 'h');
    const QByteArray main = "{\"history\":\"" + history + "\",\"settings\":\"1\"}";
    const qint64 settings = qint64(strlen("\"2\"}"));
    inBothReads([&](auto row) {
        row("the main file's twin") << main << main << settings;
        row("one write older") << main << "{\"history\":\"" + history + "\",\"settings\":\"0\"}" << settings;
        row("a shorter history") << main << "{\"history\":\"" + history.left(700000) + "\"}"
                                 << qint64(history.size() - 700000) + 17;
        row("agrees for less than half")
            << main << "{\"history\":\"" + history.left(400000) + QByteArray(700000, 'x') + "\"}"
            << qint64(-1);
        row("other names") << main << "{\"settings\":\"1\",\"history\":\"" + history + "\"}" << qint64(-1);
        row("no backup") << main << QByteArray("<none>") << qint64(-1);
        row("main file with spaces") << "{ \"history\":\"" + history + "\",\"settings\":\"1\"}" << main
                                     << qint64(-1);
    });
}

void TestLocalStore::backupReadAtStart()
{
    QFETCH(bool, background);
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, backup);
    QFETCH(qint64, written);
    BackgroundReads reads(background);
    QTemporaryDir dir;
    LocalStore store(dir.path());
    QVERIFY(placeFiles(store, main, backup));
    store.initialize();
    store.write(QStringLiteral("settings"), QStringLiteral("2"));
    awaitTask(store.whenFlushed());
    const QByteArray expected =
        writtenFromScratch({{"history", std::make_shared<TextValue>(std::string(1 << 20, 'h'))},
                            {"settings", std::make_shared<TextValue>("2")}});
    QCOMPARE(readFileBytes(store.mainPath()), expected);
    QCOMPARE(readFileBytes(store.backupPath()), main);
    QCOMPARE(store.bytesWritten(), written < 0 ? expected.size() : written);
}

// A long file's members are read from its edges, and its long value by a thread of its own. The
// values are those of the file read whole; a file that turns out damaged there gives the backup's
// long value, goes aside, and the store is written anew, as when the damage is found at start.
// The file's "settings" is "S"; the test writes "T" at once.
void TestLocalStore::longValueReadInTheBackground_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("backup"); // "<none>": no backup file
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<QByteArray>>("literals"); // what each key holds, "<none>": nothing
    QTest::addColumn<bool>("aside");
    // Escaped quotes and backslashes everywhere, the edges of the file's reads included.
    const QByteArray longOne = R"(")" + QByteArray(R"(ab\"c\\\"d\\)").repeated(30000) + R"(")";
    const QByteArray longTwo = R"(")" + QByteArray(R"(\\\\x\")").repeated(40000) + R"(")";
    QByteArray damaged = longOne;
    damaged.insert(damaged.size() / 2, R"(\q)");
    const QStringList two{QStringLiteral("settings"), QStringLiteral("history")};
    QTest::newRow("long value last") << R"({"settings":"S","history":)" + longOne + "}"
                                     << QByteArray("<none>") << two << QList<QByteArray>{R"("T")", longOne}
                                     << false;
    QTest::newRow("members after it")
        << R"({"settings":"S","history":)" + longOne + R"(,"a":"x","b":"\"q\\\"")" + "}"
        << QByteArray("<none>") << QStringList{"settings", "history", "a", "b"}
        << QList<QByteArray>{R"("T")", longOne, R"("x")", R"("\"q\\\"")"} << false;
    QTest::newRow("two long values") << R"({"settings":"S","h1":)" + longOne + R"(,"mid":"m","h2":)" +
                                            longTwo + R"(,"b":"y"})"
                                     << QByteArray("<none>")
                                     << QStringList{"settings", "h1", "mid", "h2", "b"}
                                     << QList<QByteArray>{R"("T")", longOne, R"("m")", longTwo, R"("y")"}
                                     << false;
    QTest::newRow("damaged, the backup holds it")
        << R"({"settings":"S","history":)" + damaged + R"(,"a":"x"})"
        << R"({"settings":"old","history":)" + longTwo + "}" << QStringList{"settings", "history", "a"}
        << QList<QByteArray>{R"("T")", longTwo, R"("x")"} << true;
    QTest::newRow("damaged, neither holds it")
        << R"({"settings":"S","history":)" + damaged + "}" << QByteArray(R"({"settings":"old"})") << two
        << QList<QByteArray>{R"("T")", "<none>"} << true;
}

void TestLocalStore::longValueReadInTheBackground()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, backup);
    QFETCH(QStringList, keys);
    QFETCH(QList<QByteArray>, literals);
    QFETCH(bool, aside);
    BackgroundReads reads(true);
    // Right after the start too: a key the edges did not show (between two long values) is
    // waited for, never answered as missing.
    auto expect = [&](const LocalStore& store) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto expected = literals[i] == "<none>"
                                      ? std::optional<std::string>()
                                      : std::optional(nlohmann::json::parse(literals[i]).get<std::string>());
            QVERIFY2(store.readText(keys[i].toStdString()) == expected, qPrintable(keys[i]));
        }
    };
    QTemporaryDir dir;
    {
        LocalStore store(dir.path());
        QVERIFY(placeFiles(store, main, backup));
        auto capture = LogCapture::attach();
        store.initialize();
        // A write at once, before the read has ended, keeps what the edges did not show.
        store.write(QStringLiteral("settings"), QStringLiteral("T"));
        awaitTask(store.whenFlushed());
        expect(store);
        if (QTest::currentTestFailed())
            return;
        // The rest of what the background read found comes through the event loop.
        QTRY_VERIFY(capture->contains(QStringLiteral("Store file's long value read in")));
        LogHub::instance().removeSink(capture);
        const QStringList mains = asideFiles(dir.path(), QStringLiteral("downloader.gs"));
        QCOMPARE(mains.size(), aside ? 1 : 0);
        if (aside)
            QCOMPARE(readFileBytes(dir.filePath(mains.first())), main);
        // A recovered store is written anew.
        awaitTask(store.whenFlushed());
    }
    // The next start reads what this one left.
    LocalStore again(dir.path());
    again.initialize();
    expect(again);
}

// A window holds the background read back while it loads: the read starts when released, or at
// once when the UI thread asks for the value. Held for an hour here, so that only those start it.
void TestLocalStore::heldReadStartsWhenReleasedOrAsked_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("released") << "release";
    QTest::newRow("asked on the UI thread") << "ask";
}

void TestLocalStore::heldReadStartsWhenReleasedOrAsked()
{
    QFETCH(QString, start);
    BackgroundReads reads(true);
    LocalStore::setBackgroundReadHeld(std::chrono::hours(1));
    const QByteArray history = R"(")" + QByteArray("h").repeated(300000) + R"(")";
    QTemporaryDir dir;
    LocalStore store(dir.path());
    QVERIFY(placeFiles(store, R"({"settings":"S","history":)" + history + "}", "<none>"));
    store.initialize();
    LocalStore::setBackgroundReadHeld(std::chrono::milliseconds(0));
    QCOMPARE(store.readText("settings"), std::optional<std::string>("S"));
    std::optional<std::string> read;
    if (start == "release") {
        store.releaseBackgroundRead();
        // Off the UI thread, as the history's readers ask.
        auto off = std::async(std::launch::async, [&store] { return store.readText("history"); });
        QTRY_VERIFY(off.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        read = off.get();
    } else {
        read = store.readText("history");
    }
    QCOMPARE(read, std::optional<std::string>(std::string(300000, 'h')));
}

// A value made of slices of a long value read from the file, left where they lie in it, and of
// new text, as the history is made of its albums: it shares its start with the value read up to
// the first slice that is not at its place there.
class SlicesValue : public StoreValue
{
public:
    SlicesValue(std::shared_ptr<const StoreValue> read, std::vector<std::string_view> slices,
                std::shared_ptr<const std::string> added = {})
        : m_read(std::move(read)), m_slices(std::move(slices)), m_added(std::move(added))
    {
    }
    std::string text() const override
    {
        std::string text;
        for (const auto slice : m_slices)
            text += slice;
        return text;
    }
    void appendLiteral(StoreSink& out) const override
    {
        out += '"';
        for (const auto slice : m_slices)
            out += slice;
        out += '"';
    }
    std::size_t sharedPrefix(const StoreValue& older) const override
    {
        const auto literal = older.storedLiteral();
        if (!literal)
            return 0;
        std::size_t shared = 1;
        for (const auto slice : m_slices) {
            if (slice.data() != literal->data() + shared)
                break;
            shared += slice.size();
        }
        return shared;
    }

private:
    std::shared_ptr<const StoreValue> m_read;
    std::vector<std::string_view> m_slices;
    std::shared_ptr<const std::string> m_added;
};

// A long value read in the background lies in the file's bytes as mapped. Two writes later the
// writer writes that same file in place from the middle of the value: what it writes there must
// not change what the value's slices still to be written hold, nor a value read before, and
// cutting the file shorter must not take their bytes away.
void TestLocalStore::readValuesOutliveWritesInPlace_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("written over") << false;
    QTest::newRow("cut shorter") << true;
}

void TestLocalStore::readValuesOutliveWritesInPlace()
{
    QFETCH(bool, cut);
    BackgroundReads reads(true);
    // Parts long enough that the value stays in the file's bytes rather than be copied out.
    const std::size_t part = 500000;
    const std::string original = std::string(part, 'A') + std::string(part, 'B') + std::string(part, 'C');
    QTemporaryDir dir;
    std::string expected;
    {
        LocalStore store(dir.path());
        // No backup: the first write is whole, and the file read becomes the backup.
        QVERIFY(placeFiles(store, QByteArray::fromStdString(R"({"settings":"S","history":")" + original + "\"}"),
                           "<none>"));
        store.initialize();
        const auto held = store.value("history");
        const auto literal = held->storedLiteral();
        QVERIFY(literal && literal->size() == original.size() + 2);
        const auto slice = [&](int i) { return literal->substr(1 + std::size_t(i) * part, part); };
        auto added = std::make_shared<const std::string>(std::size_t(1200000), 'D');
        store.writeValue("history", std::make_shared<SlicesValue>(
                                        held, std::vector{slice(0), slice(1), slice(2), std::string_view(*added)},
                                        added));
        awaitTask(store.whenFlushed());
        // Written over the file read from after its second part: the new part, then the third
        // part from where the new one now lies in the file; or the file cut after the second part.
        std::vector<std::string_view> slices{slice(0), slice(1)};
        if (!cut)
            slices.insert(slices.end(), {std::string_view(*added), slice(2)});
        const auto written = std::make_shared<SlicesValue>(held, slices, added);
        expected = written->text();
        store.writeValue("history", written);
        awaitTask(store.whenFlushed());
        QCOMPARE(store.flushCount(), 2);
        QVERIFY(held->text() == original);
    }
    LocalStore again(dir.path());
    again.initialize();
    QVERIFY(again.readText("history") == expected);
    QCOMPARE(again.readText("settings"), std::optional<std::string>("S"));
}

// Bytes made private keep what the file held when it is then written over and cut short; before,
// the mapping shows what is written into the file (which is why they must be made private).
void TestLocalStore::mappedBytesStayOnceKept_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("from a place on") << false;
    QTest::newRow("all of it") << true;
}

void TestLocalStore::mappedBytesStayOnceKept()
{
    QFETCH(bool, all);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mapped"));
    QByteArray bytes;
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        bytes += char('a' + i % 26);
    QVERIFY(writeFileBytes(path, bytes));
    const auto mapped = MappedFile::map(path);
    if (!mapped)
        QSKIP("no mapping on this system");
    const QByteArray original(mapped->data(), qsizetype(mapped->size()));
    QCOMPARE(original, bytes);
    auto writeOver = [&path](qint64 at, const QByteArray& text, qint64 size) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.seek(at) && file.write(text) == text.size() &&
               file.resize(size);
    };
    // Not kept yet: a byte written into the file shows.
    QVERIFY(writeOver(10, "#", bytes.size()));
    QCOMPARE(mapped->data()[10], '#');
    bytes[10] = '#';
    const std::size_t from = all ? 0 : 1000000;
    if (all) {
        std::atomic<bool> stop = false;
        mapped->keepAll(stop);
    } else {
        QVERIFY(mapped->keepFrom(from));
    }
    QCOMPARE(mapped->privateFrom(), from / 4096 * 4096);
    QVERIFY(writeOver(qint64(from), QByteArray(500000, '!'), 4096));
    QCOMPARE(QByteArray(mapped->data() + from, qsizetype(mapped->size() - from)), bytes.mid(qsizetype(from)));
}

// A process killed at any moment of its writes leaves a whole store behind, the state it last
// said was on disk or the one it was writing; the next start reads it and goes on from there.
// The kill points come from a fixed seed; where exactly a kill lands is up to the scheduler, and
// every place is one the test must pass at.
// What a store leaves beside its files as it ends (its seal) spares the next start the check of
// the long value, and its first write the reading of the backup against the main file, while the
// files are as it left them. Any change since, by whatever means, and the files are read as
// without a seal. The first run writes "T" over "S"; the second writes "U".
void TestLocalStore::sealSparesWorkWhileTheFilesStay_data()
{
    QTest::addColumn<QString>("change"); // between the two runs
    QTest::addColumn<bool>("sealed");    // the long value taken as the seal tells
    QTest::addColumn<int>("compared");   // backups read against the main file before the first write
    QTest::addColumn<bool>("aside");     // the main file found damaged
    QTest::newRow("none") << "" << true << 0 << false;
    QTest::newRow("a byte of the long value changed in place") << "damage main" << false << 0 << true;
    QTest::newRow("the main file copied over itself") << "copy main" << false << 1 << false;
    QTest::newRow("a byte of the backup changed in place") << "change backup" << true << 1 << false;
    QTest::newRow("the seal damaged") << "damage seal" << false << 1 << false;
}

void TestLocalStore::sealSparesWorkWhileTheFilesStay()
{
    QFETCH(QString, change);
    QFETCH(bool, sealed);
    QFETCH(int, compared);
    QFETCH(bool, aside);
    BackgroundReads reads(true);
    // Long enough to be kept where it lies in the file (a megabyte and more).
    const std::string history = QByteArray(R"(ab\"c)").repeated(200000).toStdString();
    auto store = [&](const char* settings) {
        return writtenFromScratch(
            {{"history", std::make_shared<TextValue>(history)}, {"settings", std::make_shared<TextValue>(settings)}});
    };
    auto overwrite = [](const QString& path, qint64 at, char byte) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.seek(at) && file.write(&byte, 1) == 1;
    };
    QTemporaryDir dir;
    QByteArray first;
    {
        LocalStore store1(dir.path());
        QVERIFY(placeFiles(store1, store("S"), store("R")));
        store1.initialize();
        store1.write(QStringLiteral("settings"), QStringLiteral("T"));
        awaitTask(store1.whenFlushed());
        first = readFileBytes(store1.mainPath());
    }
    LocalStore store2(dir.path());
    QVERIFY(QFile::exists(store2.sealPath()));
    const qint64 size = first.size();
    if (change == "damage main")
        QVERIFY(overwrite(store2.mainPath(), size / 2, '\x01'));
    else if (change == "change backup")
        QVERIFY(overwrite(store2.backupPath(), size * 3 / 4, 'z'));
    else if (change == "damage seal")
        QVERIFY(overwrite(store2.sealPath(), 40, '\xff'));
    else if (change == "copy main")
        QVERIFY(writeFileBytes(store2.mainPath() + ".copy", first) &&
                QFile::remove(store2.mainPath()) && QFile::rename(store2.mainPath() + ".copy", store2.mainPath()));
    const int comparedBefore = LocalStore::backupComparisons();
    auto capture = LogCapture::attach();
    store2.initialize();
    store2.write(QStringLiteral("settings"), QStringLiteral("U"));
    awaitTask(store2.whenFlushed());
    QTRY_VERIFY(capture->contains(QStringLiteral("Store file's long value read in")));
    LogHub::instance().removeSink(capture);
    QCOMPARE(capture->contains(QStringLiteral("as its seal tells")), sealed);
    QCOMPARE(LocalStore::backupComparisons() - comparedBefore, compared);
    QCOMPARE(asideFiles(dir.path(), QStringLiteral("downloader.gs")).size(), aside ? 1 : 0);
    awaitTask(store2.whenFlushed());
    // What a backup changed behind the seal's back would have left in a write over it.
    QCOMPARE(readFileBytes(store2.mainPath()), store("U"));
    if (!aside)
        QCOMPARE(readFileBytes(store2.backupPath()), first);
    LocalStore again(dir.path());
    again.initialize();
    QCOMPARE(again.readText("settings"), std::optional<std::string>("U"));
    QCOMPARE(again.readText("history"), std::optional(history));
}

void TestLocalStore::killedWhileWritingLeavesAWholeStore_data()
{
    QTest::addColumn<QString>("swap");
    QTest::newRow("names exchanged in one step") << "exchange";
    QTest::newRow("names exchanged by renames") << "renames";
}

void TestLocalStore::killedWhileWritingLeavesAWholeStore()
{
    QFETCH(QString, swap);
    // In memory where the system has it: a disk spends most of a write in fsync, where a kill
    // finds the bytes already written, while here the kills land in the writes themselves.
    const bool memory = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dir(memory ? QStringLiteral("/dev/shm/store-kill-XXXXXX") : QString());
    QVERIFY(dir.isValid());
    std::mt19937 random(20261216);
    KillTestStates states;
    int inPlace = 0;
    int writing = 0; // kills that caught a state on its way to the disk
    int damaged = 0; // kills in the middle of a write over the backup
    const int kills = 40;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(STORE_WRITER_CHILD), {dir.path(), swap});
        QVERIFY(child.waitForStarted());
        int said = 0;
        // "<state> <bytes written> <file size>"
        auto take = [&] {
            const QList<QByteArray> fields = child.readLine().trimmed().split(' ');
            QCOMPARE(fields.size(), 3);
            said = fields[0].toInt();
            inPlace += fields[1].toLongLong() * 2 < fields[2].toLongLong() ? 1 : 0;
        };
        const int reports = std::uniform_int_distribution(3, 12)(random);
        for (int seen = 0; seen < reports;) {
            if (!child.canReadLine()) {
                QVERIFY(child.waitForReadyRead(30000));
                continue;
            }
            take();
            ++seen;
        }
        // Not a wait for anything: it only moves the kill to another point of the next write.
        QThread::usleep(std::uniform_int_distribution(0, 3000)(random));
        child.kill();
        QVERIFY(child.waitForFinished(30000));
        while (child.canReadLine())
            take();
        // Each run wrote before it was killed: whatever seal the last start left is gone.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("downloader.seal"))));
        damaged +=
            nlohmann::ordered_json::accept(readFileBytes(dir.filePath(QStringLiteral("downloader.bak")))) ? 0
                                                                                                          : 1;

        LocalStore store(dir.path());
        store.initialize();
        QVERIFY(!store.failure());
        const int n = std::stoi(store.readText("state").value_or("0"));
        QVERIFY2(n == said || n == said + 1,
                 qPrintable(QStringLiteral("state %1 after %2 was on disk").arg(n).arg(said)));
        writing += n > said ? 1 : 0;
        QCOMPARE(store.readText("history"), std::optional(states.history(n)->text()));
    }
    QVERIFY2(inPlace > 0, "no write went over the backup");
    qInfo("of %d kills, %d left the backup half written and %d came after a state was on disk but before "
          "it was said; %d writes went over the backup",
          kills, damaged, writing, inPlace);
}

QTEST_GUILESS_MAIN(TestLocalStore)
#include "test_local_store.moc"
