/*
 * Builds an album's model from store data and converts it to and from JSON. create() fills a
 * fresh, idle model but adds no tracks. toMap() and fromMap() have to agree on key names and on
 * which keys may be absent, so a field added to one needs its counterpart in the other. The path
 * methods derive their results from the output or download folder and return nothing while that
 * folder is unset.
 */
#include "model/album_model.h"

#include "base/bounded_json.h"
#include "base/errors.h"
#include "base/json_fields.h"
#include "model/file_utils.h"
#include "model/quality_text.h"

#include <QDateTime>

using json = nlohmann::ordered_json;

AlbumModel AlbumModel::create(const Album& album, int cdCount, const std::optional<QString>& format,
                              const std::optional<QString>& baseFolder, const std::vector<Goodie>& goodies,
                              const std::optional<Purchase>& purchase, const Clock& clock)
{
    // Read once, so that the id and the preorder test rest on the same moment.
    const qint64 nowMs = clock.nowMillis();
    const QString storeId = album.id.value_or(QStringLiteral("null"));
    AlbumModel a;
    // Store id 42 at 1700000000000 ms gives "421700000000000". Adding the same album at another
    // moment thus gives another id, while zavroId stays the same.
    a.id = storeId + QString::number(nowMs);
    a.zavroId = storeId;
    a.version = album.version;
    a.originalTitle = album.title;
    a.title = album.title.value_or(QString());
    // "Blue" in the version "Live" is shown as "Blue (Live)"; originalTitle keeps the text without
    // the addition.
    if (album.version)
        a.title += QStringLiteral(" (") + *album.version + QLatin1Char(')');

    // Artists without a name are skipped and repeated names kept once, in order of first
    // appearance: A, B, A becomes "A, B". With no names at all the artist is an empty string, not
    // an unset value.
    QStringList names;
    for (const Composer& artist : album.artists) {
        if (artist.name && !names.contains(*artist.name))
            names.append(*artist.name);
    }
    a.artist = names.join(QStringLiteral(", "));

    a.cover = album.image.large;
    a.type = QStringLiteral("TRACK");
    a.size = QStringLiteral("-");
    a.trackCount = album.tracksCount;
    a.genre = album.genre.name;
    a.cdCount = cdCount;
    a.baseFolder = baseFolder;
    a.format = format;
    a.selectedFormat = format;

    if (album.releasedAt) {
        // releasedAt counts seconds and the clock milliseconds: 1700000000 becomes 1700000000000.
        // Only the year in local time is kept as text, so the preorder test must use the full time
        // here.
        const qint64 releaseMs = *album.releasedAt * 1000;
        a.releaseDate =
            QString::number(QDateTime::fromMSecsSinceEpoch(releaseMs, Qt::LocalTime).date().year());
        // A release at exactly the current millisecond is no longer a preorder.
        a.isPreorder = releaseMs > nowMs;
    } else {
        // An album without a date is treated as not yet released, and its year is an empty string.
        a.releaseDate = QString();
        a.isPreorder = true;
    }

    for (const Goodie& goodie : goodies)
        a.goodies.push_back(std::make_shared<GoodieModel>(GoodieModel::fromGoodie(goodie)));
    // Without a purchase both values stay unset, and quality() passes them on that way.
    if (purchase) {
        a.bitDepth = purchase->bitDepth;
        a.samplingRate = purchase->samplingRate;
    }
    a.albumData = album;
    a.currentState = ProductState::idle;
    a.isExpanded = false;
    return a;
}

std::vector<std::shared_ptr<TrackModel>> AlbumModel::getCdTracks(qint64 disc) const
{
    // The result shares its tracks with the album, so changing one changes the album's too. Their
    // order is kept, and a disc number no track has gives an empty vector.
    std::vector<std::shared_ptr<TrackModel>> result;
    for (const auto& track : tracks) {
        if (track->trackDisc == disc)
            result.push_back(track);
    }
    return result;
}

QString AlbumModel::quality() const
{
    return qualityText(bitDepth, samplingRate, true);
}

std::optional<QString> AlbumModel::coverPath() const
{
    // A folder alone is not enough: without a cover there is no picture to place in it.
    if (!outputFolder || !cover)
        return std::nullopt;
    return toSlashes(joinPath(*outputFolder, QStringLiteral("folder.jpg")));
}

std::optional<QString> AlbumModel::coverTmpPath() const
{
    if (!downloadFolder || !cover)
        return std::nullopt;
    // Has the same file name as coverPath(), so the two locations differ only in their folder.
    return toSlashes(joinPath(*downloadFolder, QStringLiteral("folder.jpg")));
}

std::optional<QString> AlbumModel::goodiesFolder() const
{
    // Depends on the folder only; a path is returned even when the album has no goodies.
    if (!outputFolder)
        return std::nullopt;
    return toSlashes(joinPath(*outputFolder, QStringLiteral("goodies")));
}

