// The downloads screen on the real window, driven with the mouse: the empty panel, rows that
// follow their albums' states (discs, actions, the converting step), the main button's press
// lock against a real transfer, the limit selector, the clear button that clears only on the
// dialog's yes, the bar and the status column: whole in every language, the bar's queue actions
// waiting for the history.
#include "window_fixture.h"

#include "model/local/settings.h"
#include "services/database/database_service_impl.h"
#include "services/download/download_service.h"
#include "views/common/view_services.h"
#include "views/theme/theme_manager.h"

#include <QRegularExpression>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

using json = nlohmann::ordered_json;

class TestDownloadsScreen : public QObject, private WindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { stop(); }
    void emptyQueueShowsThePanel();
    void historyStillReadIsNoEmptyQueue_data();
    void historyStillReadIsNoEmptyQueue();
    void queueActionsWaitForTheHistory_data();
    void queueActionsWaitForTheHistory();
    void barShowsEveryButtonWhole_data();
    void barShowsEveryButtonWhole();
    void statusShowsEveryStateWhole_data() { addLanguages(); }
    void statusShowsEveryStateWhole();
    void rowsFollowTheirAlbums();
    void verifiedAudioIsMarked();
    void clearAsksFirst();
    void limitSelectorActsAtOnceAndIsNotSaved();
    void secondPressWithinASecondIsIgnored();
    void pausingIsShown();
    void folderThatNoFileManagerOpensIsShownAsPath();
    void sortButtonShowsTheOrder();
    void tabStopsOncePerListThenTheBar();

private:
    DownloadService& downloads() const { return *viewServices().downloads; }
    // A queue as a run leaves it: a three-disc album (with a booklet) whose second track is
    // converting, a finished album and a failed one.
    void stageQueue();
    QQuickItem* row(const QString& albumId) const { return find(QStringLiteral("downloadAlbum_") + albumId); }
    int count(const QString& name, QQuickItem* under) const { return int(findAll(name, under).size()); }
    void openPage(const char* button);
    static void addLanguages();
    static QRectF rect(QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
};

void TestDownloadsScreen::init()
{
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral(".*qml.*"), QRegularExpression::CaseInsensitiveOption));
    ThemeManager::instance().setTheme(ThemeMode::Light);
}

void TestDownloadsScreen::openPage(const char* button)
{
    QTRY_VERIFY(!find(QStringLiteral("pages"))->property("busy").toBool());
    click(find(QString::fromLatin1(button)));
    QTRY_VERIFY(!find(QStringLiteral("pages"))->property("busy").toBool());
}

void TestDownloadsScreen::stageQueue()
{
    auto track = [](const QString& id, int disc, ProductState state) {
        auto t = std::make_shared<TrackModel>();
        t->trackId = id;
        t->trackTitle = QStringLiteral("Song ") + id;
        t->trackNumber = id.right(1).toInt();
        t->trackDisc = disc;
        t->size = id == QLatin1String("b1") ? QStringLiteral("-") : QStringLiteral("1048576");
        t->currentState = state;
        return t;
    };
    auto album = [](const QString& id, ProductState state, std::vector<std::shared_ptr<TrackModel>> tracks) {
        auto a = std::make_shared<AlbumModel>();
        a->id = id;
        a->title = QStringLiteral("Album ") + id;
        a->format = QStringLiteral("MP3");
        a->size = QStringLiteral("-");
        a->currentState = state;
        for (const auto& t : tracks)
            a->cdCount = std::max(a->cdCount, int(t->trackDisc.value_or(1)));
        a->tracks = std::move(tracks);
        auto booklet = std::make_shared<GoodieModel>();
        booklet->name = QStringLiteral("Booklet");
        a->goodies.push_back(booklet);
        return a;
    };
    using S = ProductState;
    auto box = album(QStringLiteral("box"), S::downloading,
                     {track("b1", 1, S::finished), track("b2", 1, S::converting),
                      track("b3", 2, S::downloading), track("b4", 3, S::pending)});
    box->isExpanded = true;
    box->tracks[0]->audioVerified = true;
    auto done = album(QStringLiteral("done"), S::finished, {track("d1", 1, S::finished)});
    done->outputFolder = dir->path();
    done->tracks[0]->audioVerified = true;
    auto failed = album(QStringLiteral("failed"), S::error, {track("f1", 1, S::error)});
    failed->tracks[0]->storeFileDamaged = true;
    downloads().downloadQueue()->append({box, done, failed});
    downloads().refreshListCount();
}

