/*
 * Builds the whole program in the test process and takes it down again. start prepares a temporary
 * folder, a test server and the global configuration, registers the services, then runs the app
 * until the home page is shown and at rest. The search and mouse helpers work on the window start
 * leaves behind, so they need a successful start first.
 */
#include "window_fixture.h"

#include "app/services_bindings.h"
#include "base/config/app_config.h"
#include "base/service_registry.h"
#include "storage/local_store.h"

#include <QtQuickTest/quicktest.h>
#include <QtTest>

// The audio links point at the test server, so it must exist before this is called; start creates
// it first.
nlohmann::ordered_json WindowFixture::defaultPurchase()
{
    PurchaseBuilder b(QStringLiteral("win"));
    b.album(1, QStringLiteral("Window Album"))
        .track(11, 1, 1)
        .audio(11, server->url("/files/11.flac").toString());
    b.album(2, QStringLiteral("Second Album"))
        .track(21, 2, 1)
        .audio(21, server->url("/files/21.flac").toString());
    return b.build();
}

bool WindowFixture::start(const QString& token, std::optional<nlohmann::ordered_json> purchase)
{
    // A folder left in nextDir is taken over with whatever it holds; the move empties nextDir, so
    // a later start gets a fresh one.
    dir = nextDir ? std::move(nextDir) : std::make_unique<QTemporaryDir>();
    if (!server)
        server = std::make_unique<TestServer>();
    server->serveJson(QStringLiteral("/updates.json"),
                      "{\"version\":\"1.0.0\",\"installer\":\"https://x/i.exe\"}");
    server->serveJson(QStringLiteral("/v4/downloader/info"),
                      replyOf({purchase ? *purchase : defaultPurchase()}));
    // These are global and stop does not reset them; each start that gets here overwrites all
    // four.
    appConfig().storeUrl = server->url(QStringLiteral("/v4"));
    appConfig().updateUrl = server->url(QStringLiteral("/updates.json"));
    appState().storeFolder = dir->path();
    appState().pendingToken = token.isEmpty() ? std::optional<QString>() : std::optional<QString>(token);

    store = std::make_shared<LocalStore>(dir->path());
    store->initialize();
    dialogs = std::make_shared<DialogService>(nullptr);
    ServicesBindings::dependencies(ServiceRegistry::instance(), store, dialogs);
    // The hook runs once server, store and dialogs exist but before the app does, so it can change
    // replies or connect to dialogs. It is emptied before the call.
    if (beforeStart)
        std::exchange(beforeStart, nullptr)(); // for this start only
    app = std::make_unique<MyApp>(dialogs);
    if (!app->start())
        return false;
    // The engine owns the window; this pointer is borrowed. With no root object value(0) is null
    // and start fails.
    window = qobject_cast<QQuickWindow*>(app->engine().rootObjects().value(0));
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    if (!QTest::qWaitFor(
            [&] { return currentRoute() && currentRoute()->objectName() == QStringLiteral("home"); }, 30000))
        return false;
    // A page in transition takes no input.
    return QTest::qWaitFor([&] { return !find(QStringLiteral("routes"))->property("busy").toBool(); });
}

// The app goes first, since its engine owns the window, and the pointer is cleared with it. The
// folder goes last because destroying a QTemporaryDir deletes it from disk. Also clears up after a
// start that failed halfway.
void WindowFixture::stop()
{
    beforeStart = nullptr;
    nextDir.reset();
    app.reset();
    window = nullptr;
    ServiceRegistry::instance().clear();
    dialogs.reset();
    store.reset();
    server.reset();
    dir.reset();
}

QQuickItem* WindowFixture::currentRoute() const
{
    auto* routes = find(QStringLiteral("routes"));
    return routes ? routes->property("currentItem").value<QQuickItem*>() : nullptr;
}

// Searches depth first, parents before their children, and does not test the starting item itself.
QList<QQuickItem*> WindowFixture::findAll(const QString& name, QQuickItem* under) const
{
    QList<QQuickItem*> found;
    QQuickItem* root = under ? under : window->contentItem();
    const auto children = root->childItems();
    for (auto* child : children) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        found.append(findAll(name, child));
    }
    return found;
}

// Without a starting item the first match may be a hidden one, because findChild ignores
// visibility; the fallback returns visible items only. Null when nothing matches.
QQuickItem* WindowFixture::find(const QString& name, QQuickItem* under) const
{
    if (!under) {
        // Named objects outside the visual tree (popups' contents) are found as objects.
        if (auto* item = window->findChild<QQuickItem*>(name))
            return item;
    }
    const auto all = findAll(name, under);
    return all.value(0);
}

void WindowFixture::click(QQuickItem* item) const
{
    // Layouts place their items when the scene is polished before a frame; until then an item
    // may still stand where it was, and a click at that place would miss what a user sees.
    QQuickTest::qWaitForPolish(window);
    // An unscaled 80 by 40 item at scene position (100, 200) is clicked at (140, 220).
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window, centre);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
}

void WindowFixture::hover(QQuickItem* item) const
{
    QQuickTest::qWaitForPolish(window);
    QTest::mouseMove(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}
