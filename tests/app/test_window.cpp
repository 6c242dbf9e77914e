// The window as the program builds it, without a display: the real QML and services against a
// loopback store. QML loads without warnings, the splash leads to home, the awaiting overlay
// follows the waiting albums, pages and dialogs behave as the user expects, the theme recolours
// at once and the keyboard reaches the frame's controls.
#include "window_fixture.h"

#include "app/my_app.h"
#include "app/run_to_end.h"
#include "base/config/app_config.h"
#include "model/local/settings.h"
#include "services/database/database_service.h"
#include "storage/local_store.h"
#include "views/common/view_services.h"
#include "views/theme/theme_manager.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>
#include <cerrno>

class TestWindow : public QObject, private WindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startsAndShowsAwaitingAlbums();
    void menuOpensEachPageOnce();
    void dialogsCloseByTheirRules_data();
    void dialogsCloseByTheirRules();
    void themeSwitchRecoloursAtOnce();
    void languageSwitchRetitlesAtOnce();
    void keyboardReachesTheFrame();
    void topBarMovesOnlyOnADragAndMaximizesOnADoubleClick();
    void japaneseBreaksOnlyBetweenPhrases_data();
    void japaneseBreaksOnlyBetweenPhrases();
    void changeBeforeTheWindowClosesIsOnDisk();
    void unreachableStoreAtStartOffersTryAgain();
    void storeThatCannotBeWrittenIsToldOnce();
};

void TestWindow::init()
{
    // Any QML warning (a missing module, a broken binding) fails the test.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral(".*qml.*"), QRegularExpression::CaseInsensitiveOption));
    ThemeManager::instance().setTheme(ThemeMode::Light);
}

void TestWindow::cleanup()
{
    stop();
}

void TestWindow::startsAndShowsAwaitingAlbums()
{
    QVERIFY(start(QStringLiteral("win")));
    QCOMPARE(window->minimumSize(), QSize(1200, 800));
    QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
    auto* overlay = find("awaitingOverlay");
    QVERIFY(overlay);
    QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 10000);
    // Two albums wait: both bubbles count them and the overlay covers the whole window.
    QTRY_COMPARE(find("titleBubble")->property("count").toInt(), 2);
    QVERIFY(find("titleBubble")->isVisible());
    QCOMPARE(overlay->mapToScene(QPointF(0, 0)), QPointF(0, 0));
    QCOMPARE(overlay->size(), QSizeF(window->size()));
    QCOMPARE(server->requests(QStringLiteral("/v4/downloader/info")).size(), 1);
    QVERIFY(!server->requests(QStringLiteral("/updates.json")).isEmpty());
    QVERIFY(appState().userAgentText &&
            appState().userAgentText->startsWith(QStringLiteral("ZavroDownloader/")));

    auto* awaiting = overlay->findChild<QObject*>(QStringLiteral("awaitingController"));
    QVERIFY(awaiting);
    QMetaObject::invokeMethod(awaiting, "clear");
    QTRY_VERIFY(!overlay->isVisible());
    QVERIFY(!find("titleBubble")->isVisible());
}

void TestWindow::menuOpensEachPageOnce()
{
    QVERIFY(start());
    auto* pages = find("pages");
    auto* home = window->findChild<QObject*>(QStringLiteral("homeController"));
    QVERIFY(pages && home);
    auto* firstDownloads = pages->property("currentItem").value<QQuickItem*>();
    QCOMPARE(firstDownloads->objectName(), QStringLiteral("downloadsPage"));
    auto* settingsButton = find("settingsButton");
    QTest::mouseClick(window, Qt::LeftButton, {}, settingsButton->mapToScene({22, 22}).toPoint());
    QTRY_COMPARE(pages->property("depth").toInt(), 2);
    QCOMPARE(home->property("menuIndex").toInt(), 1);
    // The window carries its catalog: the title is the text, not the key.
    QVERIFY(qtTrId("settings_title") != QStringLiteral("settings_title"));
    QCOMPARE(find("pageTitle")->property("text").toString(), qtTrId("settings_title"));
    QTRY_VERIFY(!pages->property("busy").toBool());
    QTest::mouseClick(window, Qt::LeftButton, {}, settingsButton->mapToScene({22, 22}).toPoint());
    QTest::qWait(0);
    QCOMPARE(pages->property("depth").toInt(), 2);

    QPointer<QQuickItem> oldDownloads(firstDownloads);
    QTRY_VERIFY(!pages->property("busy").toBool());
    QTest::mouseClick(window, Qt::LeftButton, {}, find("downloadsButton")->mapToScene({22, 22}).toPoint());
    QTRY_COMPARE(pages->property("depth").toInt(), 1);
    QCOMPARE(home->property("menuIndex").toInt(), 0);
    auto* newDownloads = pages->property("currentItem").value<QQuickItem*>();
    QCOMPARE(newDownloads->objectName(), QStringLiteral("downloadsPage"));
    // Pages are not kept alive: the downloads page and its controller are made anew.
    QTRY_VERIFY(oldDownloads.isNull());
}

