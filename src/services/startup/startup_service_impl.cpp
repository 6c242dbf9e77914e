#include "services/startup/startup_service_impl.h"

#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/task_utils.h"

#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {
const Logger& log()
{
    return getLogger(QStringLiteral("StartupService"));
}
} // namespace

StartupServiceImpl::StartupServiceImpl(std::shared_ptr<DatabaseService> database,
                                       std::shared_ptr<DownloadService> downloads, QObject* parent)
    : StartupService(parent), m_database(std::move(database)), m_downloads(std::move(downloads))
{
}

QCoro::Task<bool> StartupService::whenHistoryRead()
{
    if (m_historyRead)
        co_return *m_historyRead;
    co_return co_await qCoro(this, &StartupService::historyReadFinished);
}

QCoro::Task<bool> StartupServiceImpl::startupCheck()
{
    QPointer<StartupServiceImpl> self(this);
    // Running on while nothing can be kept would lose every change made in this run.
    if (const auto failure = m_database->storeFailure())
        throw FileError(*failure);
    // Thousands of albums take seconds to read; the link the program was started with, and a
    // window, need none of them.
    m_historyRead.reset();
    startDetached(takeInHistory(), QStringLiteral("StartupService"),
                  QStringLiteral("Reading the history failed"));
    if (!self)
        co_return false;
    if (!m_database->settings)
        co_await m_database->getSettings();
    if (!self)
        co_return false;
    // Albums an earlier run showed for the user's choices and never added: their links are used
    // up, so they come back as they were, before any link of this start is taken in.
    auto waiting = co_await m_database->getAwaiting();
    if (!self)
        co_return false;
    if (!waiting.empty()) {
        auto* awaiting = m_downloads->awaitingQueue();
        std::erase_if(waiting, [awaiting](const auto& album) { return awaiting->indexOfId(album->id) >= 0; });
        log().info(QStringLiteral("%1 waiting album(s) of an earlier run restored").arg(waiting.size()));
        awaiting->append(std::move(waiting));
        m_downloads->refreshListCount();
    }
    auto& queue = appState().linkQueue;
    const auto queued = [&queue](const QString& token) {
        return std::find(queue.begin(), queue.end(), token) != queue.end();
    };
    if (appState().pendingToken && !queued(*appState().pendingToken))
        queue.push_back(*appState().pendingToken);
    // The stored link stays stored until its intake has ended, so a run stopped before that takes
    // it in again at its next start. It is this run's latest link, already queued, or one an
    // earlier run never took in, which comes first.
    if (auto settings = m_database->settings;
        settings && settings->lastToken && !queued(*settings->lastToken))
        queue.push_front(*settings->lastToken);
    // What an intake queues is saved with the history, so the history is in the queue first.
    if (!queue.empty())
        co_await whenHistoryRead();
    if (!self)
        co_return false;
    co_await takeInLinks();
    if (!self)
        co_return false;
    m_ready = true;
    co_return true;
}

void StartupServiceImpl::takeInQueuedLinks()
{
    if (!m_takingInLinks)
        startDetached(takeInLinks(), QStringLiteral("StartupService"), QStringLiteral("Intake failed"));
}

QCoro::Task<> StartupServiceImpl::takeInLinks()
{
    QPointer<StartupServiceImpl> self(this);
    auto& queue = appState().linkQueue;
    m_takingInLinks = true;
    // One intake at a time: the purchases arrive in the order of their links.
    while (self && !queue.empty()) {
        const QString token = queue.front();
        queue.pop_front();
        if (queue.empty())
            appState().pendingToken.reset();
        try {
            co_await m_downloads->updateOrderProducts(token);
        } catch (const std::exception& e) {
            log().severe(QStringLiteral("Intake failed"), e);
        }
        if (self)
            m_database->forgetLink(token);
    }
    if (self)
        m_takingInLinks = false;
}