void TestDownloadsScreen::emptyQueueShowsThePanel()
{
    QVERIFY(start());
    QVERIFY(find(QStringLiteral("emptyPanel"))->isVisible());
    QCOMPARE(find(QStringLiteral("emptyTitle"))->property("text").toString(),
             qtTrId("home_grid_empty_no_dl"));
    QCOMPARE(find(QStringLiteral("emptySubtitle"))->property("text").toString(),
             qtTrId("home_grid_empty_go_to_shop"));
    QVERIFY(!find(QStringLiteral("listHeader"))->isVisible());
    // Disabled, the two queue buttons look it: their labels and icons are dimmed too.
    for (const char* name : {"clearQueueButton", "removeFinishedButton"}) {
        auto* button = find(QString::fromLatin1(name));
        QVERIFY(!button->isEnabled());
        QVERIFY2(button->property("contentItem").value<QQuickItem*>()->opacity() < 0.5, name);
    }
    auto* main = find(QStringLiteral("mainButton"));
    QCOMPARE(main->property("text").toString(), qtTrId("btn_start_download"));
    // Nothing is queued: pressing starts nothing.
    click(main);
    QTest::qWait(50);
    QCOMPARE(downloads().inProgressCount(), 0);
    QVERIFY(!downloads().downloadsPaused());
}

void TestDownloadsScreen::historyStillReadIsNoEmptyQueue_data()
{
    QTest::addColumn<int>("storedAlbums");
    QTest::newRow("an album") << 1;
    QTest::newRow("none") << 0; // the read still takes its time
}

// A long history arrives after the window shows: until it is in, the panel says that the queue is
// loading, not that it is empty, and sends nobody to the shop; once it is in, the panel gives way
// to its albums, or says that the queue is empty when there were none.
void TestDownloadsScreen::historyStillReadIsNoEmptyQueue()
{
    QFETCH(int, storedAlbums);
    std::unique_ptr<BlockedPool> blocked;
    beforeStart = [&blocked, storedAlbums] {
        auto database = std::dynamic_pointer_cast<DatabaseServiceImpl>(
            ServiceRegistry::instance().find<DatabaseService>());
        QVERIFY(database);
        std::vector<std::shared_ptr<AlbumModel>> history;
        for (int i = 0; i < storedAlbums; ++i)
            history.push_back(ServiceFixture::finishedAlbum(QStringLiteral("earlier%1").arg(i)));
        awaitTask(database->saveHistory(history));
        blocked = std::make_unique<BlockedPool>(database->historyReaders());
    };
    QVERIFY(start());
    QVERIFY(blocked);
    auto* panel = find(QStringLiteral("emptyPanel"));
    auto* title = find(QStringLiteral("emptyTitle"));
    QVERIFY(panel->isVisible());
    QCOMPARE(title->property("text").toString(), qtTrId("home_grid_loading_history"));
    QVERIFY(findAll(QStringLiteral("emptySubtitle")).isEmpty());

    blocked->release();
    if (storedAlbums > 0) {
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(downloads().downloadQueue()->count(), storedAlbums);
        QVERIFY(find(QStringLiteral("listHeader"))->isVisible());
    } else {
        QTRY_COMPARE(title->property("text").toString(), qtTrId("home_grid_empty_no_dl"));
        QVERIFY(panel->isVisible());
        QCOMPARE(findAll(QStringLiteral("emptySubtitle")).size(), 1);
    }
}

