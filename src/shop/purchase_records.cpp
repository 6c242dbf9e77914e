/*
 * Converts the store's purchase reply from JSON into records and the records back into JSON.
 * Token::fromJson() is the root: it descends through Metadata, Album and Track to the small
 * records and hands each one the path of its place, so that an error raised deep down can name the
 * full key path. The first FormatError leaves all levels at once, so a caller gets a whole tree or
 * none. The toJson() side walks the same tree with the same keys.
 */
#include "shop/purchase_records.h"

#include "base/errors.h"
#include "base/json_fields.h"

using json = nlohmann::ordered_json;

namespace {

// The caller has already looked the array up; `key` serves only to build the element paths. One
// bad element throws and drops the records read before it.
template <typename R> std::vector<R> readRecords(const JsonFields& fields, const json& array, const char* key)
{
    std::vector<R> records;
    records.reserve(array.size());
    const QString arrayPath = fields.pathOf(key);
    for (std::size_t i = 0; i < array.size(); ++i)
        records.push_back(R::fromJson(array[i], JsonFields::elementPath(arrayPath, i)));
    return records;
}

template <typename R> json writeRecords(const std::vector<R>& records)
{
    // Starts as an array, because a default JSON value is null and an empty list would then be
    // written as null instead of [].
    json array = json::array();
    for (const R& r : records)
        array.push_back(r.toJson());
    return array;
}

// The text form of any JSON value: a string as itself, everything else as its JSON text.
QString anyAsText(const json* value)
{
    // An absent key and an explicit null give the same text, so the two cannot be told apart
    // afterwards.
    if (!value || value->is_null())
        return QStringLiteral("null");
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    // The JSON text is compact: 42 becomes 42, and {"a": 1} becomes {"a":1}.
    return QString::fromStdString(value->dump());
}

} // namespace

Image Image::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    // The braces fill the members in declaration order, and all three are optional texts, so a
    // swapped pair would still compile. They are also evaluated left to right, so the first faulty
    // key is the one reported.
    return {f.text("large"), f.text("small"), f.text("thumbnail")};
}

json Image::toJson() const
{
    // An ordered JSON object keeps its keys in the order of assignment: moving one of these lines
    // changes the stored format.
    json m = json::object();
    m["large"] = jsonValue(large);
    m["small"] = jsonValue(small);
    m["thumbnail"] = jsonValue(thumbnail);
    return m;
}

Composer Composer::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    return {f.text("name")};
}

json Composer::toJson() const
{
    json m = json::object();
    m["name"] = jsonValue(name);
    return m;
}

Genre Genre::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    // The ids start empty and are appended below. The parameter `path` is the place in the reply,
    // not the member of the same name.
    Genre g{f.integer("id"), f.text("name"), f.text("slug"), {}};
    const json& ids = f.requiredArray("path");
    const QString idsPath = f.pathOf("path");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const json& id = ids[i];
        // The parser stores non-negative numbers as unsigned, so the upper bound must be checked
        // before the cast: 9223372036854775807 is taken, while 9223372036854775808 would turn
        // negative and is refused.
        if (id.is_number_unsigned() &&
            id.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            g.path.push_back(qint64(id.get<std::uint64_t>()));
        else if (id.is_number_integer() && !id.is_number_unsigned())
            g.path.push_back(id.get<std::int64_t>());
        else
            throw FormatError(
                QStringLiteral("%1 must be a whole number").arg(JsonFields::elementPath(idsPath, i)));
    }
    return g;
}

json Genre::toJson() const
{
    json m = json::object();
    m["id"] = jsonValue(id);
    m["name"] = jsonValue(name);
    m["slug"] = jsonValue(slug);
    // Here `path` is the member; without ids it is written as [], which fromJson() needs because
    // the key is required.
    m["path"] = path;
    return m;
}

Goodie Goodie::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    // The order must follow the declaration: the two ids are both optional integers, and the
    // compiler would accept them exchanged.
    return {f.integer("id"), f.integer("file_format_id"), f.text("name"), f.text("description"),
            f.text("url"),   f.text("original_url")};
}

json Goodie::toJson() const
{
    json m = json::object();
    m["id"] = jsonValue(id);
    m["file_format_id"] = jsonValue(fileFormatId);
    m["name"] = jsonValue(name);
    m["description"] = jsonValue(description);
    m["url"] = jsonValue(url);
    m["original_url"] = jsonValue(originalUrl);
    return m;
}

Album Album::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    Album a;
    a.id = f.text("id");
    a.upc = f.text("upc");
    a.title = f.text("title");
    a.version = f.text("version");
    a.releasedAt = f.integer("released_at");
    a.tracksCount = f.integer("tracks_count");
    a.zavroId = f.integer("zavro_id");
    // The nested parts must be present with the right JSON type, whereas the plain fields above
    // may be none.
    a.image = Image::fromJson(f.requiredObject("image"), f.pathOf("image"));
    a.artists = readRecords<Composer>(f, f.requiredArray("artists"), "artists");
    a.genre = Genre::fromJson(f.requiredObject("genre"), f.pathOf("genre"));
    a.goodies = readRecords<Goodie>(f, f.requiredArray("goodies"), "goodies");
    return a;
}

