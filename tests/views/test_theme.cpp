// The theme's tables and modes: every role has a colour in both tables and a style; styles
// take their colours from the table in force when they are built; system mode follows the
// desktop's brightness; missing roles fall back without failing.
#include "support/test_utils.h"
#include "views/theme/theme_manager.h"

#include <QGuiApplication>
#include <QMetaEnum>
#include <QPalette>
#include <QtTest>

using AppColor = ThemeManager::AppColor;
using AppTextStyle = ThemeManager::AppTextStyle;

// Each test builds its own theme, but the application palette is shared by the whole process and
// carries over from one test to the next.
class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyRoleHasAValueInBothModes();
    void stylesFollowTheTableAndKeepTheirColourOnceFetched();
    void settingMenuIsTheSameInBothModes();
    void systemModeFollowsTheDesktop_data();
    void systemModeFollowsTheDesktop();
    void systemModeKeepsTheDesktopsReading_data();
    void systemModeKeepsTheDesktopsReading();
    void missingRolesFallBack();
};

namespace {
// An absent colour becomes 0, which matches none of the expected values here, so the comparison
// fails instead of reading an empty optional.
QRgb rgba(const std::optional<QColor>& c)
{
    return c ? c->rgba() : 0;
}
} // namespace

void TestTheme::everyRoleHasAValueInBothModes()
{
    const QMetaEnum colors = QMetaEnum::fromType<AppColor>();
    const QMetaEnum styles = QMetaEnum::fromType<AppTextStyle>();
    // The counts are pinned, so a role added to or removed from an enum fails here until the
    // number is updated with it.
    QCOMPARE(colors.keyCount(), 50);
    QCOMPARE(styles.keyCount(), 23);
    const auto dark = ThemeManager::getDarkColors();
    const auto light = ThemeManager::getLightColors();
    // The enum's meta data drives the loop, so a new role is looked up in both tables without a
    // change here; a failure prints the role's name.
    for (int i = 0; i < colors.keyCount(); ++i) {
        QVERIFY2(dark.count(AppColor(colors.value(i))), colors.key(i));
        QVERIFY2(light.count(AppColor(colors.value(i))), colors.key(i));
    }
    ThemeManager theme(nullptr);
    for (int i = 0; i < styles.keyCount(); ++i)
        QVERIFY2(!theme.style(AppTextStyle(styles.value(i))).isEmpty(), styles.key(i));
    // Spot checks against the tables, including the one colour that is not opaque.
    QCOMPARE(dark.at(AppColor::txtBoxBorder).rgba(), 0x01333333u);
    QCOMPARE(light.at(AppColor::pageBackground).rgba(), 0xFFF5F5F5u);
    QCOMPARE(dark.at(AppColor::downloadQueueBtnSelected).rgba(), 0xFFE6E6E6u);
    QCOMPARE(ThemeManager::roleText(AppColor::primary), QStringLiteral("AppColor.primary"));
}

void TestTheme::stylesFollowTheTableAndKeepTheirColourOnceFetched()
{
    ThemeManager theme(nullptr);
    theme.setTheme(ThemeMode::Dark);
    QVERIFY(theme.isDark());
    // A copy taken while the dark table is in force; it must still hold the dark colour after the
    // switch.
    const TextStyle before = theme.style(AppTextStyle::settingText);
    QCOMPARE(rgba(before.color), 0xFFE6E6E6u);
    // Created after the first setTheme(), so it counts only the switch to Light.
    QSignalSpy tables(&theme, &ThemeManager::tablesChanged);
    theme.setTheme(ThemeMode::Light);
    QVERIFY(!theme.isDark());
    QCOMPARE(rgba(theme.style(AppTextStyle::settingText).color), 0xFF121212u);
    QCOMPARE(rgba(before.color), 0xFFE6E6E6u);
    QCOMPARE(tables.count(), 1);
    // What QML reads changes with the tables.
    QCOMPARE(theme.colors().value(QStringLiteral("pageBackground")).value<QColor>().rgba(), 0xFFF5F5F5u);
    QCOMPARE(theme.styles()
                 .value(QStringLiteral("settingText"))
                 .toMap()
                 .value(QStringLiteral("color"))
                 .value<QColor>()
                 .rgba(),
             0xFF121212u);
    // The toolkit's own controls follow the table in use.
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window).rgba(), 0xFFFFFFFFu);
    theme.setTheme(ThemeMode::Dark);
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window).rgba(), 0xFF181818u);
}

