/*
 * Tests SingleInstance from both sides: the lock that decides which start may run, and the local
 * socket on which the running one receives links. Each test gives its instances a fresh temporary
 * folder, so instances compete only when they are built on the same path. Both sides of a
 * conversation live in one thread, so a listener makes progress only while the event loop runs,
 * inside the waiting macros and spies.
 */
#include "app/single_instance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lockKeepsASecondStartOut()
    {
        QTemporaryDir dir;
        // Held by pointer so that it can be destroyed mid-test: destruction is what frees the lock
        // for the second instance.
        auto first = std::make_unique<SingleInstance>(dir.path());
        QVERIFY(first->tryLock());
        SingleInstance second(dir.path());
        QVERIFY(!second.tryLock());
        first.reset();
        QVERIFY(second.tryLock());
    }

    void lockOfADeadProgramIsTakenOver()
    {
        QTemporaryDir dir;
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        // Read while the process may still be known to QProcess, since processId() is 0 once it
        // has finished. After the wait below, the number belongs to a program that is gone.
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QFile lock(dir.filePath(QStringLiteral("instance.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock names this machine as its host, because a pid can be judged dead only on the
        // host that issued it.
        lock.write(
            QStringLiteral("%1\nzavro-downloader\n%2\n").arg(pid).arg(QSysInfo::machineHostName()).toUtf8());
        // Closing flushes the buffered text, so tryLock() finds the full file.
        lock.close();
        SingleInstance instance(dir.path());
        QVERIFY(instance.tryLock());
    }

    void socketLivesWhereOnlyTheUserReachesIt()
    {
        QTemporaryDir dir;
        SingleInstance instance(dir.path());
        QVERIFY(instance.listen());
        const QFileInfo socket(instance.fullServerName());
        QVERIFY2(socket.isAbsolute(), qPrintable(socket.filePath()));
        const QFileInfo folder(socket.absolutePath());
        QCOMPARE(folder.ownerId(), socket.ownerId());
        // One bit from this set is enough to fail: a folder with mode 0700 passes, 0750 does not.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY2(!(folder.permissions() & others), qPrintable(folder.filePath()));
    }

    void liveListenerKeepsItsName()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.listen());
        // The first cannot answer while this thread waits: to the second it looks slow.
        SingleInstance second(dir.path());
        QVERIFY(!second.handOver(QStringLiteral("zvrdl://x/"), 300));
        // A hand-over that timed out must not count as proof of a dead listener, or a slow program
        // would lose its name to the second start.
        QVERIFY(!second.listen());

        QSignalSpy links(&first, &SingleInstance::linkReceived);
        QLocalSocket client;
        client.connectToServer(first.fullServerName());
        QVERIFY(client.waitForConnected(5000));
        client.write("zvrdl://later/\n");
        // The first also reads what the second's hand-over left, before this one.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(links.cbegin(), links.cend(),
                                             [](const QList<QVariant>& args) {
                                                 return args.at(0).toString() ==
                                                        QStringLiteral("zvrdl://later/");
                                             }),
                                 10000);
    }

    void listenerDropsSilentAndOverlongConnections_data()
    {
        QTest::addColumn<QByteArray>("sent");
        // None of the rows contains a newline, so no link is ever complete and no signal may come.
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a line") << QByteArray("zvrdl://abc");
        QTest::newRow("a line longer than any link") << QByteArray(SingleInstance::kMaxLineLength + 100, 'a');
    }
    void listenerDropsSilentAndOverlongConnections()
    {
        QFETCH(QByteArray, sent);
        QTemporaryDir dir;
        SingleInstance instance(dir.path());
        // Short enough that the silent rows are dropped well within the ten-second wait below.
        instance.setIdleTimeout(std::chrono::milliseconds(200));
        QVERIFY(instance.listen());
        QSignalSpy links(&instance, &SingleInstance::linkReceived);
        QLocalSocket client;
        QSignalSpy dropped(&client, &QLocalSocket::disconnected);
        client.connectToServer(instance.fullServerName());
        QVERIFY(client.waitForConnected(5000));
        client.write(sent);
        // wait() notices only a signal emitted after it begins; the count also accepts a drop that
        // had already arrived.
        QVERIFY(dropped.wait(10000) || dropped.count() > 0);
        QCOMPARE(links.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
