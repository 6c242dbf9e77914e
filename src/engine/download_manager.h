#pragma once

#include "engine/bandwidth_limiter.h"
#include "engine/download_job.h"
#include "engine/download_task.h"
#include "engine/download_tuning.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

// Runs download jobs, at most simultaneousDownload() at a time, first in first out; a job whose
// file a running task writes waits until that task has ended. Jobs enter
// only through addJob(); each started task is announced once on taskStream, and its observable
// `state` follows what the task reports. A task counts against the limit from its start until
// it has reported finished, failed or canceled; a paused task keeps its place.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadManager(QObject* parent = nullptr);
    // Stops every transfer; partial files stay.
    ~DownloadManager() override;

    void addJob(DownloadJob job);
    // Queues the job ahead of every waiting job: a retry, whose fresh address must not age behind
    // a long queue, or whose album would otherwise stay open until the whole queue has run.
    void addJobFirst(DownloadJob job);
    // Lowering the limit stops nothing: new jobs start only once fewer than n run.
    void setMaxConcurrentDownloads(int n);
    int simultaneousDownload() const { return m_simultaneousDownload; }

    // Pauses every unfinished running task and starts nothing until resumeAllTasks().
    void pauseAllTasks();
    // Restarts the paused tasks (each resumes its partial file), then fills the free places.
    void resumeAllTasks();
    // Cancels every running task (their partial files are deleted) and forgets the queue.
    void clearAll();
    // Forgets the queued jobs that match and cancels the running tasks that match (their partial
    // files are deleted).
    void cancelJobs(const std::function<bool(const DownloadJob&)>& matches);

    // The first running task whose job has this key; jobs still waiting are not found.
    std::shared_ptr<DownloadTask> getTask(const QString& key) const;

    QList<DownloadJob> queue() const;
    QList<std::shared_ptr<DownloadTask>> runningTasks() const { return m_runningTasks; }
    bool isPaused() const { return m_isPaused; }

    // One limit for all transfers together, in bytes per second; none: no limit. Running
    // transfers follow a change at once.
    void setBandwidthLimit(std::optional<qint64> bytesPerSecond) { m_limiter.setLimit(bytesPerSecond); }
    std::optional<qint64> bandwidthLimit() const { return m_limiter.limit(); }

    void setTuning(const DownloadTuning& tuning) { m_tuning = tuning; }
    const DownloadTuning& tuning() const { return m_tuning; }

Q_SIGNALS:
    // Every task that is started, once.
    void taskStream(std::shared_ptr<DownloadTask> task);

private:
    struct QueuedJob
    {
        DownloadJob job;
        int sizeRequeues = 0;
    };

    void enqueue(QueuedJob job);
    void _startNextTasks();
    void _startTask(QueuedJob job);
    void onTaskState(const std::shared_ptr<DownloadTask>& task, DownloadState state);
    bool hasWrongSize(const DownloadTask& task) const;
    // Whether a running task writes the file of `job` (or its partial file).
    bool isFileInUse(const DownloadJob& job) const;

    int m_simultaneousDownload = 2;
    QList<QueuedJob> m_queue;
    QList<std::shared_ptr<DownloadTask>> m_runningTasks;
    bool m_isPaused = false;
    DownloadTuning m_tuning;
    BandwidthLimiter m_limiter;
};
