/*
 * Turns album texts into the nested JSON of the stored history and back. Reading goes through
 * readHistoryText, which unwraps the outer object and checks the array inside. Writing to the
 * store goes through the two value classes, which join escaped album parts between a fixed head
 * and tail instead of building the whole document and escaping it again.
 */
#include "model/local/history.h"

#include "base/errors.h"
#include "base/json_text.h"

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

// Expects `albums` to be the whole history text, as toJson gives it; the bare array that
// fromAlbumTexts leaves there is not an object and is refused.
QStringList History::toAlbumTexts() const
{
    QStringList texts;
    if (!albums)
        return texts;
    if (const auto array = readHistoryText(paddedCopy(albums->toStdString()))) {
        for (const JsonItem& album : array->items())
            texts.append(QString::fromUtf8(album.text.data(), qsizetype(album.text.size())));
    }
    return texts;
}

std::shared_ptr<const JsonArray> readHistoryText(const std::string& stored)
{
    std::optional<std::string> array;
    std::optional<QString> error;
    const bool object = readJsonObject(stored, [&](std::vector<JsonItem>& members) {
        // As the JSON parser reads a repeated key: the last one counts.
        for (const JsonItem& member : members) {
            if (member.key != "albums")
                continue;
            // Forgets what an earlier "albums" key gave, its error included:
            // {"albums":1,"albums":"[]"} reads as an empty array, and a final null as no history.
            array.reset();
            error.reset();
            if (member.isString)
                array = paddedCopy(member.text);
            else if (member.text != "null")
                error = QStringLiteral("history.albums must be a string");
        }
    });
    if (!object) {
        if (QByteArray::fromRawData(stored.data(), qsizetype(stored.size())).trimmed() == "null")
            return nullptr;
        throw FormatError(QStringLiteral("history must be a JSON object"));
    }
    if (error)
        throw FormatError(*error);
    if (!array)
        return nullptr;
    auto albums = JsonArray::parse(std::move(*array));
    if (!albums)
        throw FormatError(QStringLiteral("history.albums must hold a JSON array"));
    for (std::size_t i = 0; i < albums->items().size(); ++i) {
        if (!albums->items()[i].isString)
            throw FormatError(QStringLiteral("history.albums[%1] must be a string").arg(i));
    }
    return albums;
}

std::string albumPart(std::string_view text)
{
    std::string element;
    element.reserve(text.size() + text.size() / 8 + 2);
    element += '"';
    appendJsonEscaped(element, text);
    element += '"';
    // Two more rounds of escaping, for the history text and for the file. A quote inside the album
    // ends up behind seven backslashes, the quotes around the element behind three.
    return jsonEscaped(element, 2);
}

std::shared_ptr<const AlbumText> AlbumText::fromText(std::string text)
{
    auto album = std::make_shared<AlbumText>();
    album->m_text = std::move(text);
    return album;
}

std::shared_ptr<const AlbumText> AlbumText::fromRead(std::string_view text)
{
    auto album = std::make_shared<AlbumText>();
    album->m_text = std::string(text);
    // Makes the part before the object is shared, so a later write finds it ready.
    album->part();
    return album;
}

const std::string& AlbumText::part() const
{
    // Several threads may ask at once; one makes the part and the others wait for it. Should that
    // throw, the text is still there and the next call tries again.
    std::call_once(m_once, [this] {
        m_part = albumPart(m_text);
        // Swapping with an empty string gives the memory back. From here on only m_part holds the
        // album, so nothing may read m_text.
        std::string().swap(m_text);
    });
    return m_part;
}

void ReadHistoryValue::appendLiteral(StoreSink& out) const
{
    // The head is already in file form: the outer quote opens the string in the file, the escaped
    // ones belong to the history text inside it.
    out.append(R"("{\"albums\":\"[)");
    const auto& albums = m_albums->items();
    for (std::size_t i = 0; i < albums.size(); ++i) {
        if (i > 0)
            out.append(",");
        // Parts are made one at a time and dropped after being appended, unlike in HistoryValue,
        // which keeps them for the next write.
        out.append(albumPart(albums[i].text));
    }
    out.append(R"(]\"}")");
}

void HistoryValue::appendLiteral(StoreSink& out) const
{
    out.append(R"("{\"albums\":\"[)");
    for (std::size_t i = 0; i < m_albums.size(); ++i) {
        if (i > 0)
            out.append(",");
        out.append(m_albums[i]->part());
    }
    out.append(R"(]\"}")");
}
