#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Strict reading of one JSON object of the store's replies and of the stored maps. Every
// failure raises FormatError naming the key path ("metadata.albums[0].tracks_count"), so a
// bad reply or a damaged history says where it went wrong.
class JsonFields
{
public:
    using json = nlohmann::ordered_json;

    // Fails unless value is an object; path names it in messages ("" for the top level).
    JsonFields(const json& value, QString path);

    const QString& path() const { return m_path; }
    QString pathOf(const char* key) const;
    static QString elementPath(const QString& arrayPath, std::size_t index);

    // Missing or null gives none; another kind fails. A whole number is a JSON number written
    // without fraction or exponent ("12.0" and "1e2" are not whole).
    std::optional<QString> text(const char* key) const;
    std::optional<qint64> integer(const char* key) const;
    std::optional<int> smallInteger(const char* key) const;
    std::optional<bool> boolean(const char* key) const;

    QString requiredText(const char* key) const;
    int requiredSmallInteger(const char* key) const;

    // Present, not null, and of that kind; else fails.
    const json& requiredObject(const char* key) const;
    const json& requiredArray(const char* key) const;
    // Missing or null gives nullptr; another kind fails.
    const json* optionalArray(const char* key) const;
    const json* optionalObject(const char* key) const;
    // The raw value, or nullptr when the key is missing.
    const json* find(const char* key) const;

    [[noreturn]] void fail(const char* key, const char* what) const;

private:
    const json& m_object;
    QString m_path;
};

// Map-form helpers: none becomes JSON null.
inline nlohmann::ordered_json jsonValue(const std::optional<QString>& v)
{
    return v ? nlohmann::ordered_json(v->toStdString()) : nlohmann::ordered_json(nullptr);
}

template <typename T> nlohmann::ordered_json jsonValue(const std::optional<T>& v)
{
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
