/*
 * Turns the program's arguments into a CommandLine and writes the options that configure the whole
 * program into the shared appConfig(). The option list that parse() builds while filling the Qt
 * parser also feeds the manual page, and the exit status table feeds both help texts, so the two
 * cannot drift apart. The application's name must be set before parse() runs, because the printed
 * texts contain it. resolveDataFolder() comes after parse(), since it reads the folder that
 * parse() stored.
 */
#include "app/command_line.h"

#include "base/config/app_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace {

// One option that takes an address. The pointer to member says which AppConfig field receives it,
// so a single loop in parse() serves all rows.
struct UrlOption
{
    const char* name;
    const char* help;
    QUrl AppConfig::*member;
};

// A new row is enough to have its option parsed, checked, stored and listed in both help texts.
// parse() finds a row again by its position, so its own vector has to keep this order.
const UrlOption kUrlOptions[] = {
    {"store-url", "Base address of the store's downloader API.", &AppConfig::storeUrl},
    {"update-url", "Address of the update manifest.", &AppConfig::updateUrl},
    {"ffmpeg-archive-url", "Address of the ffmpeg archive.", &AppConfig::ffmpegArchiveUrl},
    {"analytics-url", "Address of the analytics endpoint.", &AppConfig::analyticsUrl},
};

// What a run's exit status tells; --help and the manual page are made from this list.
const ExitStatus kExitStatuses[] = {
    {0, "every album finished (or, with a window, the window was closed)"},
    {1, "an album ended in error or was cancelled"},
    {2, "a usage error"},
    {3, "the link's purchase could not be taken in"},
    {69, "the start-up check failed"},
    {74, "the store could not be written (a full disk): what the run did is not all kept"},
    {75, "another program runs on the same data folder and took no link"},
};

// troff escapes for text that starts a line or holds a backslash or a dash.
QString roff(QString text)
{
    // Backslashes go first: "a-b" becomes "a\-b", while the other order would escape the new
    // backslash as well and give "a\e-b".
    text.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    text.replace(QLatin1Char('-'), QLatin1String("\\-"));
    // troff takes a line that begins with a dot or an apostrophe as a request and would not print
    // it. The zero-width "\&" in front makes it plain text. Only the start of the text is looked
    // at, so callers pass single lines.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QLatin1String("\\&"));
    return text;
}

// Builds the page from the same option objects the parser was given, in the order they were added.
// Text from outside the literals goes through roff(); the literals are already escaped by hand.
QString manPage(const std::vector<QCommandLineOption>& options, const QString& description)
{
    QString page;
    page += QStringLiteral(".TH ZAVRO\\-DOWNLOADER 1 \"\" \"%1 %2\" \"User Commands\"\n")
                .arg(roff(QCoreApplication::applicationName()), roff(appVersionText()));
    page += QStringLiteral(".SH NAME\nzavro\\-downloader \\- %1\n").arg(roff(description));
    page += QStringLiteral(".SH SYNOPSIS\n.B zavro\\-downloader\n[\\fIoptions\\fR] [\\fILINK\\fR]\n");
    page += QStringLiteral(
        ".SH DESCRIPTION\n"
        "Takes in a zvrdl:// purchase link, asks the store what it holds, downloads every "
        "file with resume and retries, converts each track with ffmpeg, writes the tags and "
        "the cover, and files everything under the naming templates. Without \\fB\\-\\-headless"
        "\\fR it opens its window. One program runs per data folder: a second start hands "
        "its link to the running one and ends.\n");
    page += QStringLiteral(".SH OPTIONS\n");
    for (const QCommandLineOption& option : options) {
        if (option.flags() & QCommandLineOption::HiddenFromHelp)
            continue;
        QStringList names;
        for (const QString& name : option.names()) {
            // A one-letter name gets one dash and a longer one two: "h" is shown as -h, "help" as
            // --help.
            const QString dashes = name.size() == 1 ? QStringLiteral("\\-") : QStringLiteral("\\-\\-");
            QString text = QStringLiteral("\\fB") + dashes + roff(name) + QStringLiteral("\\fR");
            if (!option.valueName().isEmpty())
                text += QStringLiteral(" \\fI") + roff(option.valueName()) + QStringLiteral("\\fR");
            names << text;
        }
        page += QStringLiteral(".TP\n") + names.join(QStringLiteral(", ")) + QLatin1Char('\n') +
                roff(option.description()) + QLatin1Char('\n');
        // The parser adds --help-all beside the help option it returns.
        if (option.names().contains(QStringLiteral("help")))
            page += QStringLiteral(".TP\n\\fB\\-\\-help\\-all\\fR\n%1\n")
                        .arg(roff(QStringLiteral("Displays help, including generic Qt options.")));
    }
    page += QStringLiteral(".SH EXIT STATUS\n");
    for (const ExitStatus& status : kExitStatuses)
        page +=
            QStringLiteral(".TP\n.B %1\n%2\n").arg(status.code).arg(roff(QString::fromUtf8(status.meaning)));
    page += QStringLiteral(
        ".SH FILES\n.TP\n.I downloader.gs\\fR, \\fIdownloader.bak\n"
        "The settings and the download queue, in the data folder, with the previous good copy.\n"
        ".TP\n.I logs.txt\nThe log, in the data folder.\n");
    return page;
}

