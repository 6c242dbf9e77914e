#include "model/naming.h"

#include "base/errors.h"
#include "base/logging/logger.h"
#include "model/file_utils.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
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
    // Windows counts the superscript digits of Latin-1 as digits here too.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9¹²³]|LPT[1-9¹²³])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(baseName).hasMatch();
}

// The longest start of `text` that is at most `limit` long and ends between two characters
// (a letter with its accents, a surrogate pair), without blanks or dots at its end: Windows
// drops those silently and would then name the file differently from us.
QString cutToLength(const QString& text, int limit)
{
    if (platformNameLength(text) <= limit)
        return text;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    int length = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        // Qt's Thai and Khmer rules count the emoji of their run by UTF-16 unit, which puts
        // boundaries between the two halves of a surrogate pair: those are no boundaries.
        if (next < text.size() && text[next - 1].isHighSurrogate() && text[next].isLowSurrogate())
            continue;
        const int piece = platformNameLength(text.mid(kept, next - kept));
        if (length + piece > limit)
            break;
        length += piece;
        kept = next;
    }
    QString result = text.left(kept);
    while (!result.isEmpty() && (result.back() == QLatin1Char(' ') || result.back() == QLatin1Char('.')))
        result.chop(1);
    return result;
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
    // A leading dot hides a file or folder on Linux and macOS: the user would never see it.
    qsizetype dots = 0;
    while (dots < c.size() && c[dots] == QLatin1Char('.'))
        ++dots;
    c = fitFileName(c.mid(dots), kMaxNameLength);
    if (c.isEmpty())
        return QStringLiteral("_");
    // Windows takes "CON", "con.txt" and "CON .flac" all for the device.
    qsizetype baseEnd = c.indexOf(QLatin1Char('.'));
    if (baseEnd < 0)
        baseEnd = c.size();
    qsizetype nameEnd = baseEnd;
    while (nameEnd > 0 && c[nameEnd - 1] == QLatin1Char(' '))
        --nameEnd;
    if (isDeviceName(c.left(nameEnd))) {
        c.insert(nameEnd, QLatin1Char('_'));
        c = fitFileName(c, kMaxNameLength); // the "_" may take a name that was full past the limit
    }
    return c;
}

QString safeRelativePath(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts) {
        // Windows drops dots and blanks at the end of a folder's name ("Title ()" leaves
        // "Title "), and the paths below it would then name a folder that is not there.
        const bool wasEmpty = part.isEmpty();
        part = safeComponent(part);
        while (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
            part.chop(1);
        if (part.isEmpty() && !wasEmpty)
            part = QStringLiteral("_");
    }
    return parts.join(QLatin1Char('/'));
}

QString cleanUp(const QString& text)
{
    return applyAll(text, {{"-:", "-"},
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
}

// Whether a value would leave no name of its own once cleaned ("?", "...", ".."): its folder
// level would merge away and the album would be filed a level higher, up to the base folder.
bool cleansToNothing(const QString& value)
{
    QString c = cleanUp(value).trimmed();
    if (c.startsWith(QLatin1Char('-')))
        c.remove(0, 1);
    for (QChar ch : c) {
        if (ch.unicode() >= 0x20 && ch != QLatin1Char('.') && !ch.isSpace())
            return false;
    }
    return true;
}

QString withoutSlashes(QString value)
{
    return value.remove(QLatin1Char('/'));
}

QString artistValue(const AlbumModel& album)
{
    // A blank artist (no artists in the record, or only slashes) is as good as none.
    const QString artist = album.artist ? withoutSlashes(album.artist->trimmed()) : QString();
    return cleansToNothing(artist) ? QStringLiteral("Unknown artist") : artist;
}

QString albumTitleValue(const AlbumModel& album)
{
    const QString title = withoutSlashes(album.title).trimmed();
    return cleansToNothing(title) ? QStringLiteral("Unknown album") : title;
}

QString optionalValue(const std::optional<QString>& value)
{
    return value ? withoutSlashes(*value).trimmed() : QString();
}

// The store's address decides a goodie's extension, and the shell acts on extensions: only
// documents, pictures, sound and video keep theirs. Anything else (a shortcut, a program, a
// folder's desktop.ini or autorun.inf) is saved with ".bin" after its name, which nothing opens
// on its own.
QString withGoodieExtension(const QString& name)
{
    static const QSet<QString> kept = {
        // documents
        QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("rtf"), QStringLiteral("doc"),
        QStringLiteral("docx"), QStringLiteral("odt"), QStringLiteral("epub"), QStringLiteral("csv"),
        // pictures
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp"),
        // sound
        QStringLiteral("flac"), QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aif"),
        QStringLiteral("aiff"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("ogg"),
        QStringLiteral("opus"), QStringLiteral("wma"),
        // video
        QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("mkv"),
        QStringLiteral("avi"), QStringLiteral("wmv"), QStringLiteral("webm"), QStringLiteral("mpg"),
        QStringLiteral("mpeg")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && kept.contains(name.mid(dot + 1).toLower()))
        return name;
    return name + QStringLiteral(".bin");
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

int platformNameLength(const QString& name)
{
#ifdef Q_OS_WIN
    return int(name.size());
#else
    return int(name.toUtf8().size());
#endif
}

QString fitFileName(const QString& name, int limit)
{
    if (platformNameLength(name) <= limit)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a short tail counts as an extension; a long one is part of the name.
    const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem =
        cutToLength(name.left(name.size() - extension.size()), limit - platformNameLength(extension));
    if (stem.isEmpty())
        stem = QStringLiteral("_");
    return stem + extension;
}

QString numberedFileName(const QString& name, int number)
{
    if (number < 2)
        return name;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = name.left(slash + 1);
    const QString file = name.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && file.size() - dot <= 16 ? file.mid(dot) : QString();
    const QString suffix = QStringLiteral(" (%1)").arg(number) + extension;
    QString stem = cutToLength(file.left(file.size() - extension.size()),
                               kMaxFileNameLength - platformNameLength(suffix));
    return folder + stem + suffix;
}

QString replaceTags(const QString& templateText, const AlbumModel& album, const TrackModel* track)
{
    QString text = templateText;
    text.remove(QLatin1Char('|'));
    text.replace(QStringLiteral("#artist_name#"), artistValue(album));
    text = text.trimmed();
    text.replace(QStringLiteral("#album_title#"), albumTitleValue(album));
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
    text = cleanUp(text);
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
                                   // Windows takes no file name with one of these in it.
                                   {"<", ""},
                                   {">", ""},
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
    QString name = replaceTags(fileTemplate, album, &track) + track.extension.value_or(QString());
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    name = name.left(slash + 1) + fitFileName(name.mid(slash + 1), kMaxFileNameLength);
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
        // A dot at the end of the address ("...") is no extension.
        const qsizetype dot = lastSegment.lastIndexOf(QLatin1Char('.'));
        const bool hasExtension = dot >= 0 && dot + 1 < lastSegment.size();
        name = *goodie.description + (hasExtension ? lastSegment.mid(dot) : QString());
    } else {
        name = lastSegment;
    }
    name = getValidFilename(name).replace(QLatin1Char('/'), QLatin1Char('-'));
    // Windows drops dots and blanks at the end of a file name, and would then name the file
    // differently from the path we keep for it.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("_");
    return joinPath(*folder, fitFileName(withGoodieExtension(name), kMaxFileNameLength));
}
