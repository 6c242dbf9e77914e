#pragma once

#include "engine/bandwidth_limiter.h"
#include "engine/cancel_token.h"
#include "engine/download_job.h"
#include "engine/download_state.h"
#include "engine/download_tuning.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class DownloadManager;
struct TransferOutcome;
struct ResumeBasis;
struct Sink;

// One job being carried out. Every state a run reaches is reported on stateReported, always
// asynchronously and in order; `state` is what the manager and the pause and resume operations
// made of those reports, and is what the download service follows.
//
// Tasks are shared: create them with create() so that a run keeps its task alive while it
// waits on the network, even after the manager has let go of it.
class DownloadTask : public QObject, public std::enable_shared_from_this<DownloadTask>
{
    Q_OBJECT
    Q_PROPERTY(DownloadState state READ state NOTIFY stateChanged)
public:
    static std::shared_ptr<DownloadTask> create(std::shared_ptr<CancelToken> cancelToken, DownloadJob job,
                                                DownloadTuning tuning = {});
    ~DownloadTask() override;

    const DownloadJob& job() const { return m_job; }
    DownloadState state() const { return m_state; }
    void setState(DownloadState state);
    bool isPaused() const { return m_isPaused; }
    bool isCanceled() const { return m_isCanceled; }
    // The file's length as the server announced it, once known.
    std::optional<qint64> contentLength() const { return m_contentLength; }
    // Bytes of the file on disk so far (a resumed part included) and the file's whole length,
    // 0 while the answer has not said it; progressChanged tells each change.
    qint64 bytesReceived() const { return m_bytesReceived; }
    qint64 bytesTotal() const { return m_bytesTotal; }
    // What the last failed answer (429 or 503) asked to wait before the next attempt, in seconds.
    std::optional<qint64> retryAfterSeconds() const { return m_retryAfterSeconds; }
    std::shared_ptr<CancelToken> cancelToken() const { return m_cancelToken; }
    QString partialPath() const { return m_job.path + QStringLiteral(".partial"); }
    // Beside the partial file: the validator and the length the server announced when the partial
    // file was begun. A resume is asked for only with that validator.
    QString partialMetaPath() const { return partialPath() + QStringLiteral(".meta"); }
    // The bucket the task's reads draw from; none: no limit.
    void setBandwidthLimiter(BandwidthLimiter* limiter) { m_limiter = limiter; }

    // One run: resumes the partial file when there is one, else fetches from the start. Nobody
    // waits for it; its outcome is the states it reports.
    void start();
    // Stops the run, reports canceled and deletes the partial file.
    void cancel();
    // Stops the run at once and reports paused; the partial file stays for a resume.
    void pause();
    // Clears the pause and starts a new run with a new cancellation handle.
    void resume();

Q_SIGNALS:
    // The task's state stream.
    void stateReported(DownloadState state);
    void stateChanged(DownloadState state);
    void progressChanged(qint64 received, qint64 total);
    // A run has ended (internal: a new run waits for the previous one before touching the file).
    void runEnded();

private:
    DownloadTask(std::shared_ptr<CancelToken> cancelToken, DownloadJob job, DownloadTuning tuning);
    friend class DownloadManager;

    class RunGuard;
    // A state report or the end of a run, delivered asynchronously and in order.
    struct Notice
    {
        bool runEnd = false;
        DownloadState state = DownloadState::inQueue;
    };
    void report(DownloadState state);
    void post(Notice notice);
    void deliverNotices();
    void setProgress(qint64 received, qint64 total);
    static QCoro::Task<> run(std::shared_ptr<DownloadTask> self, std::shared_ptr<CancelToken> token);
    static QCoro::Task<bool> tryResume(std::shared_ptr<DownloadTask> self,
                                       std::shared_ptr<CancelToken> token);
    static QCoro::Task<> freshTransfer(std::shared_ptr<DownloadTask> self,
                                       std::shared_ptr<CancelToken> token);
    static QCoro::Task<TransferOutcome> transfer(std::shared_ptr<DownloadTask> self,
                                                 std::shared_ptr<CancelToken> token, QByteArray range,
                                                 ResumeBasis basis);
    static void drainReply(Sink& sink, QNetworkReply* reply, const ResumeBasis& basis, DownloadTask* task,
                           BandwidthLimiter* limiter, bool woken);
    // One reply of a transfer, written into `sink` as it arrives, until it has ended.
    static QCoro::Task<> receive(std::shared_ptr<DownloadTask> self, std::shared_ptr<CancelToken> token,
                                 QNetworkReply* reply, std::shared_ptr<Sink> sink, ResumeBasis basis);
    // An answer that ended normally but short: reports failed.
    void failIncomplete(const TransferOutcome& outcome);
    // Empty on success, else what went wrong.
    static QCoro::Task<QString> renameWithRetry(std::shared_ptr<DownloadTask> self,
                                                std::shared_ptr<CancelToken> token);
    QNetworkRequest makeRequest() const;
    // Reports paused or canceled when the run's token was cancelled (deleting the partial file
    // for a cancel) and tells whether it did.
    bool reportStopped(const CancelToken& token);
    // Deletes the file if it exists; a failure is logged and otherwise ignored.
    static void _deleteFile(const QString& path);
    // Deletes the partial file and what was recorded about it.
    void deletePartial() const;

    DownloadJob m_job;
    DownloadTuning m_tuning;
    QPointer<BandwidthLimiter> m_limiter;
    std::shared_ptr<CancelToken> m_cancelToken;
    DownloadState m_state = DownloadState::inQueue;
    bool m_isPaused = false;
    bool m_isCanceled = false;
    std::optional<qint64> m_contentLength;
    std::optional<qint64> m_retryAfterSeconds;
    qint64 m_bytesReceived = 0;
    qint64 m_bytesTotal = 0;
    int m_activeRuns = 0;
    int m_runsStarted = 0;
    int m_runsEnded = 0;
    int m_sizeRequeues = 0; // kept by the manager across the re-queued runs of one job
    // Notices not delivered yet: one queued call delivers all that gather before it runs.
    QList<Notice> m_notices;
};

Q_DECLARE_METATYPE(std::shared_ptr<DownloadTask>)
