/*
 * Builds track models from shop records and carries them to and from the JSON map. create()
 * combines a Track with the choices and album values handed in; toMap() and fromMap() mirror each
 * other key by key, and toJson() and fromJson() wrap them for text. A stored field has to be
 * handled on both sides, or its value is lost on reload. The retry count and the refetch flag stay
 * out of the map, so a model read back starts with their defaults.
 */
#include "model/track_model.h"

#include "base/bounded_json.h"
#include "base/errors.h"
#include "base/json_fields.h"
#include "model/file_utils.h"
#include "model/quality_text.h"

using json = nlohmann::ordered_json;

TrackModel TrackModel::create(const Track& track, const std::optional<QString>& artist,
                              const std::optional<QString>& downloadUrl, const std::optional<QString>& token,
                              const std::optional<QString>& extension, const std::optional<QString>& format,
                              const std::optional<QString>& genre, const std::optional<QString>& releaseDate,
                              const std::optional<Purchase>& purchase)
{
    TrackModel t;
    // A missing id becomes the text "null", so the key that fromMap() requires is still filled;
    // tracks without an id share this value.
    t.trackId = track.id ? QString::number(*track.id) : QStringLiteral("null");
    t.trackOriginalTitle = track.title;
    t.trackWork = track.work;
    t.trackVersion = track.version;
    QString title;
    // Absent parts leave out their separators as well: title "Allegro" and version "Live" without
    // a work give "Allegro (Live)".
    if (track.work)
        title += *track.work + QLatin1Char(' ');
    title += track.title.value_or(QString());
    if (track.version)
        title += QStringLiteral(" (") + *track.version + QLatin1Char(')');
    t.trackTitle = title;
    // A missing position counts as 0, a missing disc as 1. fromMap() uses the same 0 but leaves a
    // missing disc empty.
    t.trackNumber = track.trackPosition.value_or(0);
    t.trackDisc = track.trackDisc.value_or(1);
    // The performer steps in only when the caller passes no artist; trackPerformer keeps the
    // performer's name either way.
    t.trackArtist = artist ? artist : track.performer.name;
    t.trackPerformer = track.performer.name;
    t.trackComposer = track.composer.name;
    t.copyright = track.copyright;
    t.isrc = track.isrc;
    t.trackData = track;
    t.downloadUrl = downloadUrl;
    t.token = token;
    t.extension = extension;
    t.selectedFormat = format;
    t.trackGenre = genre;
    t.releaseDate = releaseDate;
    // Without a purchase both values stay empty and quality() shows its placeholders.
    if (purchase) {
        t.bitDepth = purchase->bitDepth;
        t.samplingRate = purchase->samplingRate;
    }
    return t;
}

QString TrackModel::quality() const
{
    return qualityText(bitDepth, samplingRate, false);
}

std::optional<QString> TrackModel::downloadFullPath() const
{
    if (!downloadFolder || !downloadFilename)
        return std::nullopt;
    return toSlashes(joinPath(*downloadFolder, *downloadFilename));
}

std::optional<QString> TrackModel::outputFullPath() const
{
    // The output path uses the download's file name too; only the folder differs, so changing
    // downloadFilename moves both paths.
    if (!outputFolder || !downloadFilename)
        return std::nullopt;
    return toSlashes(joinPath(*outputFolder, *downloadFilename));
}

