/*
 * Passes what the window's screens ask for to the download service and the awaiting controller,
 * and turns requests for dialogs into signals. Operations that return a task are started detached,
 * each with a short failure text. A dialog that needs an answer suspends its coroutine until the
 * screen calls dialogClosed or folderPicked, whose signal resumes it. attach has to come before
 * the calls that use the service, as they dereference it unchecked.
 */
#include "app/window_bridge.h"

#include "core/service_registry.h"
#include "services/audio_convert/audio_format.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QUrl>

namespace {
void run(QCoro::Task<> task, const char* what)
{
    startDetached(std::move(task), QStringLiteral("DownloadService"), QString::fromLatin1(what));
}
} // namespace

WindowBridge::WindowBridge(QObject* parent) : QObject(parent) {}

void WindowBridge::attach(std::shared_ptr<DownloadService> downloads)
{
    m_downloads = std::move(downloads);
    // With this as the context object, Qt drops the connection when the bridge is destroyed, so
    // the lambda cannot run on a dead one.
    connect(m_downloads.get(), &DownloadService::awaitingCountChanged, this, [this] {
        if (m_downloads->awaitingCount() > 0)
            ensureAwaiting();
    });
}

// Creates the controller on first need and keeps it: later calls return at once, so the object the
// screens hold stays the same. The signal comes after the assignment, so a binding that reads
// awaiting in response finds the controller.
void WindowBridge::ensureAwaiting()
{
    if (m_awaiting)
        return;
    auto& r = ServiceRegistry::instance();
    m_awaiting = std::make_unique<AwaitingController>(m_downloads, r.find<DatabaseService>(),
                                                      r.find<AnalyticsService>(), r.find<UserInteraction>());
    Q_EMIT awaitingChanged();
}

QStringList WindowBridge::formats() const
{
    QStringList names;
    for (const auto& f : AudioFormat::getAudioFormats())
        names.append(f.name);
    return names;
}

void WindowBridge::menuChanged(int index)
{
    // An unchanged index emits nothing, so a handler of menuIndexChanged that calls back with the
    // same index ends here instead of looping.
    if (index == m_menuIndex)
        return;
    m_menuIndex = index;
    Q_EMIT menuIndexChanged();
}

void WindowBridge::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void WindowBridge::maximize()
{
    if (!m_window)
        return;
    if (m_window->visibility() == QWindow::Maximized)
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void WindowBridge::closeWindow()
{
    if (m_window)
        m_window->close();
}

void WindowBridge::startMove()
{
    if (m_window)
        m_window->startSystemMove();
}

void WindowBridge::startDownloads()
{
    run(m_downloads->downloadProducts(), "Start failed");
}

void WindowBridge::pauseDownloads()
{
    run(m_downloads->pauseAllDownloads(), "Pause failed");
}

void WindowBridge::resumeDownloads()
{
    run(m_downloads->resumeAllDownloads(), "Resume failed");
}

void WindowBridge::clearFinished()
{
    run(m_downloads->clearFinished(), "Clear failed");
}

void WindowBridge::clearQueued()
{
    run(m_downloads->clearQueued(), "Clear failed");
}

void WindowBridge::retryAlbum(const QString& id)
{
    run(m_downloads->retryAlbum(id), "Retry failed");
}

void WindowBridge::setConcurrentDownloads(int n)
{
    // Kept within 1 to 5: 0 becomes 1 and 9 becomes 5.
    run(m_downloads->updateConcurrentDl(qBound(1, n, 5)), "Limit change failed");
}

void WindowBridge::openFolder(const QString& path)
{
    // A bare path such as C:/Music would parse as a URL with the scheme c; fromLocalFile makes a
    // file URL of it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WindowBridge::setAlbumFormat(int row, const QString& format)
{
    ensureAwaiting();
    auto* queue = m_downloads->awaitingQueue();
    // With three albums, rows 0 to 2 pass; -1 or 3 changes nothing and reports nothing.
    if (row >= 0 && row < queue->count())
        run(m_awaiting->updateAlbumFormat(queue->at(row), format), "Format change failed");
}

void WindowBridge::removeAwaitingAlbum(int row)
{
    ensureAwaiting();
    auto* queue = m_downloads->awaitingQueue();
    if (row >= 0 && row < queue->count())
        run(m_awaiting->removeProduct(queue->at(row)), "Removal failed");
}

void WindowBridge::selectFolder()
{
    ensureAwaiting();
    run(m_awaiting->selectDownloadFolder(), "Folder choice failed");
}

void WindowBridge::addToQueue()
{
    ensureAwaiting();
    run(m_awaiting->addToQueue(), "Add to queue failed");
}

void WindowBridge::clearAwaiting()
{
    ensureAwaiting();
    m_awaiting->clearAwaitingQueue();
}

void WindowBridge::dialogClosed(bool ok)
{
    Q_EMIT dialogAnswered(ok);
}

void WindowBridge::folderPicked(const QString& folder)
{
    Q_EMIT folderAnswered(folder);
}

QCoro::Task<bool> WindowBridge::showDialog(QString title, QString text, bool question)
{
    // The wait below starts only after this signal has been emitted, so the answer must come from
    // a later dialogClosed call, not from inside a directly connected handler.
    Q_EMIT dialogRequested(title, text, question);
    const auto answer = co_await qCoro(this, &WindowBridge::dialogAnswered);
    co_return answer;
}

QCoro::Task<bool> WindowBridge::showDownloadingError()
{
    return showDialog(
        QStringLiteral("Download error"),
        QStringLiteral("The purchase could not be loaded from the store. Please try again later."), false);
}

QCoro::Task<bool> WindowBridge::showFolderNotWritableError()
{
    return showDialog(QStringLiteral("Folder not usable"),
                      QStringLiteral("The chosen folder cannot be written to. Please choose another one."),
                      false);
}

QCoro::Task<bool> WindowBridge::showConnectionError()
{
    return showDialog(
        QStringLiteral("Connection error"),
        QStringLiteral("The program could not start. Please check your connection and try again."), false);
}

void WindowBridge::showNotEnoughDiskSpace(const QString& albumTitle)
{
    // Goes out without a wait: the caller continues at once and gets no answer.
    Q_EMIT dialogRequested(QStringLiteral("Error"),
                           QStringLiteral("Not enough disk space to download ") + albumTitle, false);
}

void WindowBridge::showAddedToQueue(int count)
{
    Q_EMIT toast(QStringLiteral("%1 album(s) added to the download queue").arg(count));
}

QCoro::Task<std::optional<QString>> WindowBridge::pickFolder()
{
    Q_EMIT folderRequested();
    const QString folder = co_await qCoro(this, &WindowBridge::folderAnswered);
    if (folder.isEmpty())
        co_return std::nullopt;
    co_return QUrl(folder).isLocalFile() ? QUrl(folder).toLocalFile() : folder;
}

QCoro::Task<bool> WindowBridge::ask()
{
    return showDialog(QStringLiteral("New update"),
                      QStringLiteral("A new version is available. Do you want to install it now?"), true);
}

void WindowBridge::close()
{
    Q_EMIT updateDialogClosed();
}
