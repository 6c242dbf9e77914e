/*
 * Packs the album texts of the queue into nested JSON strings and unpacks them again. The two
 * directions use the field differently: what fromAlbumTexts returns must go through toJson, and
 * only that whole text, put into the field of another History, can be read by toAlbumTexts.
 */
#include "model/local/history.h"

#include "core/bounded_json.h"
#include "core/errors.h"

using json = nlohmann::ordered_json;

History History::fromAlbumTexts(const QStringList& albumTexts)
{
    json array = json::array();
    for (const QString& text : albumTexts)
        array.push_back(text.toStdString());
    History h;
    h.albums = QString::fromStdString(array.dump());
    return h;
}

json History::toMap() const
{
    json map = json::object();
    map["albums"] = albums ? json(albums->toStdString()) : json(nullptr);
    return map;
}

QString History::toJson() const
{
    return QString::fromStdString(toMap().dump());
}

QStringList History::toAlbumTexts() const
{
    if (!albums)
        return {};
    // The outer level: an unset field, a null document and a missing or null key all mean an empty
    // queue, while any other wrong shape throws.
    const json outer = parseBoundedJson(albums->toStdString());
    if (outer.is_discarded())
        throw FormatError(QStringLiteral("history is not JSON text"));
    if (outer.is_null())
        return {};
    if (!outer.is_object())
        throw FormatError(QStringLiteral("history must be a JSON object"));
    auto entry = outer.find("albums");
    if (entry == outer.end() || entry->is_null())
        return {};
    if (!entry->is_string())
        throw FormatError(QStringLiteral("history.albums must be a string"));
    const json array = parseBoundedJson(entry->get<std::string>());
    // Text that fails to parse is no array either, so this one check covers both cases.
    if (!array.is_array())
        throw FormatError(QStringLiteral("history.albums must hold a JSON array"));
    QStringList texts;
    int index = 0;
    for (const auto& element : array) {
        if (!element.is_string())
            throw FormatError(QStringLiteral("history.albums[%1] must be a string").arg(index));
        texts.append(QString::fromStdString(element.get<std::string>()));
        ++index;
    }
    return texts;
}