json TrackModel::toMap() const
{
    // An ordered_json object keeps its keys in the order of insertion, so the sequence of these
    // assignments is the sequence in the stored text. A new key put in the middle shifts those
    // after it.
    json m = json::object();
    m["trackId"] = trackId.toStdString();
    m["trackTitle"] = trackTitle.toStdString();
    m["trackOriginalTitle"] = jsonValue(trackOriginalTitle);
    m["trackNumber"] = trackNumber;
    m["trackArtist"] = jsonValue(trackArtist);
    m["trackPerformer"] = jsonValue(trackPerformer);
    m["trackComposer"] = jsonValue(trackComposer);
    m["trackGenre"] = jsonValue(trackGenre);
    m["copyright"] = jsonValue(copyright);
    m["trackDisc"] = jsonValue(trackDisc);
    m["trackVersion"] = jsonValue(trackVersion);
    m["trackWork"] = jsonValue(trackWork);
    m["extension"] = jsonValue(extension);
    m["releaseDate"] = jsonValue(releaseDate);
    m["trackData"] = trackData.toJson();
    m["token"] = jsonValue(token);
    m["size"] = jsonValue(size);
    m["selectedFormat"] = jsonValue(selectedFormat);
    m["downloadUrl"] = jsonValue(downloadUrl);
    m["downloadDate"] = jsonValue(downloadDate);
    m["downloadFolder"] = jsonValue(downloadFolder);
    m["downloadFilename"] = jsonValue(downloadFilename);
    m["currentState"] = productStateText(currentState).toStdString();
    m["samplingRate"] = jsonValue(samplingRate);
    m["bitDepth"] = jsonValue(bitDepth);
    m["outputFolder"] = jsonValue(outputFolder);
    m["isrc"] = jsonValue(isrc);
    // The key is missing altogether while the flag is false, and fromMap() reads a missing key as
    // false.
    if (audioVerified)
        m["audioVerified"] = true;
    if (storeFileDamaged)
        m["storeFileDamaged"] = true;
    return m;
}

QString TrackModel::toJson() const
{
    return QString::fromStdString(toMap().dump());
}

TrackModel TrackModel::fromMap(const json& map, const QString& path)
{
    // The path goes along so that nested readers can be given their own place in the document
    // through pathOf(). The id, title, track data and state are read as required values, the
    // others as optional ones.
    const JsonFields f(map, path);
    TrackModel t;
    t.trackId = f.requiredText("trackId");
    t.trackTitle = f.requiredText("trackTitle");
    t.trackOriginalTitle = f.text("trackOriginalTitle");
    t.trackNumber = f.integer("trackNumber").value_or(0);
    t.trackArtist = f.text("trackArtist");
    t.trackPerformer = f.text("trackPerformer");
    t.trackComposer = f.text("trackComposer");
    t.trackGenre = f.text("trackGenre");
    t.copyright = f.text("copyright");
    t.trackDisc = f.integer("trackDisc");
    t.trackVersion = f.text("trackVersion");
    t.trackWork = f.text("trackWork");
    t.extension = f.text("extension");
    t.releaseDate = f.text("releaseDate");
    t.trackData = Track::fromJson(f.requiredObject("trackData"), f.pathOf("trackData"));
    t.token = f.text("token");
    // Overwrites the "-" a new model starts with, so an absent size is not turned back into "-".
    t.size = f.text("size");
    t.selectedFormat = f.text("selectedFormat");
    t.downloadUrl = f.text("downloadUrl");
    t.downloadDate = f.integer("downloadDate");
    t.downloadFolder = f.text("downloadFolder");
    t.downloadFilename = f.text("downloadFilename");
    t.currentState = productStateFromText(f.requiredText("currentState"), f.pathOf("currentState"));
    t.samplingRate = f.integer("samplingRate");
    t.bitDepth = f.integer("bitDepth");
    t.outputFolder = f.text("outputFolder");
    t.isrc = f.text("isrc");
    t.audioVerified = f.boolean("audioVerified").value_or(false);
    t.storeFileDamaged = f.boolean("storeFileDamaged").value_or(false);
    t.retryCount = 0;
    return t;
}

TrackModel TrackModel::fromJson(const QString& text)
{
    const json map = parseBoundedJson(text.toStdString());
    // nlohmann's json marks unparsable text with a discarded value when it does not throw. It has
    // to be caught here, before fromMap() looks for fields in it.
    if (map.is_discarded())
        throw FormatError(QStringLiteral("track text is not JSON"));
    return fromMap(map);
}
