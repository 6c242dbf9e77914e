#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// Byte progress of the archive download. (0, 0) means there is no byte progress to show: it
// is reported around the extraction and at the end.
struct FFMpegProgress
{
    qint64 total = 0; // announced size, -1 when compressed or unknown
    qint64 received = 0;

    bool operator==(const FFMpegProgress&) const = default;
};

struct FFMpegConfiguratorOptions
{
    QUrl archiveUrl;
    QByteArray archiveSha256; // hex; the archive is never extracted without a match
    QString dataFolder;       // empty: the program's data folder; the archive is downloaded there too
    // Where ffmpeg counts as installed by the system; none: the PATH. Only platforms whose
    // users get ffmpeg from their distribution look there.
    std::optional<QStringList> searchPaths;
};

// Knows where ffmpeg lives and installs it from a pinned archive when it is missing.
class FFMpegConfigurator
{
public:
    explicit FFMpegConfigurator(FFMpegConfiguratorOptions options);
    virtual ~FFMpegConfigurator() = default;

    // The configurator this operating system uses, with the build's archive address and checksum
    // (as the command line may have overridden them).
    static std::shared_ptr<FFMpegConfigurator> createDefault();

    // Settles tempFolder, targetPath and binFolder; creates nothing.
    QCoro::Task<> initialize();
    // Both executables in binFolder (or, where the system provides ffmpeg, on the search path).
    QCoro::Task<bool> isFFMpegPresent();
    // Installs ffmpeg from the archive; true on success, never an error.
    QCoro::Task<bool> setupFFMpeg(std::function<void(FFMpegProgress)> onProgress);

    const std::optional<QString>& tempFolder() const { return m_tempFolder; }
    const std::optional<QString>& targetPath() const { return m_targetPath; }
    const std::optional<QString>& binFolder() const { return m_binFolder; }
    QString archiveFile() const; // empty before initialize()

    // The ffmpeg to run: binFolder's, else the one on the search path; empty when neither exists.
    QString ffmpegExecutable() const;

    virtual QString ffmpegName() const = 0;
    virtual QString ffprobeName() const = 0;
    // The folder at the archive's top that holds "bin".
    virtual QString archiveRootFolder() const = 0;
    // Whether an ffmpeg provided by the system counts as installed.
    virtual bool acceptsSystemFFMpeg() const = 0;

private:
    bool installedInBinFolder() const;
    QString findOnSearchPath(const QString& name) const;
    QCoro::Task<bool> downloadArchive(std::function<void(FFMpegProgress)> onProgress);
    QCoro::Task<bool> installFromArchive();

    FFMpegConfiguratorOptions m_options;
    std::optional<QString> m_tempFolder;
    std::optional<QString> m_targetPath;
    std::optional<QString> m_binFolder;
};

class FFMpegWindowsConfigurator : public FFMpegConfigurator
{
public:
    using FFMpegConfigurator::FFMpegConfigurator;
    QString ffmpegName() const override { return QStringLiteral("ffmpeg.exe"); }
    QString ffprobeName() const override { return QStringLiteral("ffprobe.exe"); }
    QString archiveRootFolder() const override { return QStringLiteral("ffmpeg-master-latest-win64-gpl"); }
    bool acceptsSystemFFMpeg() const override { return false; }
};

// Linux users get ffmpeg from their distribution; the archive route stays for systems without.
class FFMpegLinuxConfigurator : public FFMpegConfigurator
{
public:
    using FFMpegConfigurator::FFMpegConfigurator;
    QString ffmpegName() const override { return QStringLiteral("ffmpeg"); }
    QString ffprobeName() const override { return QStringLiteral("ffprobe"); }
    QString archiveRootFolder() const override { return QStringLiteral("ffmpeg-master-latest-linux64-gpl"); }
    bool acceptsSystemFFMpeg() const override { return true; }
};
