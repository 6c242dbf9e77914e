// The awaiting screen as a user works it, with the mouse, on the real window: the first format
// choice sets every album and enables the add button, headers of the format menu cannot be
// chosen, discs, tracks, goodies and albums are removed from their own buttons, and adding
// hands everything to the download queue with a toast.
#include "window_fixture.h"

#include "model/local/history.h"
#include "services/download/download_service.h"
#include "views/common/dialog_service.h"
#include "views/common/view_services.h"
#include "views/theme/theme_manager.h"

#include <QRegularExpression>
#include <QtTest>

using json = nlohmann::ordered_json;

class TestAwaitingScreen : public QObject, private WindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { stop(); }
    void firstFormatChoiceSetsEveryAlbum();
    void removesDiscsTracksGoodiesAndAlbums();
    void addingMovesTheAlbumsToTheQueue();
    void overlayHoldsTheKeyboard();
    void closingAsksWhenMoreThanOneWaits();
    void firstAlbumsFormatAppliesToAll();
    void waitingAlbumsSurviveACrash();

private:
    // Whether the item lies inside the awaiting panel.
    bool inPanel(QQuickItem* item) const
    {
        auto* panel = find(QStringLiteral("awaitingPage"));
        for (; item; item = item->parentItem())
            if (item == panel)
                return true;
        return false;
    }
    static bool inside(QQuickItem* item, QQuickItem* under)
    {
        for (; item; item = item->parentItem())
            if (item == under)
                return true;
        return false;
    }
    int dialogShown() const { return viewServices().dialogs->current(); }
    // Presses a button of the open dialog (the dialogs' items live outside the window's tree).
    void pressInDialog(const char* button) const
    {
        QTRY_VERIFY(window->findChild<QObject*>(QStringLiteral("discardAwaitingDialog"))
                        ->property("opened")
                        .toBool());
        for (auto* item : window->findChildren<QQuickItem*>(QString::fromLatin1(button)))
            if (item->isVisible())
                click(item);
    }
    // A box of three discs (the second holds a single track) and an album with a booklet.
    json purchase();
    bool openWithPurchase();
    QQuickItem* row(const QString& albumTitle) const;
    // The line of the open format menu at this index, once it is laid out.
    static QQuickItem* menuLine(QQuickItem* menu, int index)
    {
        const auto lines = menu->property("contentItem").value<QQuickItem*>()->childItems();
        for (auto* line : lines)
            if (line->property("index").toInt() == index && line->property("modelData").isValid())
                return line;
        return nullptr;
    }
    int count(const QString& name, QQuickItem* under) const { return int(findAll(name, under).size()); }
};

void TestAwaitingScreen::init()
{
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral(".*qml.*"), QRegularExpression::CaseInsensitiveOption));
    ThemeManager::instance().setTheme(ThemeMode::Light);
}

json TestAwaitingScreen::purchase()
{
    const json goodies =
        json::array({json{{"id", 55},
                          {"file_format_id", 21},
                          {"name", "Booklet"},
                          {"description", "Digital Booklet"},
                          {"url", server->url("/goodies/booklet.pdf").toString().toStdString()},
                          {"original_url", nullptr}}});
    PurchaseBuilder b(QStringLiteral("win"));
    b.album(1, QStringLiteral("Box Set"));
    for (const auto& [id, disc, position] :
         {std::tuple{11, 1, 1}, {12, 1, 2}, {13, 2, 1}, {14, 3, 1}, {15, 3, 2}})
        b.track(id, 1, position, disc)
            .audio(id, server->url(QStringLiteral("/files/%1.flac").arg(id)).toString());
    b.album(2, QStringLiteral("Single Album"), {}, goodies);
    b.track(21, 2, 1).audio(21, server->url("/files/21.flac").toString());
    b.track(22, 2, 2).audio(22, server->url("/files/22.flac").toString());
    return b.build();
}

bool TestAwaitingScreen::openWithPurchase()
{
    // The purchase names the store's addresses, so the store comes first.
    server = std::make_unique<TestServer>();
    const json bought = purchase();
    if (!start(QStringLiteral("win"), bought))
        return false;
    return QTest::qWaitFor(
        [&] {
            return find(QStringLiteral("awaitingOverlay"))->isVisible() && row(QStringLiteral("Box Set")) &&
                   row(QStringLiteral("Single Album"));
        },
        10000);
}

