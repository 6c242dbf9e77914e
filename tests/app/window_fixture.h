#pragma once

// The program's window as it runs, without a display: the real QML and services against a
// loopback store that sells one purchase.
#include "app/my_app.h"
#include "services/service_fixture.h"
#include "storage/local_store.h"
#include "support/test_utils.h"
#include "views/common/dialog_service.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <functional>
#include <memory>

struct WindowFixture
{
    std::unique_ptr<QTemporaryDir> dir;
    // The data folder of the next start, instead of a new empty one (a test's copy of a folder
    // as a crash left it).
    std::unique_ptr<QTemporaryDir> nextDir;
    std::unique_ptr<TestServer> server;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<DialogService> dialogs;
    std::unique_ptr<MyApp> app;
    QQuickWindow* window = nullptr;
    // Runs once the services are registered, before the window builds and starts them; for the
    // next start only (stop() drops it too, so a test's captures never reach another test).
    std::function<void()> beforeStart;

    // The purchase the store sells as "win" when none is given: two albums of one track.
    nlohmann::ordered_json defaultPurchase();
    // Starts the window (and the store, unless the test made `server` first to name its
    // addresses in `purchase`); `token` is taken in at start. Returns false when it did not reach home.
    bool start(const QString& token = {}, std::optional<nlohmann::ordered_json> purchase = std::nullopt);
    void stop();

    QQuickItem* currentRoute() const;
    // The first item of the scene with this name, through the visual tree.
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr) const;
    // Every visible item of the scene with this name, in tree order.
    QList<QQuickItem*> findAll(const QString& name, QQuickItem* under = nullptr) const;
    void click(QQuickItem* item) const;
    void hover(QQuickItem* item) const;
};
