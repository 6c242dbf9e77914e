#include "model/naming_templates.h"

#include "model/file_utils.h"
#include "model/local/settings.h"
#include "model/naming.h"

#include <QRegularExpression>
#include <QSet>

const QList<NamingField>& namingFields()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // QT_TRID_NOOP only marks the key for translation: labelKey holds the key itself, and the text
    // has to be looked up when it is shown.
    static const QList<NamingField> fields = {
        {QStringLiteral("#artist_name#"), QStringLiteral(QT_TRID_NOOP("settings_artist_name"))},
        {QStringLiteral("#album_title#"), QStringLiteral(QT_TRID_NOOP("settings_album_title"))},
        {QStringLiteral("#track_disc#"), QStringLiteral(QT_TRID_NOOP("settings_track_disc"))},
        {QStringLiteral("#track_number#"), QStringLiteral(QT_TRID_NOOP("settings_track_number"))},
        {QStringLiteral("#track_title#"), QStringLiteral(QT_TRID_NOOP("settings_track_title"))},
        {QStringLiteral("#track_work#"), QStringLiteral(QT_TRID_NOOP("settings_track_work"))},
        {QStringLiteral("#track_version#"), QStringLiteral(QT_TRID_NOOP("settings_track_version"))},
    };
    return fields;
}

namespace {

// The comparison is exact and case-sensitive: "#Track_Title#" is unknown.
bool isKnown(const QString& placeholder)
{
    for (const NamingField& f : namingFields()) {
        if (f.placeholder == placeholder)
            return true;
    }
    return false;
}

std::shared_ptr<TrackModel> sampleTrack(int disc, int number, const QString& title,
                                        const std::optional<QString>& work = std::nullopt,
                                        const std::optional<QString>& version = std::nullopt)
{
    auto t = std::make_shared<TrackModel>();
    // Disc 2, track 1 gives "201"; ids stay distinct while track numbers are below 100.
    t->trackId = QString::number(disc * 100 + number);
    t->trackDisc = disc;
    t->trackNumber = number;
    t->trackOriginalTitle = title;
    t->trackWork = work;
    t->trackVersion = version;
    t->trackTitle = title;
    // Must be set, since previewNamingTemplates dereferences it without a test.
    t->extension = QStringLiteral(".flac");
    return t;
}

} // namespace

NamingCheck checkNamingTemplates(const QString& directoryTemplate, const QString& fileTemplate)
{
    // The "|" separators may split nothing that matters: they are dropped before substitution.
    QString both = directoryTemplate + QLatin1Char('\n') + fileTemplate;
    both.remove(QLatin1Char('|'));
    // The line feed between the templates is outside the character class, so no match spans both.
    // Text such as "#my title#", with a space, is no match either and passes as literal text.
    static const QRegularExpression placeholder(QStringLiteral("#[A-Za-z0-9_]+#"));
    for (auto it = placeholder.globalMatch(both); it.hasNext();) {
        const QString found = it.next().captured();
        if (!isKnown(found))
            return {NamingCheck::Problem::unknownPlaceholder, found};
    }
    const bool numbered = both.contains(QStringLiteral("#track_number#"));
    const bool disced = both.contains(QStringLiteral("#track_disc#"));
    const QStringList paths = previewNamingTemplates(directoryTemplate, fileTemplate, QStringLiteral("/"));
    QSet<QString> seen;
    for (const QString& path : paths) {
        // With either placeholder missing, the first path is reported at once, even when the
        // sample paths all differ. With both present, a path that repeats still fails the check.
        if (seen.contains(path) || !numbered || !disced)
            return {NamingCheck::Problem::sameFileForTwoTracks, path};
        seen.insert(path);
    }
    return {};
}

NamingTemplates usableNamingTemplates(const std::optional<QString>& directoryTemplate,
                                      const std::optional<QString>& fileTemplate)
{
    const QString defaultDirectory = Settings::defaultDirectoryStructure;
    const QString defaultFile = Settings::defaultFileStructure;
    const QString directory = directoryTemplate.value_or(defaultDirectory);
    const QString file = fileTemplate.value_or(defaultFile);
    if (checkNamingTemplates(directory, file).ok())
        return {directory, file};
    if (checkNamingTemplates(defaultDirectory, file).ok())
        return {defaultDirectory, file};
    if (checkNamingTemplates(directory, defaultFile).ok())
        return {directory, defaultFile};
    return {defaultDirectory, defaultFile};
}

AlbumModel namingSampleAlbum()
{
    AlbumModel album;
    album.id = QStringLiteral("sample");
    album.title = QStringLiteral("Songs (Live)");
    album.artist = QStringLiteral("Quartet X");
    album.cdCount = 2;
    album.tracks = {
        sampleTrack(1, 1, QStringLiteral("Intro")),
        sampleTrack(1, 2, QStringLiteral("Allegro"), QStringLiteral("Suite No. 2"),
                    QStringLiteral("Remastered")),
        sampleTrack(2, 1, QStringLiteral("Intro")),
        sampleTrack(2, 2, QStringLiteral("Allegro"), QStringLiteral("Suite No. 2")),
    };
    return album;
}

QStringList previewNamingTemplates(const QString& directoryTemplate, const QString& fileTemplate,
                                   const QString& baseFolder)
{
    const AlbumModel album = namingSampleAlbum();
    QStringList paths;
    for (const auto& track : album.tracks) {
        QString folder = replaceTags(directoryTemplate, album, track.get());
        // Takes off one leading slash, so that the folder is joined to baseFolder as a relative
        // path.
        if (folder.startsWith(QLatin1Char('/')))
            folder.remove(0, 1);
        const QString name = replaceTags(fileTemplate, album, track.get()) + *track->extension;
        paths.append(toSlashes(joinPath(joinPath(baseFolder, folder), name)));
    }
    return paths;
}