void TestDownloadsScreen::queueActionsWaitForTheHistory_data()
{
    QTest::addColumn<QString>("button");
    for (const char* name : {"removeFinishedButton", "clearQueueButton", "mainButton", "sortButton"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Albums a link queued while the history is read are shown before it; what acts on the whole
// queue waits for the rest of it, then follows its own conditions again (the staged queue meets
// them all).
void TestDownloadsScreen::queueActionsWaitForTheHistory()
{
    QFETCH(QString, button);
    std::unique_ptr<BlockedPool> blocked;
    beforeStart = [&blocked] {
        auto database = std::dynamic_pointer_cast<DatabaseServiceImpl>(
            ServiceRegistry::instance().find<DatabaseService>());
        QVERIFY(database);
        awaitTask(database->saveHistory({ServiceFixture::finishedAlbum(QStringLiteral("earlier"))}));
        blocked = std::make_unique<BlockedPool>(database->historyReaders());
    };
    QVERIFY(start());
    QVERIFY(blocked);
    stageQueue();
    QTRY_VERIFY(row(QStringLiteral("failed")));
    auto* item = find(button);
    QVERIFY(item->isVisible());
    QVERIFY(!item->isEnabled());

    blocked->release();
    QTRY_VERIFY(item->isEnabled());
    QCOMPARE(downloads().downloadQueue()->count(), 4);
}

void TestDownloadsScreen::addLanguages()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    for (const char* locale : {"en_US", "de_DE", "es_ES", "fr_FR", "fr_CA", "it_IT", "ja_JP", "pt_BR"}) {
        const QStringList parts = QString::fromLatin1(locale).split(QLatin1Char('_'));
        QTest::newRow(locale) << parts[0] << parts[1];
    }
}

void TestDownloadsScreen::barShowsEveryButtonWhole_data()
{
    addLanguages();
}

// At the window's smallest (and first) width, the bar's buttons keep to the bar, clear of the
// limit selector and of each other, with every label whole (wrapped at most), whatever the main
// button says; English labels stay on one line.
void TestDownloadsScreen::barShowsEveryButtonWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QVERIFY(start());
    appearanceListener()->localeChanged(language, country);
    QCOMPARE(window->width(), 1200);
    auto* bar = find(QStringLiteral("downloadsBar"));
    auto* selector = find(QStringLiteral("limitSelector"));
    auto* main = find(QStringLiteral("mainButton"));
    for (const char* id : {"btn_start_download", "btn_pause_download", "btn_resume_download"}) {
        main->setProperty("text", qtTrId(id));
        QVERIFY(QQuickTest::qWaitForPolish(window));
        qreal left = rect(selector).right();
        for (const char* name : {"removeFinishedButton", "clearQueueButton", "mainButton"}) {
            auto* button = find(QString::fromLatin1(name));
            const QRectF r = rect(button);
            const QString what = QStringLiteral("%1 (%2)").arg(QLatin1String(name), QLatin1String(id));
            QVERIFY2(r.left() > left && rect(bar).contains(r), qPrintable(what));
            left = r.right();
            // The label, its icon in its left padding.
            auto* text = button->property("contentItem").value<QQuickItem*>();
            QVERIFY2(text && !text->property("text").toString().isEmpty(), qPrintable(what));
            QVERIFY2(!text->property("truncated").toBool(), qPrintable(what));
            const qreal used =
                text->property("leftPadding").toReal() + text->property("contentWidth").toReal();
            QVERIFY2(used <= text->width() + 0.5 && rect(button).contains(rect(text)), qPrintable(what));
            if (language == QLatin1String("en"))
                QVERIFY2(text->property("lineCount").toInt() == 1, qPrintable(what));
        }
    }
}

// At the window's first width, an album's state reads whole on one line in each of its states, as
// do its tracks' states below it, clear of the size column and under the column's title; the
// English column keeps its width.
void TestDownloadsScreen::statusShowsEveryStateWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QVERIFY(start());
    appearanceListener()->localeChanged(language, country);
    QCOMPARE(window->width(), 1200);
    stageQueue();
    QTRY_VERIFY(row(QStringLiteral("box")));
    auto* box = row(QStringLiteral("box"));
    QTRY_COMPARE(count(QStringLiteral("trackLine"), box), 4);
    QTRY_COMPARE(box->scale(), 1.0); // grown in
    auto* title = find(QStringLiteral("statusTitle"));
    if (language == QLatin1String("en"))
        QCOMPARE(title->width(), 100.0);
    // What keeps a state's label from reading whole in its column, if anything.
    auto fault = [this](QQuickItem* text, QQuickItem* line) -> QString {
        const QString label = text->property("text").toString();
        if (!text->isVisible() || label.isEmpty())
            return QStringLiteral("no label");
        if (text->property("truncated").toBool() || text->property("lineCount").toInt() != 1 ||
            text->property("contentWidth").toReal() > text->width() + 0.5)
            return QStringLiteral("cut: ") + label;
        const QRectF r = rect(text);
        if (!rect(line).contains(r) || r.left() <= rect(find(QStringLiteral("sizeText"), line)).right())
            return QStringLiteral("out of its column: ") + label;
        return {};
    };
    auto* badge = find(QStringLiteral("albumState"), box);
    const QStringList states = badge->property("looks").value<QJSValue>().toVariant().toMap().keys();
    QVERIFY(states.size() > 5);
    for (const QString& state : states) {
        badge->setProperty("state_", state);
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QVERIFY2(qAbs(rect(badge).left() - rect(title).left()) < 0.5 && badge->width() == title->width(),
                 qPrintable(state));
        QCOMPARE(fault(find(QStringLiteral("stateText"), badge), box), QString());
    }
    for (auto* line : findAll(QStringLiteral("trackLine"), box))
        QCOMPARE(fault(find(QStringLiteral("stateText"), line), line), QString());
}

