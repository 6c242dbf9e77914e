/*
 * Checks how two starts of the program on one data folder settle which of them runs, and how the
 * later one passes its link to the earlier. SingleInstance objects built on the same temporary
 * folder compete for one lock and one socket name, so several of them in one process stand in for
 * separate starts. The listening side answers from the main thread's event loop, so an offer that
 * should get an answer is made from a second thread while the test waits in a QTRY macro.
 */
#include "app/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// Keeps no members: each test works in a fresh folder, so the tests can run alone or in any order.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lockKeepsASecondStartOut()
    {
        QTemporaryDir dir;
        auto first = std::make_unique<SingleInstance>(dir.path());
        QVERIFY(first->tryLock());
        SingleInstance second(dir.path());
        QVERIFY(!second.tryLock());
        // Destroying the holder must free the lock, and the object that was refused must be able
        // to try again.
        first.reset();
        QVERIFY(second.tryLock());
    }

    void lockOfADeadProgramIsTakenOver()
    {
        QTemporaryDir dir;
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        // Read before the wait below, because QProcess reports 0 once the process has ended. After
        // the wait the id belongs to a finished process.
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QFile lock(dir.filePath(QStringLiteral("instance.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Process id, program name and host name, one per line. An id says something only about
        // the machine it ran on, so this host's name goes with it.
        lock.write(
            QStringLiteral("%1\nzavro-downloader\n%2\n").arg(pid).arg(QSysInfo::machineHostName()).toUtf8());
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
        // The folder is tested, not the socket's own mode: mode 0700 passes, while 0750 fails on
        // the group bits.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY2(!(folder.permissions() & others), qPrintable(folder.filePath()));
    }

    void liveListenerKeepsItsName()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.listen());
        SingleInstance second(dir.path());
        // The second must fail here, not remove the socket and take the name from a listener that
        // is still alive.
        QVERIFY(!second.listen());
    }

    // A running instance that cannot answer (here: this thread is blocked in the offers) looks
    // frozen to a second start, which offers its link ten times and gives up. None of those
    // offers may be taken when the first wakes up; a link offered once it answers is taken once.
    void refusedOffersAreNeverTaken()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.listen());
        QSignalSpy links(&first, &SingleInstance::linkReceived);
        SingleInstance second(dir.path());
        for (int attempt = 0; attempt < 10; ++attempt)
            QCOMPARE(second.handOver(QStringLiteral("zvrdl://refused/"), 100),
                     SingleInstance::HandOver::Refused);

        SingleInstance::HandOver outcome = SingleInstance::HandOver::Refused;
        // The third instance is created inside the thread that uses it. The main thread stays free
        // to run the event loop through which the first one answers.
        std::unique_ptr<QThread> later(QThread::create([&] {
            SingleInstance third(dir.path());
            outcome = third.handOver(QStringLiteral("zvrdl://later/"), 5000);
        }));
        later->start();
        QTRY_VERIFY_WITH_TIMEOUT(later->isFinished(), 10000);
        QCOMPARE(outcome, SingleInstance::HandOver::Taken);
        QTest::qWait(100); // anything still queued from the refused offers has been read by now
        // Eleven offers were made, ten refused and one taken, so any count above one means a
        // refused link got through.
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("zvrdl://later/"));
    }

    // A listener that says "ok" and then stops answering has been told to take the link: the
    // offer ends as unconfirmed, so the second start neither offers it again nor calls it lost.
    void offerWithoutConfirmationIsNotRepeated()
    {
        QTemporaryDir dir;
        // Never listens itself: it only supplies the name under which the second start will look,
        // so that the mute server is found there.
        SingleInstance names(dir.path());
        QLocalServer mute;
        QVERIFY(mute.listen(names.serverName()));
        QByteArray received;
        connect(&mute, &QLocalServer::newConnection, &mute, [&] {
            QLocalSocket* socket = mute.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, socket, [&received, socket] {
                const QByteArray data = socket->readAll();
                // Tested before the data is appended, so only the first read is answered. The link
                // line gets "ok"; when "take" arrives, received already holds the link and nothing
                // is sent back.
                if (received.isEmpty())
                    socket->write("ok\n");
                received += data;
            });
        });
        SingleInstance::HandOver outcome = SingleInstance::HandOver::Refused;
        std::unique_ptr<QThread> client(QThread::create([&] {
            SingleInstance second(dir.path());
            outcome = second.handOver(QStringLiteral("zvrdl://x/"), 500);
        }));
        client->start();
        QTRY_VERIFY_WITH_TIMEOUT(client->isFinished(), 10000);
        QCOMPARE(outcome, SingleInstance::HandOver::Unconfirmed);
        // The exact bytes also show that the link was sent once and not offered again.
        QCOMPARE(received, QByteArray("zvrdl://x/\ntake\n"));
    }

    void listenerDropsSilentAndOverlongConnections_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a line") << QByteArray("zvrdl://abc");
        // Like the other rows it has no newline, so no row ever completes a line that could be
        // taken as a link.
        QTest::newRow("a line longer than any link") << QByteArray(SingleInstance::kMaxLineLength + 100, 'a');
    }
    void listenerDropsSilentAndOverlongConnections()
    {
        QFETCH(QByteArray, sent);
        QTemporaryDir dir;
        SingleInstance instance(dir.path());
        instance.setIdleTimeout(std::chrono::milliseconds(200));
        QVERIFY(instance.listen());
        QSignalSpy links(&instance, &SingleInstance::linkReceived);
        QLocalSocket client;
        // Set up before connecting, so a drop that comes early is still counted.
        QSignalSpy dropped(&client, &QLocalSocket::disconnected);
        client.connectToServer(instance.fullServerName());
        QVERIFY(client.waitForConnected(5000));
        client.write(sent);
        // The wait succeeds only on a new signal; the count covers a drop that happened before it
        // began.
        QVERIFY(dropped.wait(10000) || dropped.count() > 0);
        QCOMPARE(links.count(), 0);
    }
};

// Sockets and signal spies need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
