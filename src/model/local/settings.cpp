/*
 * Carries the settings between their fields and JSON, and tells a listener when the theme changes.
 * Writing turns a field without a value into null, and reading turns null or a missing key back
 * into none, while a value of the wrong type stops the whole read with a FormatError. The proxy
 * password takes its own path: the platform protects it on the way out and opens it on the way in.
 */
#include "model/local/settings.h"

#include "base/bounded_json.h"
#include "base/errors.h"
#include "base/logging/logger.h"
#include "platform/platform.h"

using json = nlohmann::ordered_json;

const QString Settings::defaultDirectoryStructure =
    QStringLiteral("#artist_name#|/|#album_title#|/|#track_disc#|/|");
const QString Settings::defaultFileStructure =
    QStringLiteral("#track_number#|-|#track_work#|:|#track_title#| |(|#track_version#|)|");

namespace {

template <typename T> json toJsonValue(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    // QString is no type the JSON library knows, so it goes in as UTF-8; numbers and booleans go
    // in as they are.
    if constexpr (std::is_same_v<T, QString>)
        return value->toStdString();
    else
        return *value;
}

// Does not return, so the readers below can go straight on to the conversion after their type
// check.
[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw FormatError(
        QStringLiteral("settings.%1 must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

void read(const json& map, const char* key, std::optional<QString>& out)
{
    auto it = map.find(key);
    // Missing and null are alike. The reset also drops whatever value the field started with, so a
    // default does not survive reading a file that lacks the key.
    if (it == map.end() || it->is_null())
        return out.reset();
    if (!it->is_string())
        wrongType(key, "a string");
    out = QString::fromStdString(it->get<std::string>());
}

void read(const json& map, const char* key, std::optional<bool>& out)
{
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return out.reset();
    if (!it->is_boolean())
        wrongType(key, "true or false");
    out = it->get<bool>();
}

void read(const json& map, const char* key, std::optional<int>& out)
{
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return out.reset();
    // A number written with a fraction is refused even when it is whole, such as 4.0.
    if (!it->is_number_integer())
        wrongType(key, "a whole number");
    // Read in 64 bits and checked before narrowing: 3000000000 is refused here, where a plain
    // conversion to int would give a different number.
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        wrongType(key, "a whole number in range");
    out = int(v);
}

} // namespace

json Settings::toMap() const
{
    // The map keeps insertion order, so the order of these lines is the order of the keys in the
    // stored text.
    json map = json::object();
    map["settingsVersion"] = toJsonValue(settingsVersion);
    map["openWithOS"] = toJsonValue(openWithOS);
    map["thememode"] = toJsonValue(thememode);
    map["language"] = toJsonValue(language);
    map["country"] = toJsonValue(country);
    map["defaultAudioFormat"] = toJsonValue(defaultAudioFormat);
    map["storageLocation"] = toJsonValue(storageLocation);
    map["directoryStructure"] = toJsonValue(directoryStructure);
    map["fileStructure"] = toJsonValue(fileStructure);
    map["simultaneousDownload"] = toJsonValue(simultaneousDownload);
    map["bandwidthLimit"] = toJsonValue(bandwidthLimit);
    map["useProxy"] = toJsonValue(useProxy);
    map["proxyAddress"] = toJsonValue(proxyAddress);
    map["proxyPort"] = toJsonValue(proxyPort);
    map["proxyType"] = toJsonValue(proxyType);
    map["proxyUsername"] = toJsonValue(proxyUsername);
    // An empty password has nothing to hide; anything else is stored protected only.
    if (proxyPassword && !proxyPassword->isEmpty()) {
        const QString protectedText = Platform::current().protectSecret(*proxyPassword);
        if (protectedText.isEmpty())
            getLogger(QStringLiteral("DatabaseService"))
                .warning(QStringLiteral("Proxy password could not be protected; not stored"));
        // After a failed protection this is an empty text: the password is lost to the next start,
        // but its clear form does not reach the map.
        map["proxyPassword"] = protectedText.toStdString();
    } else {
        // Keeps none and empty apart: null for the one, "" for the other.
        map["proxyPassword"] = toJsonValue(proxyPassword);
    }
    map["coverDownload"] = toJsonValue(coverDownload);
    map["goodiesDownload"] = toJsonValue(goodiesDownload);
    map["isFirstLaunch"] = toJsonValue(isFirstLaunch);
    map["lastToken"] = toJsonValue(lastToken);
    map["simultaneousConversion"] = toJsonValue(simultaneousConversion);
    map["shareUsageStatistics"] = toJsonValue(shareUsageStatistics);
    map["loudnessTags"] = toJsonValue(loudnessTags);
    return map;
}

QString Settings::toJson() const
{
    return QString::fromStdString(toMap().dump());
}

// The first field of a wrong type throws, so the caller gets either complete settings or none, not
// a half-filled object.
Settings Settings::fromMap(const json& map)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("settings must be a JSON object"));
    Settings s;
    read(map, "settingsVersion", s.settingsVersion);
    read(map, "openWithOS", s.openWithOS);
    read(map, "thememode", s.thememode);
    read(map, "language", s.language);
    read(map, "country", s.country);
    read(map, "defaultAudioFormat", s.defaultAudioFormat);
    read(map, "storageLocation", s.storageLocation);
    read(map, "directoryStructure", s.directoryStructure);
    read(map, "fileStructure", s.fileStructure);
    read(map, "simultaneousDownload", s.simultaneousDownload);
    read(map, "bandwidthLimit", s.bandwidthLimit);
    read(map, "useProxy", s.useProxy);
    read(map, "proxyAddress", s.proxyAddress);
    read(map, "proxyPort", s.proxyPort);
    read(map, "proxyType", s.proxyType);
    read(map, "proxyUsername", s.proxyUsername);
    read(map, "proxyPassword", s.proxyPassword);
    // Text that the platform does not recognise as protected is taken as it stands, and the next
    // toMap protects it.
    if (s.proxyPassword && Platform::current().isProtectedSecret(*s.proxyPassword)) {
        auto clear = Platform::current().unprotectSecret(*s.proxyPassword);
        if (!clear)
            getLogger(QStringLiteral("DatabaseService"))
                .warning(QStringLiteral("Stored proxy password cannot be read back; it is dropped"));
        // An unreadable secret becomes an empty text, not none, and the other settings still load.
        s.proxyPassword = clear.value_or(QString());
    }
    read(map, "coverDownload", s.coverDownload);
    read(map, "goodiesDownload", s.goodiesDownload);
    read(map, "isFirstLaunch", s.isFirstLaunch);
    read(map, "lastToken", s.lastToken);
    read(map, "simultaneousConversion", s.simultaneousConversion);
    read(map, "shareUsageStatistics", s.shareUsageStatistics);
    read(map, "loudnessTags", s.loudnessTags);
    return s;
}

Settings Settings::fromJson(const QString& text)
{
    // Malformed text comes back as a discarded value, which is turned into a FormatError here, so
    // callers have one error type to handle for bad text and bad fields.
    json map = parseBoundedJson(text.toStdString());
    if (map.is_discarded())
        throw FormatError(QStringLiteral("settings are not JSON text"));
    return fromMap(map);
}

ThemeMode Settings::getThemeMode() const
{
    // No stored theme means light, whereas an unknown text falls through to the system theme at
    // the end.
    if (!thememode)
        return ThemeMode::Light;
    for (ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
        // Compares against the texts that setThemeMode writes, so the spelling of each mode lives
        // in themeModeText alone.
        if (themeModeText(mode) == *thememode)
            return mode;
    }
    return ThemeMode::System; // the program writes only the three forms; follow the system otherwise
}

void Settings::setThemeMode(ThemeMode mode)
{
    // The field is set before the listener is told, so a listener that reads these settings
    // already sees the new mode.
    thememode = themeModeText(mode);
    if (auto listener = appearanceListener())
        listener->themeModeChanged(mode);
}

namespace {
// A plain pointer that is not owned and has no lock: whoever registers a listener must keep it
// alive until it is replaced or cleared.
AppearanceListener* g_appearance = nullptr;
}

// There is one place for a listener, so a new one replaces the former; null unregisters it.
void setAppearanceListener(AppearanceListener* listener)
{
    g_appearance = listener;
}

// Null until a listener is registered, so callers must test the result as setThemeMode does.
AppearanceListener* appearanceListener()
{
    return g_appearance;
}
