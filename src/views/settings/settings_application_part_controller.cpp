#include "views/settings/settings_application_part_controller.h"

#include "base/config/app_config.h"
#include "i18n/languages_locales.h"
#include "model/local/settings.h"
#include "services/database/settings_actions.h"
#include "views/theme/theme_manager.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// A position in this array is the tile index that the view passes in and that m_selectedTheme
// holds. The order must match themeTiles(), and a further mode also needs the loop bound in the
// constructor and the range check in updateThemeMode() raised.
const ThemeMode kTileModes[] = {ThemeMode::Light, ThemeMode::Dark, ThemeMode::System};
} // namespace

SettingsApplicationPartController::SettingsApplicationPartController(QObject* parent)
    : SettingsController(parent), m_languages(LanguagesLocales::getLanguages())
{
    const Settings* s = settings();
    const SettingItem chosen =
        LanguagesLocales::findLanguage(m_languages, s ? s->language.value_or(QString()) : QString(),
                                       s ? s->country.value_or(QString()) : QString());
    m_selectedLanguage = std::max(0, int(m_languages.indexOf(chosen)));
    m_shareUsageStatistics = !s || s->shareUsageStatistics.value_or(true);
    const QString stored = s ? s->thememode.value_or(QString()) : QString();
    for (int i = 0; i < 3; ++i) {
        if (stored == themeModeText(kTileModes[i]))
            m_selectedTheme = i;
    }
}

QVariantList SettingsApplicationPartController::languageItems() const
{
    QVariantList items;
    for (const auto& item : m_languages)
        items.append(QVariantMap{{QStringLiteral("label"), item.label},
                                 {QStringLiteral("languageCode"), item.languageCode},
                                 {QStringLiteral("countryCode"), item.countryCode}});
    return items;
}

QString SettingsApplicationPartController::selectedLanguageLabel() const
{
    // value() returns a default item when the index is out of range, so an empty language list
    // ends in the "English" fallback instead of an invalid access.
    const QString label = m_languages.value(m_selectedLanguage).label;
    return label.isEmpty() ? QStringLiteral("English") : label;
}

QVariantList SettingsApplicationPartController::themeTiles() const
{
    // The captions are keys, so the page translates them and they follow a language change.
    const auto tile = [](const char* caption, const char* image) {
        return QVariantMap{
            {QStringLiteral("caption"), QString::fromLatin1(caption)},
            {QStringLiteral("image"), QStringLiteral("qrc:/assets/images/%1").arg(QLatin1String(image))}};
    };
    return {tile(QT_TRID_NOOP("settings_light"), "light_mode.png"),
            tile(QT_TRID_NOOP("settings_dark"), "dark_mode.png"),
            tile(QT_TRID_NOOP("settings_system"), "system_mode.png")};
}

QString SettingsApplicationPartController::versionText() const
{
    return appVersionText();
}

void SettingsApplicationPartController::updateLanguage(int index)
{
    // Both ends are checked because the index comes from QML, where -1 is the usual value for no
    // selection.
    if (index < 0 || index >= m_languages.size())
        return;
    const SettingItem& item = m_languages[index];
    // Only the signal depends on a real change. Choosing the current language again still rewrites
    // the record, informs the listener and saves.
    if (m_selectedLanguage != index) {
        m_selectedLanguage = index;
        Q_EMIT selectedLanguageChanged();
    }
    if (Settings* s = settings()) {
        s->language = item.languageCode.toLower();
        s->country = item.countryCode;
    }
    if (auto* listener = appearanceListener())
        listener->localeChanged(item.languageCode.toLower(), item.countryCode);
    save();
}

void SettingsApplicationPartController::updateThemeMode(int index)
{
    if (index < 0 || index > 2)
        return;
    // Index 1, for example, picks ThemeMode::Dark, which goes first to the record and then to the
    // theme manager.
    const ThemeMode mode = kTileModes[index];
    ThemeManager& theme = ThemeManager::instance();
    if (Settings* s = settings())
        s->setThemeMode(mode);
    theme.setTheme(mode);
    if (m_selectedTheme != index) {
        m_selectedTheme = index;
        Q_EMIT selectedThemeChanged();
    }
    // The text is taken from the manager after the switch, so what is saved is the mode the
    // manager reports, not merely the one requested. This must therefore stay below setTheme().
    if (Settings* s = settings())
        s->thememode = themeModeText(theme.currentTheme());
    save();
}

void SettingsApplicationPartController::setShareUsageStatistics(bool value)
{
    if (Settings* s = settings())
        s->shareUsageStatistics = value;
    if (m_shareUsageStatistics != value) {
        m_shareUsageStatistics = value;
        Q_EMIT shareUsageStatisticsChanged();
    }
    save();
}

void SettingsApplicationPartController::launchAtStatupChanged(bool value)
{
    // Returns before the system has answered; the outcome reaches the view later through
    // openAtLoginChanged.
    run(applyOpenAtLogin(value), "Changing the start with the session failed");
}

QCoro::Task<> SettingsApplicationPartController::applyOpenAtLogin(bool value)
{
    // The setting follows the system: when the registration is refused, nothing is stored and
    // the switch goes back to where it was.
    QPointer<SettingsApplicationPartController> self(this);
    auto database = services().database;
    const QString program = QCoreApplication::applicationFilePath();
    const bool done = co_await setOpenWithOS(std::move(database), value, program);
    if (!self)
        co_return;
    if (done)
        setOpenAtLogin(value);
    else
        Q_EMIT openAtLoginChanged();
}