QQuickItem* TestAwaitingScreen::row(const QString& albumTitle) const
{
    auto* list = find(QStringLiteral("awaitingList"));
    if (!list)
        return nullptr;
    // Delegates are reached through the visual tree.
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* under) -> QQuickItem* {
        for (auto* child : under->childItems()) {
            if (child->objectName().startsWith(QStringLiteral("awaitingAlbum_")) &&
                child->property("title").toString() == albumTitle)
                return child;
            if (auto* found = walk(child))
                return found;
        }
        return nullptr;
    };
    return walk(list);
}

void TestAwaitingScreen::firstFormatChoiceSetsEveryAlbum()
{
    QVERIFY(openWithPurchase());
    auto* box = row(QStringLiteral("Box Set"));
    auto* single = row(QStringLiteral("Single Album"));
    auto* add = find(QStringLiteral("addToQueueButton"));
    auto* message = find(QStringLiteral("firstLaunchMessage"));
    QVERIFY(add && message);
    QVERIFY(!add->isEnabled());
    QVERIFY(message->isVisible());
    for (auto* r : {box, single})
        QCOMPARE(find(QStringLiteral("formatChoice"), r)->property("displayText").toString(),
                 qtTrId("format_please_select"));

    // The menu opens with the "Lossless" header first; clicking it chooses nothing.
    auto* combo = find(QStringLiteral("formatChoice"), box);
    click(combo);
    auto* popup = combo->property("popup").value<QObject*>();
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* menu = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* header = nullptr;
    QTRY_VERIFY((header = menuLine(menu, 0)));
    QVERIFY(!header->isEnabled());
    click(header);
    QTest::qWait(50);
    QVERIFY(viewServices().database->settings->isFirstLaunch.value_or(true));
    QVERIFY(!add->isEnabled());

    // WMA, under "Lossy", is chosen: every album takes it, the message goes, the button is
    // enabled.
    const QVariantList choices = combo->property("choices").toList();
    int wma = -1;
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].toMap().value("value") == QLatin1String("WMA"))
            wma = i;
    QVERIFY(wma > 0);
    QCOMPARE(choices[wma - 1].toMap().value("text").toString(), QStringLiteral("Lossy"));
    if (!popup->property("opened").toBool())
        click(combo);
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* item = nullptr;
    QTRY_VERIFY((item = menuLine(menu, wma)));
    click(item);
    QTRY_VERIFY(add->isEnabled());
    QVERIFY(!message->isVisible());
    for (auto* r : {box, single})
        QTRY_COMPARE(find(QStringLiteral("formatChoice"), r)->property("displayText").toString(),
                     QStringLiteral("WMA"));
    QCOMPARE(viewServices().database->settings->defaultAudioFormat,
             std::optional<QString>(QStringLiteral("WMA")));
}

