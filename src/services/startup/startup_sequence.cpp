/*
 * Runs the start-up steps strictly in order as one coroutine: start-up check, update check,
 * ffmpeg, and last the User-Agent text in the shared application state. The update and ffmpeg
 * steps are skipped when their service is null, while a missing start-up service ends the run with
 * false.
 */
#include "services/startup/startup_sequence.h"

#include "base/config/app_config.h"
#include "platform/platform.h"

#include <QPointer>

namespace {
const Logger& log()
{
    return getLogger(QStringLiteral("SplashController"));
}
} // namespace

StartupSequence::StartupSequence(std::shared_ptr<StartupService> startup,
                                 std::shared_ptr<UpdateChecker> updates,
                                 std::shared_ptr<FFMpegConfigurator> ffmpeg, QObject* parent)
    : QObject(parent), m_startup(std::move(startup)), m_updates(std::move(updates)),
      m_ffmpeg(std::move(ffmpeg))
{
}

QString StartupSequence::buildUserAgent(const QString& version)
{
#ifdef Q_OS_WIN
    const QString os = QStringLiteral("windows");
#else
    const QString os = QStringLiteral("linux");
#endif
    return QStringLiteral("ZavroDownloader/") + version + QStringLiteral(" (") + os + QStringLiteral(", ") +
           Platform::current().osVersionText() + QLatin1Char(')');
}

QCoro::Task<bool> StartupSequence::run()
{
    // Turns null when this object is destroyed during a co_await, so that the resumed coroutine
    // can stop before it touches members that are gone.
    QPointer<StartupSequence> self(this);
    // Stays false when the check throws or there is no start-up service, so both cases end the run
    // below.
    bool ok = false;
    try {
        // Awaited on its own line: g++ 12 fails on co_await inside a short-circuit condition.
        if (m_startup)
            ok = co_await m_startup->startupCheck();
    } catch (const std::exception& e) {
        log().severe(QStringLiteral("Startup check failed"), e);
    }
    if (!self || !ok)
        co_return false;
    if (m_updates) {
        co_await m_updates->checkUpdates();
        if (!self)
            co_return false;
        if (m_updates->hasEndedProgram()) {
            // Set before returning, because false alone does not tell an update from a failed
            // start.
            m_endedForUpdate = true;
            co_return false;
        }
    }
    if (m_ffmpeg) {
        co_await m_ffmpeg->initialize();
        const bool present = co_await m_ffmpeg->isFFMpegPresent();
        if (!self)
            co_return false;
        if (!present) {
            log().finest(QStringLiteral("FFMpeg not found, downloading..."));
            // Gives no result to test: a failed install is logged there, and the run still ends
            // with true.
            co_await downloadFFMpeg();
            if (!self)
                co_return false;
        } else {
            log().finest(QStringLiteral("FFMpeg found, continue"));
        }
    }
    const QString version = m_updates ? m_updates->getAppVersion().toString() : appVersion();
    appState().userAgentText = buildUserAgent(version);
    log().info(QStringLiteral("Ready after %1 ms").arg(millisSinceStart()));
    co_return true;
}

QCoro::Task<> StartupSequence::downloadFFMpeg()
{
    QPointer<StartupSequence> self(this);
    // Named, not a temporary of the co_await: g++ 12 destroys such a temporary twice.
    const std::function<void(FFMpegProgress)> onProgress = [self](FFMpegProgress progress) {
        // Progress may be reported after this object is gone; the captured guard then drops it.
        if (self)
            Q_EMIT self->ffmpegProgress(progress.received, progress.total);
    };
    const bool installed = co_await m_ffmpeg->setupFFMpeg(onProgress);
    if (!installed)
        log().severe(QStringLiteral("FFMpeg could not be installed; conversions will fail"));
}