json AlbumModel::toMap() const
{
    // ordered_json keeps insertion order, so these assignments also fix the order of keys in the
    // text.
    json m = json::object();
    m["id"] = id.toStdString();
    m["zavroId"] = zavroId.toStdString();
    m["title"] = title.toStdString();
    m["originalTitle"] = jsonValue(originalTitle);
    m["version"] = jsonValue(version);
    m["artist"] = jsonValue(artist);
    m["cover"] = jsonValue(cover);
    m["type"] = jsonValue(type);
    m["size"] = jsonValue(size);
    m["trackCount"] = jsonValue(trackCount);
    m["cdCount"] = cdCount;
    m["releaseDate"] = jsonValue(releaseDate);
    m["genre"] = jsonValue(genre);
    // Written even when empty, because fromMap() requires the "tracks" key.
    json trackMaps = json::array();
    for (const auto& track : tracks)
        trackMaps.push_back(track->toMap());
    m["tracks"] = std::move(trackMaps);
    json goodieMaps = json::array();
    for (const auto& goodie : goodies)
        goodieMaps.push_back(goodie->toMap());
    m["goodies"] = std::move(goodieMaps);
    m["albumData"] = albumData.toJson();
    m["format"] = jsonValue(format);
    // Stored as text, which must remain a form that productStateFromText() can read back.
    m["currentState"] = productStateText(currentState).toStdString();
    m["outputFolder"] = jsonValue(outputFolder);
    m["downloadFolder"] = jsonValue(downloadFolder);
    m["downloadDate"] = jsonValue(downloadDate);
    m["samplingRate"] = jsonValue(samplingRate);
    m["bitDepth"] = jsonValue(bitDepth);
    m["baseFolder"] = jsonValue(baseFolder);
    m["selectedFormat"] = jsonValue(selectedFormat);
    m["isExpanded"] = isExpanded;
    m["isPreorder"] = isPreorder;
    return m;
}

QString AlbumModel::toJson() const
{
    return QString::fromStdString(toMap().dump());
}

AlbumModel AlbumModel::fromMap(const json& map, const QString& path)
{
    // The path says where this map sits in a larger document; nested readers receive it extended
    // by their key and index.
    const JsonFields f(map, path);
    AlbumModel a;
    a.id = f.requiredText("id");
    // A map without this key takes over the model's own id.
    a.zavroId = f.text("zavroId").value_or(a.id);
    a.title = f.requiredText("title");
    a.originalTitle = f.text("originalTitle");
    a.version = f.text("version");
    a.artist = f.text("artist");
    a.cover = f.text("cover");
    a.type = f.text("type");
    a.size = f.text("size");
    a.trackCount = f.integer("trackCount");
    a.cdCount = f.requiredSmallInteger("cdCount");
    a.releaseDate = f.text("releaseDate");
    a.genre = f.text("genre");

    const json& trackMaps = f.requiredArray("tracks");
    for (std::size_t i = 0; i < trackMaps.size(); ++i) {
        a.tracks.push_back(std::make_shared<TrackModel>(
            TrackModel::fromMap(trackMaps[i], JsonFields::elementPath(f.pathOf("tracks"), i))));
    }
    // Unlike the tracks, goodies may be absent; a null pointer then leaves the list empty.
    if (const json* goodieMaps = f.optionalArray("goodies")) {
        for (std::size_t i = 0; i < goodieMaps->size(); ++i) {
            a.goodies.push_back(std::make_shared<GoodieModel>(
                GoodieModel::fromMap((*goodieMaps)[i], JsonFields::elementPath(f.pathOf("goodies"), i))));
        }
    }
    a.albumData = Album::fromJson(f.requiredObject("albumData"), f.pathOf("albumData"));
    a.format = f.text("format");
    a.currentState = productStateFromText(f.requiredText("currentState"), f.pathOf("currentState"));
    a.outputFolder = f.text("outputFolder");
    a.downloadFolder = f.text("downloadFolder");
    a.downloadDate = f.integer("downloadDate");
    a.samplingRate = f.integer("samplingRate");
    a.bitDepth = f.integer("bitDepth");
    a.baseFolder = f.text("baseFolder");
    a.selectedFormat = f.text("selectedFormat");
    a.isExpanded = f.boolean("isExpanded").value_or(false);
    // Taken as stored rather than worked out again from a date, so a loaded album keeps its
    // earlier answer even after the release day has passed.
    a.isPreorder = f.boolean("isPreorder").value_or(false);
    return a;
}

AlbumModel AlbumModel::fromJson(const QString& text)
{
    const json map = parseBoundedJson(text.toStdString());
    // Unparsable text comes back as a discarded value, so this test has to precede any reading of
    // fields.
    if (map.is_discarded())
        throw FormatError(QStringLiteral("album text is not JSON"));
    return fromMap(map);
}