void TestAwaitingScreen::removesDiscsTracksGoodiesAndAlbums()
{
    QVERIFY(openWithPurchase());
    auto* box = row(QStringLiteral("Box Set"));
    click(find(QStringLiteral("expandButton"), box));
    // Discs 1 and 3 have two tracks each; disc 2's single track is not listed (it still downloads).
    QTRY_COMPARE(count(QStringLiteral("removeDiscButton"), box), 2);
    QCOMPARE(count(QStringLiteral("trackLine"), box), 4);
    QCOMPARE(count(QStringLiteral("goodieLine"), box), 0);

    // A track's remove button shows only while the pointer is over its line.
    auto* firstTrack = find(QStringLiteral("trackLine"), box);
    auto* removeTrack = find(QStringLiteral("removeTrackButton"), firstTrack);
    QCOMPARE(removeTrack->opacity(), 0.0);
    hover(firstTrack);
    QTRY_COMPARE(removeTrack->opacity(), 1.0);
    click(removeTrack);
    QTRY_COMPARE(box->property("trackCount").toInt(), 4);

    // Disc 1 is down to one track, so its group is gone like disc 2's; disc 3 goes as a whole.
    QTRY_COMPARE(count(QStringLiteral("removeDiscButton"), box), 1);
    QTRY_COMPARE(box->height(), box->implicitHeight());
    click(find(QStringLiteral("removeDiscButton"), box));
    QTRY_COMPARE(box->property("trackCount").toInt(), 2);

    // The single-disc album lists its booklet after its tracks; its remove button drops it.
    click(find(QStringLiteral("expandButton"), box));
    QTRY_COMPARE(box->height(), 80.0);
    auto* single = row(QStringLiteral("Single Album"));
    click(find(QStringLiteral("expandButton"), single));
    QTRY_COMPARE(count(QStringLiteral("goodieLine"), single), 1);
    QTRY_COMPARE(single->height(), single->implicitHeight()); // opened all the way
    QCOMPARE(count(QStringLiteral("trackLine"), single), 2);
    auto* goodie = find(QStringLiteral("goodieLine"), single);
    hover(goodie);
    click(find(QStringLiteral("removeGoodieButton"), goodie));
    QTRY_COMPARE(count(QStringLiteral("goodieLine"), single), 0);

    // Removing an album takes its row away; removing the last one closes the screen.
    click(find(QStringLiteral("removeAlbumButton"), single));
    QTRY_VERIFY(!row(QStringLiteral("Single Album")));
    click(find(QStringLiteral("removeAlbumButton"), row(QStringLiteral("Box Set"))));
    QTRY_VERIFY(!find(QStringLiteral("awaitingOverlay"))->isVisible());
    QCOMPARE(viewServices().downloads->downloadQueue()->count(), 0);
}

void TestAwaitingScreen::addingMovesTheAlbumsToTheQueue()
{
    QVERIFY(openWithPurchase());
    auto* combo = find(QStringLiteral("formatChoice"), row(QStringLiteral("Box Set")));
    QMetaObject::invokeMethod(combo, "chosen", Q_ARG(QString, QStringLiteral("FLAC")));
    auto* add = find(QStringLiteral("addToQueueButton"));
    QTRY_VERIFY(add->isEnabled());
    click(add);
    QTRY_VERIFY(!find(QStringLiteral("awaitingOverlay"))->isVisible());
    QCOMPARE(viewServices().downloads->downloadQueue()->count(), 2);
    QCOMPARE(viewServices().downloads->awaitingCount(), 0);
    // The toast that says so leaves the bar's buttons in view and in reach.
    auto* toast = window->findChild<QObject*>(QStringLiteral("toast"));
    QTRY_VERIFY(toast->property("opened").toBool());
    auto* toastItem = toast->property("background").value<QQuickItem*>();
    const auto sceneRect = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    for (const char* name : {"mainButton", "clearQueueButton", "removeFinishedButton"})
        QVERIFY2(!sceneRect(toastItem).intersects(sceneRect(find(QString::fromLatin1(name)))), name);
}

