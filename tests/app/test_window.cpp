// The window as the program builds it, without a display: QML loads without warnings, the
// start-up sequence leads from the splash page to home, and a purchase taken in at start
// opens the awaiting overlay.
#include "app/my_app.h"
#include "app/services_bindings.h"
#include "core/config/app_config.h"
#include "core/logging/log_setup.h"
#include "core/storage/local_store.h"
#include "services/service_fixture.h"
#include "support/test_utils.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

class TestWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsAndShowsAwaitingAlbums();
};

void TestWindow::startsAndShowsAwaitingAlbums()
{
    // Any QML warning (a missing module, a broken binding) fails the test.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral(".*qml.*"), QRegularExpression::CaseInsensitiveOption));
    QTemporaryDir dir;
    TestServer server;
    server.serveJson(QStringLiteral("/updates.json"),
                     "{\"version\":\"1.0.0\",\"installer\":\"https://x/i.exe\"}");
    PurchaseBuilder b(QStringLiteral("win"));
    b.album(1, QStringLiteral("Window Album"))
        .track(11, 1, 1)
        .audio(11, server.url("/files/11.flac").toString());
    server.serveJson(QStringLiteral("/v4/downloader/info"), replyOf({b.build()}));
    appConfig().storeUrl = server.url(QStringLiteral("/v4"));
    appConfig().updateUrl = server.url(QStringLiteral("/updates.json"));
    appState().storeFolder = dir.path();
    appState().pendingToken = QStringLiteral("win");

    auto store = std::make_shared<LocalStore>(dir.path());
    store->initialize();
    auto bridge = std::make_shared<WindowBridge>();
    auto& registry = ServiceRegistry::instance();
    ServicesBindings::dependencies(registry, store, bridge);
    {
        MyApp app(bridge);
        QVERIFY(app.start());
        auto* window = qobject_cast<QQuickWindow*>(QGuiApplication::topLevelWindows().value(0));
        QVERIFY(window);
        QCOMPARE(window->minimumSize(), QSize(1200, 800));
        QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
        auto* routes = window->findChild<QQuickItem*>(QStringLiteral("routes"));
        QVERIFY(routes);
        auto current = [routes] { return routes->property("currentItem").value<QQuickItem*>(); };
        QTRY_VERIFY_WITH_TIMEOUT(current() && current()->objectName() == QStringLiteral("home"), 30000);
        auto* overlay = current()->findChild<QQuickItem*>(QStringLiteral("awaitingOverlay"));
        QVERIFY(overlay);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 10000);
        QCOMPARE(server.requests(QStringLiteral("/v4/downloader/info")).size(), 1);
        QVERIFY(!server.requests(QStringLiteral("/updates.json")).isEmpty());
        QVERIFY(appState().userAgentText &&
                appState().userAgentText->startsWith(QStringLiteral("ZavroDownloader/")));
        bridge->clearAwaiting();
        QTRY_VERIFY(!overlay->isVisible());
    }
    registry.clear();
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
