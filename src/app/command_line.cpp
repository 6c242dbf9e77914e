#include "app/command_line.h"

#include "core/config/app_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace {

struct UrlOption
{
    const char* name;
    const char* help;
    QUrl AppConfig::*member;
};

const UrlOption kUrlOptions[] = {
    {"store-url", "Base address of the store's downloader API.", &AppConfig::storeUrl},
    {"update-url", "Address of the update manifest.", &AppConfig::updateUrl},
    {"ffmpeg-archive-url", "Address of the ffmpeg archive.", &AppConfig::ffmpegArchiveUrl},
    {"analytics-url", "Address of the analytics endpoint.", &AppConfig::analyticsUrl},
};

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments, std::optional<int>& exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Downloads the music bought in the store: give it a zvrdl:// purchase link."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder for the store, logs, ffmpeg and the tagger (created if "
                       "missing)."),
        QStringLiteral("DIR"));
    parser.addOption(dataDir);
    std::vector<QCommandLineOption> urlOptions;
    for (const auto& u : kUrlOptions) {
        urlOptions.emplace_back(QString::fromLatin1(u.name), QString::fromLatin1(u.help),
                                QStringLiteral("URL"));
        parser.addOption(urlOptions.back());
    }
    const QCommandLineOption crashDsn(
        QStringLiteral("crash-dsn"), QStringLiteral("Crash-reporting project address (empty: send nothing)."),
        QStringLiteral("DSN"));
    parser.addOption(crashDsn);
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Run without a window: take in LINK (or resume the history), "
                       "download everything and exit."));
    parser.addOption(headless);
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("Headless: output format of every album (default: the settings')."),
        QStringLiteral("NAME"));
    parser.addOption(format);
    const QCommandLineOption dest(QStringLiteral("dest"),
                                  QStringLiteral("Headless: destination folder (default: the settings')."),
                                  QStringLiteral("DIR"));
    parser.addOption(dest);
    const QCommandLineOption conversions(
        QStringLiteral("conversions"),
        QStringLiteral("Most conversions at once (default: one per processor core; fewer never more)."),
        QStringLiteral("N"));
    parser.addOption(conversions);
    const QCommandLineOption loudnessTags(
        QStringLiteral("loudness-tags"),
        QStringLiteral("Write loudness (ReplayGain) tags in this run, whatever the settings say."));
    parser.addOption(loudnessTags);
    parser.addPositionalArgument(QStringLiteral("LINK"), QStringLiteral("A zvrdl:// purchase link."),
                                 QStringLiteral("[LINK]"));

    CommandLine result;
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        exitCode = 2;
        return result;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        exitCode = 0;
        return result;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(appVersionText()));
        exitCode = 0;
        return result;
    }
    AppConfig& config = appConfig();
    if (parser.isSet(dataDir))
        config.dataDir = QDir(parser.value(dataDir)).absolutePath();
    for (size_t i = 0; i < urlOptions.size(); ++i) {
        if (!parser.isSet(urlOptions[i]))
            continue;
        const QUrl url(parser.value(urlOptions[i]), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) {
            std::fprintf(stderr, "--%s: not a valid address: %s\n", kUrlOptions[i].name,
                         qPrintable(parser.value(urlOptions[i])));
            exitCode = 2;
            return result;
        }
        config.*(kUrlOptions[i].member) = url;
    }
    if (parser.isSet(crashDsn))
        config.crashDsn = parser.value(crashDsn);
    if (parser.isSet(conversions)) {
        bool ok = false;
        const int n = parser.value(conversions).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "--conversions: not a whole number of at least 1: %s\n",
                         qPrintable(parser.value(conversions)));
            exitCode = 2;
            return result;
        }
        config.maxConversions = n;
    }
    config.loudnessTags = parser.isSet(loudnessTags);
    result.headless = parser.isSet(headless);
    result.format = parser.value(format);
    result.dest = parser.value(dest);
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        result.link = positional.first();
    return result;
}

QString resolveDataFolder()
{
    QString folder = appConfig().dataDir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
        // The store and the log hold tokens and signed addresses: the user's only.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return QDir(folder).absolutePath();
}
