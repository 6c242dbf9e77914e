/*
 * Connects the downloads screen to the download service and its queue model. Getters read the
 * service afresh, with a neutral value when there is none, and its signals are passed on as the
 * controller's own. Actions start coroutines through run() and return without waiting for them.
 * The controller itself keeps just the press lock, the revision counter and the concurrent
 * download limit; the rest lives in the services, which outlast the screen.
 */
#include "views/downloads/downloads_controller.h"

#include "base/logging/logger.h"
#include "base/task_utils.h"
#include "model/file_utils.h"
#include "services/download/download_progress.h"
#include "views/common/album_sections.h"
#include "views/common/dialog_service.h"
#include "views/common/size_text.h"
#include "views/downloads/folder_opener.h"
#include "views/downloads/progress_text.h"

#include <QDir>
#include <QPointer>

namespace {
// The callers return void and cannot await, so the task is handed over to run detached, with a
// text that says which action failed.
void run(QCoro::Task<> task, const char* what)
{
    startDetached(std::move(task), QStringLiteral("DownloadsController"), QString::fromLatin1(what));
}
} // namespace

DownloadsController::DownloadsController(QObject* parent) : BaseController(parent)
{
    // One press of the download button locks it for a second; the timer's timeout announces the
    // end of the lock.
    m_pressLock.setSingleShot(true);
    m_pressLock.setInterval(1000);
    connect(&m_pressLock, &QTimer::timeout, this, &DownloadsController::isPressLockedChanged);
    if (auto* startup = services().startup.get())
        connect(startup, &StartupService::historyReadFinished, this,
                &DownloadsController::historyLoadingChanged);
    if (auto* d = services().downloads.get()) {
        // The four signals share one notification, so a change in any of them makes every value
        // tied to countsChanged be read again.
        for (auto signal : {&DownloadService::queuedCountChanged, &DownloadService::inProgressCountChanged,
                            &DownloadService::finishedCountChanged, &DownloadService::downloadsPausedChanged})
            connect(d, signal, this, &DownloadsController::countsChanged);
        connect(d, &DownloadService::titleSortChanged, this, &DownloadsController::titleSortChanged);
        connect(d->progress(), &DownloadProgress::queueProgressChanged, this,
                &DownloadsController::queueProgressChanged);
        auto* queue = d->downloadQueue();
        // albumCount() reads the model's row count, not one of the service's counters, so the
        // model's own signal is needed too.
        connect(queue, &AlbumListModel::countChanged, this, &DownloadsController::countsChanged);
        // Progress roles change ten times a second; only changes of the albums themselves
        // (states, items) call for the lines to be read again.
        connect(queue, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    static const QList<int> progressRoles = {
                        AlbumListModel::BytesDoneRole, AlbumListModel::BytesTotalRole,
                        AlbumListModel::ProgressRole, AlbumListModel::SpeedRole,
                        AlbumListModel::TimeLeftRole};
                    // An empty role list is Qt's way of saying that anything may have changed. It
                    // has to be tested first, since all_of() is true for an empty list and would
                    // drop the change. A list with only speed and time left is skipped; one
                    // further role in it is enough to raise the revision.
                    if (!roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
                            return progressRoles.contains(role);
                        }))
                        return;
                    ++m_revision;
                    Q_EMIT revisionChanged();
                });
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(queue, signal, this, [this] {
                ++m_revision;
                Q_EMIT revisionChanged();
            });
        // Connected apart from the two above because modelReset has a different signature and
        // cannot share their list.
        connect(queue, &QAbstractItemModel::modelReset, this, [this] {
            ++m_revision;
            Q_EMIT revisionChanged();
        });
    }
    readSavedLimit();
}

void DownloadsController::readSavedLimit()
{
    const Settings* s = services().database ? services().database->settings.get() : nullptr;
    // The limit is 2 when there is no database, no settings or no saved value.
    m_concurrentDownloads = s && s->simultaneousDownload ? int(*s->simultaneousDownload) : 2;
}

bool DownloadsController::historyLoading() const
{
    const auto* startup = services().startup.get();
    return startup && startup->isReadingHistory();
}

int DownloadsController::albumCount() const
{
    return services().downloads ? services().downloads->downloadQueue()->count() : 0;
}

int DownloadsController::titleSort() const
{
    return services().downloads ? services().downloads->titleSort() : 0;
}

// Null without a download service; the queue figures below test this before they read anything.
DownloadProgress* DownloadsController::progress() const
{
    return services().downloads ? services().downloads->progress() : nullptr;
}

double DownloadsController::queueBytesTotal() const
{
    return progress() ? double(progress()->bytesTotal()) : 0;
}

double DownloadsController::queueProgress() const
{
    return progress() ? progress()->progress() : 0;
}

double DownloadsController::queueBytesPerSecond() const
{
    return progress() ? progress()->bytesPerSecond() : 0;
}

double DownloadsController::queueSecondsLeft() const
{
    // Without a service this is -1 and not 0, since zero seconds would read as a queue about to
    // finish.
    return progress() ? double(progress()->secondsLeft()) : -1;
}

