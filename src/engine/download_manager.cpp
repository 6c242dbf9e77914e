#include "engine/download_manager.h"

#include "base/logging/logger.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace {

const Logger& logger()
{
    return getLogger(QStringLiteral("DownloadManager"));
}

bool isEnd(DownloadState state)
{
    return state == DownloadState::finished || state == DownloadState::failed ||
           state == DownloadState::canceled;
}

} // namespace

DownloadManager::DownloadManager(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<DownloadState>();
    qRegisterMetaType<std::shared_ptr<DownloadTask>>();
}

DownloadManager::~DownloadManager()
{
    for (const auto& task : std::as_const(m_runningTasks))
        task->cancelToken()->cancel(CancelToken::pausedReason);
}

void DownloadManager::addJob(DownloadJob job)
{
    enqueue({std::move(job), 0});
}

void DownloadManager::addJobFirst(DownloadJob job)
{
    m_queue.prepend({std::move(job), 0});
    _startNextTasks();
}

void DownloadManager::enqueue(QueuedJob job)
{
    m_queue.append(std::move(job));
    _startNextTasks();
}

void DownloadManager::setMaxConcurrentDownloads(int n)
{
    m_simultaneousDownload = n;
    _startNextTasks();
}

QList<DownloadJob> DownloadManager::queue() const
{
    QList<DownloadJob> jobs;
    for (const auto& queued : m_queue)
        jobs.append(queued.job);
    return jobs;
}

std::shared_ptr<DownloadTask> DownloadManager::getTask(const QString& key) const
{
    for (const auto& task : m_runningTasks) {
        if (task->job().key == key)
            return task;
    }
    return nullptr;
}

bool DownloadManager::isFileInUse(const DownloadJob& job) const
{
    const QString path = QFileInfo(job.path).absoluteFilePath();
    const QString partial = path + QStringLiteral(".partial");
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    for (const auto& task : m_runningTasks) {
        const QString other = QFileInfo(task->job().path).absoluteFilePath();
        if (other.compare(path, cs) == 0 || other.compare(partial, cs) == 0 ||
            (other + QStringLiteral(".partial")).compare(path, cs) == 0)
            return true;
    }
    return false;
}

void DownloadManager::_startNextTasks()
{
    if (m_queue.isEmpty() || m_isPaused)
        return;
    // Two transfers into one file would resume onto or replace each other's bytes: a job whose
    // file is being written waits, and the jobs behind it go first. Jobs of one file keep their
    // order, since the first of them is the one that runs.
    for (qsizetype i = 0; i < m_queue.size() && m_runningTasks.size() < m_simultaneousDownload;) {
        if (isFileInUse(m_queue[i].job)) {
            ++i;
            continue;
        }
        _startTask(m_queue.takeAt(i));
    }
}

void DownloadManager::_startTask(QueuedJob queued)
{
    auto task = DownloadTask::create(std::make_shared<CancelToken>(), std::move(queued.job), m_tuning);
    task->m_sizeRequeues = queued.sizeRequeues;
    task->setBandwidthLimiter(&m_limiter);
    // Weak: the connection lives in the task, which must not keep itself alive.
    std::weak_ptr<DownloadTask> weak = task;
    connect(task.get(), &DownloadTask::stateReported, this, [this, weak](DownloadState state) {
        if (auto t = weak.lock())
            onTaskState(t, state);
    });
    m_runningTasks.append(task);
    Q_EMIT taskStream(task);
    task->start();
}

bool DownloadManager::hasWrongSize(const DownloadTask& task) const
{
    const auto length = task.contentLength();
    if (!length)
        return false;
    // One call per finished file, where asking whether it exists and then its size made two. A
    // file that is not there has no wrong size.
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(task.job().path.toStdU16String()), ec);
    return !ec && qint64(size) != *length;
}

void DownloadManager::onTaskState(const std::shared_ptr<DownloadTask>& task, DownloadState state)
{
    // While paused, the reports of stopping transfers are ignored; but an end is recorded, so that
    // resumeAllTasks neither restarts a cancelled task nor fetches a finished file again.
    if (m_isPaused && !isEnd(state))
        return;
    const bool running = m_runningTasks.contains(task);
    if (state == DownloadState::finished && running && hasWrongSize(*task)) {
        const QString path = task->job().path;
        QFile::remove(path);
        if (task->m_sizeRequeues < m_tuning.maxSizeRequeues) {
            logger().warning(QStringLiteral("Downloaded file has the wrong size, queued again: ") + path);
            // The job waits in the queue again; a new task will carry it.
            task->setState(DownloadState::inQueue);
            enqueue({task->job(), task->m_sizeRequeues + 1});
        } else {
            logger().severe(QStringLiteral("Downloaded file keeps having the wrong size: ") + path);
            task->setState(DownloadState::failed);
        }
    } else {
        task->setState(state);
    }
    if (isEnd(state)) {
        m_runningTasks.removeOne(task);
        _startNextTasks();
    }
}

void DownloadManager::pauseAllTasks()
{
    m_isPaused = true;
    const auto tasks = m_runningTasks;
    for (const auto& task : tasks) {
        if (task->state() != DownloadState::finished)
            task->pause();
    }
}

void DownloadManager::resumeAllTasks()
{
    m_isPaused = false;
    const auto tasks = m_runningTasks;
    for (const auto& task : tasks) {
        if (task->state() == DownloadState::paused)
            task->resume();
    }
    _startNextTasks();
}

void DownloadManager::cancelJobs(const std::function<bool(const DownloadJob&)>& matches)
{
    m_queue.removeIf([&matches](const QueuedJob& queued) { return matches(queued.job); });
    const auto tasks = m_runningTasks;
    for (const auto& task : tasks) {
        if (matches(task->job()))
            task->cancel();
    }
}

void DownloadManager::clearAll()
{
    const auto tasks = m_runningTasks;
    m_runningTasks.clear();
    m_queue.clear();
    m_isPaused = false;
    for (const auto& task : tasks)
        task->cancel();
}
