#include "views/splash/splash_controller.h"

#include "core/config/app_config.h"
#include "platform/platform.h"

#include <QPointer>

namespace {
const Logger& log()
{
    return getLogger(QStringLiteral("SplashController"));
}
} // namespace

SplashController::SplashController(std::shared_ptr<UpdateChecker> updates,
                                   std::shared_ptr<FFMpegConfigurator> ffmpeg, QObject* parent)
    : BaseController(parent), m_updates(std::move(updates)), m_ffmpeg(std::move(ffmpeg))
{
}

std::shared_ptr<StartupService> SplashController::startService()
{
    if (!m_startService)
        m_startService = ServiceRegistry::instance().find<StartupService>();
    return m_startService;
}

QCoro::Task<> SplashController::onInit()
{
    const bool ok = co_await startupCheck();
    Q_EMIT finished(ok);
}

QString SplashController::buildUserAgent(const QString& version)
{
#ifdef Q_OS_WIN
    const QString os = QStringLiteral("windows");
#else
    const QString os = QStringLiteral("linux");
#endif
    return QStringLiteral("ZavroDownloader/") + version + QStringLiteral(" (") + os + QStringLiteral(", ") +
           Platform::current().osVersionText() + QLatin1Char(')');
}

QCoro::Task<bool> SplashController::startupCheck()
{
    QPointer<SplashController> self(this);
    if (!m_isLoading) {
        m_isLoading = true;
        Q_EMIT isLoadingChanged();
    }
    bool ok = false;
    try {
        // Awaited on its own line: g++ 12 fails on co_await inside a short-circuit condition.
        if (auto service = startService())
            ok = co_await service->startupCheck();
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
            m_endedForUpdate = true;
            co_return false;
        }
    }
    bool present = false;
    if (m_ffmpeg) {
        co_await m_ffmpeg->initialize();
        present = co_await m_ffmpeg->isFFMpegPresent();
        if (!self)
            co_return false;
        if (!present) {
            log().finest(QStringLiteral("FFMpeg not found, downloading..."));
            co_await downloadFFMpeg();
            if (!self)
                co_return false;
        } else {
            log().finest(QStringLiteral("FFMpeg found, continue"));
        }
    }
    const QString version = m_updates ? m_updates->getAppVersion().toString() : appVersion();
    appState().userAgentText = buildUserAgent(version);
    co_return true;
}

QCoro::Task<> SplashController::downloadFFMpeg()
{
    co_await m_ffmpeg->initialize();
    const bool installed = co_await m_ffmpeg->setupFFMpeg([](FFMpegProgress) {});
    if (!installed)
        log().severe(QStringLiteral("FFMpeg could not be installed; conversions will fail"));
}