void TestDownloadsScreen::rowsFollowTheirAlbums()
{
    QVERIFY(start());
    stageQueue();
    QTRY_VERIFY(row(QStringLiteral("failed")));
    QVERIFY(!find(QStringLiteral("emptyPanel"))->isVisible());
    QVERIFY(find(QStringLiteral("removeFinishedButton"))->isEnabled());

    // The three-disc album opens as it was left: one open group per disc, no goodies.
    auto* box = row(QStringLiteral("box"));
    QTRY_COMPARE(count(QStringLiteral("discHeader"), box), 3);
    QCOMPARE(count(QStringLiteral("trackLine"), box), 4);
    QCOMPARE(count(QStringLiteral("goodieLine"), box), 0);
    // A converting track reads "downloaded" and says what it is doing.
    const auto lines = findAll(QStringLiteral("trackLine"), box);
    QCOMPARE(find(QStringLiteral("stateText"), lines[1])->property("text").toString(),
             qtTrId("state_downloaded").toUpper());
    QVERIFY(find(QStringLiteral("trackStepText"), lines[1])
                ->property("text")
                .toString()
                .contains(QStringLiteral("MP3")));
    // A size the store did not give stays empty on a track and reads "-" on an album.
    QCOMPARE(find(QStringLiteral("sizeText"), lines[0])->property("text").toString(), QString());
    QCOMPARE(find(QStringLiteral("sizeText"), lines[1])->property("text").toString(), QStringLiteral("1 MB"));
    QCOMPARE(find(QStringLiteral("sizeText"), box)->property("text").toString(), QStringLiteral("-"));
    // The tracks' size and state columns stand under the album's.
    const auto left = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).x(); };
    QCOMPARE(left(find(QStringLiteral("sizeText"), lines[1])), left(find(QStringLiteral("sizeText"), box)));
    QCOMPARE(left(find(QStringLiteral("stateText"), lines[1])),
             left(find(QStringLiteral("stateText"), find(QStringLiteral("albumState"), box))));

    // Each album's action follows its state.
    QVERIFY(find(QStringLiteral("openFolderButton"), row(QStringLiteral("done"))));
    QVERIFY(!find(QStringLiteral("retryButton"), row(QStringLiteral("done"))));
    QVERIFY(find(QStringLiteral("retryButton"), row(QStringLiteral("failed"))));
    QVERIFY(!find(QStringLiteral("openFolderButton"), row(QStringLiteral("failed"))));
    QVERIFY(!find(QStringLiteral("retryButton"), box) && !find(QStringLiteral("openFolderButton"), box));

    // Closing a row is kept on the album, so the page shows it closed when entered again.
    click(find(QStringLiteral("expandButton"), box));
    QTRY_VERIFY(!downloads().downloadQueue()->findById(QStringLiteral("box"))->isExpanded);
    QTRY_COMPARE(count(QStringLiteral("trackLine"), box), 0);
    // The finished album's goodie is listed under its single disc once opened.
    auto* done = row(QStringLiteral("done"));
    click(find(QStringLiteral("expandButton"), done));
    QTRY_COMPARE(count(QStringLiteral("goodieLine"), done), 1);
}

