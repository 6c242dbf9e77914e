// Folder and file names built from the naming templates with hostile store data: titles,
// artists, versions, works, disc numbers and goodie names of any text. Every folder made stays
// inside the album's base folder, and every component below it is a name that both Linux and
// Windows take as it is.

#include "base/errors.h"
#include "fuzz_check.h"
#include "model/album_model.h"
#include "model/naming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString g_base;

// Why `name` is not a file or folder name that Linux and Windows both take unchanged, or "".
QString componentProblem(const QString& name)
{
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9¹²³]|LPT[1-9¹²³])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (name.isEmpty())
        return QStringLiteral("empty");
    if (!name.isValidUtf16())
        return QStringLiteral("half a character");
    for (QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c))
            return QStringLiteral("reserved character U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    // A leading dot hides the name on Linux; Windows drops trailing dots and blanks.
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("leading dot");
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("trailing dot or blank");
    QString base = name.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    if (device.match(base).hasMatch())
        return QStringLiteral("device name");
    if (name.toUtf8().size() > 255 || name.size() > 255)
        return QStringLiteral("longer than 255");
    return {};
}

void checkBelow(const QString& path, const QString& folder, const QString& what)
{
    FUZZ_CHECK(path.startsWith(folder + QLatin1Char('/')), what + QStringLiteral(": ") + path);
    FUZZ_CHECK(QDir::cleanPath(path).startsWith(folder + QLatin1Char('/')),
               what + QStringLiteral(": ") + path);
    for (const QString& part : path.mid(folder.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString problem = componentProblem(part);
        FUZZ_CHECK(problem.isEmpty(),
                   what + QStringLiteral(" component \"") + part + QStringLiteral("\": ") + problem);
    }
}

std::optional<QString> maybeText(FuzzedDataProvider& input)
{
    if (!input.ConsumeBool())
        return std::nullopt;
    return QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(400)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    g_base = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/music");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Album record;
    record.id = QStringLiteral("a1");
    record.title = maybeText(input);
    record.version = maybeText(input);
    if (const auto artist = maybeText(input))
        record.artists.push_back(Composer{artist});
    Track trackRecord;
    trackRecord.id = 1;
    trackRecord.title = maybeText(input).value_or(QStringLiteral("t"));
    trackRecord.version = maybeText(input);
    trackRecord.work = maybeText(input);
    if (input.ConsumeBool())
        trackRecord.trackDisc = input.ConsumeIntegral<qint64>();
    trackRecord.trackPosition = input.ConsumeIntegral<qint64>();
    Goodie goodieRecord;
    goodieRecord.description = maybeText(input);
    goodieRecord.url = maybeText(input);

    Settings settings;
    settings.directoryStructure = Settings::defaultDirectoryStructure;
    settings.fileStructure = Settings::defaultFileStructure;
    AlbumModel album = AlbumModel::create(record, 1, QStringLiteral("FLAC"), g_base, {}, std::nullopt);
    TrackModel track =
        TrackModel::create(trackRecord, album.artist, QString(), QString(), QStringLiteral(".flac"),
                           QStringLiteral("FLAC"), {}, {}, std::nullopt);
    const GoodieModel goodie = GoodieModel::fromGoodie(goodieRecord);

    QDir(g_base).removeRecursively();
    // Names are cut to what the file system takes, so the folders of any album can be made.
    QString albumFolder, trackFolder, downloadFolder;
    try {
        albumFolder = getDestinationFolderPath(&settings, album, nullptr);
        trackFolder = getDestinationFolderPath(&settings, album, &track);
        downloadFolder = getDownloadFolderPath(&settings, album);
    } catch (const FileError& e) {
        fuzzFail("folders made", e.message());
    }
    checkBelow(albumFolder, g_base, QStringLiteral("album folder"));
    checkBelow(trackFolder, g_base, QStringLiteral("track folder"));
    checkBelow(downloadFolder, g_base, QStringLiteral("download folder"));
    FUZZ_CHECK(QFileInfo(trackFolder).isDir() && QFileInfo(downloadFolder).isDir(), trackFolder);

    album.outputFolder = albumFolder;
    checkBelow(getGoodieFilePath(album, goodie), g_base, QStringLiteral("goodie file"));

    track.downloadFolder = downloadFolder;
    try {
        const QString file =
            trackFolder + QLatin1Char('/') + getTrackFilename(*settings.fileStructure, album, track);
        checkBelow(file, g_base, QStringLiteral("track file"));
    } catch (const FileError&) {
        // A folder too long to leave room for any name.
    }
    return 0;
}
