/*
 * Locates an ffmpeg to run and, when asked, installs one from a zip archive. The paths derive from
 * one data folder and stay unset until initialize() has run; isFFMpegPresent() and setupFFMpeg()
 * run it on demand, while the plain getters cope with the unset state. Setup goes from the
 * download through extraction on a worker thread to a check that both programs are there, and
 * turns exceptions into a logged false. The archive on disk carries over between runs: a complete
 * one is used again, a rejected one is deleted.
 */
#include "ffmpeg/ffmpeg_configurator.h"

#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/http/network_access.h"
#include "base/logging/logger.h"
#include "base/private_folder.h"
#include "ffmpeg/archive_extractor.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

const Logger& logger()
{
    return getLogger(QStringLiteral("FFMpegConfigurator"));
}

// Qt restarts this timeout whenever bytes move, so a slow download may take as long as it needs;
// only a minute of silence aborts it.
constexpr int kTransferTimeoutMs = 60000;

struct ReplyDeleter
{
    void operator()(QNetworkReply* reply) const
    {
        // deleteLater() keeps the reply alive until the event loop gets to it. Without the
        // disconnect a late readyRead could still call the download's lambda, whose captured
        // locals are gone by then.
        reply->disconnect();
        reply->deleteLater();
    }
};

qint64 announcedSize(const QNetworkReply* reply)
{
    // A compressed body's length says nothing about the bytes we count.
    if (reply->hasRawHeader("Content-Encoding"))
        return -1;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // With no length header the result is -1, which keeps an unknown size apart from a real size
    // of 0.
    return length.isValid() ? length.toLongLong() : -1;
}

} // namespace

FFMpegConfigurator::FFMpegConfigurator(FFMpegConfiguratorOptions options) : m_options(std::move(options)) {}

std::shared_ptr<FFMpegConfigurator> FFMpegConfigurator::createDefault()
{
    FFMpegConfiguratorOptions options;
    options.archiveUrl = appConfig().ffmpegArchiveUrl;
    options.archiveSha256 = appConfig().ffmpegArchiveSha256;
#ifdef Q_OS_WIN
    return std::make_shared<FFMpegWindowsConfigurator>(std::move(options));
#else
    return std::make_shared<FFMpegLinuxConfigurator>(std::move(options));
#endif
}

QCoro::Task<> FFMpegConfigurator::initialize()
{
    // The first folder that is not empty wins: the option, then the store folder, then the
    // platform's per-user data location.
    QString dataFolder = m_options.dataFolder;
    if (dataFolder.isEmpty())
        dataFolder = appState().storeFolder;
    if (dataFolder.isEmpty())
        dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The archive is downloaded where no other user can plant or swap it: in the data folder.
    m_tempFolder = QDir(dataFolder).filePath(QStringLiteral("ffmpeg-download"));
    m_targetPath = QDir(dataFolder).filePath(QStringLiteral("ffmpeg"));
    // For the data folder /d on Linux this is /d/ffmpeg/ffmpeg-master-latest-linux64-gpl/bin, so
    // the archive has to unpack with exactly that top folder.
    m_binFolder = QDir(*m_targetPath).filePath(archiveRootFolder() + QStringLiteral("/bin"));
    co_return;
}

QString FFMpegConfigurator::archiveFile() const
{
    return m_tempFolder ? QDir(*m_tempFolder).filePath(QStringLiteral("ffmpeg.zip")) : QString();
}

bool FFMpegConfigurator::installedInBinFolder() const
{
    if (!m_binFolder)
        return false;
    const QDir bin(*m_binFolder);
    // One program without the other counts as not installed, and a folder bearing the name does
    // not pass for a program.
    return QFileInfo(bin.filePath(ffmpegName())).isFile() && QFileInfo(bin.filePath(ffprobeName())).isFile();
}

QString FFMpegConfigurator::findOnSearchPath(const QString& name) const
{
    // An empty list has to be caught here: findExecutable() takes empty paths as a request to
    // search the PATH, while here they mean that nothing can be found.
    if (m_options.searchPaths)
        return m_options.searchPaths->isEmpty()
                   ? QString()
                   : QStandardPaths::findExecutable(name, *m_options.searchPaths);
    return QStandardPaths::findExecutable(name);
}

QCoro::Task<bool> FFMpegConfigurator::isFFMpegPresent()
{
    if (!m_binFolder || !m_tempFolder)
        co_await initialize();
    if (installedInBinFolder())
        co_return true;
    co_return acceptsSystemFFMpeg() && !findOnSearchPath(ffmpegName()).isEmpty() &&
        !findOnSearchPath(ffprobeName()).isEmpty();
}

QString FFMpegConfigurator::ffmpegExecutable() const
{
    if (m_binFolder) {
        const QString installed = QDir(*m_binFolder).filePath(ffmpegName());
        if (QFileInfo(installed).isFile())
            return installed;
    }
    // Looks for ffmpeg alone, so a path returned here does not tell whether ffprobe is there too.
    return findOnSearchPath(ffmpegName());
}