int DownloadsController::runAlbums() const
{
    return progress() ? progress()->runAlbums() : 0;
}

int DownloadsController::runAlbumsDone() const
{
    return progress() ? progress()->runAlbumsDone() : 0;
}

void DownloadsController::pressDownloadButton()
{
    // Presses during the lock are dropped, so a double click cannot start the downloads and pause
    // them again.
    if (m_pressLock.isActive() || !services().downloads)
        return;
    m_pressLock.start();
    // Starting the timer emits nothing, so the beginning of the lock is announced here.
    Q_EMIT isPressLockedChanged();
    // The order matters. A paused queue can still hold queued albums, so with 3 of them a press
    // must resume, not start. Running downloads come next: a press pauses them even when more
    // albums wait. With nothing to do, the press only takes the lock.
    if (downloadsPaused())
        resume();
    else if (inProgressCount() > 0)
        pause();
    else if (queuedCount() > 0)
        start();
}

void DownloadsController::sortByTitle()
{
    if (services().downloads)
        services().downloads->sortByTitle();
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

// Needs a download service; pressDownloadButton() checks for one before it calls this, pause() or
// resume().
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
    // Both services are held as local shared pointers, which keeps them alive while the dialog is
    // open. Nothing after the await may use this object, which may be gone by then.
    auto dialogs = services().dialogs;
    if (!dialogs || !downloads)
        co_return;
    const std::optional<bool> clear = co_await dialogs->showClearQueueDialog();
    // Only an explicit yes clears; a dismissed dialog gives no value and keeps the queue, just
    // like a no.
    if (clear.value_or(false))
        co_await downloads->clearQueued();
}

void DownloadsController::retryAlbum(const QString& id)
{
    run(services().downloads->retryAlbum(id), "Retry failed");
}

void DownloadsController::updateSimultaneousDownloads(int n)
{
    // Limits outside 1 to 5 are ignored, with no signal and no call to the service.
    if (n < 1 || n > 5 || !services().downloads)
        return;
    // The shown value changes at once, before the service has dealt with it. The service is called
    // even when the number is the same.
    if (m_concurrentDownloads != n) {
        m_concurrentDownloads = n;
        Q_EMIT concurrentDownloadsChanged();
    }
    run(services().downloads->updateConcurrentDl(n), "Limit change failed");
}

void DownloadsController::openFolder(const QString& albumId)
{
    const auto album =
        services().downloads ? services().downloads->downloadQueue()->findById(albumId) : nullptr;
    // An unknown album and one without a folder both give an empty path, which the failure message
    // logs as "none".
    const QString folder = album ? album->outputFolder.value_or(QString()) : QString();
    // The answer may come after the page was left: the dialogs, which outlive it, take it.
    std::weak_ptr<DialogService> dialogs = services().dialogs;
    // The dialog service is the context because it outlives the page; this controller stands in
    // only when there are no dialogs. The callback therefore captures no pointer to the
    // controller.
    QObject* context = services().dialogs ? static_cast<QObject*>(services().dialogs.get()) : this;
    openInFileManager(folder, context, [folder, dialogs] {
        getLogger(QStringLiteral("DownloadsController"))
            .severe(QStringLiteral("Could not open the album's folder: ") +
                    (folder.isEmpty() ? QStringLiteral("none") : folder));
        // The weak pointer does not keep the dialogs alive; if they are gone by now, the failure
        // is only logged.
        if (auto d = dialogs.lock())
            startDetached(d->showFolderNotOpened(QDir::toNativeSeparators(folder)),
                          QStringLiteral("DownloadsController"), QStringLiteral("Folder dialog failed"));
    });
}

void DownloadsController::setExpanded(const QString& albumId, bool expanded)
{
    const auto album =
        services().downloads ? services().downloads->downloadQueue()->findById(albumId) : nullptr;
    // The flag is kept on the album, not in the controller, so it survives leaving the page. The
    // model is refreshed only on a real change, which saves a needless update when the same value
    // is set again.
    if (album && album->isExpanded != expanded) {
        album->isExpanded = expanded;
        services().downloads->downloadQueue()->refreshAlbum(album);
    }
}

QVariantList DownloadsController::itemsOf(const QString& albumId) const
{
    const auto album =
        services().downloads ? services().downloads->downloadQueue()->findById(albumId) : nullptr;
    // The default rules apply, so discs with a single track are listed too. An unknown id gives an
    // empty list.
    return album ? albumSections(*album) : QVariantList();
}

QString DownloadsController::sizeText(const QString& bytes) const
{
    // Text that is not a whole number shows as "-" here, while the lines from itemsOf() leave such
    // a size empty.
    return SizeText::stored(bytes);
}

QString DownloadsController::doneOfTotalText(qint64 done, qint64 total) const
{
    return ProgressText::doneOfTotal(done, total);
}

QString DownloadsController::speedText(double bytesPerSecond) const
{
    return ProgressText::speed(bytesPerSecond);
}

QString DownloadsController::timeLeftText(qint64 seconds) const
{
    return ProgressText::timeLeft(seconds);
}