void TestDownloadsScreen::verifiedAudioIsMarked()
{
    QVERIFY(start());
    stageQueue();
    QTRY_VERIFY(row(QStringLiteral("failed")));
    auto marked = [this](QQuickItem* badge) {
        auto* mark = find(QStringLiteral("verifiedMark"), badge);
        return mark && mark->isVisible();
    };
    // An album is marked only when every one of its tracks is.
    QVERIFY(marked(find(QStringLiteral("albumState"), row(QStringLiteral("done")))));
    auto* box = row(QStringLiteral("box"));
    QVERIFY(!marked(find(QStringLiteral("albumState"), box)));
    QTRY_COMPARE(count(QStringLiteral("trackLine"), box), 4);
    const auto lines = findAll(QStringLiteral("trackLine"), box);
    QVERIFY(marked(find(QStringLiteral("trackState"), lines[0])));
    QVERIFY(!marked(find(QStringLiteral("trackState"), lines[1])));
    QCOMPARE(find(QStringLiteral("trackState"), lines[0])->property("problem").toString(), QString());
    // A track the store's damaged file failed says why.
    auto* failed = row(QStringLiteral("failed"));
    auto* controller = window->findChild<QObject*>(QStringLiteral("downloadsController"));
    QVERIFY(controller);
    QVERIFY(QMetaObject::invokeMethod(controller, "setExpanded", Q_ARG(QString, QStringLiteral("failed")),
                                      Q_ARG(bool, true)));
    QTRY_COMPARE(count(QStringLiteral("trackLine"), failed), 1);
    auto* damaged = find(QStringLiteral("trackState"), findAll(QStringLiteral("trackLine"), failed)[0]);
    QCOMPARE(damaged->property("problem").toString(), qtTrId("track_file_damaged"));
    QVERIFY(!marked(damaged));
}

void TestDownloadsScreen::clearAsksFirst()
{
    QVERIFY(start());
    stageQueue();
    auto* clear = find(QStringLiteral("clearQueueButton"));
    QTRY_VERIFY(clear->isEnabled());
    auto* dialog = window->findChild<QObject*>(QStringLiteral("clearQueueDialog"));
    auto answer = [&](const char* button) {
        click(clear);
        QTRY_VERIFY(dialog->property("opened").toBool());
        if (button) {
            for (auto* item : window->findChildren<QQuickItem*>(QString::fromLatin1(button)))
                if (item->isVisible())
                    click(item);
        } else {
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 780));
        }
        QTRY_VERIFY(!dialog->property("opened").toBool());
    };
    answer("cancelButton");
    answer(nullptr); // a click outside
    QTest::qWait(50);
    QCOMPARE(downloads().downloadQueue()->count(), 3);
    answer("clearButton");
    // Only what has not finished goes; the finished album stays until removed.
    QTRY_VERIFY(downloads().downloadQueue()->count() < 3);
}

void TestDownloadsScreen::limitSelectorActsAtOnceAndIsNotSaved()
{
    QVERIFY(start());
    auto& settings = *viewServices().database->settings;
    QCOMPARE(settings.simultaneousDownload.value_or(2), 2);
    QVERIFY(find(QStringLiteral("limit2"))->property("chosen").toBool());
    click(find(QStringLiteral("limit4")));
    QTRY_COMPARE(downloads().concurrentDownloads(), 4);
    QVERIFY(find(QStringLiteral("limit4"))->property("chosen").toBool());
    QCOMPARE(settings.simultaneousDownload.value_or(2), 2);

    // Entering the page again shows the saved value; a saved value outside 1-5 fills none.
    openPage("settingsButton");
    openPage("downloadsButton");
    QTRY_VERIFY(find(QStringLiteral("limit2")) &&
                find(QStringLiteral("limit2"))->property("chosen").toBool());
    QCOMPARE(downloads().concurrentDownloads(), 4); // the engine keeps the last choice
    settings.simultaneousDownload = 7;
    openPage("settingsButton");
    openPage("downloadsButton");
    QTRY_VERIFY(find(QStringLiteral("limit1")));
    for (int n = 1; n <= 5; ++n)
        QVERIFY2(!find(QStringLiteral("limit%1").arg(n))->property("chosen").toBool(),
                 qPrintable(QString::number(n)));
}