enum class Action { ClickOutside, Escape, Ok, Cancel, Clear };
Q_DECLARE_METATYPE(Action)

void TestWindow::dialogsCloseByTheirRules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QVariant>("answer"); // invalid: none

    const int downloading = DialogService::DownloadingError, clear = DialogService::ClearQueue;
    QTest::newRow("error: outside") << downloading << Action::ClickOutside << false << QVariant();
    QTest::newRow("error: escape") << downloading << Action::Escape << false << QVariant();
    QTest::newRow("error: ok") << downloading << Action::Ok << true << QVariant(true);
    QTest::newRow("folder: outside") << int(DialogService::FolderNotWritable) << Action::ClickOutside << false
                                     << QVariant();
    QTest::newRow("connection: ok") << int(DialogService::ConnectionError) << Action::Ok << true
                                    << QVariant(true);
    QTest::newRow("clear: outside") << clear << Action::ClickOutside << true << QVariant();
    QTest::newRow("clear: escape") << clear << Action::Escape << true << QVariant();
    QTest::newRow("clear: cancel") << clear << Action::Cancel << true << QVariant(false);
    QTest::newRow("clear: clear") << clear << Action::Clear << true << QVariant(true);
}

void TestWindow::dialogsCloseByTheirRules()
{
    QFETCH(int, kind);
    QFETCH(Action, action);
    QFETCH(bool, closes);
    QFETCH(QVariant, answer);
    QVERIFY(start());

    std::optional<QVariant> result;
    auto ask = [](DialogService* d, int k, std::optional<QVariant>* out) -> QCoro::Task<> {
        switch (k) {
        case DialogService::DownloadingError:
            *out = co_await d->showDownloadingError();
            break;
        case DialogService::FolderNotWritable:
            *out = co_await d->showFolderNotWritableError();
            break;
        case DialogService::ConnectionError:
            *out = co_await d->showConnectionError();
            break;
        default: {
            const auto clear = co_await d->showClearQueueDialog();
            *out = clear ? QVariant(*clear) : QVariant();
        }
        }
    };
    auto running = ask(dialogs.get(), kind, &result);

    const char* names[] = {"", "downloadingErrorDialog", "folderErrorDialog", "connectionErrorDialog",
                           "clearQueueDialog"};
    auto* dialog = window->findChild<QObject*>(QString::fromLatin1(names[kind]));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    auto clickNamed = [&](const char* name) {
        QQuickItem* button = nullptr;
        for (auto* item : window->findChildren<QQuickItem*>(QString::fromLatin1(name))) {
            if (item->isVisible())
                button = item;
        }
        QVERIFY(button);
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene({10, 10}).toPoint());
    };
    switch (action) {
    case Action::ClickOutside:
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 780));
        break;
    case Action::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case Action::Ok:
        clickNamed("okButton");
        break;
    case Action::Cancel:
        clickNamed("cancelButton");
        break;
    case Action::Clear:
        clickNamed("clearButton");
        break;
    }
    if (closes) {
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, answer);
        QTRY_VERIFY(!dialog->property("opened").toBool());
        QCOMPARE(int(dialogs->current()), int(DialogService::None));
    } else {
        QTest::qWait(50);
        QVERIFY(!result);
        QVERIFY(dialog->property("opened").toBool());
        clickNamed("okButton");
        QTRY_VERIFY(result.has_value());
    }
}

void TestWindow::themeSwitchRecoloursAtOnce()
{
    QVERIFY(start());
    auto* page = find("downloadsPage");
    QCOMPARE(page->property("color").value<QColor>().rgba(), 0xFFF5F5F5u);
    ThemeManager::instance().setTheme(ThemeMode::Dark);
    QCOMPARE(page->property("color").value<QColor>().rgba(), 0xFF141414u);
    QCOMPARE(window->color().rgba(), 0xFF181818u);
    ThemeManager::instance().setTheme(ThemeMode::Light);
    QCOMPARE(page->property("color").value<QColor>().rgba(), 0xFFF5F5F5u);
}