// The panel is modal for the keyboard: focus starts in it, Tab and Backtab go round inside it,
// each stop is a control one can see, marked as focused, also after a click in the panel; Escape
// asks before anything is dropped; Return on the add button adds.
void TestAwaitingScreen::overlayHoldsTheKeyboard()
{
    QVERIFY(openWithPurchase());
    window->requestActivate();
    QTRY_VERIFY2(inPanel(window->activeFocusItem()),
                 window->activeFocusItem()
                     ? qPrintable(window->activeFocusItem()->objectName() + QStringLiteral(" ") +
                                  window->activeFocusItem()->metaObject()->className())
                     : "none");
    // No format chosen yet: the add button cannot add, the first album's format is where to start.
    QCOMPARE(window->activeFocusItem(), find(QStringLiteral("formatChoice"), row(QStringLiteral("Box Set"))));

    const auto walk = [&](Qt::Key key) {
        QList<QQuickItem*> stops;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(window, key);
            auto* focused = window->activeFocusItem();
            if (!inPanel(focused))
                return QList<QQuickItem*>{};
            if (!focused->isVisible() || focused->opacity() == 0.0 ||
                !focused->property("visualFocus").toBool())
                return QList<QQuickItem*>{};
            // Exactly one control is marked, the focused one.
            const auto rings = findAll(QStringLiteral("focusRing"));
            if (rings.size() != 1 || !inside(rings.first(), focused))
                return QList<QQuickItem*>{};
            if (!stops.isEmpty() && focused == stops.first())
                return stops;
            stops.append(focused);
        }
        return QList<QQuickItem*>{};
    };
    const auto forward = walk(Qt::Key_Tab);
    QVERIFY2(forward.size() >= 5, "Tab left the panel, stopped on something unseen, or never came round");
    QVERIFY(forward.contains(find(QStringLiteral("closeAwaitingButton"))));
    QVERIFY(forward.contains(find(QStringLiteral("browseButton"))));
    QCOMPARE(walk(Qt::Key_Backtab).size(), forward.size());

    // A click on the panel's text moves nothing; the next Tab still shows where it is.
    click(find(QStringLiteral("firstLaunchMessage")));
    QTest::keyClick(window, Qt::Key_Tab);
    QVERIFY(inPanel(window->activeFocusItem()));
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());

    // Escape asks first, even for one album; Cancel keeps everything and gives the panel the keys back.
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_COMPARE(dialogShown(), int(DialogService::DiscardAwaiting));
    pressInDialog("cancelButton");
    QTRY_COMPARE(dialogShown(), int(DialogService::None));
    QCOMPARE(viewServices().downloads->awaitingCount(), 2);
    QTRY_VERIFY(inPanel(window->activeFocusItem()));

    // Once a format is chosen, Return on the add button adds.
    QMetaObject::invokeMethod(find(QStringLiteral("formatChoice"), row(QStringLiteral("Box Set"))), "chosen",
                              Q_ARG(QString, QStringLiteral("MP3")));
    auto* add = find(QStringLiteral("addToQueueButton"));
    QTRY_VERIFY(add->isEnabled());
    for (int i = 0; i < 40 && window->activeFocusItem() != add; ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(window->activeFocusItem(), add);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(viewServices().downloads->downloadQueue()->count(), 2);
    QTRY_VERIFY(!find(QStringLiteral("awaitingOverlay"))->isVisible());
}

// The X drops every waiting album: with two it asks first, and only the confirming button
// drops them; with one it closes at once.
void TestAwaitingScreen::closingAsksWhenMoreThanOneWaits()
{
    QVERIFY(openWithPurchase());
    click(find(QStringLiteral("closeAwaitingButton")));
    QTRY_COMPARE(dialogShown(), int(DialogService::DiscardAwaiting));
    pressInDialog("cancelButton");
    QTRY_COMPARE(dialogShown(), int(DialogService::None));
    QCOMPARE(viewServices().downloads->awaitingCount(), 2);

    click(find(QStringLiteral("removeAlbumButton"), row(QStringLiteral("Single Album"))));
    QTRY_COMPARE(viewServices().downloads->awaitingCount(), 1);
    click(find(QStringLiteral("closeAwaitingButton")));
    QTRY_VERIFY(!find(QStringLiteral("awaitingOverlay"))->isVisible());
    QCOMPARE(dialogShown(), int(DialogService::None));
    QCOMPARE(viewServices().downloads->downloadQueue()->count(), 0);

    stop();
    QVERIFY(openWithPurchase());
    click(find(QStringLiteral("closeAwaitingButton")));
    QTRY_COMPARE(dialogShown(), int(DialogService::DiscardAwaiting));
    pressInDialog("clearButton");
    QTRY_VERIFY(!find(QStringLiteral("awaitingOverlay"))->isVisible());
    QCOMPARE(viewServices().downloads->awaitingCount(), 0);
    QCOMPARE(viewServices().downloads->downloadQueue()->count(), 0);
}

