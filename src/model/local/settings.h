#pragma once

#include "model/local/theme_mode.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The user's preferences. Every field may be unset; the stored map holds the 23 keys in
// declaration order, unset ones as null. This is a stored format: keep names and order.
struct Settings
{
    std::optional<int> settingsVersion;
    std::optional<bool> openWithOS;
    std::optional<QString> thememode;
    std::optional<QString> language;
    std::optional<QString> country;
    std::optional<QString> defaultAudioFormat;
    std::optional<QString> storageLocation;
    std::optional<QString> directoryStructure;
    std::optional<QString> fileStructure;
    std::optional<int> simultaneousDownload;
    std::optional<QString> bandwidthLimit;
    std::optional<bool> useProxy;
    std::optional<QString> proxyAddress;
    std::optional<QString> proxyPort;
    std::optional<QString> proxyType;
    std::optional<QString> proxyUsername;
    std::optional<QString> proxyPassword; // clear text in memory; protected in the map
    std::optional<bool> coverDownload;
    std::optional<bool> goodiesDownload;
    std::optional<bool> isFirstLaunch;
    std::optional<QString> lastToken;
    std::optional<int> simultaneousConversion; // unset: one conversion per processor core
    std::optional<bool> shareUsageStatistics;  // unset: on
    std::optional<bool> loudnessTags;          // write loudness (ReplayGain) tags; unset: no

    static const QString defaultDirectoryStructure;
    static const QString defaultFileStructure;

    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    // Fails with FormatError naming the key whose value has the wrong type.
    static Settings fromMap(const nlohmann::ordered_json& map);
    static Settings fromJson(const QString& text);

    ThemeMode getThemeMode() const;
    // Sets the field; the application's theme follows through ThemeModeListener. Does not save.
    void setThemeMode(ThemeMode mode);

    bool operator==(const Settings&) const = default;
};

// Told when the theme mode or the interface locale of the settings should take effect;
// the interface installs its own.
class AppearanceListener
{
public:
    virtual ~AppearanceListener() = default;
    virtual void themeModeChanged(ThemeMode mode) = 0;
    virtual void localeChanged(const QString& language, const QString& country) = 0;
};

void setAppearanceListener(AppearanceListener* listener);
AppearanceListener* appearanceListener();
