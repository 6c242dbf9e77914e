/*
 * Tags an audio file by running an external program on a config file written beside it.
 * writeTags() copies the cover into the audio file's folder, writes the config, asks
 * getExecutablePath() for the tagger and runs it in that folder. The tagger is the packaged one if
 * present, otherwise the copy embedded as a Qt resource, which is installed in the data folder on
 * first use. Everything before the child process runs without suspending. Exceptions on the way
 * are logged and passed on to the awaiting caller.
 */
#include "services/tag_manager/tag_manager_service_impl.h"

#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/logging/logger.h"
#include "ffmpeg/child_process.h"
#include "model/album_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

// The tagger's bytes live in a resource of this static library; naming its initialiser here
// makes the linker keep it.
static void initTaggerAsset()
{
    // The macro declares a function, so it must be expanded outside any namespace; this wrapper
    // therefore cannot move into the anonymous namespace below.
    Q_INIT_RESOURCE(tagger_asset);
}

namespace {

const Logger& logger()
{
    return getLogger(QStringLiteral("TagManagerService"));
}

// Mode 755 in Unix terms: the owner may read, write and run the file, everyone else may read and
// run it.
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::ExeOther;

// The most that is read from a file at once: a cover of 1 MiB takes four rounds.
constexpr qint64 kCopyPiece = 256 * 1024;

// Expects source to be open and at its start, and leaves it wherever the comparison stopped, so a
// caller that reads it afterwards must seek back. A file that is missing or cannot be opened
// counts as different.
bool sameContent(QFile& source, const QString& otherPath)
{
    QFile other(otherPath);
    if (!other.open(QIODevice::ReadOnly) || other.size() != source.size())
        return false;
    while (!source.atEnd()) {
        const QByteArray piece = source.read(kCopyPiece);
        // An empty piece before the end is a failed read. Treating it as a difference also keeps
        // the loop from turning forever.
        if (piece.isEmpty() || other.read(piece.size()) != piece)
            return false;
    }
    return other.atEnd();
}

void copyCover(const QString& coverPath, const QString& folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("folder.jpg"));
    const QString canonicalCover = QFileInfo(coverPath).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so without the first test a
    // missing cover and a missing target would compare equal. Resolving links also catches a cover
    // that already is this folder.jpg under another path.
    if (!canonicalCover.isEmpty() && canonicalCover == QFileInfo(target).canonicalFilePath())
        return;
    if (!QFileInfo(coverPath).isFile()) {
        // A cover whose download failed must not cost the track its tags.
        logger().warning(QStringLiteral("Cover not found at ") + coverPath +
                         QStringLiteral(", tagging without it"));
        return;
    }
    // A cover of exactly the limit is still copied.
    if (QFileInfo(coverPath).size() > kMaxCoverBytes) {
        logger().warning(QStringLiteral("Cover larger than 16 MiB, tagging without it: ") + coverPath);
        return;
    }
    // The tracks of one folder are tagged side by side: while this track's tagging begins,
    // another track's tagger may be reading the folder's cover. A cover already in place is
    // kept, and another picture is replaced by a rename, so that no tagger finds it missing
    // or half written. Both are read piece by piece: a cover is never held whole in memory.
    QFile source(coverPath);
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the cover ") + coverPath + QStringLiteral(": ") +
                        source.errorString());
    if (sameContent(source, target))
        return;
    // sameContent() may have read up to the first difference; without the rewind the copy would
    // lack its beginning.
    source.seek(0);
    QSaveFile out(target);
    // With the fallback, QSaveFile would write straight into the target where it cannot create a
    // temporary file beside it, and a running tagger could read half a picture. Here the open
    // fails instead.
    out.setDirectWriteFallback(false);
    bool written = out.open(QIODevice::WriteOnly);
    while (written && !source.atEnd()) {
        const QByteArray piece = source.read(kCopyPiece);
        // An empty piece means a failed read, and a short write counts as a failure too. Either
        // ends the loop and skips the commit, so the temporary file is discarded and an existing
        // folder.jpg stays as it was.
        written = !piece.isEmpty() && out.write(piece) == piece.size();
    }
    if (!written || !out.commit())
        throw FileError(QStringLiteral("Cannot copy the cover to ") + target + QStringLiteral(": ") +
                        out.errorString());
}

} // namespace

TagManagerServiceImpl::TagManagerServiceImpl(QString dataFolder, QObject* parent)
    : TagManagerService(parent), m_dataFolder(std::move(dataFolder))
{
}

QString TagManagerServiceImpl::assetPath()
{
    return QStringLiteral(ZAVRO_TAGGER_ASSET);
}

QString TagManagerServiceImpl::installedName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tagger.exe");
#else
    return QStringLiteral("tagger");
#endif
}

// The folder given to the constructor wins, then the store folder of the application state, and
// last the platform's local data folder.
QString TagManagerServiceImpl::dataFolder() const
{
    if (!m_dataFolder.isEmpty())
        return m_dataFolder;
    if (!appState().storeFolder.isEmpty())
        return appState().storeFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString TagManagerServiceImpl::packagedPath()
{
    // applicationDirPath() needs an application object. Without one it gives an empty path, and
    // the relative part below would be looked up from the working directory.
    if (!QCoreApplication::instance())
        return {};
    // A program in /usr/bin looks for /usr/libexec/zavro-downloader/tagger on Linux.
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("../libexec/zavro-downloader/") + installedName());
    const QFileInfo info(path);
    // A file without execute permission counts as no package, which leads the caller to the
    // embedded copy.
    return info.isFile() && info.isExecutable() ? info.canonicalFilePath() : QString();
}

