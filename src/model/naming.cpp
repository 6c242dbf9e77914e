#include "model/naming.h"

#include "core/errors.h"
#include "core/logging/logger.h"
#include "model/file_utils.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <utility>

namespace {

const Logger& log()
{
    return getLogger(QStringLiteral("DownloadService"));
}

using Replacement = std::pair<const char*, const char*>;

QString applyAll(QString text, std::initializer_list<Replacement> steps)
{
    for (const auto& [from, to] : steps)
        text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return text;
}

bool isDeviceName(const QString& baseName)
{
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(baseName).hasMatch();
}

// One folder or file name made safe (see naming.h). An empty component stays empty: it is
// the template's own separator left behind by an empty value and merges away.
QString safeComponent(const QString& component)
{
    if (component.isEmpty())
        return component;
    QString c;
    c.reserve(component.size());
    for (QChar ch : component) {
        if (ch.unicode() >= 0x20)
            c.append(ch);
    }
    if (c.isEmpty() || c.count(QLatin1Char('.')) == c.size())
        return QStringLiteral("_");
    // Windows takes "CON", "con.txt" and "CON .flac" all for the device.
    qsizetype baseEnd = c.indexOf(QLatin1Char('.'));
    if (baseEnd < 0)
        baseEnd = c.size();
    qsizetype nameEnd = baseEnd;
    while (nameEnd > 0 && c[nameEnd - 1] == QLatin1Char(' '))
        --nameEnd;
    if (isDeviceName(c.left(nameEnd)))
        c.insert(nameEnd, QLatin1Char('_'));
    return c;
}

QString safeRelativePath(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts)
        part = safeComponent(part);
    return parts.join(QLatin1Char('/'));
}

QString withoutSlashes(QString value)
{
    return value.remove(QLatin1Char('/'));
}

QString artistValue(const AlbumModel& album)
{
    // A blank artist (no artists in the record, or only slashes) is as good as none.
    const QString artist = album.artist ? withoutSlashes(album.artist->trimmed()) : QString();
    return artist.trimmed().isEmpty() ? QStringLiteral("Unknown artist") : artist;
}

QString optionalValue(const std::optional<QString>& value)
{
    return value ? withoutSlashes(*value).trimmed() : QString();
}

[[noreturn]] void raiseLogged(const QString& message)
{
    const FileError error(message);
    log().severe(QStringLiteral("Folder creation error"), error);
    throw error;
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        raiseLogged(QStringLiteral("Folder cannot be created: %1").arg(path));
}

} // namespace

QString replaceTags(const QString& templateText, const AlbumModel& album, const TrackModel* track)
{
    QString text = templateText;
    text.remove(QLatin1Char('|'));
    text.replace(QStringLiteral("#artist_name#"), artistValue(album));
    text = text.trimmed();
    text.replace(QStringLiteral("#album_title#"), withoutSlashes(album.title).trimmed());
    if (!track) {
        for (const char* placeholder :
             {"#track_disc#", "#track_number#", "#track_title#", "#track_version#", "#track_work#"})
            text.replace(QLatin1String(placeholder), QString());
    } else {
        text.replace(QStringLiteral("#track_disc#"),
                     track->trackDisc ? QString::number(*track->trackDisc) : QString());
        text.replace(QStringLiteral("#track_number#"), QString::number(track->trackNumber));
        if (!track->trackOriginalTitle)
            throw FormatError(QStringLiteral("Track %1 has no title to name it by").arg(track->trackId));
        text.replace(QStringLiteral("#track_title#"), optionalValue(track->trackOriginalTitle));
        text.replace(QStringLiteral("#track_version#"), optionalValue(track->trackVersion));
        text.replace(QStringLiteral("#track_work#"), optionalValue(track->trackWork));
    }
    text = applyAll(text, {{"-:", "-"},
                           {"()", ""},
                           {"{}", ""},
                           {"[]", ""},
                           {"\\", " "},
                           {"<", ""},
                           {">", ""},
                           {"--", "-"},
                           {"_:", "_"},
                           {"_-", "_"},
                           {":", ""},
                           {"?", ""},
                           {"*", ""},
                           {"|", ""},
                           {"...", ""},
                           {"\"", ""},
                           {"'", " "}});
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    text.replace(QStringLiteral("//"), QStringLiteral("/"));
    return safeRelativePath(text.trimmed());
}

QString getValidFilename(const QString& name)
{
    QString text = applyAll(name, {{"-:", "-"},
                                   {"()", ""},
                                   {"{}", ""},
                                   {"[]", ""},
                                   {"<>", ""},
                                   {"--", "-"},
                                   {"_:", "_"},
                                   {"_-", "_"},
                                   {":", ""},
                                   {"?", ""},
                                   {"*", ""},
                                   {"|", ""},
                                   {"\"", ""},
                                   {"?", ""},
                                   {"/", ""},
                                   {"\\", ""}});
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    // A file needs a name: nothing left gives "_" too.
    return text.isEmpty() ? QStringLiteral("_") : safeComponent(text);
}

QString getDestinationFolderPath(const Settings* settings, const AlbumModel& album, const TrackModel* track)
{
    if (!settings || !settings->directoryStructure)
        raiseLogged(QStringLiteral("No directory template in the settings"));
    if (!album.baseFolder || album.baseFolder->isEmpty())
        raiseLogged(QStringLiteral("Album %1 has no base folder").arg(album.id));
    QString relative;
    try {
        relative = replaceTags(*settings->directoryStructure, album, track);
    } catch (const ZavroError& e) {
        log().severe(QStringLiteral("Folder creation error"), e);
        throw;
    }
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QString path = toSlashes(joinPath(*album.baseFolder, relative));
    makeFolder(path);
    return path;
}

QString getDownloadFolderPath(const Settings* settings, const AlbumModel& album)
{
    const QString path = joinPath(getDestinationFolderPath(settings, album), QStringLiteral("original"));
    makeFolder(path);
    return path;
}

QString getTrackFilename(const QString& fileTemplate, const AlbumModel& album, const TrackModel& track)
{
    const QString name = replaceTags(fileTemplate, album, &track) + track.extension.value_or(QString());
    const qsizetype folderLength = track.downloadFolder ? track.downloadFolder->size() : 0;
    if (folderLength + name.size() <= kMaxTrackPathLength)
        return name;
    if (folderLength > kMaxShortenedPrefix)
        throw FileError(
            QStringLiteral("The download folder is too long (%1 characters) for the file of track %2")
                .arg(folderLength)
                .arg(track.trackId));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    QString start = name.left(kMaxShortenedPrefix - folderLength);
    // Never keep half of a character outside the basic plane.
    if (!start.isEmpty() && start.back().isHighSurrogate())
        start.chop(1);
    return start + QStringLiteral("(...)") + extension;
}

QString getGoodieFilePath(const AlbumModel& album, const GoodieModel& goodie)
{
    const auto folder = album.goodiesFolder();
    if (!folder)
        throw FileError(QStringLiteral("Album %1 has no output folder for its goodies").arg(album.id));
    // The file name of the address, without its query: signed addresses carry dots there.
    const QString path = QUrl(goodie.url.value_or(QString())).path(QUrl::FullyDecoded);
    const QString lastSegment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString name;
    if (goodie.description) {
        const qsizetype dot = lastSegment.lastIndexOf(QLatin1Char('.'));
        name = *goodie.description + (dot < 0 ? QString() : lastSegment.mid(dot));
    } else {
        name = lastSegment;
    }
    name = getValidFilename(name).replace(QLatin1Char('/'), QLatin1Char('-'));
    return joinPath(*folder, name);
}