// Text that parse() appends to Qt's own help, which knows nothing of exit statuses. Codes are
// padded to two places, so 0 lines up under the last digit of 75.
QString exitStatusHelp()
{
    QString text = QStringLiteral("\nExit status:\n");
    for (const ExitStatus& status : kExitStatuses)
        text += QStringLiteral("  %1  %2\n").arg(status.code, 2).arg(QString::fromUtf8(status.meaning));
    return text;
}

} // namespace

// The span points at a static array, so it stays valid for the whole run.
std::span<const ExitStatus> exitStatuses()
{
    return kExitStatuses;
}

// A set exitCode tells the caller to end at once; otherwise it is left untouched, so it must come
// in empty. Requests to print are answered before any value is checked: --help with --conversions
// 0 prints the help and gives 0. Settings are stored as they are reached, so an error in a later
// option leaves earlier ones already in appConfig().
CommandLine CommandLine::parse(const QStringList& arguments, std::optional<int>& exitCode)
{
    QCommandLineParser parser;
    const QString description =
        QStringLiteral("Downloads the music bought in the store: give it a zvrdl:// purchase link.");
    parser.setApplicationDescription(description);
    // Every option, in the order of --help, for the manual page.
    std::vector<QCommandLineOption> all;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    all.push_back(help);
    all.push_back(version);
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder for the store, logs, ffmpeg and the tagger (created if "
                       "missing)."),
        QStringLiteral("DIR"));
    parser.addOption(dataDir);
    all.push_back(dataDir);
    std::vector<QCommandLineOption> urlOptions;
    for (const auto& u : kUrlOptions) {
        urlOptions.emplace_back(QString::fromLatin1(u.name), QString::fromLatin1(u.help),
                                QStringLiteral("URL"));
        parser.addOption(urlOptions.back());
        all.push_back(urlOptions.back());
    }
    const QCommandLineOption crashDsn(
        QStringLiteral("crash-dsn"), QStringLiteral("Crash-reporting project address (empty: send nothing)."),
        QStringLiteral("DSN"));
    parser.addOption(crashDsn);
    all.push_back(crashDsn);
    const QCommandLineOption analyticsToken(
        QStringLiteral("analytics-token"),
        QStringLiteral("Analytics project token (empty: send no usage statistics)."),
        QStringLiteral("TOKEN"));
    parser.addOption(analyticsToken);
    all.push_back(analyticsToken);
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Run without a window: take in LINK (or resume the history), "
                       "download everything and exit."));
    parser.addOption(headless);
    all.push_back(headless);
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("Headless: output format of every album (default: the settings')."),
        QStringLiteral("NAME"));
    parser.addOption(format);
    all.push_back(format);
    const QCommandLineOption dest(QStringLiteral("dest"),
                                  QStringLiteral("Headless: destination folder (default: the settings')."),
                                  QStringLiteral("DIR"));
    parser.addOption(dest);
    all.push_back(dest);
    const QCommandLineOption conversions(
        QStringLiteral("conversions"),
        QStringLiteral("Most conversions at once (default: one per processor core; fewer never more)."),
        QStringLiteral("N"));
    parser.addOption(conversions);
    all.push_back(conversions);
    // Left out of the list for the manual page and hidden from --help. The flag has to be set
    // before addOption(), because the parser keeps its own copy.
    QCommandLineOption manPageOption(QStringLiteral("man-page"),
                                     QStringLiteral("Print the manual page (troff) and exit."));
    manPageOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(manPageOption);
    const QCommandLineOption loudnessTags(
        QStringLiteral("loudness-tags"),
        QStringLiteral("Write loudness (ReplayGain) tags in this run, whatever the settings say."));
    parser.addOption(loudnessTags);
    all.push_back(loudnessTags);
    parser.addPositionalArgument(QStringLiteral("LINK"), QStringLiteral("A zvrdl:// purchase link."),
                                 QStringLiteral("[LINK]"));

    CommandLine result;
    // Qt's process() would print and end the program by itself; parse() only reports, which leaves
    // the exit status to this code.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        exitCode = 2;
        return result;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText() + exitStatusHelp()), stdout);
        exitCode = 0;
        return result;
    }
    if (parser.isSet(manPageOption)) {
        // Written as UTF-8 whatever the locale, unlike the texts printed through qPrintable().
        std::fputs(manPage(all, description).toUtf8().constData(), stdout);
        exitCode = 0;
        return result;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(appVersionText()));
        exitCode = 0;
        return result;
    }
    AppConfig& config = appConfig();
    // Made absolute against the current folder now, so that a later change of folder cannot move
    // the store.
    if (parser.isSet(dataDir))
        config.dataDir = QDir(parser.value(dataDir)).absolutePath();
    for (size_t i = 0; i < urlOptions.size(); ++i) {
        if (!parser.isSet(urlOptions[i]))
            continue;
        // Strict mode refuses a malformed address instead of repairing it. A bare host name would
        // still pass as a relative path, hence the check for a scheme.
        const QUrl url(parser.value(urlOptions[i]), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) {
            std::fprintf(stderr, "--%s: not a valid address: %s\n", kUrlOptions[i].name,
                         qPrintable(parser.value(urlOptions[i])));
            exitCode = 2;
            return result;
        }
        config.*(kUrlOptions[i].member) = url;
    }
    // Asking isSet() keeps the configured value when the option is absent, yet lets an empty value
    // given on purpose replace it.
    if (parser.isSet(crashDsn))
        config.crashDsn = parser.value(crashDsn);
    if (parser.isSet(analyticsToken))
        config.analyticsToken = parser.value(analyticsToken);
    if (parser.isSet(conversions)) {
        bool ok = false;
        // ok turns false for text, fractions and numbers too large for an int; zero and negative
        // numbers fail the second test.
        const int n = parser.value(conversions).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "--conversions: not a whole number of at least 1: %s\n",
                         qPrintable(parser.value(conversions)));
            exitCode = 2;
            return result;
        }
        config.maxConversions = n;
    }
    // Assigned on each successful parse, so leaving the option out stores false.
    config.loudnessTags = parser.isSet(loudnessTags);
    result.headless = parser.isSet(headless);
    // An option that was not given yields an empty string, which the headless run takes as "use
    // the settings". The format name is not checked here.
    result.format = parser.value(format);
    result.dest = parser.value(dest);
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        result.link = positional.first();
    return result;
}

// The platform's folder depends on the application and organization names, which must be set
// before this call. A folder that cannot be created is still returned; the failure shows when
// something is written there.
QString resolveDataFolder()
{
    QString folder = appConfig().dataDir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Rights are narrowed only on a folder created here; an existing one keeps what its owner
    // chose. mkpath() also creates missing parents, and those keep the default rights.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
        // The store and the log hold tokens and signed addresses: the user's only.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return QDir(folder).absolutePath();
}