void TestWindow::languageSwitchRetitlesAtOnce()
{
    QVERIFY(start());
    auto* title = find("pageTitle");
    QVERIFY(title);
    appearanceListener()->localeChanged(QStringLiteral("en"), QStringLiteral("US"));
    const QString english = title->property("text").toString();
    QCOMPARE(english, qtTrId("home_dl_queue_title"));

    // The settings' language changes while the window is open: the title follows at once.
    appearanceListener()->localeChanged(QStringLiteral("ja"), QStringLiteral("JP"));
    const QString japanese = title->property("text").toString();
    QVERIFY2(japanese != english, qPrintable(japanese));
    QCOMPARE(japanese, qtTrId("home_dl_queue_title"));
    QVERIFY(
        japanese.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"))));

    appearanceListener()->localeChanged(QStringLiteral("en"), QStringLiteral("US"));
    QCOMPARE(title->property("text").toString(), english);

    // The services outlive the window: a change of their settings after it closed reaches no
    // catalog (the window's died with it) and installs none.
    stop();
    appearanceListener()->localeChanged(QStringLiteral("ja"), QStringLiteral("JP"));
    QCOMPARE(qtTrId("home_dl_queue_title"), QStringLiteral("home_dl_queue_title"));
}

void TestWindow::keyboardReachesTheFrame()
{
    QVERIFY(start());
    window->requestActivate();
    auto* downloadsButton = find("downloadsButton");
    auto* settingsButton = find("settingsButton");
    QVERIFY(downloadsButton && settingsButton);
    // Tab walks the frame's controls; each is reached in turn and none is skipped twice.
    QSet<QQuickItem*> seen;
    for (int i = 0; i < 12 && !seen.contains(settingsButton); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(window->activeFocusItem());
        seen.insert(window->activeFocusItem());
    }
    QVERIFY(seen.contains(downloadsButton));
    QCOMPARE(window->activeFocusItem(), settingsButton);
    QTest::keyClick(window, Qt::Key_Space);
    auto* home = window->findChild<QObject*>(QStringLiteral("homeController"));
    QTRY_COMPARE(home->property("menuIndex").toInt(), 1);
    QTest::keyClick(window, Qt::Key_Backtab);
    QCOMPARE(window->activeFocusItem(), downloadsButton);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(home->property("menuIndex").toInt(), 0);
    // Every control the walk reached says what it is to a screen reader.
    for (auto* item : seen) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), item->metaObject()->className());
    }
}

// A press on the top bar does not hand the pointer to the window system (which would swallow
// the second click of a double click); a drag of a few pixels does, once.
void TestWindow::topBarMovesOnlyOnADragAndMaximizesOnADoubleClick()
{
    QVERIFY(start());
    auto* home = window->findChild<QObject*>(QStringLiteral("homeController"));
    auto* bar = find(QStringLiteral("moveArea"));
    QVERIFY(home && bar);
    QSignalSpy moves(home, SIGNAL(moveStarted()));
    const QPoint at = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    QCOMPARE(moves.count(), 0);
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QTRY_COMPARE(window->visibility(), QWindow::Maximized);
    QCOMPARE(moves.count(), 0);
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QTRY_VERIFY(window->visibility() != QWindow::Maximized);

    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, at + QPoint(1, 0));
    QCOMPARE(moves.count(), 0);
    QTest::mouseMove(window, at + QPoint(12, 4));
    QTest::mouseMove(window, at + QPoint(30, 8));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(30, 8));
    QCOMPARE(moves.count(), 1);
}

void TestWindow::japaneseBreaksOnlyBetweenPhrases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("phrases");
    QTest::newRow("katakana word after a particle") << QStringLiteral("完了したダウンロードをクリア")
                                                    << QStringList{"完了した", "ダウンロードを", "クリア"};
    QTest::newRow("kanji and katakana compound")
        << QStringLiteral("同時ダウンロード数") << QStringList{"同時", "ダウンロード", "数"};
    QTest::newRow("a verb and its ending")
        << QStringLiteral("選択してください") << QStringList{"選択してください"};
    QTest::newRow("after punctuation") << QStringLiteral("現在、準備しています。しばらく")
                                       << QStringList{"現在、", "準備しています。", "しばらく"};
    QTest::newRow("no Japanese") << QStringLiteral("Clear the queue") << QStringList{"Clear the queue"};
}

// A wrapping Japanese label may break only where the rule allows, and the text it shows is the
// same text, with word joiners inside the phrases.
void TestWindow::japaneseBreaksOnlyBetweenPhrases()
{
    QFETCH(QString, text);
    QFETCH(QStringList, phrases);
    QVERIFY(start());
    QQmlComponent component(&app->engine());
    component.setData("import QtQml\nimport Zavro\nQtObject {\n"
                      "    property string text\n"
                      "    readonly property var parts: Phrases.phrases(text)\n"
                      "    readonly property string kept: Phrases.keep(text)\n}\n",
                      QUrl());
    std::unique_ptr<QObject> probe(component.createWithInitialProperties({{QStringLiteral("text"), text}}));
    QVERIFY2(probe, qPrintable(component.errorString()));
    QCOMPARE(probe->property("parts").toStringList(), phrases);
    const QString kept = probe->property("kept").toString();
    QCOMPARE(QString(kept).remove(QChar(0x2060)), text);
    // Joined inside each phrase of Japanese text (between its characters), left alone otherwise.
    qsizetype joiners = 0;
    for (const QString& phrase : phrases)
        joiners += text.contains(QRegularExpression(QStringLiteral("[\\x{3000}-\\x{9fff}]")))
                       ? phrase.size() - 1
                       : 0;
    QCOMPARE(kept.count(QChar(0x2060)), joiners);
}

