#include "services/startup/startup_service_impl.h"

#include "core/config/app_config.h"
#include "core/errors.h"
#include "core/task_utils.h"

#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSet>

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
    if (auto settings = m_database->settings; settings && settings->lastToken) {
        appState().pendingToken = settings->lastToken;
        settings->lastToken.reset();
        if (!m_database->holdsSettingsBack())
            co_await m_database->saveSettings();
    }
    // Links that arrive while a token is being taken in wait in pendingToken; they are taken
    // in here, one after the other, until none is left.
    while (self && appState().pendingToken) {
        const QString token = *appState().pendingToken;
        appState().pendingToken.reset();
        co_await m_downloads->updateOrderProducts(token);
    }
    if (!self)
        co_return false;
    m_ready = true;
    co_return true;
}

QCoro::Task<> StartupServiceImpl::takeInHistory()
{
    QPointer<StartupServiceImpl> self(this);
    std::vector<std::shared_ptr<AlbumModel>> history;
    QElapsedTimer clock;
    clock.start();
    try {
        history = co_await m_database->getHistory();
    } catch (const std::exception& e) {
        log().severe(QStringLiteral("The history cannot be read; it stays in the store as it is"), e);
        if (self)
            finishHistoryRead(false);
        co_return;
    }
    if (!self)
        co_return;
    // What was queued while the history was read: whether it was started (an album of it has
    // left idle, and may even have finished by now), and the folders it may be downloading into,
    // whose partial files are not leftovers.
    bool started = false;
    QSet<QString> cleaned;
    for (const auto& album : m_downloads->downloadQueue()->albums()) {
        started = started || album->currentState != ProductState::idle;
        if (album->downloadFolder)
            cleaned.insert(*album->downloadFolder);
    }
    // The history's folders, those of the albums left as stored included. Many albums share a
    // download folder; listing it once per album made a long history cost start-up one listing
    // per album.
    QStringList folders = m_database->settledAlbumFolders();
    // Folders an unfinished album downloads into: their partial files with a record are work
    // that a resume takes up again.
    QSet<QString> resumable;
    for (const auto& album : history) {
        if (album->downloadFolder) {
            folders.append(*album->downloadFolder);
            if (album->currentState != ProductState::finished)
                resumable.insert(*album->downloadFolder);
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
    log().info(QStringLiteral("History of %1 album(s) in the queue and %2 left as stored after %3 ms (%4 ms "
                              "since the start)")
                   .arg(m_downloads->downloadQueue()->count())
                   .arg(m_database->settledAlbumCount())
                   .arg(clock.elapsed())
                   .arg(millisSinceStart()));
    finishHistoryRead(true);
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