void TestDownloadsScreen::secondPressWithinASecondIsIgnored()
{
    // One album whose file answers its headers and then nothing: it downloads until paused.
    server = std::make_unique<TestServer>();
    server->serveBytes(QStringLiteral("/files/11.flac"), QByteArray(4096, 'x')).stall =
        TestServer::Stall::AfterHeaders;
    PurchaseBuilder b(QStringLiteral("win"));
    b.album(1, QStringLiteral("Slow Album"))
        .track(11, 1, 1)
        .audio(11, server->url("/files/11.flac").toString());
    QVERIFY(start(QStringLiteral("win"), b.build()));
    QTRY_VERIFY(find(QStringLiteral("formatChoice")));
    QMetaObject::invokeMethod(find(QStringLiteral("formatChoice")), "chosen",
                              Q_ARG(QString, QStringLiteral("FLAC")));
    QTRY_VERIFY(find(QStringLiteral("addToQueueButton"))->isEnabled());
    click(find(QStringLiteral("addToQueueButton")));
    QTRY_VERIFY(!find(QStringLiteral("awaitingOverlay"))->isVisible());
    QTRY_COMPARE(downloads().queuedCount(), 1);

    auto* main = find(QStringLiteral("mainButton"));
    QCOMPARE(main->property("text").toString(), qtTrId("btn_start_download"));
    click(main);
    QTRY_COMPARE(downloads().inProgressCount(), 1);
    QTRY_COMPARE(main->property("text").toString(), qtTrId("btn_pause_download"));
    // Within the second: the press would pause, and is ignored.
    auto* controller = window->findChild<QObject*>(QStringLiteral("downloadsController"));
    QVERIFY(controller->property("isPressLocked").toBool());
    click(main);
    QTest::qWait(50);
    QVERIFY(!downloads().downloadsPaused());
    // After it, the same press pauses.
    QTRY_VERIFY(!controller->property("isPressLocked").toBool());
    click(main);
    QTRY_VERIFY(downloads().downloadsPaused());
    QTRY_COMPARE(main->property("text").toString(), qtTrId("btn_resume_download"));
}

// A long queue, scrolled: Tab comes from the sort button to one stop in the list, on the first
// row in view, the arrow keys move between rows and Right opens one; the next Tab goes on to
// the bar. Every stop can be seen and is marked.
void TestDownloadsScreen::tabStopsOncePerListThenTheBar()
{
    QVERIFY(start());
    std::vector<std::shared_ptr<AlbumModel>> albums;
    for (int i = 0; i < 40; ++i) {
        auto a = std::make_shared<AlbumModel>();
        a->id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
        a->title = QStringLiteral("Album ") + a->id;
        a->size = QStringLiteral("-");
        a->currentState = i % 3 == 0 ? ProductState::error : ProductState::pending;
        auto t = std::make_shared<TrackModel>();
        t->trackId = a->id + QStringLiteral("t");
        t->trackNumber = 1;
        t->currentState = a->currentState;
        a->tracks.push_back(t);
        albums.push_back(a);
    }
    downloads().downloadQueue()->append(albums);
    downloads().refreshListCount();
    auto* list = find(QStringLiteral("downloadList"));
    QTRY_VERIFY(list && list->isVisible());
    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 10),
                                      Q_ARG(int, 0 /* ListView.Beginning */)));
    QQuickTest::qWaitForPolish(window);
    const int firstInView = [&] {
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, list->width() / 2),
                                  Q_ARG(qreal, list->property("contentY").toReal() + 1));
        return index;
    }();
    QVERIFY(firstInView >= 9);

    window->requestActivate();
    QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("sortButton")), "forceActiveFocus"));
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(list->property("currentIndex").toInt(), firstInView);
    QCOMPARE(window->activeFocusItem(), list->property("currentItem").value<QQuickItem*>());
    QVERIFY(window->activeFocusItem()->property("keyboardCurrent").toBool());
    // One ring, the row's: none on the buttons inside the rows.
    QCOMPARE(findAll(QStringLiteral("focusRing")).size(), 1);
    QVERIFY(find(QStringLiteral("focusRing"), window->activeFocusItem()));
    QTest::keyClick(window, Qt::Key_Down);
    QCOMPARE(list->property("currentIndex").toInt(), firstInView + 1);
    QTest::keyClick(window, Qt::Key_Right);
    QTRY_VERIFY(downloads().downloadQueue()->at(firstInView + 1)->isExpanded);

    // From the list to the main button: the current row's retry, if any, the five limits and
    // the bar's enabled buttons, and nothing unseen between them.
    auto* main = find(QStringLiteral("mainButton"));
    const QRectF windowRect(QPointF(0, 0), QSizeF(window->size()));
    int stops = 0;
    while (window->activeFocusItem() != main && stops < 20) {
        QTest::keyClick(window, Qt::Key_Tab);
        ++stops;
        auto* focused = window->activeFocusItem();
        QVERIFY(focused && focused->isVisible() && focused->opacity() > 0);
        QVERIFY(
            windowRect.contains(focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()))));
        QVERIFY2(focused->property("visualFocus").toBool(), focused->metaObject()->className());
        QCOMPARE(findAll(QStringLiteral("focusRing")).size(), 1);
    }
    QCOMPARE(window->activeFocusItem(), main);
    QVERIFY2(stops <= 5 + 2, QByteArray::number(stops).constData());
}