// Beside the first album's format, once a first choice is made: that format for every album.
void TestAwaitingScreen::firstAlbumsFormatAppliesToAll()
{
    QVERIFY(openWithPurchase());
    auto* first = row(QStringLiteral("Box Set"));
    QVERIFY(!find(QStringLiteral("applyFormatToAllButton"), first));
    QMetaObject::invokeMethod(find(QStringLiteral("formatChoice"), first), "chosen",
                              Q_ARG(QString, QStringLiteral("MP3")));
    QTRY_COMPARE(row(QStringLiteral("Single Album"))->property("format").toString(), QStringLiteral("MP3"));
    // Later choices change one album each...
    QMetaObject::invokeMethod(find(QStringLiteral("formatChoice"), first), "chosen",
                              Q_ARG(QString, QStringLiteral("AAC")));
    QTRY_COMPARE(first->property("format").toString(), QStringLiteral("AAC"));
    QCOMPARE(row(QStringLiteral("Single Album"))->property("format").toString(), QStringLiteral("MP3"));
    QVERIFY(!find(QStringLiteral("applyFormatToAllButton"), row(QStringLiteral("Single Album"))));
    // ...until the first album's is applied to all.
    auto* apply = find(QStringLiteral("applyFormatToAllButton"), first);
    QVERIFY(apply);
    click(apply);
    QTRY_COMPARE(row(QStringLiteral("Single Album"))->property("format").toString(), QStringLiteral("AAC"));
    for (const auto& album : viewServices().downloads->awaitingQueue()->albums())
        for (const auto& track : album->tracks)
            QCOMPARE(track->selectedFormat, QStringLiteral("AAC"));
}

QTEST_MAIN(TestAwaitingScreen)
// A purchase shown for the user's choices is on disk before its intake ends, since the store's
// answer used its link up: a run that crashes then shows the albums again at its next start,
// without what the user had removed. Adding them takes them out of the stored awaiting queue in
// the write that queues them; a store without waiting albums keeps no such key, as before.
void TestAwaitingScreen::waitingAlbumsSurviveACrash()
{
    const auto onDisk = [this] { return json::parse(readFileBytes(store->mainPath()).toStdString()); };
    const auto titles = [](const json& file, const char* key) {
        QStringList found;
        if (!file.contains(key))
            return found;
        const auto texts = History{QString::fromStdString(file.at(key).get<std::string>())}.toAlbumTexts();
        for (const QString& text : texts)
            found << QString::fromStdString(json::parse(text.toStdString()).at("title").get<std::string>());
        return found;
    };
    QVERIFY(openWithPurchase());
    // The intake has ended once its link is forgotten; by then the file holds the purchase.
    QTRY_VERIFY(!viewServices().database->settings->lastToken);
    QCOMPARE(titles(onDisk(), "awaiting"),
             (QStringList{QStringLiteral("Box Set"), QStringLiteral("Single Album")}));

    click(find(QStringLiteral("removeAlbumButton"), row(QStringLiteral("Single Album"))));
    QTRY_COMPARE_WITH_TIMEOUT(titles(onDisk(), "awaiting"), QStringList{QStringLiteral("Box Set")}, 5000);

    // The crash: the next start has only what the files hold now.
    auto crashed = std::make_unique<QTemporaryDir>();
    for (const QString& path : {store->mainPath(), store->backupPath()}) {
        if (QFile::exists(path))
            QVERIFY(QFile::copy(path, crashed->filePath(QFileInfo(path).fileName())));
    }
    stop();
    nextDir = std::move(crashed);
    server = std::make_unique<TestServer>();
    QVERIFY(start());
    QTRY_VERIFY(find(QStringLiteral("awaitingOverlay"))->isVisible() && row(QStringLiteral("Box Set")));
    QVERIFY(!row(QStringLiteral("Single Album")));
    QCOMPARE(viewServices().downloads->awaitingCount(), 1);

    QMetaObject::invokeMethod(find(QStringLiteral("formatChoice"), row(QStringLiteral("Box Set"))), "chosen",
                              Q_ARG(QString, QStringLiteral("FLAC")));
    auto* add = find(QStringLiteral("addToQueueButton"));
    QTRY_VERIFY(add->isEnabled());
    click(add);
    QTRY_VERIFY(!find(QStringLiteral("awaitingOverlay"))->isVisible());
    json file;
    QTRY_VERIFY((file = onDisk(), titles(file, "history").contains(QStringLiteral("Box Set"))));
    QVERIFY(!file.contains("awaiting"));
}

#include "test_awaiting_screen.moc"
