#include "i18n/app_localizations.h"
#include "services/download/completion_notifier.h"
#include "services/service_fixture.h"
#include "support/test_utils.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

class RecordingNotifications : public DesktopNotifications
{
public:
    QStringList shown;
    bool show(const QString& title, const QString& body) override
    {
        shown << title + ": " + body;
        return true;
    }
};

// Stands in for the desktop's notification service on a private session bus.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList received;
public Q_SLOTS:
    // QtDBus picks the slot by its parameter types, so these have to match what the caller sends:
    // a QStringList travels as an array of strings, a QVariantMap as a dictionary of variants.
    // Changing a type here makes the call fail rather than convert.
    uint Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        received << app + " | " + summary + " | " + body;
        // The reply is the notification's id. Counting after the append makes the first id 1, as 0
        // is not a valid id in the desktop notification protocol.
        return uint(received.size());
    }
};

QByteArray bytesOf(int size)
{
    return QByteArray(size, 'x');
}

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void queueFinished_data();
    void queueFinished();
    void albumErrorOnceAfterRetries();
    void freedesktopService();

private:
    QProcess m_bus;
    AppLocalizations m_catalog; // the notifications' texts come from it
};

void TestNotifications::initTestCase()
{
    m_catalog.setLocale("en", "US");
    // A session bus of the test's own, before anything connects to the user's.
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    // Returning here is no failure: m_bus stays in the NotRunning state, which
    // freedesktopService() reads as its sign to skip.
    if (daemon.isEmpty())
        return;
    // With --nofork the daemon stays the direct child of this process, so that state() and kill()
    // apply to it. With --print-address it writes its address as a line on standard output, which
    // is read below.
    m_bus.start(daemon, {"--session", "--nofork", "--print-address"});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(m_bus.waitForReadyRead(10000));
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

void TestNotifications::cleanupTestCase()
{
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        // Waiting reaps the process before m_bus is destroyed; QProcess warns when it is destroyed
        // while its program still runs.
        m_bus.waitForFinished();
    }
}

void TestNotifications::queueFinished_data()
{
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("window in the background") << false << QStringList{"Downloads finished: Albums ready: 1"};
    QTest::newRow("user looking at the window") << true << QStringList();
}

void TestNotifications::queueFinished()
{
    QFETCH(bool, windowActive);
    QFETCH(QStringList, expected);
    ServiceFixture f;
    f.server.serveBytes("/files/11.flac", bytesOf(3000));
    PurchaseBuilder b;
    b.album(1, "Songs").track(11, 1, 1).audio(11, f.server.url("/files/11.flac?sig=a").toString());
    f.intake(replyOf({b.build()}));
    f.addToQueue();
    RecordingNotifications shown;
    // The notifier is created before the downloads start, so it can see the queue go from busy to
    // finished. The recorder is declared before it and therefore outlives it.
    CompletionNotifier notifier(
        f.service.get(), [&] { return windowActive; }, shown);
    awaitTask(f.service->downloadProducts());
    QVERIFY(f.waitForAlbums({ProductState::finished}));
    // With the window active the expected list is empty and this passes at once, so for that row
    // it is the wait and the second comparison below that would catch an unwanted notification.
    QTRY_COMPARE(shown.shown, expected);
    // Nothing more happens: no second notification.
    QTest::qWait(50);
    QCOMPARE(shown.shown, expected);
}

// One album can be downloaded and the other points to a path the server was never given. The
// failing album must be reported once, not once per attempt, and before the summary that counts
// it.
void TestNotifications::albumErrorOnceAfterRetries()
{
    ServiceFixture f;
    f.server.serveBytes("/files/11.flac", bytesOf(3000));
    PurchaseBuilder b;
    b.album(1, "Songs")
        .track(11, 1, 1)
        .audio(11, f.server.url("/files/11.flac?sig=a").toString())
        .album(2, "Broken")
        .track(21, 2, 1)
        .audio(21, f.server.url("/files/gone.flac?sig=b").toString());
    f.intake(replyOf({b.build()}));
    f.addToQueue();
    RecordingNotifications shown;
    CompletionNotifier notifier(
        f.service.get(), [] { return false; }, shown);
    awaitTask(f.service->downloadProducts());
    // The broken track fails, is retried with a pause between attempts, and fails for good.
    QTRY_VERIFY_WITH_TIMEOUT(shown.shown.size() >= 2, 20000);
    QTest::qWait(100);
    QCOMPARE(shown.shown,
             (QStringList{"Download failed: Broken", "Downloads finished: Albums ready: 1, failed: 1"}));
    // Three or more requests prove that retries really took place, without which the single
    // failure message would show nothing.
    QVERIFY(f.server.requests("/files/gone.flac").size() >= 3);
}

void TestNotifications::freedesktopService()
{
    if (m_bus.state() != QProcess::Running)
        QSKIP("dbus-daemon is not installed");
    // No service on the bus: nothing can be shown.
    QVERIFY(!DesktopNotifications::system().show("Downloads finished", "1 album(s) ready"));

    // The fake service gets a named connection of its own, so it is a separate peer on the bus
    // from the one the notifications are sent through.
    QDBusConnection service = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                            "fake-notification-service");
    QVERIFY(service.isConnected());
    FakeNotificationService fake;
    // The object is registered before the service name, so whoever finds the name on the bus also
    // finds an object that answers.
    QVERIFY(service.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService("org.freedesktop.Notifications"));
    // The same call failed above, so a failure must not be remembered: a service that appears
    // later has to be used.
    QVERIFY(DesktopNotifications::system().show("Downloads finished", "1 album(s) ready"));
    // The fake lives on this thread and its slot is run from the event loop, which QTRY_COMPARE
    // keeps turning while it waits.
    QTRY_COMPARE(fake.received, QStringList{"Zavro Downloader | Downloads finished | 1 album(s) ready"});
    QDBusConnection::disconnectFromBus("fake-notification-service");
}

QTEST_GUILESS_MAIN(TestNotifications)
#include "test_notifications.moc"