// Paused, the album reads paused and the queue's line says so, with no speed and no time
// left; its share done and the albums done stay.
void TestDownloadsScreen::pausingIsShown()
{
    server = std::make_unique<TestServer>();
    auto& route = server->serveBytes(QStringLiteral("/files/11.flac"), QByteArray(8 * 1024 * 1024, 'x'));
    route.chunkSize = 16 * 1024;
    route.chunkDelayMs = 20;
    PurchaseBuilder b(QStringLiteral("win"));
    b.album(1, QStringLiteral("Slow Album"))
        .track(11, 1, 1)
        .audio(11, server->url("/files/11.flac").toString());
    QVERIFY(start(QStringLiteral("win"), b.build()));
    QTRY_VERIFY(find(QStringLiteral("formatChoice")));
    QMetaObject::invokeMethod(find(QStringLiteral("formatChoice")), "chosen",
                              Q_ARG(QString, QStringLiteral("FLAC")));
    QTRY_VERIFY(find(QStringLiteral("addToQueueButton"))->isEnabled());
    click(find(QStringLiteral("addToQueueButton")));
    QTRY_VERIFY(!find(QStringLiteral("awaitingOverlay"))->isVisible());
    QTRY_COMPARE(downloads().queuedCount(), 1);
    const QString albumId = downloads().downloadQueue()->at(0)->id;

    auto* controller = window->findChild<QObject*>(QStringLiteral("downloadsController"));
    QMetaObject::invokeMethod(controller, "start");
    auto* line = find(QStringLiteral("queueProgressText"));
    QTRY_VERIFY(line->isVisible());
    QTRY_VERIFY2(line->property("text").toString().contains(QStringLiteral("/s")),
                 qPrintable(line->property("text").toString()));
    auto* state = find(QStringLiteral("albumState"), row(albumId));
    QCOMPARE(state->property("state_").toString(), QStringLiteral("inprogress"));

    QMetaObject::invokeMethod(controller, "pause");
    QTRY_COMPARE(state->property("state_").toString(), QStringLiteral("paused"));
    QTRY_VERIFY(line->isVisible());
    const QString text = line->property("text").toString();
    QVERIFY2(text.startsWith(qtTrId("state_paused")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("/s")) &&
                 !text.contains(qtTrId("progress_time_left").arg(QString())),
             qPrintable(text));
    QVERIFY2(text.contains(qtTrId("progress_albums_done", 1).arg(0)), qPrintable(text));
    const QString rowText =
        find(QStringLiteral("albumProgressText"), row(albumId))->property("text").toString();
    QVERIFY2(!rowText.contains(QStringLiteral("/s")), qPrintable(rowText));

    QMetaObject::invokeMethod(controller, "resume");
    QTRY_COMPARE(state->property("state_").toString(), QStringLiteral("inprogress"));
    QTRY_VERIFY2(line->property("text").toString().contains(QStringLiteral("/s")),
                 qPrintable(line->property("text").toString()));
}

