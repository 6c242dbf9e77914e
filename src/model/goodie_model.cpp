/*
 * Builds a queue entry from a store record and carries it to and from the JSON of the stored
 * history. Writing and reading mirror each other key by key, so a key must change on both sides
 * together. The text forms only wrap the map forms.
 */
#include "model/goodie_model.h"

#include "base/bounded_json.h"
#include "base/errors.h"
#include "base/json_fields.h"

using json = nlohmann::ordered_json;

GoodieModel GoodieModel::fromGoodie(const Goodie& goodie)
{
    // Size and state keep their defaults here: an empty text and idle.
    GoodieModel g;
    g.id = goodie.id;
    g.fileFormatId = goodie.fileFormatId;
    g.name = goodie.name;
    g.description = goodie.description;
    g.url = goodie.url;
    g.originalUrl = goodie.originalUrl;
    return g;
}

json GoodieModel::toMap() const
{
    json m = json::object();
    m["id"] = jsonValue(id);
    m["fileFormatId"] = jsonValue(fileFormatId);
    m["name"] = jsonValue(name);
    m["description"] = jsonValue(description);
    m["url"] = jsonValue(url);
    m["originalUrl"] = jsonValue(originalUrl);
    m["size"] = jsonValue(size);
    m["currentState"] = productStateText(currentState).toStdString();
    return m;
}

QString GoodieModel::toJson() const
{
    return QString::fromStdString(toMap().dump());
}

GoodieModel GoodieModel::fromMap(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    GoodieModel g;
    g.id = f.integer("id");
    g.fileFormatId = f.integer("fileFormatId");
    g.name = f.text("name");
    g.description = f.text("description");
    g.url = f.text("url");
    g.originalUrl = f.text("originalUrl");
    g.size = f.text("size");
    // The state is the one field read as required; its path goes along so that an unknown word can
    // be reported by place.
    g.currentState = productStateFromText(f.requiredText("currentState"), f.pathOf("currentState"));
    return g;
}

GoodieModel GoodieModel::fromJson(const QString& text)
{
    const json map = parseBoundedJson(text.toStdString());
    if (map.is_discarded())
        throw FormatError(QStringLiteral("goodie text is not JSON"));
    return fromMap(map);
}