QCoro::Task<> StartupServiceImpl::takeInHistory()
{
    QPointer<StartupServiceImpl> self(this);
    std::vector<std::shared_ptr<AlbumModel>> history;
    QElapsedTimer clock;
    clock.start();
    bool unreadable = false;
    try {
        history = co_await m_database->getHistory();
    } catch (const std::exception& e) {
        log().severe(QStringLiteral("The history cannot be read; it stays in the store as it is"), e);
        unreadable = true;
    }
    if (unreadable) {
        if (self)
            finishHistoryRead(false);
        if (self && m_ready && !m_takingInLinks)
            co_await takeInLinks();
        co_return;
    }
    if (!self)
        co_return;
    // What was queued while the history was read: whether it was started (an album of it has
    // left idle, and may even have finished by now), and the folders it may be downloading into,
    // whose partial files are not leftovers.
    // An original whose name was taken downloads into a folder of its own below the album's.
    const auto downloadFolders = [](const AlbumModel& album) {
        QStringList found;
        if (album.downloadFolder)
            found.append(*album.downloadFolder);
        for (const auto& t : album.tracks) {
            if (t->downloadFolder && !found.contains(*t->downloadFolder))
                found.append(*t->downloadFolder);
        }
        return found;
    };
    bool started = false;
    QSet<QString> cleaned;
    for (const auto& album : m_downloads->downloadQueue()->albums()) {
        started = started || album->currentState != ProductState::idle;
        for (const QString& folder : downloadFolders(*album))
            cleaned.insert(folder);
    }
    // Many albums share a download folder; listing it once per album made a long history cost
    // start-up one listing per album.
    QStringList folders;
    // Folders an unfinished album downloads into: their partial files with a record are work
    // that a resume takes up again.
    QSet<QString> resumable;
    for (const auto& album : history) {
        for (const QString& folder : downloadFolders(*album)) {
            folders.append(folder);
            if (album->currentState != ProductState::finished)
                resumable.insert(folder);
        }
        for (const auto& t : album->tracks) {
            if (t->currentState == ProductState::downloading)
                t->currentState = ProductState::pending;
        }
    }
    for (const QString& folder : folders) {
        if (cleaned.contains(folder))
            continue;
        cleaned.insert(folder);
        co_await deleteLeftoverPartialFiles(folder, resumable.contains(folder));
    }
    if (!self)
        co_return;
    if (!history.empty()) {
        co_await m_downloads->resetState(history);
        if (!self)
            co_return;
        m_downloads->downloadQueue()->prepend(std::move(history));
        m_downloads->refreshListCount();
    }
    // What was queued while the history was read has waited for this save.
    if (!m_downloads->downloadQueue()->isEmpty())
        co_await m_downloads->saveHistory();
    if (!self)
        co_return;
    // A queue started while the history was read goes on with the history's unfinished albums, as
    // a start after the read would have.
    if (started && !m_downloads->downloadsPaused())
        co_await m_downloads->downloadProducts();
    if (!self)
        co_return;
    log().info(QStringLiteral("History of %1 album(s) in the queue after %2 ms (%3 ms since the start)")
                   .arg(m_downloads->downloadQueue()->count())
                   .arg(clock.elapsed())
                   .arg(millisSinceStart()));
    finishHistoryRead(true);
    // Links that came while the history was read (see isReady()).
    if (m_ready && !m_takingInLinks)
        co_await takeInLinks();
}

QCoro::Task<> StartupServiceImpl::deletePartialFiles(QString folder)
{
    co_await deleteLeftoverPartialFiles(std::move(folder), false);
}

QCoro::Task<> StartupServiceImpl::deleteLeftoverPartialFiles(QString folder, bool keepResumable)
{
    QDir dir(folder);
    if (!dir.exists())
        co_return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    QSet<QString> names;
    for (const QFileInfo& entry : entries)
        names.insert(entry.fileName());
    for (const QFileInfo& entry : entries) {
        // The record beside a partial file goes with it.
        const QString name = entry.fileName();
        const bool partial = name.endsWith(QStringLiteral(".partial"));
        const bool record = name.endsWith(QStringLiteral(".partial.meta"));
        if (!partial && !record)
            continue;
        if (keepResumable &&
            (partial ? names.contains(name + QStringLiteral(".meta")) : names.contains(name.chopped(5))))
            continue;
        QFile file(entry.filePath());
        if (!file.remove()) {
            log().severe(QStringLiteral("Remove partial file error"), LogError::fromText(file.errorString()));
            co_return;
        }
    }
}