json Album::toJson() const
{
    json m = json::object();
    m["id"] = jsonValue(id);
    m["upc"] = jsonValue(upc);
    m["title"] = jsonValue(title);
    m["version"] = jsonValue(version);
    m["released_at"] = jsonValue(releasedAt);
    m["tracks_count"] = jsonValue(tracksCount);
    m["zavro_id"] = jsonValue(zavroId);
    m["image"] = image.toJson();
    m["artists"] = writeRecords(artists);
    m["genre"] = genre.toJson();
    m["goodies"] = writeRecords(goodies);
    return m;
}

TrackAlbum TrackAlbum::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    return {f.text("id"), f.integer("zavro_id")};
}

json TrackAlbum::toJson() const
{
    json m = json::object();
    m["id"] = jsonValue(id);
    m["zavro_id"] = jsonValue(zavroId);
    return m;
}

Track Track::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    Track t;
    t.id = f.integer("id");
    t.isrc = f.text("isrc");
    t.title = f.text("title");
    t.version = f.text("version");
    t.work = f.text("work");
    t.trackDisc = f.integer("track_disc");
    t.trackPosition = f.integer("track_position");
    t.album = TrackAlbum::fromJson(f.requiredObject("album"), f.pathOf("album"));
    t.composer = Composer::fromJson(f.requiredObject("composer"), f.pathOf("composer"));
    t.performer = Composer::fromJson(f.requiredObject("performer"), f.pathOf("performer"));
    t.copyright = f.text("copyright");
    // Absent means no genre; a present key must hold an object (null included in the failure).
    if (f.find("genre"))
        t.genre = Genre::fromJson(f.requiredObject("genre"), f.pathOf("genre"));
    t.uits = f.text("uits");
    return t;
}

json Track::toJson() const
{
    json m = json::object();
    m["id"] = jsonValue(id);
    m["isrc"] = jsonValue(isrc);
    m["title"] = jsonValue(title);
    m["version"] = jsonValue(version);
    m["work"] = jsonValue(work);
    m["track_disc"] = jsonValue(trackDisc);
    m["track_position"] = jsonValue(trackPosition);
    m["album"] = album.toJson();
    m["composer"] = composer.toJson();
    m["performer"] = performer.toJson();
    m["copyright"] = jsonValue(copyright);
    // The key is left out when there is no genre. Writing null instead would make fromJson()
    // refuse the track on the way back.
    if (genre)
        m["genre"] = genre->toJson();
    m["uits"] = jsonValue(uits);
    return m;
}

Audio Audio::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    // Four optional texts follow the number, so their order here has to match the declaration
    // exactly.
    return {f.integer("track_id"), f.text("purchase_offer"), f.text("mime_type"), f.text("url"),
            f.text("track_token")};
}

json Audio::toJson() const
{
    json m = json::object();
    m["track_id"] = jsonValue(trackId);
    m["purchase_offer"] = jsonValue(purchaseOffer);
    m["mime_type"] = jsonValue(mimeType);
    m["url"] = jsonValue(url);
    m["track_token"] = jsonValue(trackToken);
    return m;
}

Purchase Purchase::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    Purchase p;
    p.channelCount = f.integer("channel_count");
    p.type = f.text("type");
    p.offer = f.text("offer");
    p.samplingRate = f.integer("sampling_rate");
    p.bitDepth = f.integer("bit_depth");
    // This field takes any type, so it bypasses the typed readers and cannot raise an error.
    p.id = anyAsText(f.find("id"));
    return p;
}

json Purchase::toJson() const
{
    json m = json::object();
    m["channel_count"] = jsonValue(channelCount);
    m["type"] = jsonValue(type);
    m["offer"] = jsonValue(offer);
    m["sampling_rate"] = jsonValue(samplingRate);
    m["bit_depth"] = jsonValue(bitDepth);
    // Written as a string whatever it was: a numeric 42 is read as the text 42, goes out as "42"
    // and reads back as the same text, so the records stay equal although the JSON type changed.
    m["id"] = id.toStdString();
    return m;
}

Metadata Metadata::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    Metadata m;
    // The element's index becomes part of the path: an error in the third album names a place
    // under albums[2].
    m.albums = readRecords<Album>(f, f.requiredArray("albums"), "albums");
    m.tracks = readRecords<Track>(f, f.requiredArray("tracks"), "tracks");
    return m;
}

json Metadata::toJson() const
{
    json m = json::object();
    m["albums"] = writeRecords(albums);
    m["tracks"] = writeRecords(tracks);
    return m;
}

Token Token::fromJson(const json& map, const QString& path)
{
    const JsonFields f(map, path);
    Token t;
    t.purchaseToken = f.text("purchase_token");
    t.status = f.text("status");
    t.purchase = readRecords<Purchase>(f, f.requiredArray("purchase"), "purchase");
    t.metadata = Metadata::fromJson(f.requiredObject("metadata"), f.pathOf("metadata"));
    t.audios = readRecords<Audio>(f, f.requiredArray("audios"), "audios");
    return t;
}

json Token::toJson() const
{
    json m = json::object();
    m["purchase_token"] = jsonValue(purchaseToken);
    m["status"] = jsonValue(status);
    m["purchase"] = writeRecords(purchase);
    m["metadata"] = metadata.toJson();
    m["audios"] = writeRecords(audios);
    return m;
}
