#include "core/errors.h"
#include "core/storage/local_store.h"
#include "model/local/history.h"
#include "support/test_utils.h"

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
    void historyRoundTripKeepsOrder();
    void historyShapes_data();
    void historyShapes();
};

namespace {
const QByteArray kValidStore = R"({"settings":"{\"language\":\"fr\"}"})";
}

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
    QTest::newRow("valid main") << kValidStore << QByteArray("<none>") << "{\"language\":\"fr\"}" << false << false;
    QTest::newRow("broken main, valid backup") << QByteArray("{\"settings\":\"{") << kValidStore
                                               << "{\"language\":\"fr\"}" << true << false;
    QTest::newRow("broken main, empty backup") << QByteArray("{{{") << QByteArray("  \n") << "" << true << false;
    QTest::newRow("broken main, no backup") << QByteArray("{{{") << QByteArray("<none>") << "" << true << false;
    QTest::newRow("null main, valid backup") << QByteArray("null") << kValidStore << "{\"language\":\"fr\"}" << true
                                             << false;
    QTest::newRow("array main") << QByteArray("[1,2]") << kValidStore << "{\"language\":\"fr\"}" << true << false;
    QTest::newRow("not utf-8") << QByteArray("{\"settings\":\"\xff\xfe\"}") << kValidStore << "{\"language\":\"fr\"}"
                               << true << false;
    QTest::newRow("truncated main") << kValidStore.left(20) << kValidStore << "{\"language\":\"fr\"}" << true << false;
    QTest::newRow("broken main, broken backup") << QByteArray("{") << QByteArray("{\"a\":") << "" << true << true;
    QTest::newRow("broken main, backup null") << QByteArray("{") << QByteArray("null") << "" << true << false;
    QTest::newRow("broken main, backup a number") << QByteArray("{") << QByteArray("42") << "" << true << true;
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
    QCOMPARE(store.read(QStringLiteral("history")), std::optional<QString>(QStringLiteral("{\"albums\":null}")));
    QCOMPARE(readFileBytes(store.mainPath()), QByteArray("{}"));
    QSignalSpy flushed(&store, &LocalStore::flushed);
    QVERIFY(flushed.wait(5000));
    QCOMPARE(store.flushCount() - before, 1);
    const QByteArray expected = R"({"settings":"{\"a\":1}","history":"{\"albums\":null}"})";
    QCOMPARE(readFileBytes(store.mainPath()), expected);
    QCOMPARE(readFileBytes(store.backupPath()), expected);
    QVERIFY(!flushed.wait(100)); // nothing further was scheduled
}

void TestLocalStore::flushWritesWholeMapCompactWithoutBom()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    QVERIFY(writeFileBytes(store.mainPath(), R"({ "settings" : "x", "history" : "a long value to be cut" })"));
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

void TestLocalStore::historyRoundTripKeepsOrder()
{
    const QStringList albums = {QStringLiteral(R"({"id":"b","title":"Say \"hi\""})"), QStringLiteral(R"({"id":"a"})"),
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

QTEST_GUILESS_MAIN(TestLocalStore)
#include "test_local_store.moc"
