/*
 * Reads typed values from one JSON object and turns a mismatch into a FormatError that names the
 * key path. The readers look a key up through find(), directly or by way of another reader, and
 * check its kind before converting. The object is held by reference, and returned references and
 * pointers lead into it, so the JSON value must outlive both the reader and its results.
 */
#include "base/json_fields.h"

#include "base/errors.h"

#include <limits>

using json = nlohmann::ordered_json;

JsonFields::JsonFields(const json& value, QString path) : m_object(value), m_path(std::move(path))
{
    if (!value.is_object())
        throw FormatError(
            QStringLiteral("%1 must be an object").arg(m_path.isEmpty() ? QStringLiteral("value") : m_path));
}

QString JsonFields::pathOf(const char* key) const
{
    const QString k = QString::fromUtf8(key);
    return m_path.isEmpty() ? k : m_path + QLatin1Char('.') + k;
}

// Element 0 of "metadata.albums" gives "metadata.albums[0]", which can serve as the path of a
// reader for that element.
QString JsonFields::elementPath(const QString& arrayPath, std::size_t index)
{
    return QStringLiteral("%1[%2]").arg(arrayPath).arg(index);
}

// Callers count on this not returning: they dereference a pointer or optional right after the
// check that calls it.
void JsonFields::fail(const char* key, const char* what) const
{
    throw FormatError(QStringLiteral("%1 %2").arg(pathOf(key), QLatin1String(what)));
}

// A key whose value is null is found, not missing; the typed readers test for null themselves.
const json* JsonFields::find(const char* key) const
{
    auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
}

std::optional<QString> JsonFields::text(const char* key) const
{
    const json* v = find(key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        fail(key, "must be a string");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> JsonFields::integer(const char* key) const
{
    const json* v = find(key);
    if (!v || v->is_null())
        return std::nullopt;
    // Tested first because is_number_integer() is also true for unsigned numbers. Without the
    // range check, 9223372036854775808 would turn negative in the conversion.
    if (v->is_number_unsigned()) {
        if (v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(key, "is out of range");
        return qint64(v->get<std::uint64_t>());
    }
    if (!v->is_number_integer())
        fail(key, "must be a whole number");
    return qint64(v->get<std::int64_t>());
}

std::optional<int> JsonFields::smallInteger(const char* key) const
{
    const auto v = integer(key);
    if (!v)
        return std::nullopt;
    // Compared while still 64 bits wide: 3000000000 passes integer() but fails here instead of
    // being cut down to another number.
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        fail(key, "is out of range");
    return int(*v);
}

std::optional<bool> JsonFields::boolean(const char* key) const
{
    const json* v = find(key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "must be true or false");
    return v->get<bool>();
}

QString JsonFields::requiredText(const char* key) const
{
    // text() has already refused other kinds, so none means missing or null, and both are reported
    // as missing.
    auto v = text(key);
    if (!v)
        fail(key, "is missing");
    return *v;
}

int JsonFields::requiredSmallInteger(const char* key) const
{
    auto v = smallInteger(key);
    if (!v)
        fail(key, "is missing");
    return *v;
}

const json& JsonFields::requiredObject(const char* key) const
{
    const json* v = find(key);
    if (!v || v->is_null())
        fail(key, "is missing");
    if (!v->is_object())
        fail(key, "must be an object");
    return *v;
}

const json& JsonFields::requiredArray(const char* key) const
{
    const json* v = find(key);
    if (!v || v->is_null())
        fail(key, "is missing");
    if (!v->is_array())
        fail(key, "must be an array");
    return *v;
}

// An empty array gives a valid pointer, which keeps it apart from an absent one.
const json* JsonFields::optionalArray(const char* key) const
{
    const json* v = find(key);
    if (!v || v->is_null())
        return nullptr;
    if (!v->is_array())
        fail(key, "must be an array");
    return v;
}

const json* JsonFields::optionalObject(const char* key) const
{
    const json* v = find(key);
    if (!v || v->is_null())
        return nullptr;
    if (!v->is_object())
        fail(key, "must be an object");
    return v;
}
