#include "views/splash/splash_controller.h"

#include "base/task_utils.h"
#include "views/common/dialog_service.h"

#include <QCoreApplication>
#include <QPointer>

SplashController::SplashController(QObject* parent) : BaseController(parent) {}

void SplashController::start()
{
    // The pointer doubles as the started flag and is never reset. The sequence is a child of this
    // controller and is deleted with it.
    if (m_sequence)
        return;
    m_sequence = new StartupSequence(services().startup, services().updates, services().ffmpeg, this);
    // Connected before the run begins, so that no early progress report is lost.
    connect(m_sequence, &StartupSequence::ffmpegProgress, this, [this](qint64 received, qint64 total) {
        m_received = received;
        m_total = total;
        Q_EMIT ffmpegProgressChanged();
    });
    startDetached(run(), QStringLiteral("SplashController"), QStringLiteral("Start-up failed"));
}

QCoro::Task<> SplashController::run()
{
    QPointer<SplashController> self(this);
    m_isLoading = true;
    Q_EMIT isLoadingChanged();
    const bool ok = co_await m_sequence->run();
    if (!self)
        co_return;
    Q_EMIT finished(ok);
    // A sequence that ended for an update also reports false, but that is no failure and must not
    // bring up the error.
    if (ok || m_sequence->endedForUpdate())
        co_return;
    // Nothing works without the store and the history: say so, then end.
    if (auto dialogs = services().dialogs)
        co_await dialogs->showConnectionError();
    // Reached only after the dialog has been awaited, so the message is seen before the event loop
    // ends.
    QCoreApplication::exit(69);
}
