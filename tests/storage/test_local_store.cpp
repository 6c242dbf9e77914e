/*
 * Runs LocalStore on real files in temporary folders and compares the bytes of its main and backup
 * files with what each situation should leave there. A typical test builds a store, calls
 * initialize() before it reads or writes, and then waits on whenFlushed(), because write() alone
 * does not mean that the change is on disk. Trouble comes from several sides: damaged files,
 * injected errors, a full disk, a shell loop that rewrites the main file, and a child process that
 * is killed. The injected error is set through a static call, so it must be lifted before another
 * test starts.
 */
#include "storage/local_store.h"
#include "support/test_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <random>

using json = nlohmann::ordered_json;

namespace {

// Gives names relative to the folder, so callers join them with the folder again. The default
// looks for copies of the main file only; a backup that was set aside does not count.
QStringList asideFiles(const QString& folder, const QString& name = QStringLiteral("downloader.gs"))
{
    return QDir(folder).entryList({name + QStringLiteral(".damaged-*")}, QDir::Files | QDir::Hidden);
}

// Undoes an injected failure however the test ends.
struct InjectedFailure
{
    // Takes an errno value; 0 lifts the failure again.
    explicit InjectedFailure(int error) { LocalStore::injectWriteFailure(error); }
    ~InjectedFailure() { LocalStore::injectWriteFailure(0); }
};

} // namespace

class TestLocalStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesBothFiles()
    {
        QTemporaryDir dir;
        // The folder "data" does not exist yet, so the store has to create it along with both
        // files.
        LocalStore store(dir.filePath(QStringLiteral("data")));
        store.initialize();
        QVERIFY(awaitTask(store.whenFlushed()));
        QCOMPARE(readFileBytes(store.mainPath()), QByteArray("{}"));
        QCOMPARE(readFileBytes(store.backupPath()), QByteArray("{}"));
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // Qt reports the rights of the current user beside those of the owner. Masking them out
        // leaves an exact check on owner, group and others: 0700 for the folder, 0600 for the
        // files.
        const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFileInfo(dir.filePath("data")).permissions() & ~userBits, owner | QFileDevice::ExeOwner);
        QCOMPARE(QFileInfo(store.mainPath()).permissions() & ~userBits, owner);
        QCOMPARE(QFileInfo(store.backupPath()).permissions() & ~userBits, owner);
    }

    void recovery_data()
    {
        QTest::addColumn<QByteArray>("main"); // "<none>": no file
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QString>("language"); // what the store then holds, "" for nothing
        QTest::addColumn<bool>("movedAside");
        // The value of "settings" is itself JSON text inside a JSON string, hence the doubled
        // escapes; recovery() parses it a second time to reach "language".
        const QByteArray valid = "{\"settings\":\"{\\\"language\\\":\\\"fr\\\"}\"}";
        QTest::newRow("broken main, valid backup") << QByteArray("{\"settings\":") << valid << "fr" << true;
        QTest::newRow("broken main, empty backup") << QByteArray("{{") << QByteArray("  \n") << "" << true;
        // This is valid JSON but not an object, so it must count as damaged, like the arrays in
        // the last row.
        QTest::newRow("main holds null") << QByteArray("null") << valid << "fr" << true;
        // The byte C3 opens a two-byte UTF-8 character whose second byte is missing.
        QTest::newRow("main cut in a multi-byte character")
            << QByteArray("{\"settings\":\"\xC3") << valid << "fr" << true;
        QTest::newRow("no main: stopped between two renames")
            << QByteArray("<none>") << valid << "fr" << false;
        // An empty main file is recovered from the backup like a missing one, and since it holds
        // nothing worth keeping, no copy is set aside.
        QTest::newRow("empty main") << QByteArray() << valid << "fr" << false;
        QTest::newRow("both broken") << QByteArray("[1]") << QByteArray("[2]") << "" << true;
    }
    void recovery()
    {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, backup);
        QFETCH(QString, language);
        QFETCH(bool, movedAside);
        QTemporaryDir dir;
        LocalStore store(dir.path());
        if (main != "<none>")
            QVERIFY(writeFileBytes(store.mainPath(), main));
        QVERIFY(writeFileBytes(store.backupPath(), backup));
        store.initialize();
        // No value gives a null QString, which compares equal to the "" that a row uses for
        // nothing found.
        const auto settings = store.readText("settings");
        QCOMPARE(settings ? QString::fromStdString(json::parse(*settings).at("language").get<std::string>())
                          : QString(),
                 language);
        // The main file is written anew from what was found; what could not be read is kept.
        QVERIFY(awaitTask(store.whenFlushed()));
        // Parsing would throw if the rewritten main file were not whole JSON. With nothing
        // recovered the file must still be written, just without "settings".
        const json written = json::parse(readFileBytes(store.mainPath()).toStdString());
        QCOMPARE(written.contains("settings"), !language.isEmpty());
        QCOMPARE(asideFiles(dir.path()).isEmpty(), !movedAside);
        if (movedAside)
            QCOMPARE(readFileBytes(dir.filePath(asideFiles(dir.path()).first())), main);
    }

    // The store's bytes are the serialiser's (compact, UTF-8, no byte-order mark), and values
    // that are not strings stay as they were read.
    void fileIsTheSerialisersCompactJson()
    {
        QTemporaryDir dir;
        // The spaces in the input must vanish and 12.0 must not become 12: the store keeps the
        // values, not the layout of the file.
        QVERIFY(writeFileBytes(dir.filePath("downloader.gs"),
                               "{ \"n\" : 12.0, \"settings\" : \"x\", \"o\":{\"a\":[1]} }"));
        LocalStore store(dir.path());
        store.initialize();
        // Mixes a two-byte and a four-byte UTF-8 character (a surrogate pair in a QString) with
        // quotes, a backslash and a newline, so that both encoding and escaping are covered.
        const QString text = QString::fromUtf8("{\"t\":\"Caf\xC3\xA9 \\\"q\\\" \\\\ \xF0\x9F\x8E\xB5\\n\"}");
        store.write(QStringLiteral("settings"), text);
        store.write(QStringLiteral("history"), QStringLiteral("{\"albums\":\"[]\"}"));
        QVERIFY(awaitTask(store.whenFlushed()));
        // An ordered_json keeps the order of insertion. The keys are added as n, settings, o,
        // history because a rewritten key must keep its place in the file and a new one goes to
        // the end.
        json expected = json::object();
        expected["n"] = json::parse("12.0");
        expected["settings"] = text.toStdString();
        expected["o"] = json::parse("{\"a\":[1]}");
        expected["history"] = "{\"albums\":\"[]\"}";
        QCOMPARE(readFileBytes(store.mainPath()), QByteArray::fromStdString(expected.dump()));
        QCOMPARE(store.read(QStringLiteral("settings")), std::optional(text));
    }

    // Coalesced changes wait for the interval and go together; a durable one goes at once and
    // takes them along. The backup is the store one good write earlier.
    void durableWritesGoAtOnceAndBackupStaysOneBehind()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        // With an hour between coalesced writes, only the durable write below can bring "a" and
        // "b" to disk during the test.
        store.setWriteInterval(std::chrono::hours(1));
        store.initialize();
        QVERIFY(awaitTask(store.whenFlushed()));
        store.write(QStringLiteral("a"), QStringLiteral("1"));
        store.write(QStringLiteral("b"), QStringLiteral("2"));
        QTest::qWait(50);
        QCOMPARE(readFileBytes(store.mainPath()), QByteArray("{}"));
        store.write(QStringLiteral("c"), QStringLiteral("3"), LocalStore::Write::Durable);
        // Read after write() has returned, so the flush must be counted later than that call.
        // Exactly one more flush shows that all three keys went in a single write.
        const int before = store.flushCount();
        QTRY_COMPARE(readFileBytes(store.mainPath()), QByteArray("{\"a\":\"1\",\"b\":\"2\",\"c\":\"3\"}"));
        QCOMPARE(store.flushCount(), before + 1);
        QCOMPARE(readFileBytes(store.backupPath()), QByteArray("{}"));
        // Moves both files on by one step: the main file gets a=4 and the backup takes over the
        // a=1 store that was the main file until now.
        store.write(QStringLiteral("a"), QStringLiteral("4"), LocalStore::Write::Durable);
        QVERIFY(awaitTask(store.whenFlushed()));
        QCOMPARE(readFileBytes(store.backupPath()), QByteArray("{\"a\":\"1\",\"b\":\"2\",\"c\":\"3\"}"));
        // A change made just before the store goes is on disk when it is gone.
        {
            // This write is neither durable nor waited for, so only the end of the scope can bring
            // it to disk.
            LocalStore last(dir.path());
            last.initialize();
            last.write(QStringLiteral("z"), QStringLiteral("9"));
        }
        QVERIFY(readFileBytes(store.mainPath()).contains("\"z\":\"9\""));
    }

    // A write that fails leaves both files alone, is told once per cause, is tried again, and a
    // later write that succeeds keeps every change.
    void failedWritesAreSeenAndRetried_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("cause");
        QTest::newRow("full disk") << ENOSPC << "no space left on the device";
        QTest::newRow("read-only device") << EROFS << "the device is read-only";
        QTest::newRow("i/o error") << EIO << "an input/output error occurred";
    }
    void failedWritesAreSeenAndRetried()
    {
        QFETCH(int, error);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.setRetryPause(std::chrono::milliseconds(5));
        store.initialize();
        // Two good writes leave a=2 in the main file and a=1 in the backup. As the files differ, a
        // failed attempt that moved one onto the other would show.
        store.write(QStringLiteral("a"), QStringLiteral("1"), LocalStore::Write::Durable);
        QVERIFY(awaitTask(store.whenFlushed()));
        store.write(QStringLiteral("a"), QStringLiteral("2"), LocalStore::Write::Durable);
        QVERIFY(awaitTask(store.whenFlushed()));
        const QByteArray main = readFileBytes(store.mainPath());
        const QByteArray backup = readFileBytes(store.backupPath());
        // Attached after the good writes, so the counts below cover only the failure and its
        // recovery.
        QSignalSpy failed(&store, &LocalStore::writeFailed);
        QSignalSpy recovered(&store, &LocalStore::writeRecovered);
        auto logs = LogCapture::attach();
        {
            InjectedFailure injected(error);
            store.write(QStringLiteral("a"), QStringLiteral("3"), LocalStore::Write::Durable);
            // The wait ends with false at the failure instead of lasting until a retry succeeds.
            QVERIFY(!awaitTask(store.whenFlushed()));
            QCOMPARE(store.failure(), std::optional(cause));
            const int attempts = store.flushCount();
            QTest::qWait(100); // several retries
            // At a pause of 5 ms there is time for many retries in 100 ms. They must not raise the
            // flush count, send the signal again or repeat the log line.
            QCOMPARE(store.flushCount(), attempts);
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), cause);
            QCOMPARE(logs->count(QStringLiteral("The store cannot be written, the last good file is kept: ") +
                                 cause),
                     1);
            QCOMPARE(readFileBytes(store.mainPath()), main);
            QCOMPARE(readFileBytes(store.backupPath()), backup);
            QVERIFY(!store.flushNow());
        }
        // The guard has lifted the error and no new write() is made, so it is a retry that has to
        // bring a=3 to disk.
        QTRY_COMPARE(recovered.count(), 1);
        QVERIFY(!store.failure());
        QCOMPARE(readFileBytes(store.mainPath()), QByteArray("{\"a\":\"3\"}"));
        // The backup is the a=2 store from before the failure: the failed attempts in between did
        // not count as steps.
        QCOMPARE(readFileBytes(store.backupPath()), main);
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.next")}, QDir::Files).isEmpty());
    }

    // A real disk that fills: the write fails part way and leaves nothing damaged behind.
    void diskThatFillsKeepsTheLastGoodStore()
    {
        SmallDisk disk(512);
        if (!disk.isValid())
            QSKIP("mounting a small tmpfs needs root here");
        LocalStore store(disk.path());
        store.setRetryPause(std::chrono::milliseconds(5));
        store.initialize();
        // The two writes fill the main file with "b" and the backup with "a", so each can be told
        // apart once the disk is full.
        store.write(QStringLiteral("history"), QString(100 * 1024, QLatin1Char('a')),
                    LocalStore::Write::Durable);
        QVERIFY(awaitTask(store.whenFlushed()));
        store.write(QStringLiteral("history"), QString(100 * 1024, QLatin1Char('b')),
                    LocalStore::Write::Durable);
        QVERIFY(awaitTask(store.whenFlushed()));
        const QByteArray main = readFileBytes(store.mainPath());
        const QByteArray backup = readFileBytes(store.backupPath());
        QVERIFY(disk.fill());
        store.write(QStringLiteral("history"), QString(100 * 1024, QLatin1Char('c')),
                    LocalStore::Write::Durable);
        QVERIFY(!awaitTask(store.whenFlushed()));
        QCOMPARE(store.failure(), std::optional(QStringLiteral("no space left on the device")));
        QCOMPARE(readFileBytes(store.mainPath()), main);
        QCOMPARE(readFileBytes(store.backupPath()), backup);
        disk.freeSpace();
        // Freeing space is enough: the pending "c" value must go out through a retry, and the
        // backup then takes the "b" store.
        QTRY_VERIFY(!store.failure());
        QVERIFY(readFileBytes(store.mainPath()).contains(QByteArray(100 * 1024, 'c')));
        QCOMPARE(readFileBytes(store.backupPath()), main);
    }

    // Another program rewriting and shortening the file while it is read (a user restoring it,
    // a sync tool) gives a whole store or the backup, never a crash.
    void fileChangedUnderneathWhileRead()
    {
        QTemporaryDir dir;
        // At 4 MiB a read lasts long enough for the shell loop to change the file in the middle of
        // it.
        const QByteArray good = "{\"settings\":\"" + QByteArray(4 << 20, 'g') + "\"}";
        const QByteArray older = "{\"settings\":\"older\"}";
        QVERIFY(writeFileBytes(dir.filePath("good"), good));
        QVERIFY(writeFileBytes(dir.filePath("downloader.bak"), older));
        QVERIFY(writeFileBytes(dir.filePath("downloader.gs"), good));
        // Declared after the folder, so if a check returns early the process is killed by its
        // destructor before the folder is removed.
        QProcess changer;
        changer.setWorkingDirectory(dir.path());
        // Each turn of the loop cuts the file to 100 bytes, lets it grow back from empty, and
        // leaves it whole for about 10 ms, so a read can meet a short, a growing or a complete
        // file.
        changer.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "while :; do truncate -s 100 downloader.gs; cat good > downloader.gs; sleep 0.01; done")});
        QVERIFY(changer.waitForStarted());
        // These are only reported, not compared with a number, because timing decides how the 30
        // reads divide between them.
        int whole = 0, recovered = 0;
        for (int i = 0; i < 30; ++i) {
            LocalStore store(dir.path());
            store.initialize();
            const auto settings = store.readText("settings");
            QVERIFY(settings);
            if (settings->size() == (4u << 20))
                ++whole;
            else if (*settings == "older")
                ++recovered;
            else
                QFAIL("neither the file nor its backup");
            // A recovery writes the files anew, with what the other program left in them.
            QVERIFY(store.flushNow());
            // The flush may have replaced the backup, so it is put back to let the next round
            // recognise a recovery by "older".
            QVERIFY(writeFileBytes(dir.filePath("downloader.bak"), older));
        }
        changer.kill();
        changer.waitForFinished();
        qInfo("%d reads found the whole file, %d the backup", whole, recovered);
    }

    // However a run ends, the files hold a whole store: the state last said to be on disk, or
    // the one being written.
    void killedWhileWritingLeavesAWholeStore()
    {
        QTemporaryDir dir;
        // A fixed seed repeats the same choice of reports and pauses on each run, though the exact
        // moment of the kill still varies.
        std::mt19937 random(20261216);
        // The rounds share one folder, so each child carries on from the state that the kill
        // before it left behind.
        for (int kill = 0; kill < 20; ++kill) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QStringLiteral(STORE_WRITER_CHILD), {dir.path()});
            QVERIFY(child.waitForStarted());
            int said = 0;
            const int reports = std::uniform_int_distribution(1, 6)(random);
            for (int seen = 0; seen < reports;) {
                if (!child.canReadLine()) {
                    // The limit of 30 seconds makes a child that stops reporting fail the test
                    // instead of hanging it.
                    QVERIFY(child.waitForReadyRead(30000));
                    continue;
                }
                said = child.readLine().trimmed().toInt();
                ++seen;
            }
            // Not a wait for anything: it only moves the kill to another point of the next write.
            QThread::usleep(std::uniform_int_distribution(0, 20000)(random));
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            // The child may have reported more states before it died. Taking complete lines only
            // means that a number cut by the kill is never read as a smaller one.
            while (child.canReadLine())
                said = child.readLine().trimmed().toInt();
            QVERIFY(json::accept(readFileBytes(dir.filePath("downloader.bak")).toStdString()));
            LocalStore store(dir.path());
            store.initialize();
            // If the last report was 7, the files may hold 7, or 8 when the kill came after the
            // flush but before the report. They cannot hold 9, since the child reports 8 before it
            // starts on 9.
            const int n = std::stoi(store.readText("state").value_or("0"));
            QVERIFY2(n == said || n == said + 1,
                     qPrintable(QStringLiteral("state %1 after %2 was on disk").arg(n).arg(said)));
            // The long value starts with its state number followed by letters: for state 12 it is
            // "12" and then a run of "m". A matching start shows that both keys come from the same
            // flush.
            QCOMPARE(store.readText("long")->substr(0, std::to_string(n).size()), std::to_string(n));
        }
    }
};

// Gives the tests a QCoreApplication without a GUI; the waits, timers and processes above need its
// event loop.
QTEST_GUILESS_MAIN(TestLocalStore)
#include "test_local_store.moc"