// Failures while installing are caught and logged here, so callers have to test for an empty
// result rather than catch an exception.
std::optional<QString> TagManagerServiceImpl::getExecutablePath()
{
    // A package installs the tagger in its private folder beside the program, read-only and
    // updated with it; only a program without one installs the copy it carries.
    if (const QString packaged = packagedPath(); !packaged.isEmpty())
        return packaged;
    try {
        logger().finest(QStringLiteral("Loading asset"));
        // Must come before the asset is opened: the resource of a static library may not be
        // registered until its initialiser has run.
        initTaggerAsset();
        QFile asset(assetPath());
        if (!asset.open(QIODevice::ReadOnly))
            throw FileError(QStringLiteral("Cannot load the asset ") + assetPath());
        const QByteArray bytes = asset.readAll();
        logger().finest(QStringLiteral("Creating buffer"));

        const QString folder = dataFolder();
        if (!QDir(folder).exists()) {
            logger().finest(QStringLiteral("Creating support dir"));
            if (!QDir().mkpath(folder))
                throw FileError(QStringLiteral("Cannot create ") + folder);
        }
        const QString path = QDir(folder).filePath(installedName());
        // Presence alone counts as installed, so a file may appear under this name only when it is
        // complete.
        if (QFileInfo::exists(path)) {
            logger().finest(QStringLiteral("Tagger exists"));
            return path;
        }
        logger().finest(QStringLiteral("Installing tagger in ") + path);
        // Written aside and renamed: a start that dies midway must not leave a truncated
        // tagger that every later start would take for installed.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw FileError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                            out.errorString());
        // Set on the temporary file, before the rename, so the tagger is already executable when
        // it appears under its final name.
        out.setPermissions(kExecutable);
        if (!out.commit())
            throw FileError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                            out.errorString());
        logger().finest(QStringLiteral("Tagger installed"));
        return path;
    } catch (const std::exception& e) {
        logger().severe(QStringLiteral("Cannot install the tagger"), e);
    }
    return std::nullopt;
}

// The parameters are taken by value because the coroutine still uses them after the suspension,
// when the caller's own objects may be gone.
QCoro::Task<> TagManagerServiceImpl::writeTags(QString audioPath, TrackTags tags,
                                               std::optional<QString> coverPath)
{
    try {
        const QFileInfo audio(audioPath);
        const QString folder = audio.absolutePath();
        // Done before the first suspension: the caller does not wait and may delete the
        // cover's folder as soon as this call returns.
        if (coverPath)
            copyCover(*coverPath, folder);

        const QString configName = tags.configFileName(audioPath);
        const QString configPath = QDir(folder).filePath(configName);
        if (QFileInfo::exists(configPath))
            QFile::remove(configPath);
        {
            // The enclosing block closes the config before the tagger is started, so the tagger
            // finds it complete.
            QFile config(configPath);
            if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw FileError(QStringLiteral("Cannot write ") + configPath + QStringLiteral(": ") +
                                config.errorString());
            const QByteArray content = tags.configFileContent();
            // The flush brings out a write error, such as a full disk, while it can still be
            // reported; the destructor would close the file silently.
            if (config.write(content) != content.size() || !config.flush())
                throw FileError(QStringLiteral("Cannot write ") + configPath + QStringLiteral(": ") +
                                config.errorString());
        }

        logger().finest(QStringLiteral("Starting tagger..."));
        const std::optional<QString> installed = getExecutablePath();
        if (!installed) {
            logger().severe(QStringLiteral("Tagger not installed, aborting tag"));
            throw ProcessError(QStringLiteral("No tagger installed"));
        }
        const QString tagger = *installed;
        // getExecutablePath() accepts whatever exists under the installed name, even a directory;
        // that case is stopped here.
        if (!QFileInfo(tagger).isFile()) {
            logger().severe(QStringLiteral("Tagger not found at ") + tagger +
                            QStringLiteral(", aborting tag"));
            throw ProcessError(QStringLiteral("No tagger at ") + tagger);
        }
        logger().finest(QStringLiteral("Tagger found in ") + tagger);

        logger().finest(QStringLiteral("Starting process for file ") + audio.fileName() +
                        QStringLiteral(" in dir ") + folder);
        ChildProcessRequest request;
        request.program = tagger;
        // Both names are bare and resolve against the working directory set below: for
        // /music/a/01.flac the tagger runs in /music/a and is given 01.flac.
        request.arguments = QStringList{QStringLiteral("--config"), configName, audio.fileName()};
        request.workingDirectory = folder;
        const ChildProcessResult result = co_await runChildProcess(std::move(request));

        logger().finer(QStringLiteral("Exited process : ") + result.standardOutput);
        // The failure is kept as text instead of being thrown at once, so that the config file is
        // removed after a failed run too. Empty means success, which works because both texts
        // assigned below are non-empty.
        QString failure;
        if (!result.succeeded()) {
            // The tagger's own message is preferred. With exit code 3 and only blanks on standard
            // error, the text becomes "Tagger exited with code 3".
            const QString reason = result.standardError.trimmed();
            failure =
                reason.isEmpty() ? QStringLiteral("Tagger exited with code %1").arg(result.exitCode) : reason;
            logger().severe(failure);
        } else {
            logger().finer(QStringLiteral("Process terminated correctly"));
        }
        if (QFileInfo::exists(configPath)) {
            logger().finer(QStringLiteral("Removing temp file"));
            QFile::remove(configPath);
        }
        if (!failure.isEmpty())
            throw ProcessError(failure);
    } catch (const std::exception& e) {
        logger().severe(QStringLiteral("Tagging failed for ") + audioPath, e);
        // A bare throw keeps the exception's own type, so the caller can still tell a FileError
        // from a ProcessError.
        throw;
    }
}
