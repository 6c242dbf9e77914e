// The settings page as a user works it, with the mouse, on the real window and the real
// settings record in a temporary data folder: every control acts and is saved at once.
#include "window_fixture.h"

#include "base/config/app_config.h"
#include "services/download/download_service_impl.h"
#include "views/common/view_services.h"
#include "views/theme/theme_manager.h"

#include <QRegularExpression>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

namespace {

// Sends the keys to the window, so they reach whichever item holds the keyboard focus; the caller
// has to focus the field first. The text must be Latin-1, because toLatin1() turns any other
// character into 0.
void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

class TestSettingsPage : public QObject, private WindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menuScrollsToEachSection();
    void languageChoiceSwitchesEveryTextAndIsShownAgain();
    void unknownStoredLanguageShowsEnglishUs();
    void darkTileRecoloursAndStoresTheMode();
    void startupSwitchWritesOnlyOurEntry();
    void refusedStartupRegistrationLeavesTheSwitch();
    void firstFormatChoiceClearsTheFirstLaunch();
    void cancelledFolderDialog_data();
    void cancelledFolderDialog();
    void coverAndGoodiesSwitchesAreStored();
    void usageStatisticsSwitchIsOnUntilTurnedOff();
    void simultaneousDownloadsApplyAtOnce();
    void bandwidthLimitIsStoredAndApplied();
    void namingPreviewRefusalAndReset();
    void aboutShowsTheVersion();

private:
    // The live record in memory, not a copy. Edits through it take effect at once, and reading it
    // shows nothing about the disk; use storeFileText() for that.
    Settings& stored() const { return *viewServices().database->settings; }
    // Joins the text of the *.gs files in the data folder. A file that cannot be opened adds
    // nothing, so a test that waits for a save should poll this rather than read it once.
    QString storeFileText() const
    {
        QString text;
        for (const QString& name : QDir(dir->path()).entryList({QStringLiteral("*.gs")}, QDir::Files)) {
            QFile file(dir->filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    // Opens the page; `before` edits the stored record first, as an earlier run would have.
    bool openPage(const std::function<void(Settings&)>& before = {});
    // Leaves the page and opens it again, so its controllers read the record afresh.
    bool reopenPage();
    // Brings a section to view through the menu, then `item` inside the window.
    void showSection(int section, QQuickItem* item);
    void bringIntoView(QQuickItem* item);
    // The line of an open drop-down's list with this index, once it is laid out.
    QQuickItem* popupLine(QQuickItem* combo, int index) const;
    void openPopup(QQuickItem* combo);

    // Replaces the text of a template field the way a user does: click, select all, type.
    void retype(QQuickItem* field, const QString& text);

    // Made once with the test object and shared by the tests, so cleanup() has to empty it between
    // them.
    QTemporaryDir m_config;
    QByteArray m_oldConfigHome;
};

void TestSettingsPage::init()
{
    // Qt Test forgets this pattern when a test function ends, so it is set here, before each one,
    // and not once for the whole class.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral(".*qml.*"), QRegularExpression::CaseInsensitiveOption));
    // The theme manager is a singleton that outlives the window: without this reset, the dark mode
    // chosen in one test would still be on in the next.
    ThemeManager::instance().setTheme(ThemeMode::Light);
    // The autostart folder lies in the configuration folder: a fresh one per test.
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    QVERIFY(m_config.isValid());
    // Set before openPage() starts the window, so that the startup entry is written to the
    // temporary folder and not to the user's own configuration.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TestSettingsPage::cleanup()
{
    // The window stops first, while the variable still points to the temporary folder; only then
    // does the old value come back.
    stop();
    // A variable that was unset comes back as an empty one, which the XDG rules treat the same
    // way.
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    // This deletes the folder itself along with its content, so the same path is made again for
    // the next test. A leftover "autostart" folder would break
    // refusedStartupRegistrationLeavesTheSwitch(), which has to create a plain file of that name.
    QDir(m_config.path()).removeRecursively();
    QDir().mkpath(m_config.path());
}

// The edit has to fall between start(), which makes the record available, and the click that opens
// the page, whose controls then show the edited values. Returns false if the window does not start
// or the page is not ready within the default wait.
bool TestSettingsPage::openPage(const std::function<void(Settings&)>& before)
{
    if (!start())
        return false;
    if (before)
        before(stored());
    click(find(QStringLiteral("settingsButton")));
    // Visible is not enough: while "pages" is busy the page may still be moving, and a click aimed
    // at an item's position could miss it.
    return QTest::qWaitFor([&] {
        auto* page = find(QStringLiteral("settingsPage"));
        return page && page->isVisible() && !find(QStringLiteral("pages"))->property("busy").toBool();
    });
}

// Shows that a value comes from the record and not from a control that kept its state. Pointers to
// items of the old page are dead afterwards.
bool TestSettingsPage::reopenPage()
{
    auto* pages = find(QStringLiteral("pages"));
    click(find(QStringLiteral("downloadsButton")));
    // Waits until the old page is gone from the tree. Otherwise the second wait could find that
    // page, still visible, and succeed before a new one was made.
    if (!QTest::qWaitFor([&] { return !find(QStringLiteral("settingsPage")); }))
        return false;
    click(find(QStringLiteral("settingsButton")));
    return QTest::qWaitFor([&] {
        auto* page = find(QStringLiteral("settingsPage"));
        return page && page->isVisible() && !pages->property("busy").toBool();
    });
}

// `section` counts from 1, as the menu entries do, and must lie in 1-4 because it indexes `names`.
// A failed check in this helper, as in the others that return void, marks the test as failed but
// returns just from the helper; the calling test goes on.
void TestSettingsPage::showSection(int section, QQuickItem* item)
{
    static const char* const names[] = {"settingsApplication", "settingsDownload", "settingsNetwork",
                                        "settingsAbout"};
    click(find(QStringLiteral("settingsMenu_%1").arg(section)));
    auto* scroll = find(QStringLiteral("settingsScroll"));
    auto* top = find(QString::fromLatin1(names[section - 1]));
    // Clicks land where the item rests once the scroll has reached its end.
    const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
    // The page cannot scroll past its end. With a content height of 1200 in a view of 600, `end`
    // is 600: a section at 900 stops at 600, one at 400 stops at 400. If the content is shorter
    // than the view, `end` is negative and the target is 0.
    QTRY_COMPARE(scroll->property("contentY").toReal(), std::max(0.0, std::min(top->y(), end)));
    bringIntoView(item);
}

// Scrolls downwards only. An item above the top edge, or one taller than the view, fails the check
// at the end, so showSection() first puts the section's start in view.
void TestSettingsPage::bringIntoView(QQuickItem* item)
{
    // A control further down a long section is brought into view the way a user scrolls to it.
    QVERIFY(QQuickTest::qWaitForPolish(window));
    auto* scroll = find(QStringLiteral("settingsScroll"));
    // Measured against the scroll area itself, not its content, so the box shifts as the page
    // scrolls and can be compared directly with the visible height.
    QRectF box = item->mapRectToItem(scroll, QRectF(0, 0, item->width(), item->height()));
    if (box.bottom() > scroll->height()) {
        // Within the content's bounds: beyond them the page springs back, and a press while it
        // moves only stops it.
        const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
        // Leaves 20 pixels below the item. If its bottom is at 650 in a view of 600 scrolled to
        // 200, the target is 200 + 650 - 600 + 20 = 270, which puts the bottom at 580.
        const qreal wanted = scroll->property("contentY").toReal() + box.bottom() - scroll->height() + 20;
        scroll->setProperty("contentY", std::min(wanted, end));
        QTRY_VERIFY(!scroll->property("moving").toBool());
        // The old box was taken before the scroll, so it is measured again for the final check.
        box = item->mapRectToItem(scroll, QRectF(0, 0, item->width(), item->height()));
    }
    QVERIFY(box.top() >= 0 && box.bottom() <= scroll->height());
}

// A list view makes lines just for the part near its visible area, so nullptr can mean "not yet
// laid out" or "scrolled away" as well as "no such index". Callers therefore poll it, and scroll
// first for a line far down.
QQuickItem* TestSettingsPage::popupLine(QQuickItem* combo, int index) const
{
    auto* popup = combo->property("popup").value<QObject*>();
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    const auto lines = list->property("contentItem").value<QQuickItem*>()->childItems();
    for (auto* line : lines)
        if (line->property("index").toInt() == index && line->property("modelData").isValid())
            return line;
    return nullptr;
}

// Waits for "opened", which turns true once the opening transition is over; a line clicked earlier
// could still be moving.
void TestSettingsPage::openPopup(QQuickItem* combo)
{
    click(combo);
    auto* popup = combo->property("popup").value<QObject*>();
    QTRY_VERIFY(popup->property("opened").toBool());
}

void TestSettingsPage::menuScrollsToEachSection()
{
    QVERIFY(openPage());
    auto* frame = window->findChild<QObject*>(QStringLiteral("settingsController"));
    QVERIFY(frame);
    auto* scroll = find(QStringLiteral("settingsScroll"));
    QCOMPARE(frame->property("selectedSection").toInt(), 1);
    const QStringList sections = {QStringLiteral("settingsApplication"), QStringLiteral("settingsDownload"),
                                  QStringLiteral("settingsNetwork"), QStringLiteral("settingsAbout")};
    // Section 1 is selected at the start, so the order begins elsewhere and goes both forward and
    // back: 1 to 3, 3 to 2, 2 to 4, 4 to 1.
    for (int i : {3, 2, 4, 1}) {
        auto* section = find(sections[i - 1]);
        click(find(QStringLiteral("settingsMenu_%1").arg(i)));
        QCOMPARE(frame->property("selectedSection").toInt(), i);
        // The section's top at the top of the page, or the page at its end when too short.
        const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
        QTRY_COMPARE(scroll->property("contentY").toReal(), std::max(0.0, std::min(section->y(), end)));
    }
    // The last entry reads with one capital, whatever the catalog's case.
    const QString about = find(QStringLiteral("settingsMenu_4"))->property("text").toString();
    QCOMPARE(about, about.left(1).toUpper() + about.mid(1).toLower());
}

void TestSettingsPage::languageChoiceSwitchesEveryTextAndIsShownAgain()
{
    QVERIFY(openPage());
    auto* combo = find(QStringLiteral("languageComboBox"));
    QCOMPARE(combo->property("count").toInt(), 9);
    openPopup(combo);
    QQuickItem* canada = nullptr;
    // The line is assigned inside the polled condition, so `canada` holds the pointer from the
    // successful try. The extra parentheses mark the assignment as intended.
    QTRY_VERIFY((canada = popupLine(combo, 3)));
    // Checks the label before the click, so that a change in the order of the languages fails here
    // and not as a wrong stored language.
    QCOMPARE(canada->property("modelData").toMap().value("label").toString(),
             QStringLiteral("Français (CA)"));
    click(canada);

    // The choice is split over two fields, language and country, and both are read without
    // waiting: the record has to be updated by the time the click returns.
    QCOMPARE(stored().language, std::optional<QString>(QStringLiteral("fr")));
    QCOMPARE(stored().country, std::optional<QString>(QStringLiteral("CA")));
    // The page and the window around it are in French at once, tile captions included.
    QTRY_COMPARE(find(QStringLiteral("settingsMenu_2"))->property("text").toString(),
                 QStringLiteral("Téléchargement"));
    // The tiles use the same object name for their captions, so the search is limited to the
    // second tile.
    QCOMPARE(find(QStringLiteral("themeTileCaption"), find(QStringLiteral("themeTile_1")))
                 ->property("text")
                 .toString(),
             QStringLiteral("Sombre"));
    // Asks the translator directly, which shows that the catalog was switched and not just the
    // bindings on the page.
    QCOMPARE(qtTrId("settings_theme_title"), QStringLiteral("Thème"));
    QCOMPARE(combo->property("displayText").toString(), QStringLiteral("Français (CA)"));

    QVERIFY(reopenPage());
    QCOMPARE(find(QStringLiteral("languageComboBox"))->property("displayText").toString(),
             QStringLiteral("Français (CA)"));
}

// Language and country have to match together: "fr" with "BE" does not fall back to the French
// entry for Canada. Opening the page must also leave the stored pair alone, as the user has chosen
// nothing yet.
void TestSettingsPage::unknownStoredLanguageShowsEnglishUs()
{
    QVERIFY(openPage([](Settings& s) {
        s.language = QStringLiteral("fr");
        s.country = QStringLiteral("BE");
    }));
    QCOMPARE(find(QStringLiteral("languageComboBox"))->property("displayText").toString(),
             QStringLiteral("English (US)"));
    QCOMPARE(stored().language, std::optional<QString>(QStringLiteral("fr")));
    QCOMPARE(stored().country, std::optional<QString>(QStringLiteral("BE")));
}

void TestSettingsPage::darkTileRecoloursAndStoresTheMode()
{
    QVERIFY(openPage([](Settings& s) { s.thememode = QStringLiteral("ThemeMode.light"); }));
    auto* page = find(QStringLiteral("settingsPage"));
    // A copy taken before the click, so that the later comparison can tell that the colour really
    // changed.
    const QColor lightBackground = page->property("color").value<QColor>();
    QVERIFY(find(QStringLiteral("themeTileCheck"), find(QStringLiteral("themeTile_0"))));
    click(find(QStringLiteral("themeTile_1")));

    QVERIFY(ThemeManager::instance().isDark());
    QCOMPARE(stored().thememode, std::optional<QString>(QStringLiteral("ThemeMode.dark")));
    QTRY_VERIFY(page->property("color").value<QColor>() != lightBackground);
    // Compared without waiting, as soon as the colour differs from the light one. The page
    // therefore has to change in one step; a gradual fade could be caught half-way.
    QCOMPARE(page->property("color").value<QColor>(),
             ThemeManager::instance().color(QStringLiteral("pageBackground")));
    // The check mark moved to the middle tile.
    QVERIFY(!find(QStringLiteral("themeTileCheck"), find(QStringLiteral("themeTile_0"))));
    QVERIFY(find(QStringLiteral("themeTileCheck"), find(QStringLiteral("themeTile_1"))));
    // Saved to the store file, not only changed in memory.
    QTRY_VERIFY(storeFileText().contains(QStringLiteral("ThemeMode.dark")));
}

// The desktop entry is judged by its content, not by its name: switching on replaces whatever is
// there, while switching off deletes it just when it starts this program.
void TestSettingsPage::startupSwitchWritesOnlyOurEntry()
{
    QVERIFY(openPage());
    const QString entry = m_config.filePath(QStringLiteral("autostart/zavro-downloader.desktop"));
    auto* toggle = find(QStringLiteral("openAtLoginSwitch"));
    QVERIFY(!toggle->property("checked").toBool());

    // On: the entry starts this program, whatever stood there before.
    QVERIFY(QDir().mkpath(QFileInfo(entry).path()));
    QFile old(entry);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[Desktop Entry]\nType=Application\nExec=/opt/other/program\n");
    old.close();
    click(toggle);
    QTRY_VERIFY(toggle->property("checked").toBool());
    QCOMPARE(stored().openWithOS, std::optional<bool>(true));
    QFile ours(entry);
    QVERIFY(ours.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ours.readAll());
    ours.close();
    // The running program is the test itself, so its own path is what the entry must contain.
    QVERIFY(text.contains(QCoreApplication::applicationFilePath()));
    QVERIFY(!text.contains(QStringLiteral("/opt/other/program")));

    // Off while another program's entry has that name: the entry stays.
    QVERIFY(QFile::remove(entry));
    // `old` was closed, so the same object can be opened again. It puts the foreign entry back
    // while the switch is still on.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[Desktop Entry]\nType=Application\nExec=/opt/other/program\n");
    old.close();
    click(toggle);
    QTRY_VERIFY(!toggle->property("checked").toBool());
    QCOMPARE(stored().openWithOS, std::optional<bool>(false));
    // The user's choice is stored as off even though the file stays.
    QVERIFY(QFile::exists(entry));

    // Off when it is ours: removed.
    click(toggle);
    // Switching on takes the name over again from the foreign entry, so the next click finds an
    // entry of our own to remove.
    QTRY_VERIFY(toggle->property("checked").toBool());
    click(toggle);
    QTRY_VERIFY(!toggle->property("checked").toBool());
    QVERIFY(!QFile::exists(entry));
}

// The switch and the record may change only after the system has accepted the entry; a refusal
// leaves both as they were and does not prevent a later try.
void TestSettingsPage::refusedStartupRegistrationLeavesTheSwitch()
{
    QVERIFY(openPage());
    // A file where the autostart folder should be: the system cannot take the entry.
    QFile blocker(m_config.filePath(QStringLiteral("autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto* toggle = find(QStringLiteral("openAtLoginSwitch"));
    click(toggle);
    QVERIFY(!toggle->property("checked").toBool());
    // The field is optional, and both unset and false count as "not turned on".
    QVERIFY(!stored().openWithOS.value_or(false));

    // Once the system can take it, the same click turns it on.
    QVERIFY(blocker.remove());
    click(toggle);
    QTRY_VERIFY(toggle->property("checked").toBool());
    QCOMPARE(stored().openWithOS, std::optional<bool>(true));
}

void TestSettingsPage::firstFormatChoiceClearsTheFirstLaunch()
{
    QVERIFY(openPage([](Settings& s) { s.isFirstLaunch = true; }));
    auto* combo = find(QStringLiteral("defaultFormatComboBox"));
    showSection(2, combo);
    // While the first-launch mark is set, the box shows a prompt in place of a format.
    QCOMPARE(combo->property("displayText").toString(),
             qtTrId("first_launch_select_audio_format_item_settings"));

    const QVariantList choices = combo->property("choices").toList();
    int aac = -1;
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].toMap().value("value") == QLatin1String("AAC"))
            aac = i;
    // -1 would mean that AAC is missing, and 0 is the header line, so a usable index has to be
    // above 0.
    QVERIFY(aac > 0);
    openPopup(combo);
    // A header cannot be chosen.
    QQuickItem* line = nullptr;
    QTRY_VERIFY((line = popupLine(combo, 0)));
    QVERIFY(!line->isEnabled());
    // AAC lies below the list's fold: scrolled into view as a user would.
    auto* list = combo->property("popup").value<QObject*>()->property("contentItem").value<QObject*>();
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, aac),
                              Q_ARG(int, 4 /* ListView.Contain */));
    // Looked up again after the scroll: the line for AAC may not have existed before, and the
    // header's pointer must not be used any more.
    QTRY_VERIFY((line = popupLine(combo, aac)));
    click(line);

    QTRY_COMPARE(combo->property("displayText").toString(), QStringLiteral("AAC"));
    QCOMPARE(stored().defaultAudioFormat, std::optional<QString>(QStringLiteral("AAC")));
    QCOMPARE(stored().isFirstLaunch, std::optional<bool>(false));
}

void TestSettingsPage::cancelledFolderDialog_data()
{
    QTest::addColumn<bool>("folderExists");
    // The test body runs once per row, with init() and cleanup() around each run.
    QTest::newRow("existing folder kept") << true;
    QTest::newRow("missing folder replaced by Downloads") << false;
}

void TestSettingsPage::cancelledFolderDialog()
{
    QFETCH(bool, folderExists);
    QTemporaryDir music;
    const QString folder = folderExists ? music.path() : music.filePath(QStringLiteral("gone"));
    QVERIFY(openPage([&](Settings& s) { s.storageLocation = folder; }));
    auto* browse = find(QStringLiteral("settingsBrowseButton"));
    showSection(2, browse);
    QCOMPARE(find(QStringLiteral("storageFolderText"))->property("text").toString(), folder);

    QSignalSpy asked(dialogs.get(), &DialogService::folderRequested);
    click(browse);
    QTRY_COMPARE(asked.size(), 1);
    // The picker opens, titled, at the folder in use, or at the nearest one left of it.
    const QUrl start = QUrl::fromLocalFile(music.path());
    QCOMPARE(asked.first().at(0).toUrl(), start);
    auto* picker = window->findChild<QObject*>(QStringLiteral("folderDialog"));
    QVERIFY(picker);
    QCOMPARE(picker->property("title").toString(), qtTrId("folder_picker_title"));
    QTRY_COMPARE(picker->property("currentFolder").toUrl(), start);
    dialogs->folderPicked(QUrl());

    const QString expected =
        folderExists ? folder : QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QTRY_COMPARE(find(QStringLiteral("storageFolderText"))->property("text").toString(), expected);
    QCOMPARE(stored().storageLocation, std::optional<QString>(expected));

    // A picked folder is taken as it is.
    click(browse);
    QTRY_COMPARE(asked.size(), 2);
    dialogs->folderPicked(QUrl::fromLocalFile(music.path()));
    QTRY_COMPARE(stored().storageLocation, std::optional<QString>(music.path()));
}

void TestSettingsPage::coverAndGoodiesSwitchesAreStored()
{
    QVERIFY(openPage([](Settings& s) {
        s.coverDownload = true;
        s.goodiesDownload = false;
    }));
    auto* cover = find(QStringLiteral("coverSwitch"));
    auto* goodies = find(QStringLiteral("goodiesSwitch"));
    showSection(2, goodies);
    QVERIFY(cover->property("checked").toBool());
    QVERIFY(!goodies->property("checked").toBool());
    click(cover);
    click(goodies);
    QTRY_VERIFY(goodies->property("checked").toBool());
    QVERIFY(!cover->property("checked").toBool());
    QCOMPARE(stored().coverDownload, std::optional<bool>(false));
    QCOMPARE(stored().goodiesDownload, std::optional<bool>(true));

    // The loudness tags are off until the user turns them on.
    auto* loudness = find(QStringLiteral("loudnessTagsSwitch"));
    showSection(2, loudness);
    QVERIFY(!loudness->property("checked").toBool());
    click(loudness);
    QTRY_VERIFY(loudness->property("checked").toBool());
    QTRY_COMPARE(stored().loudnessTags, std::optional<bool>(true));
}

void TestSettingsPage::usageStatisticsSwitchIsOnUntilTurnedOff()
{
    QVERIFY(openPage([](Settings& s) { s.shareUsageStatistics.reset(); }));
    auto* toggle = find(QStringLiteral("usageStatisticsSwitch"));
    showSection(1, toggle);
    QVERIFY(toggle->property("checked").toBool());
    click(toggle);
    QTRY_VERIFY(!toggle->property("checked").toBool());
    QCOMPARE(stored().shareUsageStatistics, std::optional<bool>(false));
    click(toggle);
    QTRY_VERIFY(toggle->property("checked").toBool());
    QCOMPARE(stored().shareUsageStatistics, std::optional<bool>(true));
}

void TestSettingsPage::simultaneousDownloadsApplyAtOnce()
{
    // The number out of range must also do no harm to the next choice, which replaces it with 3.
    QVERIFY(openPage([](Settings& s) { s.simultaneousDownload = 7; }));
    // A stored number outside 1-5 fills no button.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(!find(QStringLiteral("simultaneousButton_%1").arg(i))->property("filled").toBool());
    auto* three = find(QStringLiteral("simultaneousButton_3"));
    showSection(3, three);
    click(three);
    QVERIFY(three->property("filled").toBool());
    QCOMPARE(stored().simultaneousDownload, std::optional<int>(3));
    // Polled, unlike the record, because the download service may take the new number a little
    // later.
    QTRY_COMPARE(viewServices().downloads->concurrentDownloads(), 3);
}

void TestSettingsPage::bandwidthLimitIsStoredAndApplied()
{
    QVERIFY(openPage([](Settings& s) { s.bandwidthLimit = QStringLiteral("no limit"); }));
    // The limit can be read just from the concrete service, so the cast has to succeed for the
    // test to see what is really applied.
    auto* engine = dynamic_cast<DownloadServiceImpl*>(viewServices().downloads.get());
    QVERIFY(engine);
    auto* none = find(QStringLiteral("bandwidthButton_none"));
    auto* ten = find(QStringLiteral("bandwidthButton_10"));
    QVERIFY(none->property("filled").toBool());
    showSection(3, ten);
    click(ten);
    QVERIFY(ten->property("filled").toBool());
    QVERIFY(!none->property("filled").toBool());
    // The megabytes are decimal: 10 MB/s is 10,000,000 bytes, not 10,485,760.
    QTRY_COMPARE(engine->downloadManager().bandwidthLimit(), std::optional<qint64>(10'000'000));
    QTRY_COMPARE(stored().bandwidthLimit, std::optional<QString>(QStringLiteral("10 MB/s")));

    // Shown again when the page is made afresh, and lifted by "No limit".
    QVERIFY(reopenPage());
    // reopenPage() destroyed the earlier buttons, so both pointers are fetched again before use.
    ten = find(QStringLiteral("bandwidthButton_10"));
    QVERIFY(ten->property("filled").toBool());
    none = find(QStringLiteral("bandwidthButton_none"));
    showSection(3, none);
    click(none);
    // In the engine "No limit" is an empty optional, not 0; in the record it is the text "no
    // limit".
    QTRY_COMPARE(engine->downloadManager().bandwidthLimit(), std::optional<qint64>());
    QTRY_COMPARE(stored().bandwidthLimit, std::optional<QString>(QStringLiteral("no limit")));
}

// The typed text replaces the old one because the first key overwrites the selection. Half-typed
// templates pass through the field on the way, so the page must cope with them. An empty `text`
// sends no key and would leave the old content, failing the last check.
void TestSettingsPage::retype(QQuickItem* field, const QString& text)
{
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QVERIFY(QMetaObject::invokeMethod(field, "selectAll"));
    typeText(field->window(), text);
    QTRY_COMPARE(field->property("text").toString(), text);
}

void TestSettingsPage::namingPreviewRefusalAndReset()
{
    QVERIFY(openPage([](Settings& s) { s.storageLocation = QStringLiteral("/music/store"); }));
    auto* folder = find(QStringLiteral("folderTemplateField"));
    auto* file = find(QStringLiteral("fileTemplateField"));
    auto* problem = find(QStringLiteral("namingProblem"));
    auto* naming = find(QStringLiteral("namingRow"))->property("controller").value<QObject*>();
    QVERIFY(naming);
    showSection(2, file);
    const auto preview = [&] { return naming->property("preview").toStringList(); };

    // The stored defaults, without their separators, and where the sample's tracks would go.
    QCOMPARE(folder->property("text").toString(),
             QStringLiteral("#artist_name#/#album_title#/#track_disc#/"));
    QCOMPARE(preview().size(), 4);
    QCOMPARE(preview().at(2), QStringLiteral("/music/store/Quartet X/Songs (Live)/2/1-Intro.flac"));
    QVERIFY(!problem->isVisible());
    QVERIFY(!find(QStringLiteral("namingRestoreButton"))->isEnabled());

    // Titles alone repeat across the discs: refused, shown, and the stored pair stays.
    const QString storedFolder = stored().directoryStructure.value_or(Settings::defaultDirectoryStructure);
    const QString storedFile = stored().fileStructure.value_or(Settings::defaultFileStructure);
    retype(folder, QStringLiteral("#artist_name#/#album_title#/"));
    QTRY_VERIFY(problem->isVisible());
    QVERIFY(problem->property("text").toString().contains(QStringLiteral("Intro.flac")));
    retype(file, QStringLiteral("#track_title# #nope#"));
    QTRY_VERIFY(problem->property("text").toString().contains(QStringLiteral("#nope#")));
    QCOMPARE(stored().directoryStructure.value_or(Settings::defaultDirectoryStructure), storedFolder);
    QCOMPARE(stored().fileStructure.value_or(Settings::defaultFileStructure), storedFile);

    // The chips insert at the cursor; a pair that tells every track apart is stored at once.
    retype(file, QStringLiteral(" #track_title#"));
    QVERIFY(QMetaObject::invokeMethod(file, "forceActiveFocus"));
    file->setProperty("cursorPosition", 0);
    click(find(QStringLiteral("namingChip_track_disc")));
    typeText(file->window(), QStringLiteral("-"));
    click(find(QStringLiteral("namingChip_track_number")));
    QTRY_COMPARE(file->property("text").toString(),
                 QStringLiteral("#track_disc#-#track_number# #track_title#"));
    QTRY_VERIFY(!problem->isVisible());
    QCOMPARE(preview().at(2), QStringLiteral("/music/store/Quartet X/Songs (Live)/2-1 Intro.flac"));
    // Typing stores nothing; Enter stores the pair once it passes the check.
    QCOMPARE(stored().fileStructure.value_or(Settings::defaultFileStructure), storedFile);
    QTest::keyClick(file->window(), Qt::Key_Return);
    const QString good = QStringLiteral("#track_disc#-#track_number# #track_title#");
    QTRY_COMPARE(stored().fileStructure, std::optional<QString>(good));
    QCOMPARE(stored().directoryStructure,
             std::optional<QString>(QStringLiteral("#artist_name#/#album_title#/")));

    // A placeholder typed key by key passes the check while it is half typed ("#foo"): none of
    // it is stored when the field is left, and only the field at fault is marked.
    file->setProperty("cursorPosition", good.size());
    typeText(file->window(), QStringLiteral(" #foo#"));
    QTRY_COMPARE(file->property("text").toString(), good + QStringLiteral(" #foo#"));
    QTRY_VERIFY(problem->isVisible());
    QVERIFY(file->property("faulty").toBool());
    QVERIFY(!folder->property("faulty").toBool());
    QTest::keyClick(file->window(), Qt::Key_Tab);
    QTRY_VERIFY(!file->hasActiveFocus());
    awaitTask(store->whenFlushed());
    QCOMPARE(stored().fileStructure, std::optional<QString>(good));

    // The reset puts both defaults back, on screen and in the record.
    auto* reset = find(QStringLiteral("namingRestoreButton"));
    QVERIFY(reset->isEnabled());
    bringIntoView(reset);
    click(reset);
    QTRY_COMPARE(stored().fileStructure, std::optional<QString>(Settings::defaultFileStructure));
    QCOMPARE(stored().directoryStructure, std::optional<QString>(Settings::defaultDirectoryStructure));
    QCOMPARE(folder->property("text").toString(),
             QStringLiteral("#artist_name#/#album_title#/#track_disc#/"));
    QVERIFY(!reset->isEnabled());
}

void TestSettingsPage::aboutShowsTheVersion()
{
    QVERIFY(openPage());
    auto* version = find(QStringLiteral("versionText"));
    showSection(4, version);
    QCOMPARE(version->property("text").toString(), appVersionText());
    // The comparison above would pass with whatever text appVersionText() returns; this one also
    // requires the plain version followed by a plus sign.
    QVERIFY(version->property("text").toString().startsWith(appVersion() + QLatin1Char('+')));
    QVERIFY(!find(QStringLiteral("copyrightText"))->property("text").toString().isEmpty());
}

// The tests run in one process with a GUI application, so singletons and environment variables
// carry over from one to the next unless init() and cleanup() reset them.
QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