QCoro::Task<bool> FFMpegConfigurator::setupFFMpeg(std::function<void(FFMpegProgress)> onProgress)
{
    // Capturing by reference holds across the co_awaits because the coroutine keeps its parameter
    // until it ends.
    auto report = [&onProgress](qint64 total, qint64 received) {
        if (onProgress)
            onProgress({total, received});
    };
    try {
        if (!m_binFolder || !m_tempFolder)
            co_await initialize();
        makePrivateFolder(*m_tempFolder);
        if (!QDir().mkpath(*m_targetPath))
            throw FileError(QStringLiteral("Cannot create ") + *m_targetPath);
        // An archive left by an earlier run saves the download but not the checksum: it goes
        // through installFromArchive() like a fresh one.
        if (!QFileInfo::exists(archiveFile())) {
            const bool downloaded = co_await downloadArchive(onProgress);
            if (!downloaded) {
                report(0, 0);
                co_return false;
            }
        } else {
            logger().finer(QStringLiteral("Using the ffmpeg archive left in ") + *m_tempFolder);
        }
        report(0, 0);
        const bool installed = co_await installFromArchive();
        report(0, 0);
        co_return installed;
    } catch (const std::exception& e) {
        // Control leaves the handler for the shared failure exit below, so the listener gets its
        // closing (0, 0) on this path as well.
        logger().severe(QStringLiteral("ffmpeg installation failed"), e);
    }
    report(0, 0);
    co_return false;
}

QCoro::Task<bool> FFMpegConfigurator::downloadArchive(std::function<void(FFMpegProgress)> onProgress)
{
    const QUrl url = m_options.archiveUrl;
    // Tested before anything else, so a refused address neither creates a file nor causes a
    // request.
    if (!isTrustedTransportUrl(url))
        throw NetworkError(QStringLiteral("The ffmpeg archive address must be https: ") + redactedUrl(url));
    logger().finer(QStringLiteral("Downloading ffmpeg from ") + redactedUrl(url));

    // The archive appears under its name only once it is complete, so a run that dies midway
    // leaves nothing that the next start would mistake for a finished download.
    QSaveFile file(archiveFile());
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot write ") + archiveFile() + QStringLiteral(": ") +
                        file.errorString());

    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(kTransferTimeoutMs);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(networkAccessManager().get(request));
    QNetworkReply* r = reply.get();
    qint64 received = 0;
    bool writeFailed = false;
    // Moves what has arrived straight to disk instead of gathering the archive in memory. A short
    // write only sets a flag, because Qt does not support exceptions leaving a slot; the flag is
    // examined after the transfer.
    auto drain = [&]() {
        const QByteArray chunk = r->readAll();
        if (chunk.isEmpty())
            return;
        if (file.write(chunk) != chunk.size())
            writeFailed = true;
        received += chunk.size();
        if (onProgress)
            onProgress({announcedSize(r), received});
    };
    QObject::connect(r, &QNetworkReply::readyRead, r, drain);
    auto finishing = qCoro(r);
    // The -1 puts no limit on the transfer as a whole; a stalled one is still ended by the
    // request's own timeout.
    co_await finishing.waitForFinished(std::chrono::milliseconds(-1));
    QObject::disconnect(r, &QNetworkReply::readyRead, nullptr, nullptr);
    // Picks up bytes still buffered in the reply. It must come before commit(), or the end of the
    // archive could be lost.
    drain();

    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    notifyHttpFinished(QStringLiteral("GET"), url, status);
    // Both tests are needed: a 204 or 206 leaves error() at NoError, yet brings no complete
    // archive.
    if (r->error() != QNetworkReply::NoError || status != 200) {
        file.cancelWriting();
        logger().severe(
            QStringLiteral("ffmpeg download failed"),
            LogError::fromText(
                QStringLiteral("HTTP %1 from %2: %3").arg(status).arg(redactedUrl(url), r->errorString())));
        co_return false;
    }
    // After a failed write commit() is not reached, so no truncated file appears under the
    // archive's name.
    if (writeFailed || !file.commit()) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Cannot write ") + archiveFile() + QStringLiteral(": ") +
                        file.errorString());
    }
    co_return true;
}

QCoro::Task<bool> FFMpegConfigurator::installFromArchive()
{
    const QString zipFile = archiveFile();
    // Hashing and unpacking take a pool thread to keep the event loop free. QtConcurrent copies
    // the arguments, so the worker does not touch this object's members.
    QFuture<ArchiveInstallResult> work = QtConcurrent::run(&verifyAndExtractArchive, zipFile, *m_targetPath,
                                                           m_options.archiveSha256, kMaxExtractedBytes);
    const ArchiveInstallResult result = co_await work;
    if (!result.ok) {
        // A damaged or foreign archive would fail at every start; removing it lets the next
        // start download a good one.
        logger().severe(QStringLiteral("ffmpeg archive rejected"), LogError::fromText(result.error));
        QFile::remove(zipFile);
        co_return false;
    }
#ifndef Q_OS_WIN
    // Archives made on Windows carry no execute bits.
    for (const QString& name : {ffmpegName(), ffprobeName()}) {
        // Adds to the bits already set. A missing program is passed over here and reported by the
        // check that follows.
        QFile exe(QDir(*m_binFolder).filePath(name));
        if (exe.exists())
            exe.setPermissions(exe.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
#endif
    // A matching checksum does not prove the layout: an archive with a top folder other than
    // archiveRootFolder() extracts without error and is caught here.
    if (!installedInBinFolder()) {
        logger().severe(
            QStringLiteral("ffmpeg archive extracted without its programs"),
            LogError::fromText(
                QStringLiteral("Missing %1 or %2 in %3").arg(ffmpegName(), ffprobeName(), *m_binFolder)));
        co_return false;
    }
    logger().finer(QStringLiteral("ffmpeg installed in ") + *m_binFolder);
    co_return true;
}