// The open-folder button hands the folder to the desktop's opener. When none answers (here:
// none on the search path, or one that fails), the user sees the folder's path, ready to copy;
// when it answers, nothing more is shown.
void TestDownloadsScreen::folderThatNoFileManagerOpensIsShownAsPath()
{
    QVERIFY(start());
    stageQueue();
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", bin.path().toLocal8Bit());
    auto* dialog = window->findChild<QObject*>(QStringLiteral("folderNotOpenedDialog"));
    QVERIFY(dialog);
    // The opened box album would hold the finished one out of view.
    QMetaObject::invokeMethod(window->findChild<QObject*>(QStringLiteral("downloadsController")),
                              "setExpanded", Q_ARG(QString, QStringLiteral("box")), Q_ARG(bool, false));
    QTRY_VERIFY(row(QStringLiteral("done")));
    QQuickItem* button = nullptr;
    QTRY_VERIFY((button = find(QStringLiteral("openFolderButton"), row(QStringLiteral("done")))));
    auto visibleNamed = [this](const char* name) -> QQuickItem* {
        for (auto* item : window->findChildren<QQuickItem*>(QString::fromLatin1(name)))
            if (item->isVisible())
                return item;
        return nullptr;
    };

    click(button);
    QTRY_VERIFY(dialog->property("opened").toBool());
    auto* shownPath = window->findChild<QQuickItem*>(QStringLiteral("folderPath"));
    QCOMPARE(shownPath->property("text").toString(), QDir::toNativeSeparators(dir->path()));
    QCOMPARE(shownPath->property("selectedText").toString(), QDir::toNativeSeparators(dir->path()));
    click(visibleNamed("okButton"));
    QTRY_VERIFY(!dialog->property("opened").toBool());

    // An opener that fails is no file manager either; one that succeeds was handed the folder.
    auto writeOpener = [&](int status) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                         .arg(bin.filePath(QStringLiteral("asked")))
                         .arg(status)
                         .toLocal8Bit());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        QFile::remove(bin.filePath(QStringLiteral("asked")));
    };
    auto asked = [&] {
        QFile file(bin.filePath(QStringLiteral("asked")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
    writeOpener(3);
    click(button);
    QTRY_COMPARE(asked(), dir->path());
    QTRY_VERIFY(dialog->property("opened").toBool());
    click(visibleNamed("okButton"));
    QTRY_VERIFY(!dialog->property("opened").toBool());

    writeOpener(0);
    click(button);
    QTRY_COMPARE(asked(), dir->path());
    QTest::qWait(200);
    QVERIFY(!dialog->property("opened").toBool());
    QCOMPARE(int(viewServices().dialogs->current()), int(DialogService::None));

    // A folder moved away since is not handed to the opener at all.
    const QString gone = dir->filePath(QStringLiteral("moved away"));
    downloads().downloadQueue()->findById(QStringLiteral("done"))->outputFolder = gone;
    QFile::remove(bin.filePath(QStringLiteral("asked")));
    click(button);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(shownPath->property("text").toString(), QDir::toNativeSeparators(gone));
    QVERIFY(asked().isEmpty());
    click(visibleNamed("okButton"));
    QTRY_VERIFY(!dialog->property("opened").toBool());
}

void TestDownloadsScreen::sortButtonShowsTheOrder()
{
    QVERIFY(start());
    stageQueue();
    auto* sort = find(QStringLiteral("sortButton"));
    QTRY_VERIFY(sort->isEnabled());
    QCOMPARE(sort->property("iconName").toString(), QStringLiteral("sort"));
    click(sort);
    QTRY_COMPARE(sort->property("iconName").toString(), QStringLiteral("chevron_up"));
    QCOMPARE(downloads().downloadQueue()->at(0)->id, QStringLiteral("box"));
    click(sort);
    QTRY_COMPARE(sort->property("iconName").toString(), QStringLiteral("chevron_down"));
    QCOMPARE(downloads().downloadQueue()->at(0)->id, QStringLiteral("failed"));
}

QTEST_MAIN(TestDownloadsScreen)
#include "test_downloads_screen.moc"
