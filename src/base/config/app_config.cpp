/*
 * Gives the process one configuration object, one state object, its version texts and a clock
 * running since loading. appConfig() and appState() return references to statics made on first
 * use, so a change by one caller is seen by the later ones.
 */
#include "base/config/app_config.h"

#include "build_config.h"

#include <QElapsedTimer>

namespace {
// Started while the program is loaded, before main(): how long a start takes to be ready is
// measured from here.
const QElapsedTimer g_processClock = [] {
    QElapsedTimer clock;
    clock.start();
    return clock;
}();
} // namespace

// Meant for use from main() on: static initialisers of other source files may run before the clock
// starts.
qint64 millisSinceStart()
{
    return g_processClock.elapsed();
}

AppConfig AppConfig::buildDefaults()
{
    // Fields not set here keep their declared defaults, such as an empty dataDir and no conversion
    // limit.
    AppConfig c;
    c.storeUrl = QUrl(QStringLiteral(ZAVRO_STORE_URL));
    c.updateUrl = QUrl(QStringLiteral(ZAVRO_UPDATE_URL));
    c.ffmpegArchiveUrl = QUrl(QStringLiteral(ZAVRO_FFMPEG_ARCHIVE_URL));
    c.ffmpegArchiveSha256 = QByteArrayLiteral(ZAVRO_FFMPEG_ARCHIVE_SHA256);
    c.crashDsn = QStringLiteral(ZAVRO_CRASH_DSN);
    c.analyticsUrl = QUrl(QStringLiteral(ZAVRO_ANALYTICS_URL));
    c.analyticsToken = QStringLiteral(ZAVRO_ANALYTICS_TOKEN);
    c.publisherKey = QByteArrayLiteral(ZAVRO_PUBLISHER_KEY);
    c.publisherName = QStringLiteral(ZAVRO_PUBLISHER_NAME);
    return c;
}

AppConfig& appConfig()
{
    static AppConfig config = AppConfig::buildDefaults();
    return config;
}

AppState& appState()
{
    static AppState state;
    return state;
}

QString appVersion()
{
    return QStringLiteral(ZAVRO_VERSION);
}

QString appBuildNumber()
{
    return QStringLiteral(ZAVRO_BUILD_NUMBER);
}

QString appVersionText()
{
    return appVersion() + QLatin1Char('+') + appBuildNumber();
}
