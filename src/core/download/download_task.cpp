#include "core/download/download_task.h"

#include "core/download/range_headers.h"
#include "core/errors.h"
#include "core/http/http_transfer.h"
#include "core/http/network_access.h"
#include "core/http/redaction.h"
#include "core/logging/logger.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <filesystem>

namespace {

const Logger& logger()
{
    return getLogger(QStringLiteral("DownloadTask"));
}

// What a reply failed with, without its address: Qt's error strings quote the whole URL, and
// signed file addresses carry secrets in their query.
QString describeFailure(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    QString text = QString::fromLatin1(name ? name : "UnknownError");
    if (status > 0)
        text += QStringLiteral(", status code %1").arg(status);
    return text;
}

// What identifies the file a partial file was begun from: its strong ETag, else its
// Last-Modified date (a weak ETag may not be used with If-Range), and its announced length.
struct PartialOrigin
{
    QByteArray validator;
    qint64 length = -1;
};

PartialOrigin originOf(QNetworkReply* reply)
{
    PartialOrigin origin;
    const QByteArray etag = reply->rawHeader("ETag").trimmed();
    origin.validator =
        !etag.isEmpty() && !etag.startsWith("W/") ? etag : reply->rawHeader("Last-Modified").trimmed();
    origin.length = parseContentLength(reply->rawHeader("Content-Length")).value_or(-1);
    return origin;
}

// One line each: the validator, then the length. Without both nothing is recorded, and a partial
// file without a record is never resumed.
void recordOrigin(const QString& metaPath, const PartialOrigin& origin)
{
    if (origin.validator.isEmpty() || origin.length <= 0) {
        QFile::remove(metaPath);
        return;
    }
    // Truncate replaces an older record in the same open; a record that cannot be written
    // whole is removed, so the partial file is never resumed on a guess.
    QFile meta(metaPath);
    const QByteArray text = origin.validator + '\n' + QByteArray::number(origin.length) + '\n';
    if (!meta.open(QIODevice::WriteOnly | QIODevice::Truncate) || meta.write(text) != text.size()) {
        meta.close();
        QFile::remove(metaPath);
    }
}

std::optional<PartialOrigin> recordedOrigin(const QString& metaPath)
{
    QFile meta(metaPath);
    if (!meta.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = meta.read(4096).split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    PartialOrigin origin{lines[0].trimmed(), parseContentLength(lines[1]).value_or(-1)};
    if (origin.validator.isEmpty() || origin.length <= 0)
        return std::nullopt;
    return origin;
}

std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

// What one request of a run came to.
struct TransferOutcome
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString failure;        // describeFailure() of an error
    QString rejection;      // a 2xx answer that was not written (the request was aborted)
    QString fileError;      // the partial file could not be written (the request was aborted)
    bool rewritten = false; // a resume was answered with the whole body, written from byte 0
    bool recorded = false;  // a record of the partial file's origin was written
    std::optional<qint64> contentLength;
};

std::shared_ptr<DownloadTask> DownloadTask::create(std::shared_ptr<CancelToken> cancelToken, DownloadJob job,
                                                   DownloadTuning tuning)
{
    // deleteLater: the last reference may go inside one of the task's own signals.
    return std::shared_ptr<DownloadTask>(
        new DownloadTask(std::move(cancelToken), std::move(job), std::move(tuning)),
        [](DownloadTask* task) { task->deleteLater(); });
}

DownloadTask::DownloadTask(std::shared_ptr<CancelToken> cancelToken, DownloadJob job, DownloadTuning tuning)
    : m_job(std::move(job)), m_tuning(std::move(tuning)), m_cancelToken(std::move(cancelToken))
{
    report(DownloadState::inQueue);
}

DownloadTask::~DownloadTask() = default;

void DownloadTask::setState(DownloadState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void DownloadTask::report(DownloadState state)
{
    post({false, state});
}

void DownloadTask::post(Notice notice)
{
    m_notices.append(notice);
    // A run tells two or three things in one turn (its state, its end, the run's end): a queued
    // call for each woke the event loop once more per file.
    if (m_notices.size() == 1)
        QMetaObject::invokeMethod(this, &DownloadTask::deliverNotices, Qt::QueuedConnection);
}

void DownloadTask::deliverNotices()
{
    // What a receiver posts meanwhile is delivered in this same loop, still after the notices
    // before it.
    while (!m_notices.isEmpty()) {
        const Notice notice = m_notices.constFirst();
        QPointer<DownloadTask> alive(this);
        if (notice.runEnd)
            Q_EMIT runEnded();
        else
            Q_EMIT stateReported(notice.state);
        if (!alive)
            return;
        m_notices.removeFirst();
    }
}

void DownloadTask::setProgress(qint64 received, qint64 total)
{
    if (received == m_bytesReceived && total == m_bytesTotal)
        return;
    m_bytesReceived = received;
    m_bytesTotal = total;
    Q_EMIT progressChanged(received, total);
}

void DownloadTask::start()
{
    run(shared_from_this(), m_cancelToken);
}

void DownloadTask::cancel()
{
    m_isCanceled = true;
    report(DownloadState::canceled);
    m_cancelToken->cancel(CancelToken::canceledReason);
    // A run still going deletes the file itself once it has closed it.
    if (m_activeRuns == 0)
        deletePartial();
}

void DownloadTask::pause()
{
    setState(DownloadState::paused);
    m_isPaused = true;
    report(DownloadState::paused);
    // Stopping at once rather than at the next chunk also stops a transfer that receives nothing.
    m_cancelToken->cancel(CancelToken::pausedReason);
}

void DownloadTask::resume()
{
    setState(DownloadState::downloading);
    m_isPaused = false;
    m_cancelToken = std::make_shared<CancelToken>();
    start();
}

void DownloadTask::_deleteFile(const QString& path)
{
    // Removed first and looked for only when that fails: most files are there, and a finished
    // download deletes its record on every file.
    QFile file(path);
    if (!file.remove() && file.exists())
        logger().severe(QStringLiteral("Could not delete the partial file"),
                        LogError::fromException(FileError(file.errorString())));
}

void DownloadTask::deletePartial() const
{
    _deleteFile(partialPath());
    _deleteFile(partialMetaPath());
}

bool DownloadTask::reportStopped(const CancelToken& token)
{
    if (!token.isCanceled())
        return false;
    if (token.reason() == CancelToken::canceledReason) {
        deletePartial();
        report(DownloadState::canceled);
    } else {
        report(DownloadState::paused);
    }
    return true;
}

// Counts a run as ended when its coroutine finishes, however it finishes.
class DownloadTask::RunGuard
{
public:
    explicit RunGuard(DownloadTask* task) : m_task(task) { ++m_task->m_activeRuns; }
    ~RunGuard()
    {
        --m_task->m_activeRuns;
        ++m_task->m_runsEnded;
        m_task->post({true, DownloadState::inQueue});
    }

private:
    DownloadTask* m_task;
};

QCoro::Task<> DownloadTask::run(std::shared_ptr<DownloadTask> self, std::shared_ptr<CancelToken> token)
{
    self->report(DownloadState::downloading);
    self->m_isPaused = false;
    self->m_isCanceled = false;

    // Runs of one task take turns: a resume right after a pause must not write the partial file
    // while the stopped run is still closing it.
    const int ticket = ++self->m_runsStarted;
    RunGuard guard(self.get());
    while (self->m_runsEnded < ticket - 1)
        co_await qCoro(self.get(), &DownloadTask::runEnded);
    if (self->reportStopped(*token))
        co_return;
    // A manager of the run's own, gone with the run. Direct transfers share the process's pool
    // of kept connections anyway (which never keeps one of an aborted reply); a transfer through
    // a proxy goes to Qt's client, which keeps a connection whose reply was aborted before its
    // body came (a stall, a pause) busy for good: six of those to one server would leave every
    // later request to it waiting in a shared manager.
    const std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> network(
        newTransferManager(), [](QNetworkAccessManager* m) { m->deleteLater(); });
    self->m_network = network.get();
    const QUrl url(self->m_job.url);
    if (!isFetchableUrl(url)) {
        logger().severe(QStringLiteral("Download address is not http or https, scheme: ") + url.scheme());
        self->report(DownloadState::failed);
        co_return;
    }
    bool done = false;
    try {
        if (QFileInfo::exists(self->partialPath()))
            done = co_await tryResume(self, token);
        if (!done)
            co_await freshTransfer(self, token);
    } catch (const std::exception& e) {
        logger().severe(QStringLiteral("Download failed"), e);
        self->report(DownloadState::failed);
    }
}

QNetworkRequest DownloadTask::makeRequest() const
{
    QNetworkRequest request{QUrl(m_job.url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Byte counts and ranges must refer to the file itself, not to a compressed form of it.
    request.setRawHeader("Accept-Encoding", "identity");
    // Under a bandwidth limit the reply's buffer stays full while the transfer waits for its
    // turn, and Qt would take that quiet socket for a stall; transfer() watches for stalls
    // itself then, by the bytes that reach the file.
    if (m_tuning.stallTimeoutMs > 0 && !(m_limiter && m_limiter->limit()))
        request.setTransferTimeout(m_tuning.stallTimeoutMs);
    return request;
}

QCoro::Task<bool> DownloadTask::tryResume(std::shared_ptr<DownloadTask> self,
                                          std::shared_ptr<CancelToken> token)
{
    const qint64 existing = QFileInfo(self->partialPath()).size();
    // Only what was recorded when the partial file was begun tells that the server's file is still
    // that one; a validator asked for now would only cover the time since this HEAD.
    const std::optional<PartialOrigin> recorded = recordedOrigin(self->partialMetaPath());
    if (!recorded) {
        self->deletePartial();
        co_return false;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> head(self->m_network->head(self->makeRequest()),
                                                                  [](QNetworkReply* r) { r->deleteLater(); });
    QObject::connect(token.get(), &CancelToken::canceled, head.get(), &QNetworkReply::abort);
    if (token->isCanceled())
        head->abort();
    co_await head.get();
    const int headStatus = head->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    notifyHttpFinished(QStringLiteral("HEAD"), QUrl(redactedFileUrl(head->url())), headStatus);
    if (self->reportStopped(*token))
        co_return true;
    if (head->error() != QNetworkReply::NoError) {
        logger().severe(QStringLiteral("Resume check failed, downloading from the start"),
                        LogError::fromException(NetworkError(describeFailure(head.get()))));
        co_return false;
    }
    self->m_contentLength = parseContentLength(head->rawHeader("Content-Length"));

    const std::optional<qint64> length = self->m_contentLength;
    if (!length || *length != recorded->length || *length <= existing) {
        self->deletePartial();
        co_return false;
    }
    self->report(DownloadState::inQueue);
    const QByteArray range = resumeRange(existing, *length);
    const TransferOutcome outcome = co_await transfer(self, token, range, recorded->validator, existing);
    if (self->reportStopped(*token))
        co_return true;
    const QString problem = !outcome.fileError.isEmpty()   ? outcome.fileError
                            : !outcome.rejection.isEmpty() ? outcome.rejection
                                                           : outcome.failure;
    if (!problem.isEmpty()) {
        logger().severe(QStringLiteral("Resume failed, downloading from the start"),
                        LogError::fromException(NetworkError(problem)));
        co_return false;
    }
    if (outcome.rewritten)
        self->m_contentLength = outcome.contentLength;
    const QString renameError = co_await renameWithRetry(self, token);
    if (self->reportStopped(*token))
        co_return true;
    if (!renameError.isEmpty()) {
        logger().severe(QStringLiteral("Resume failed, downloading from the start"),
                        LogError::fromException(FileError(renameError)));
        co_return false;
    }
    _deleteFile(self->partialMetaPath());
    self->report(DownloadState::finished);
    co_return true;
}

QCoro::Task<> DownloadTask::freshTransfer(std::shared_ptr<DownloadTask> self,
                                          std::shared_ptr<CancelToken> token)
{
    const TransferOutcome outcome = co_await transfer(self, token, {}, {}, -1);
    if (self->reportStopped(*token))
        co_return;
    if (!outcome.rejection.isEmpty() || !outcome.fileError.isEmpty()) {
        const QString text = outcome.rejection.isEmpty() ? outcome.fileError : outcome.rejection;
        if (outcome.rejection.isEmpty())
            logger().severe(QStringLiteral("Download failed"), LogError::fromException(FileError(text)));
        else
            logger().severe(QStringLiteral("Download failed"), LogError::fromException(NetworkError(text)));
        self->report(DownloadState::failed);
        self->deletePartial();
        co_return;
    }
    if (outcome.error != QNetworkReply::NoError) {
        // The partial file stays: the next attempt resumes it.
        logger().warning(QStringLiteral("Download failed"),
                         LogError::fromException(NetworkError(outcome.failure + QStringLiteral(" for ") +
                                                              redactedFileUrl(QUrl(self->m_job.url)))));
        self->report(DownloadState::failed);
        co_return;
    }
    self->m_contentLength = outcome.contentLength;
    const QString renameError = co_await renameWithRetry(self, token);
    if (self->reportStopped(*token))
        co_return;
    if (!renameError.isEmpty()) {
        logger().severe(QStringLiteral("Download failed"), LogError::fromException(FileError(renameError)));
        self->report(DownloadState::failed);
        self->deletePartial();
        co_return;
    }
    if (outcome.recorded)
        _deleteFile(self->partialMetaPath());
    self->report(DownloadState::finished);
}

namespace {

// What a transfer through Qt's client copies out of the reply at a time.
constexpr qint64 kCopyBufferBytes = 256 * 1024;

// The receiving end of one GET: decides from the answer's first bytes whether and how the body
// goes into the partial file, then writes it chunk by chunk.
struct Sink
{
    QFile file;
    QByteArray buffer; // for replies of Qt's client only; the program's own hands its bytes over
    bool decided = false;
    bool accepted = false;
    bool rewritten = false;
    bool waiting = false; // the transfer waits for the limiter's tokens
    qint64 offset = 0;    // where the body starts in the file
    qint64 total = 0;     // the whole file's length, 0 when unknown
    qint64 written = 0;   // body bytes written so far
    // A partial file begun from byte 0 gets its record before the first write that leaves it
    // short. One that a single write completes needs none: it is renamed before anything else
    // runs, and writing and deleting a record per file cost more than the small file itself.
    bool recordDue = false;
    bool recorded = false; // a record may exist beside the partial file
    PartialOrigin origin;
    QString rejection;
    QString fileError;
    QString metaPath;
};

// Before writing `n` more bytes: records where a partial file begun from byte 0 came from, unless
// this write completes it; then an older record of the same name is removed instead, so that it
// can never be taken for this file's.
void settleRecord(Sink& sink, qint64 n)
{
    if (!sink.recordDue)
        return;
    sink.recordDue = false;
    const bool completes = sink.total > 0 && sink.offset + sink.written + n >= sink.total;
    if (completes) {
        QFile::remove(sink.metaPath);
    } else {
        recordOrigin(sink.metaPath, sink.origin);
        sink.recorded = true;
    }
}

bool writeBody(Sink& sink, const char* data, qint64 n)
{
    settleRecord(sink, n);
    if (sink.file.write(data, n) != n) {
        sink.fileError = sink.file.errorString();
        sink.accepted = false;
        return false;
    }
    sink.written += n;
    return true;
}

void decide(Sink& sink, QNetworkReply* reply, qint64 resumeFrom)
{
    if (sink.decided)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return;
    sink.decided = true;
    const BodyPlan plan = planBody(status, reply->rawHeader("Content-Range"), resumeFrom);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    switch (plan.use) {
    case BodyPlan::Use::None:
        return; // the reply ends with an error of its own
    case BodyPlan::Use::Append:
        mode |= QIODevice::Append;
        sink.offset = resumeFrom;
        break;
    case BodyPlan::Use::Rewrite:
        mode |= QIODevice::Truncate;
        sink.rewritten = resumeFrom >= 0;
        break;
    case BodyPlan::Use::Refuse:
        sink.rejection = plan.refusal;
        break;
    }
    if (sink.rejection.isEmpty()) {
        const std::optional<qint64> length = parseContentLength(reply->rawHeader("Content-Length"));
        sink.total = length ? sink.offset + *length : 0;
        if (sink.file.open(mode))
            sink.accepted = true;
        else
            sink.fileError = sink.file.errorString();
    }
    // A partial file begun from byte 0 records where it came from, for a later resume.
    if (sink.accepted && (mode & QIODevice::Truncate)) {
        sink.origin = originOf(reply);
        sink.recordDue = true;
    }
    if (!sink.accepted)
        reply->abort();
}

} // namespace

QCoro::Task<TransferOutcome> DownloadTask::transfer(std::shared_ptr<DownloadTask> self,
                                                    std::shared_ptr<CancelToken> token, QByteArray range,
                                                    QByteArray ifRange, qint64 resumeFrom)
{
    QNetworkRequest request = self->makeRequest();
    if (!range.isEmpty()) {
        request.setRawHeader("range", range);
        // A file that changed on the server since the partial file was written comes back whole.
        if (!ifRange.isEmpty())
            request.setRawHeader("If-Range", ifRange);
    }
    auto sink = std::make_shared<Sink>();
    sink->file.setFileName(self->partialPath());
    sink->metaPath = self->partialMetaPath();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        getFile(*self->m_network, request), [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* r = reply.get();
    // Bounded, so the network thread waits for the disk instead of piling the file up in memory.
    r->setReadBufferSize(self->m_tuning.readBufferBytes);
    DownloadTask* task = self.get();
    QPointer<BandwidthLimiter> limiter = self->m_limiter;
    QObject::connect(token.get(), &CancelToken::canceled, r, &QNetworkReply::abort);
    // Moves what the reply holds into the file, as far as the bandwidth limit allows; what is
    // left waits in the reply (whose bounded buffer then holds the socket back) until the
    // limiter wakes the transfer. A wake reads one share only, so that waiting transfers take
    // turns.
    auto drain = std::make_shared<std::function<void(bool)>>();
    std::weak_ptr<std::function<void(bool)>> weakDrain = drain;
    *drain = [sink, r, resumeFrom, task, limiter, weakDrain](bool woken) {
        const bool wasDecided = sink->decided;
        decide(*sink, r, resumeFrom);
        if (!sink->accepted) {
            if (r->isOpen())
                r->skip(r->bytesAvailable());
            return;
        }
        if (!wasDecided)
            task->setProgress(sink->offset, sink->total);
        auto* own = qobject_cast<TransferReply*>(r);
        if (!own && sink->buffer.isEmpty())
            sink->buffer.resize(kCopyBufferBytes);
        qint64 written = 0;
        while (r->bytesAvailable() > 0) {
            const qint64 wanted = own ? r->bytesAvailable() : std::min(r->bytesAvailable(), kCopyBufferBytes);
            const qint64 allowed = limiter ? limiter->take(wanted) : wanted;
            qint64 n = 0;
            bool ok = true;
            if (allowed > 0 && own) {
                const QByteArray piece = own->takeBody(allowed);
                n = piece.size();
                ok = n == 0 || writeBody(*sink, piece.constData(), n);
            } else if (allowed > 0) {
                n = r->read(sink->buffer.data(), allowed);
                ok = n <= 0 || writeBody(*sink, sink->buffer.constData(), n);
            }
            if (!ok) {
                r->abort();
                return;
            }
            written += std::max<qint64>(n, 0);
            if (n <= 0 || allowed < wanted || woken)
                break;
        }
        if (written > 0)
            task->setProgress(task->m_bytesReceived + written, sink->total);
        if (limiter && r->bytesAvailable() > 0 && !sink->waiting) {
            sink->waiting = true;
            limiter->waitForTokens(r, [sink, weakDrain] {
                sink->waiting = false;
                if (auto d = weakDrain.lock())
                    (*d)(true);
            });
        }
    };
    QObject::connect(r, &QNetworkReply::readyRead, r, [drain] { (*drain)(false); });
    QTimer stallWatch;
    if (limiter && limiter->limit() && self->m_tuning.stallTimeoutMs > 0) {
        stallWatch.setSingleShot(true);
        stallWatch.setInterval(self->m_tuning.stallTimeoutMs);
        QObject::connect(&stallWatch, &QTimer::timeout, r, [r] { r->abort(); });
        QObject::connect(task, &DownloadTask::progressChanged, &stallWatch, qOverload<>(&QTimer::start));
        stallWatch.start();
    }
    // Stops the transfer at the next chunk after a pause or cancel, in case nothing else did.
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [task, token] {
        if (task->m_isCanceled)
            token->cancel(CancelToken::canceledReason);
        else if (task->m_isPaused)
            token->cancel(CancelToken::pausedReason);
    });
    if (token->isCanceled())
        r->abort();
    co_await r;
    stallWatch.stop();
    QObject::disconnect(r, nullptr, nullptr, nullptr);
    // The last bytes may still wait in the reply for their turn under the limit.
    while (sink->accepted && r->bytesAvailable() > 0 && !token->isCanceled()) {
        (*drain)(false);
        if (!limiter)
            break;
        if (sink->accepted && r->bytesAvailable() > 0)
            co_await qCoro(limiter.data(), &BandwidthLimiter::refilled);
    }

    TransferOutcome outcome;
    outcome.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.error = r->error();
    if (outcome.error == QNetworkReply::NoError)
        decide(*sink, r, resumeFrom); // an empty body never signals readyRead
    if (outcome.error != QNetworkReply::NoError)
        outcome.failure = describeFailure(r);
    // Nothing was written (an empty body, or a failure before the first byte): an older record
    // must not stay beside the new partial file.
    if (sink->recordDue)
        settleRecord(*sink, 0);
    sink->file.close();
    outcome.recorded = sink->recorded;
    outcome.rejection = sink->rejection;
    outcome.fileError = sink->fileError;
    outcome.rewritten = sink->rewritten;
    outcome.contentLength = parseContentLength(r->rawHeader("Content-Length"));
    notifyHttpFinished(QStringLiteral("GET"), QUrl(redactedFileUrl(r->url())), outcome.status);
    co_return outcome;
}

QCoro::Task<QString> DownloadTask::renameWithRetry(std::shared_ptr<DownloadTask> self,
                                                   std::shared_ptr<CancelToken> token)
{
    const QString from = self->partialPath();
    const QString to = self->m_job.path;
    for (int attempt = 0;; ++attempt) {
        std::error_code ec;
        // Replaces an existing file of that name in one step, on Windows as well.
        std::filesystem::rename(toFsPath(from), toFsPath(to), ec);
        if (!ec)
            co_return QString();
        if (!QFileInfo::exists(from))
            co_return QStringLiteral("The partial file is gone: ") + from;
        const QString error = QStringLiteral("Could not rename %1 to %2: %3")
                                  .arg(from, to, QString::fromLocal8Bit(ec.message().c_str()));
        if (attempt >= self->m_tuning.renameRetryDelaysMs.size())
            co_return error;
        logger().warning(QStringLiteral("Rename failed, retrying"),
                         LogError::fromException(FileError(error)));
        co_await QCoro::sleepFor(std::chrono::milliseconds(self->m_tuning.renameRetryDelaysMs[attempt]));
        if (token->isCanceled())
            co_return QStringLiteral("Stopped while renaming");
    }
}
