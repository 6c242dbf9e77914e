#include "views/downloads/downloads_controller.h"

#include "core/task_utils.h"
#include "views/common/dialog_service.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace {
void run(QCoro::Task<> task, const char* what)
{
    startDetached(std::move(task), QStringLiteral("DownloadsController"), QString::fromLatin1(what));
}
} // namespace

DownloadsController::DownloadsController(QObject* parent) : BaseController(parent)
{
    if (auto* d = services().downloads.get()) {
        for (auto signal : {&DownloadService::queuedCountChanged, &DownloadService::inProgressCountChanged,
                            &DownloadService::finishedCountChanged, &DownloadService::downloadsPausedChanged,
                            &DownloadService::concurrentDownloadsChanged})
            connect(d, signal, this, &DownloadsController::countsChanged);
    }
}

QAbstractItemModel* DownloadsController::albums() const
{
    return services().downloads ? services().downloads->downloadQueue() : nullptr;
}

int DownloadsController::queuedCount() const
{
    return services().downloads ? services().downloads->queuedCount() : 0;
}

int DownloadsController::inProgressCount() const
{
    return services().downloads ? services().downloads->inProgressCount() : 0;
}

int DownloadsController::finishedCount() const
{
    return services().downloads ? services().downloads->finishedCount() : 0;
}

bool DownloadsController::downloadsPaused() const
{
    return services().downloads && services().downloads->downloadsPaused();
}

int DownloadsController::concurrentDownloads() const
{
    return services().downloads ? services().downloads->concurrentDownloads() : 2;
}

void DownloadsController::start()
{
    run(services().downloads->downloadProducts(), "Start failed");
}

void DownloadsController::pause()
{
    run(services().downloads->pauseAllDownloads(), "Pause failed");
}

void DownloadsController::resume()
{
    run(services().downloads->resumeAllDownloads(), "Resume failed");
}

void DownloadsController::clearFinished()
{
    run(services().downloads->clearFinished(), "Clear failed");
}

void DownloadsController::clearQueue()
{
    run(confirmAndClear(), "Clear failed");
}

QCoro::Task<> DownloadsController::confirmAndClear()
{
    // The service outlives the screen, so the answer is acted on even if the page was left.
    auto downloads = services().downloads;
    auto dialogs = services().dialogs;
    if (!dialogs || !downloads)
        co_return;
    const std::optional<bool> clear = co_await dialogs->showClearQueueDialog();
    if (clear.value_or(false))
        co_await downloads->clearQueued();
}

void DownloadsController::retryAlbum(const QString& id)
{
    run(services().downloads->retryAlbum(id), "Retry failed");
}

void DownloadsController::setConcurrentDownloads(int n)
{
    run(services().downloads->updateConcurrentDl(qBound(1, n, 5)), "Limit change failed");
}

void DownloadsController::openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
