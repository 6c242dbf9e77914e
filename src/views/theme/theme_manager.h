#pragma once

#include "model/local/theme_mode.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <optional>

class QQmlEngine;
class ThemeColors;
class QJSEngine;

// A text style with its colour already resolved. A default-made style is "empty": it sets
// nothing and the text keeps what it inherits.
struct TextStyle
{
    QString family; // the role: "Silka", "Grotesk" or "Inter"
    std::optional<QColor> color;
    int size = 0;
    int weight = 0;
    std::optional<double> height; // line height as a multiple of the size; none: the font's own
    bool ellipsis = false;

    bool isEmpty() const { return family.isEmpty(); }
    bool operator==(const TextStyle&) const = default;
};

// The colours and text styles of every screen. Two colour tables (dark, light) and one style
// table whose colours are taken from the active colour table when the styles are built; the
// mode (system, light, dark) picks the table. QML reads `colors` and `styles`, which change in
// place, so a change of mode recolours every screen at once.
class ThemeManager : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    // The colour roles as properties, and role name to {family, pixelSize, weight, color, lineHeight (0:
    // the font's own), elide}; both replaced whole at every change of the tables.
    Q_PROPERTY(ThemeColors* colors READ colorsObject CONSTANT)
    Q_PROPERTY(QVariantMap styles READ styles NOTIFY tablesChanged)
    // The font families that stand for the three roles.
    Q_PROPERTY(QString silka READ silka CONSTANT)
    Q_PROPERTY(QString grotesk READ grotesk CONSTANT)
    Q_PROPERTY(QString inter READ inter CONSTANT)
public:
    enum class AppColor {
        primary,
        primaryText,
        secondaryText,
        btnNumber,
        thirdText,
        pathArea,
        pathBorderArea,
        background,
        border,
        settingTrackBorder,
        pageBackground,
        albumContent,
        btn,
        btnIcon,
        btnSelected,
        btnSelectedIcon,
        btnRetry,
        btnSecondary,
        btnBorder,
        badge,
        badgeText,
        selectedBorder,
        scaffoldBackground,
        appbar,
        bottomAppBar,
        leftBar,
        settingItem,
        settingIcon,
        settingBorder,
        settingTrackTitle,
        settingTrackTitleBtnTxt,
        settingBackground,
        settingTrackTitlePrimaryText,
        downloadQueueBtn,
        downloadQueueBtnSelected,
        canvas,
        switchInactive,
        themeSelectorText,
        headline1,
        headline2,
        headline3,
        headline4,
        bodyText1,
        bodyText2,
        bodyText3,
        bodyText4,
        txtBoxBorder,
        divider,
        txtBoxBg,
        txtBoxFg,
    };
    Q_ENUM(AppColor)
    enum class AppTextStyle {
        title,
        subtitle,
        subtitleTwo,
        windowTitle,
        windowSubTitle,
        emptyTitle,
        emptySubtitle,
        state,
        btnText,
        btnSelectedText,
        selectorText,
        selectorTextSelected,
        columnHeader,
        label,
        settingMenu,
        settingTitle,
        settingLabel,
        settingDesc,
        subtitleThree,
        subtitleFour,
        themeText,
        settingText,
        bodyText1,
    };
    Q_ENUM(AppTextStyle)
    enum Mode { System, Light, Dark };
    Q_ENUM(Mode)

    using ColorTable = std::map<AppColor, QColor>;
    using StyleTable = std::map<AppTextStyle, TextStyle>;

    // No default constructor: QML would make its own instance instead of calling create().
    explicit ThemeManager(QObject* parent);
    // The program's one instance, made on first use.
    static ThemeManager& instance();
    static ThemeManager* create(QQmlEngine* qml, QJSEngine* js);

    // Registers the bundled fonts once; safe to call again.
    static void loadFonts();
    static QString fontFamily(const QString& role);

    // "AppColor.primary", "AppTextStyle.title"
    static QString roleText(AppColor role);
    static QString roleText(AppTextStyle role);

    void refresh();
    void setTheme(ThemeMode mode);
    Q_INVOKABLE void setMode(Mode mode);
    ThemeMode currentTheme() const { return m_mode; }
    Mode mode() const;
    bool isDark() const { return m_isDark; }

    // Missing role: a severe log line and red.
    QColor color(AppColor role) const;
    // By name, for QML ("primary"); an unknown name is a missing role.
    Q_INVOKABLE QColor color(const QString& role) const;
    // Missing role: an empty style.
    TextStyle style(AppTextStyle role) const;

    static ColorTable getDarkColors();
    static ColorTable getLightColors();
    StyleTable getLightTextStyles() const;

    // The address of one of the program's pictures by its name ("logo_dark"): every screen asks
    // here, so that a build whose Qt cannot draw SVG takes the pictures rendered to PNG (at 1x,
    // with a @2x beside it) from the same name.
    Q_INVOKABLE QUrl image(const QString& name) const;

    // Role name to colour, for C++ readers that go by name.
    QVariantMap colors() const { return m_colorMap; }
    ThemeColors* colorsObject() const { return m_colorsObject; }
    QVariantMap styles() const { return m_styleMap; }
    QString silka() const { return fontFamily(QStringLiteral("Silka")); }
    QString grotesk() const { return fontFamily(QStringLiteral("Grotesk")); }
    QString inter() const { return fontFamily(QStringLiteral("Inter")); }

    // For tests: the operating system's brightness as system mode sees it; default: the
    // platform layer's answer.
    void setSystemDarkSource(std::function<bool()> source) { m_systemDark = std::move(source); }

Q_SIGNALS:
    void isDarkChanged();
    void modeChanged();
    void tablesChanged();

protected:
    // Replaces the tables; for tests of the fallbacks.
    void setTables(ColorTable colors, StyleTable styles);

private:
    void publish();
    void installToolkitTheme();

    ThemeMode m_mode = ThemeMode::System;
    bool m_isDark = false;
    ColorTable m_colors;
    StyleTable m_styles;
    QVariantMap m_colorMap;
    ThemeColors* m_colorsObject = nullptr;
    QVariantMap m_styleMap;
    std::function<bool()> m_systemDark;
    // The desktop's preference as the program found it at start.
    bool m_desktopDark = false;
};
