#include "views/theme/theme_manager.h"

#include "views/theme/theme_colors.h"

#include "base/logging/logger.h"
#include "platform/platform.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QPalette>
#include <QQmlEngine>

namespace {

const Logger& log()
{
    return getLogger(QStringLiteral("ThemeManager"));
}

using C = ThemeManager::AppColor;
using S = ThemeManager::AppTextStyle;

// One role with its value in each mode. Nothing checks at compile time that each role has a row: a
// role left out surfaces at run time, when color() logs it and returns red.
struct ColorRow
{
    C role;
    QRgb dark;
    QRgb light;
};

// Both tables side by side, as 0xAARRGGBB.
constexpr ColorRow colorRows[] = {
    {C::primary, 0xFFFFFFFF, 0xFF000000},
    {C::primaryText, 0xFFFFFFFF, 0xFF000000},
    {C::secondaryText, 0xFF939393, 0xFF939393},
    {C::btnNumber, 0xFF262626, 0xFFF4F4F4},
    {C::thirdText, 0xFFFFFFFF, 0xFF939393},
    {C::pathArea, 0xFF262626, 0xFFFFFFFF},
    {C::pathBorderArea, 0xFF333333, 0xFFD8D8D8},
    {C::background, 0xFF333333, 0xFFF3F3F3},
    {C::border, 0xFF262626, 0xFFC8C8C8},
    {C::settingTrackBorder, 0xFF333333, 0xFFE6E6E6},
    {C::pageBackground, 0xFF141414, 0xFFF5F5F5},
    {C::albumContent, 0xFF141414, 0xFFFFFFFF},
    {C::btn, 0xFFFFFFFF, 0xFF000000},
    {C::btnIcon, 0xFF000000, 0xFFFFFFFF},
    {C::btnSelected, 0xFFFFFFFF, 0xFF000000},
    {C::btnSelectedIcon, 0xFF000000, 0xFFFFFFFF},
    {C::btnRetry, 0xFFFFE7E9, 0xFFFFE7E9},
    {C::btnSecondary, 0xFF3D3D3D, 0xFF939393},
    {C::btnBorder, 0xFF202020, 0xFFFFFFFF},
    {C::badge, 0xFFD17E00, 0xFFD17E00},
    {C::badgeText, 0xFFFFFFFF, 0xFFFFFFFF},
    {C::selectedBorder, 0xFF000000, 0xFF000000},
    {C::scaffoldBackground, 0xFF181818, 0xFFFFFFFF},
    {C::appbar, 0xFF181818, 0xFFFFFFFF},
    {C::bottomAppBar, 0xFF181818, 0xFFFFFFFF},
    {C::leftBar, 0xFF181818, 0xFFFFFFFF},
    {C::settingItem, 0xFF333333, 0xFFFFFFFF},
    {C::settingIcon, 0xFFF5F5F5, 0xFFC8C8C8},
    {C::settingBorder, 0xFF3D3D3D, 0xFFD8D8D8},
    {C::settingTrackTitle, 0xFF3D3D3D, 0xFFE6E6E6},
    {C::settingTrackTitleBtnTxt, 0xFFD8D8D8, 0xFF5D5D5D},
    {C::settingBackground, 0xFF262626, 0xFFFBFBFB},
    {C::settingTrackTitlePrimaryText, 0xFF000000, 0xFFFFFFFF},
    {C::downloadQueueBtn, 0xFF333333, 0xFFC8C8C8},
    {C::downloadQueueBtnSelected, 0xFFE6E6E6, 0xFF121212},
    {C::canvas, 0xFF181818, 0xFFFFFFFF},
    {C::switchInactive, 0xFF3D3D3D, 0xFFC8C8C8},
    {C::themeSelectorText, 0xFF939393, 0xFF3D3D3D},
    {C::headline1, 0xFFFFFFFF, 0xFF000000},
    {C::headline2, 0xFFFFFFFF, 0xFF000000},
    {C::headline3, 0xFFFFFFFF, 0xFF000000},
    {C::headline4, 0xFFFFFFFF, 0xFF000000},
    {C::bodyText1, 0xFFFFFFFF, 0xFF000000},
    {C::bodyText2, 0xFFFFFFFF, 0xFF000000},
    {C::bodyText3, 0xFFFFFFFF, 0xFF000000},
    {C::bodyText4, 0xFFFFFFFF, 0xFF000000},
    {C::txtBoxBorder, 0x01333333, 0xFFE6E6E6},
    {C::divider, 0xFF262626, 0xFFE6E6E6},
    {C::txtBoxBg, 0xFF262626, 0xFFFFFFFF},
    {C::txtBoxFg, 0xFFFFFFFF, 0xFF000000},
};

struct StyleRow
{
    // Rows are found by this key, not by position, so their order is free; of two rows with the
    // same role the later one would win.
    S role;
    std::optional<C> colorRole; // none: fixedColor in both modes
    // Read only when colorRole is empty, as for settingMenu, which is 0xFFEE8C36 in both modes.
    // The 0 in the other rows is a filler and never becomes a colour.
    QRgb fixedColor;
    int size;
    int weight;
    // A 0 here leaves TextStyle::height unset, and publish() turns unset back into 0.0 for QML;
    // 0.83 passes through unchanged.
    double height; // 0: the font's own
    // A role name, not an installed family. It stays so in TextStyle and is translated by
    // fontFamily() only on publishing.
    const char* family;
    bool ellipsis;
};

constexpr StyleRow styleRows[] = {
    {S::title, C::primaryText, 0, 14, 500, 0, "Silka", false},
    {S::subtitle, C::secondaryText, 0, 14, 500, 0, "Silka", false},
    {S::subtitleTwo, C::secondaryText, 0, 10, 700, 0.83, "Silka", false},
    {S::windowTitle, C::primaryText, 0, 24, 700, 0, "Silka", false},
    {S::windowSubTitle, C::secondaryText, 0, 14, 400, 0, "Silka", false},
    {S::emptyTitle, C::primaryText, 0, 18, 700, 0, "Silka", false},
    {S::emptySubtitle, C::secondaryText, 0, 16, 500, 0, "Silka", false},
    {S::state, C::primaryText, 0, 10, 700, 0.83, "Silka", false},
    {S::btnText, C::primaryText, 0, 15, 700, 0, "Grotesk", true},
    {S::btnSelectedText, C::btnSelectedIcon, 0, 15, 700, 0, "Grotesk", true},
    {S::selectorText, C::primary, 0, 14, 700, 0, "Inter", false},
    {S::selectorTextSelected, C::btnNumber, 0, 14, 700, 0, "Inter", false},
    {S::columnHeader, C::secondaryText, 0, 14, 500, 1.0, "Silka", false},
    {S::label, C::primaryText, 0, 14, 700, 1.0, "Silka", false},
    {S::settingMenu, std::nullopt, 0xFFEE8C36, 13, 700, 0, "Silka", false},
    {S::settingTitle, C::primaryText, 0, 14, 500, 0, "Silka", false},
    {S::settingLabel, C::primaryText, 0, 16, 700, 0, "Silka", false},
    {S::settingDesc, C::secondaryText, 0, 14, 500, 0, "Silka", false},
    {S::subtitleThree, C::secondaryText, 0, 10, 700, 0.83, "Silka", false},
    {S::subtitleFour, C::primaryText, 0, 14, 500, 0, "Silka", false},
    {S::themeText, C::themeSelectorText, 0, 14, 500, 0, "Silka", false},
    {S::settingText, C::downloadQueueBtnSelected, 0, 14, 500, 0, "Silka", false},
    {S::bodyText1, C::bodyText1, 0, 14, 500, 0, "Silka", false},
};

// Works for enums registered with Q_ENUM. A value outside the enum has no key and gives an empty
// string, so roleText() would then return just "AppColor.".
template <typename E> QString enumKey(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// Which bundled family stands for each role, filled by loadFonts().
QHash<QString, QString>& families()
{
    static QHash<QString, QString> map;
    return map;
}

} // namespace

ThemeManager::ThemeManager(QObject* parent)
    : QObject(parent), m_colorsObject(new ThemeColors(*this, this)),
      // Read before the first refresh installs the program's palette: where no desktop service
      // answers, the platform falls back on the application palette, which from then on would
      // be the program's own, and "System" would copy whichever theme came before it.
      m_desktopDark(Platform::current().prefersDarkAppearance())
{
    refresh();
}

ThemeManager& ThemeManager::instance()
{
    // Held by pointer and never deleted, so no destructor runs during static teardown, when the
    // application object may already be gone.
    static ThemeManager* theme = new ThemeManager(nullptr);
    return *theme;
}

ThemeManager* ThemeManager::create(QQmlEngine*, QJSEngine*)
{
    auto* theme = &instance();
    // The engine would otherwise take ownership of what the factory returns and delete the
    // instance that C++ code still uses through instance().
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

void ThemeManager::loadFonts()
{
    if (!families().isEmpty())
        return;
    const struct
    {
        const char* role;
        QStringList files;
    } fonts[] = {
        {"Silka", {"Manrope-Regular.ttf", "Manrope-Medium.ttf", "Manrope-Bold.ttf"}},
        {"Grotesk", {"Karla-Bold.otf"}},
        {"Inter", {"Inter-Bold.otf"}},
    };
    for (const auto& font : fonts) {
        QString family;
        for (const QString& file : font.files) {
            const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/") + file);
            if (id >= 0 && family.isEmpty())
                family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        if (family.isEmpty()) {
            log().warning(QStringLiteral("Font of ") + QLatin1String(font.role) +
                          QStringLiteral(" not found"));
            continue;
        }
        families().insert(QLatin1String(font.role), family);
        // Japanese and other scripts the bundled Latin fonts lack come from the system's CJK
        // fonts; naming them keeps glyphs from turning into boxes where no fallback is set up.
        QFont::insertSubstitutions(family,
                                   {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("WenQuanYi Micro Hei"),
                                    QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo")});
    }
}

QString ThemeManager::fontFamily(const QString& role)
{
    // The second argument is the fallback: a role that was not loaded, or a name that is no role,
    // comes back unchanged.
    return families().value(role, role);
}

QString ThemeManager::roleText(AppColor role)
{
    return QStringLiteral("AppColor.") + enumKey(role);
}

QString ThemeManager::roleText(AppTextStyle role)
{
    return QStringLiteral("AppTextStyle.") + enumKey(role);
}

ThemeManager::ColorTable ThemeManager::getDarkColors()
{
    ColorTable table;
    // fromRgba() keeps the alpha byte, which building a QColor straight from a QRgb would drop. It
    // matters for txtBoxBorder: its dark value 0x01333333 has alpha 1 of 255 and would turn
    // opaque.
    for (const auto& row : colorRows)
        table[row.role] = QColor::fromRgba(row.dark);
    return table;
}

ThemeManager::ColorTable ThemeManager::getLightColors()
{
    ColorTable table;
    for (const auto& row : colorRows)
        table[row.role] = QColor::fromRgba(row.light);
    return table;
}

// Serves both modes despite its name, because color() reads whichever table is in m_colors. For
// title, primaryText gives 0xFFFFFFFF with the dark table and 0xFF000000 with the light one. A
// colour role missing from the table gives the style the fallback red.
ThemeManager::StyleTable ThemeManager::getLightTextStyles() const
{
    StyleTable table;
    for (const auto& row : styleRows) {
        TextStyle style;
        style.family = QLatin1String(row.family);
        style.color = row.colorRole ? color(*row.colorRole) : QColor::fromRgba(row.fixedColor);
        style.size = row.size;
        style.weight = row.weight;
        if (row.height > 0)
            style.height = row.height;
        style.ellipsis = row.ellipsis;
        table[row.role] = style;
    }
    return table;
}

void ThemeManager::refresh()
{
    bool dark = m_mode == ThemeMode::Dark;
    if (m_mode == ThemeMode::System)
        dark = m_systemDark ? m_systemDark() : m_desktopDark;
    // The colours first: the styles take theirs from the active colour table.
    m_colors = dark ? getDarkColors() : getLightColors();
    m_styles = getLightTextStyles();
    if (dark != m_isDark) {
        m_isDark = dark;
        Q_EMIT isDarkChanged();
    }
    publish();
    installToolkitTheme();
}

// m_mode is set first because refresh() reads it, and modeChanged comes last, when the tables are
// already in place. Going from System on a dark desktop to Dark emits modeChanged and
// tablesChanged but not isDarkChanged.
void ThemeManager::setTheme(ThemeMode mode)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    refresh();
    if (changed)
        Q_EMIT modeChanged();
}

void ThemeManager::setMode(Mode mode)
{
    // A value that is neither Dark nor Light falls through to System; mode() maps back the same
    // way.
    setTheme(mode == Dark ? ThemeMode::Dark : mode == Light ? ThemeMode::Light : ThemeMode::System);
}

ThemeManager::Mode ThemeManager::mode() const
{
    switch (m_mode) {
    case ThemeMode::Light:
        return Light;
    case ThemeMode::Dark:
        return Dark;
    case ThemeMode::System:
        break;
    }
    return System;
}

QColor ThemeManager::color(AppColor role) const
{
    const auto it = m_colors.find(role);
    if (it != m_colors.end())
        return it->second;
    log().severe(QStringLiteral("Color ") + roleText(role) + QStringLiteral(" not found"));
    return QColor::fromRgba(0xFFF44336);
}

QUrl ThemeManager::image(const QString& name) const
{
#ifdef ZAVRO_RASTER_IMAGES
    return QUrl(QStringLiteral("qrc:/assets/images/%1.png").arg(name));
#else
    return QUrl(QStringLiteral("qrc:/assets/images/%1.svg").arg(name));
#endif
}

QColor ThemeManager::color(const QString& role) const
{
    bool ok = false;
    // Key lookup is case-sensitive and wants the bare name. The ok flag decides, not the value,
    // since primary is itself 0. A known name without a table entry is logged by the other
    // overload, so each miss is logged once.
    const int value = QMetaEnum::fromType<AppColor>().keyToValue(role.toLatin1().constData(), &ok);
    if (ok)
        return color(AppColor(value));
    log().severe(QStringLiteral("Color AppColor.") + role + QStringLiteral(" not found"));
    return QColor::fromRgba(0xFFF44336);
}

TextStyle ThemeManager::style(AppTextStyle role) const
{
    const auto it = m_styles.find(role);
    return it != m_styles.end() ? it->second : TextStyle{};
}

// Takes the styles as given, without resolving their colours against the new colour table. isDark
// and the toolkit palette stay as they were, and the next refresh() overwrites both tables.
void ThemeManager::setTables(ColorTable colors, StyleTable styles)
{
    m_colors = std::move(colors);
    m_styles = std::move(styles);
    publish();
}

void ThemeManager::publish()
{
    // Emptied first, or a role absent from the new tables would keep its old value.
    m_colorMap.clear();
    m_styleMap.clear();
    const QMetaEnum colorEnum = QMetaEnum::fromType<AppColor>();
    // Only roles with a colour are published; QML asking for another one gets the logged
    // fallback through color(name).
    for (const auto& [role, value] : m_colors)
        m_colorMap.insert(QLatin1String(colorEnum.valueToKey(int(role))), value);
    const QMetaEnum styleEnum = QMetaEnum::fromType<AppTextStyle>();
    // Walks the enum rather than m_styles, so a role without a style still gets an entry, an empty
    // map. QML reading a field of it gets undefined instead of an error on a missing object.
    for (int i = 0; i < styleEnum.keyCount(); ++i) {
        const TextStyle s = style(AppTextStyle(styleEnum.value(i)));
        QVariantMap map;
        if (!s.isEmpty()) {
            map.insert(QStringLiteral("family"), fontFamily(s.family));
            map.insert(QStringLiteral("pixelSize"), s.size);
            map.insert(QStringLiteral("weight"), s.weight);
            map.insert(QStringLiteral("color"), s.color.value_or(QColor()));
            map.insert(QStringLiteral("lineHeight"), s.height.value_or(0.0));
            map.insert(QStringLiteral("elide"), s.ellipsis);
        }
        m_styleMap.insert(QLatin1String(styleEnum.key(i)), map);
    }
    // Signals go out only after both maps are complete, so a handler of either one can read
    // colours and styles together.
    Q_EMIT m_colorsObject->changed();
    Q_EMIT tablesChanged();
}

void ThemeManager::installToolkitTheme()
{
    // Controls that nobody styled by hand follow the tables too. The toolkit's brightness
    // follows the table in use, so a light table never gets dark defaults.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // setColor() without a colour group sets active, inactive and disabled alike, so disabled
    // controls get no shade of their own from here.
    QPalette palette;
    palette.setColor(QPalette::Window, color(AppColor::scaffoldBackground));
    palette.setColor(QPalette::WindowText, color(AppColor::primaryText));
    palette.setColor(QPalette::Base, color(AppColor::txtBoxBg));
    palette.setColor(QPalette::AlternateBase, color(AppColor::background));
    palette.setColor(QPalette::Text, color(AppColor::txtBoxFg));
    palette.setColor(QPalette::Button, color(AppColor::background));
    palette.setColor(QPalette::ButtonText, color(AppColor::primaryText));
    // The highlight and its text are opposites in both modes: black on white in dark, white on
    // black in light. Changing one role alone can make selected text unreadable.
    palette.setColor(QPalette::Highlight, color(AppColor::btnSelected));
    palette.setColor(QPalette::HighlightedText, color(AppColor::btnSelectedIcon));
    palette.setColor(QPalette::PlaceholderText, color(AppColor::secondaryText));
    palette.setColor(QPalette::Mid, color(AppColor::border));
    palette.setColor(QPalette::ToolTipBase, color(AppColor::background));
    palette.setColor(QPalette::ToolTipText, color(AppColor::primaryText));
    QGuiApplication::setPalette(palette);
    // Asks for the family behind the role, so text without a style of its own matches the styled
    // text. This is read at each refresh and needs loadFonts() to have run.
    QFont font(fontFamily(QStringLiteral("Silka")));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