// The program ends when its window is closed; a change made just before, still waiting for the
// store's next write, is in the store file once the loop is over.
void TestWindow::changeBeforeTheWindowClosesIsOnDisk()
{
    QVERIFY(start());
    awaitTask(store->whenFlushed());
    store->setWriteInterval(std::chrono::hours(1)); // nothing reaches the disk on its own now
    auto database = ServiceRegistry::instance().find<DatabaseService>();
    QTimer::singleShot(0, window, [&] {
        store->write(QStringLiteral("late"), QStringLiteral("/changed/at/the/end"));
        QVERIFY(store->hasPendingFlush());
        window->close();
    });
    QTimer guard; // a window that does not end the program fails the test, not the run
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(60000);
    QCOMPARE(runToEnd(*store), 0);
    QVERIFY(!store->hasPendingFlush());
    QVERIFY(readFileBytes(store->mainPath()).contains("/changed/at/the/end"));
}

// The store does not answer the link the program was started with: the error offers "Try
// again", which asks the store once more and, answered, goes on to the waiting albums.
void TestWindow::unreachableStoreAtStartOffersTryAgain()
{
    int offered = 0;
    QTimer presser;
    presser.setInterval(50);
    beforeStart = [&] {
        auto& info = server->route(QStringLiteral("/v4/downloader/info"));
        info.failFirst = 1;
        info.failStatus = 503;
        connect(dialogs.get(), &DialogService::currentChanged, this, [&] {
            if (dialogs->current() == DialogService::DownloadingErrorRetry)
                ++offered;
        });
        // The start waits on the answer: the press comes from the running loop.
        connect(&presser, &QTimer::timeout, this, [&] {
            auto* dialog =
                window ? window->findChild<QObject*>(QStringLiteral("downloadingErrorRetryDialog")) : nullptr;
            if (!dialog || !dialog->property("opened").toBool())
                return;
            for (auto* button : window->findChildren<QQuickItem*>(QStringLiteral("retryButton"))) {
                if (button->isVisible() && button->window() == window) {
                    presser.stop();
                    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene({10, 10}).toPoint());
                }
            }
        });
        presser.start();
    };
    QVERIFY(start(QStringLiteral("win")));
    QCOMPARE(offered, 1);
    QCOMPARE(server->route(QStringLiteral("/v4/downloader/info")).hits, 2);
    QTRY_COMPARE(find("titleBubble")->property("count").toInt(), 2);
    QCOMPARE(int(dialogs->current()), int(DialogService::None));
}

// The user's decisions cannot be kept: the window says so with the system's cause, once
// however often the store tries again, and the user's next change is kept once space is back.
void TestWindow::storeThatCannotBeWrittenIsToldOnce()
{
    QVERIFY(start());
    awaitTask(store->whenFlushed());
    store->setRetryPause(std::chrono::milliseconds(5));
    const QByteArray before = readFileBytes(store->mainPath());
    auto database = ServiceRegistry::instance().find<DatabaseService>();
    LocalStore::injectWriteFailure(ENOSPC);
    database->settings->storageLocation = QStringLiteral("/kept/once/space/is/back");
    awaitTask(database->saveSettings());
    auto* dialog = window->findChild<QObject*>(QStringLiteral("storeErrorDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* text = nullptr;
    for (auto* item : window->findChildren<QQuickItem*>(QStringLiteral("errorText"))) {
        if (item->isVisible())
            text = item;
    }
    QVERIFY(text);
    QCOMPARE(
        text->property("text").toString(),
        QStringLiteral("The download queue cannot be saved: no space left on the device. The program keeps "
                       "trying; free some space or check the folder."));
    QTest::qWait(100); // retries that fail for the same cause
    QCOMPARE(readFileBytes(store->mainPath()), before);
    LocalStore::injectWriteFailure(0);
    QTRY_VERIFY(!store->failure());
    QVERIFY(readFileBytes(store->mainPath()).contains("/kept/once/space/is/back"));
    QCOMPARE(int(dialogs->current()), int(DialogService::StoreWriteError));
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(int(dialogs->current()), int(DialogService::None));
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