void TestTheme::settingMenuIsTheSameInBothModes()
{
    ThemeManager theme(nullptr);
    theme.setTheme(ThemeMode::Dark);
    const TextStyle dark = theme.style(AppTextStyle::settingMenu);
    theme.setTheme(ThemeMode::Light);
    const TextStyle light = theme.style(AppTextStyle::settingMenu);
    QCOMPARE(dark, light);
    QCOMPARE(rgba(light.color), 0xFFEE8C36u);
    QCOMPARE(light.size, 13);
    QCOMPARE(light.weight, 700);
}

void TestTheme::systemModeFollowsTheDesktop_data()
{
    QTest::addColumn<bool>("desktopDark");
    QTest::addColumn<quint32>("background");
    QTest::newRow("light desktop") << false << 0xFFF3F3F3u;
    QTest::newRow("dark desktop") << true << 0xFF333333u;
}

void TestTheme::systemModeFollowsTheDesktop()
{
    QFETCH(bool, desktopDark);
    QFETCH(quint32, background);
    ThemeManager theme(nullptr);
    // Starts in the mode opposite to the desktop: with a dark desktop it starts Light, so isDark()
    // cannot pass on a value left over from before.
    theme.setTheme(desktopDark ? ThemeMode::Light : ThemeMode::Dark);
    // Installed before System is chosen, so the reading comes from the test and not from the
    // machine it runs on.
    theme.setSystemDarkSource([desktopDark] { return desktopDark; });
    // Made after the starting mode is set, so the single signal is the change to System.
    QSignalSpy mode(&theme, &ThemeManager::modeChanged);
    theme.setTheme(ThemeMode::System);
    QCOMPARE(theme.currentTheme(), ThemeMode::System);
    QCOMPARE(theme.mode(), ThemeManager::System);
    QCOMPARE(theme.isDark(), desktopDark);
    QCOMPARE(theme.color(AppColor::background).rgba(), background);
    QCOMPARE(mode.count(), 1);
}

void TestTheme::systemModeKeepsTheDesktopsReading_data()
{
    QTest::addColumn<bool>("desktopDark");
    QTest::newRow("light desktop, dark before") << false;
    QTest::newRow("dark desktop, light before") << true;
}

// With no colour-scheme service on the bus, the desktop speaks only through the palette the
// application starts with; the program's own palette, installed by every theme, must not be
// taken for it when the user comes back to "System".
void TestTheme::systemModeKeepsTheDesktopsReading()
{
    QFETCH(bool, desktopDark);
    // Must come before the theme is built; the variable stays unset for the rest of the process.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QPalette desktop;
    desktop.setColor(QPalette::Window, desktopDark ? QColor(0x20, 0x20, 0x20) : QColor(0xF0, 0xF0, 0xF0));
    // Also before the constructor: the first isDark() below expects the theme to have read this
    // palette already.
    QGuiApplication::setPalette(desktop);
    ThemeManager theme(nullptr);
    QCOMPARE(theme.isDark(), desktopDark);
    // Picks the opposite mode: for a dark desktop (window 0x202020) the theme now installs a light
    // window, and System must still answer dark.
    theme.setTheme(desktopDark ? ThemeMode::Light : ThemeMode::Dark);
    QCOMPARE(theme.isDark(), !desktopDark);
    theme.setTheme(ThemeMode::System);
    QCOMPARE(theme.isDark(), desktopDark);
}

// Gives the test a way to reach setTables() through a derived class and leave both tables empty.
class TablelessTheme : public ThemeManager
{
public:
    TablelessTheme() : ThemeManager(nullptr) {}
    void dropTables() { setTables({}, {}); }
};

void TestTheme::missingRolesFallBack()
{
    // Attached before the first lookup, so that the record it logs is caught.
    auto capture = LogCapture::attach();
    TablelessTheme theme;
    theme.dropTables();
    QCOMPARE(theme.color(AppColor::primary).rgba(), 0xFFF44336u);
    // One lookup gives one record; the count is taken before the lookups below can add theirs.
    QCOMPARE(capture->count(QStringLiteral("Color AppColor.primary not found"), LogLevel::Severe), 1);
    QVERIFY(theme.style(AppTextStyle::title).isEmpty());
    QCOMPARE(theme.color(QStringLiteral("noSuchRole")).rgba(), 0xFFF44336u);
}

// Needs a GUI application, because the tests set and read QGuiApplication's palette.
QTEST_MAIN(TestTheme)
#include "test_theme.moc"
