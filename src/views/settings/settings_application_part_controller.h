#pragma once

#include "i18n/setting_item.h"
#include "views/settings/settings_controller.h"

#include <QList>
#include <QVariantList>

// The application section: start with the system, the theme tiles and the interface language.
class SettingsApplicationPartController : public SettingsController
{
    Q_OBJECT
    QML_ELEMENT
    // {label, languageCode, countryCode} per offered locale, in the table's order.
    Q_PROPERTY(QVariantList languageItems READ languageItems CONSTANT)
    Q_PROPERTY(int selectedLanguageIndex READ selectedLanguageIndex NOTIFY selectedLanguageChanged)
    Q_PROPERTY(QString selectedLanguageLabel READ selectedLanguageLabel NOTIFY selectedLanguageChanged)
    // {caption (a catalog key), image} for light, dark and system, in that order.
    Q_PROPERTY(QVariantList themeTiles READ themeTiles CONSTANT)
    // 0 light, 1 dark, 2 system.
    Q_PROPERTY(int selectedTheme READ selectedTheme NOTIFY selectedThemeChanged)
    // The running program's version and build number, "1.2.3+45".
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // Whether usage statistics are sent; on unless the user turned it off.
    Q_PROPERTY(bool shareUsageStatistics READ shareUsageStatistics NOTIFY shareUsageStatisticsChanged)
public:
    explicit SettingsApplicationPartController(QObject* parent = nullptr);

    QVariantList languageItems() const;
    int selectedLanguageIndex() const { return m_selectedLanguage; }
    QString selectedLanguageLabel() const;
    QVariantList themeTiles() const;
    int selectedTheme() const { return m_selectedTheme; }
    QString versionText() const;

    Q_INVOKABLE void updateLanguage(int index);
    Q_INVOKABLE void updateThemeMode(int index);
    Q_INVOKABLE void launchAtStatupChanged(bool value);
    bool shareUsageStatistics() const { return m_shareUsageStatistics; }
    Q_INVOKABLE void setShareUsageStatistics(bool value);

Q_SIGNALS:
    void selectedLanguageChanged();
    void selectedThemeChanged();
    void shareUsageStatisticsChanged();

private:
    QCoro::Task<> applyOpenAtLogin(bool value);

    QList<SettingItem> m_languages;
    int m_selectedLanguage = 0;
    int m_selectedTheme = 0;
    bool m_shareUsageStatistics = true;
};
