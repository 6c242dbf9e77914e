#include "engine/download_task.h"

#include "base/errors.h"
#include "base/http/network_access.h"
#include "base/http/redaction.h"
#include "base/logging/logger.h"
#include "engine/body_decoder.h"
#include "engine/range_headers.h"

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

constexpr int kMaxRedirects = 5;

void dropReply(QNetworkReply* reply)
{
    reply->deleteLater();
}

// After a reply has ended: one that was stopped before its end leaves its HTTP/1.1 connection
// busy in Qt (see prepareConnection), so the next requests to its server take new ones.
void settleConnection(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if ((error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) &&
        !reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool())
        retireConnections(reply->url());
}

// Where a redirect answer sends the request next, or an empty address when it is none or not
// to be followed: only http(s), and never from https down to http.
QUrl redirectTarget(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 300 || status > 399 || status == 304 || !reply->hasRawHeader("Location"))
        return {};
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location").trimmed()));
    if (!isFetchableUrl(target) || (reply->url().scheme().toLower() == QLatin1String("https") &&
                                    target.scheme().toLower() != QLatin1String("https")))
        return {};
    return target;
}

// A request that went to a redirect answer and is to be sent again to `target`.
bool redirect(QNetworkRequest& request, const QUrl& target, int& hops)
{
    if (target.isEmpty() || hops >= kMaxRedirects)
        return false;
    ++hops;
    request.setUrl(target);
    prepareConnection(request);
    return true;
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
    // The answer ended normally but short of the length known for the file (a body delimited by
    // the connection's end, or an encoded one, that broke off): a failed attempt.
    QString incomplete;
    bool keepPartial = false; // for `incomplete`: what arrived may be resumed
    std::optional<qint64> contentLength;
};

// What a resume asks for: the partial file's length and what was recorded when it was begun.
struct ResumeBasis
{
    qint64 from = -1; // -1: a fresh transfer
    QByteArray validator;
    qint64 length = -1;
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
    self->m_retryAfterSeconds.reset();

    // Runs of one task take turns: a resume right after a pause must not write the partial file
    // while the stopped run is still closing it.
    const int ticket = ++self->m_runsStarted;
    RunGuard guard(self.get());
    while (self->m_runsEnded < ticket - 1)
        co_await qCoro(self.get(), &DownloadTask::runEnded);
    if (self->reportStopped(*token))
        co_return;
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
    // Followed here, hop by hop, so that each hop gets the connections prepareConnection() gives
    // its own server; the cookie jar still takes what a redirect sets.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    prepareConnection(request);
    // Under a bandwidth limit the transfer reads slower than the server sends. Qt's HTTP/2 opens
    // the stream's window as bytes arrive, not as they are read, so the reply would hold the rest
    // of the file in memory (50 MiB for a 40 MB file at 2 MB/s over a 12.5 MB/s link); over
    // HTTP/1.1 the bounded read buffer holds the socket back instead.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, !(m_limiter && m_limiter->limit()));
    // Byte counts and ranges must refer to the file itself, not to a compressed form of it. Set
    // here, Qt leaves an encoded answer as it came; transfer() decodes what a server sends anyway.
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
    if (!recorded || recorded->length <= existing) {
        self->deletePartial();
        co_return false;
    }
    QNetworkRequest headRequest = self->makeRequest();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> headGuard(nullptr, &dropReply);
    QNetworkReply* head = nullptr;
    for (int hops = 0;;) {
        head = networkAccessManager().head(headRequest);
        headGuard.reset(head);
        QObject::connect(token.get(), &CancelToken::canceled, head, &QNetworkReply::abort);
        if (token->isCanceled())
            head->abort();
        co_await head;
        settleConnection(head);
        if (head->error() != QNetworkReply::NoError || !redirect(headRequest, redirectTarget(head), hops))
            break;
    }
    const int headStatus = head->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    notifyHttpFinished(QStringLiteral("HEAD"), QUrl(redactedFileUrl(head->url())), headStatus);
    if (self->reportStopped(*token))
        co_return true;
    if (head->error() == QNetworkReply::NoError) {
        const std::optional<qint64> length = parseContentLength(head->rawHeader("Content-Length"));
        // Another length than the one begun: the file changed. No length at all leaves the
        // decision to the ranged request and its If-Range.
        if (length && (*length != recorded->length || *length <= existing)) {
            self->m_contentLength = length;
            self->deletePartial();
            co_return false;
        }
    } else {
        // Addresses signed for GET alone refuse HEAD: the ranged GET with the recorded validator
        // decides as well (a 206 appends, a 200 starts again), and the work done stays.
        logger().warning(QStringLiteral("Resume check failed, resuming with the recorded validator"),
                         LogError::fromException(NetworkError(describeFailure(head))));
    }
    self->m_contentLength = recorded->length;

    self->report(DownloadState::inQueue);
    const QByteArray range = resumeRange(existing, recorded->length);
    const ResumeBasis basis{existing, recorded->validator, recorded->length};
    const TransferOutcome outcome = co_await transfer(self, token, range, basis);
    if (self->reportStopped(*token))
        co_return true;
    if (!outcome.fileError.isEmpty() || !outcome.rejection.isEmpty() || !outcome.failure.isEmpty()) {
        // A connection that broke, an answer that stopped coming or an error status leave the
        // partial file for the next attempt: starting again from byte 0 would never finish on a
        // link that drops every few megabytes. A range the server cannot serve (416) or a body
        // that is not the range asked for starts afresh.
        const bool interrupted =
            outcome.fileError.isEmpty() && outcome.rejection.isEmpty() && outcome.status != 416;
        const QString problem = !outcome.fileError.isEmpty()   ? outcome.fileError
                                : !outcome.rejection.isEmpty() ? outcome.rejection
                                                               : outcome.failure;
        if (interrupted) {
            logger().warning(QStringLiteral("Resume interrupted, the partial file stays"),
                             LogError::fromException(NetworkError(problem + QStringLiteral(" for ") +
                                                                  redactedFileUrl(QUrl(self->m_job.url)))));
            self->report(DownloadState::failed);
            co_return true;
        }
        logger().severe(QStringLiteral("Resume failed, downloading from the start"),
                        LogError::fromException(NetworkError(problem)));
        co_return false;
    }
    if (!outcome.incomplete.isEmpty()) {
        self->failIncomplete(outcome);
        co_return true;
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

void DownloadTask::failIncomplete(const TransferOutcome& outcome)
{
    logger().warning(QStringLiteral("Download incomplete"),
                     LogError::fromException(NetworkError(outcome.incomplete + QStringLiteral(" for ") +
                                                          redactedFileUrl(QUrl(m_job.url)))));
    if (!outcome.keepPartial)
        deletePartial();
    report(DownloadState::failed);
}

QCoro::Task<> DownloadTask::freshTransfer(std::shared_ptr<DownloadTask> self,
                                          std::shared_ptr<CancelToken> token)
{
    const TransferOutcome outcome = co_await transfer(self, token, {}, ResumeBasis{});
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
    if (!outcome.incomplete.isEmpty()) {
        self->failIncomplete(outcome);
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

// What a transfer copies out of the reply at a time.
constexpr qint64 kCopyBufferBytes = 256 * 1024;

// The receiving end of one GET: decides from the answer's first bytes whether and how the body
// goes into the partial file, then writes it chunk by chunk.
struct Sink
{
    QFile file;
    QByteArray buffer;
    bool decided = false;
    bool accepted = false;
    bool rewritten = false;
    bool waiting = false; // the transfer waits for the limiter's tokens
    qint64 offset = 0;    // where the body starts in the file
    qint64 total = 0;     // the whole file's length, 0 when unknown
    qint64 written = 0;   // body bytes written so far
    // The whole file's length as known apart from this answer's Content-Length (its Content-Range,
    // the record of the partial file), -1 when unknown: a body without a length must reach it.
    qint64 knownTotal = -1;
    bool hasLength = false; // the answer announced its Content-Length
    // A partial file begun from byte 0 gets its record before the first write that leaves it
    // short. One that a single write completes needs none: it is renamed before anything else
    // runs, and writing and deleting a record per file cost more than the small file itself.
    bool recordDue = false;
    bool recorded = false; // a record may exist beside the partial file
    PartialOrigin origin;
    std::unique_ptr<BodyDecoder> decoder; // an encoded answer: what is written is decoded
    QByteArray decoded;
    QString rejection;
    QString fileError;
    QString metaPath;
};

namespace {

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

bool writeFile(Sink& sink, const char* data, qint64 n)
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

bool writeBody(Sink& sink, const char* data, qint64 n)
{
    if (!sink.decoder)
        return writeFile(sink, data, n);
    if (!sink.decoder->feed(data, n, sink.decoded)) {
        sink.rejection = QStringLiteral("Download failed: ") + sink.decoder->error();
        sink.accepted = false;
        return false;
    }
    return sink.decoded.isEmpty() || writeFile(sink, sink.decoded.constData(), sink.decoded.size());
}

void decide(Sink& sink, QNetworkReply* reply, const ResumeBasis& basis)
{
    if (sink.decided)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirect's body is not the file; the next hop's answer decides.
    if (status == 0 || (status >= 300 && status <= 399 && !redirectTarget(reply).isEmpty()))
        return;
    sink.decided = true;
    const BodyPlan plan = planBody(status, reply->rawHeader("Content-Range"), basis.from);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    const QByteArray encoding = reply->rawHeader("Content-Encoding");
    const BodyDecoder::Kind kind = BodyDecoder::kindOf(encoding);
    const std::optional<qint64> length = parseContentLength(reply->rawHeader("Content-Length"));
    sink.hasLength = length.has_value();
    switch (plan.use) {
    case BodyPlan::Use::None:
        return; // the reply ends with an error of its own
    case BodyPlan::Use::Append:
        mode |= QIODevice::Append;
        sink.offset = basis.from;
        sink.knownTotal = contentRangeTotal(reply->rawHeader("Content-Range"));
        if (sink.knownTotal < 0)
            sink.knownTotal = basis.length;
        break;
    case BodyPlan::Use::Rewrite:
        mode |= QIODevice::Truncate;
        sink.rewritten = basis.from >= 0;
        // The whole file again: its recorded length still holds while its validator is the one
        // recorded (a server that ignores ranges), not when the file changed.
        if (!basis.validator.isEmpty() && originOf(reply).validator == basis.validator)
            sink.knownTotal = basis.length;
        break;
    case BodyPlan::Use::Refuse:
        sink.rejection = plan.refusal;
        break;
    }
    if (sink.rejection.isEmpty() && kind != BodyDecoder::Kind::Identity) {
        // Encoded bytes are never saved as the file.
        if (kind == BodyDecoder::Kind::Unsupported)
            sink.rejection =
                QStringLiteral("Download failed: the server sent the file in the encoding \"%1\", "
                               "which cannot be decoded")
                    .arg(QString::fromLatin1(encoding.left(40)));
        else if (plan.use == BodyPlan::Use::Append)
            sink.rejection = QStringLiteral("Resume answered with an encoded range");
        else
            sink.decoder = std::make_unique<BodyDecoder>(kind);
    }
    if (sink.rejection.isEmpty()) {
        if (sink.decoder)
            sink.total = 0; // the decoded length is not announced
        else if (length)
            sink.total = sink.offset + *length;
        else
            sink.total = std::max<qint64>(sink.knownTotal, 0);
        if (sink.file.open(mode))
            sink.accepted = true;
        else
            sink.fileError = sink.file.errorString();
    }
    // A partial file begun from byte 0 records where it came from, for a later resume; a
    // decoded one cannot be resumed.
    if (sink.accepted && (mode & QIODevice::Truncate)) {
        sink.origin = originOf(reply);
        if (sink.origin.length < 0)
            sink.origin.length = sink.knownTotal;
        if (sink.decoder)
            sink.origin = PartialOrigin{};
        sink.recordDue = true;
    }
    if (!sink.accepted)
        reply->abort();
}

} // namespace

// Moves what the reply holds into the file, as far as the bandwidth limit allows; what is left
// waits in the reply (whose bounded buffer then holds the socket back) until the limiter wakes
// the transfer. A wake reads one share only, so that waiting transfers take turns.
void DownloadTask::drainReply(Sink& sink, QNetworkReply* r, const ResumeBasis& basis, DownloadTask* task,
                              BandwidthLimiter* limiter, bool woken)
{
    const bool wasDecided = sink.decided;
    decide(sink, r, basis);
    if (!sink.decided)
        return;
    if (!sink.accepted) {
        if (r->isOpen())
            r->skip(r->bytesAvailable());
        return;
    }
    if (!wasDecided)
        task->setProgress(sink.offset, sink.total);
    if (sink.buffer.isEmpty())
        sink.buffer.resize(kCopyBufferBytes);
    const qint64 before = sink.written;
    while (r->bytesAvailable() > 0) {
        const qint64 wanted = std::min(r->bytesAvailable(), kCopyBufferBytes);
        const qint64 allowed = limiter ? limiter->take(wanted) : wanted;
        qint64 n = 0;
        if (allowed > 0) {
            n = r->read(sink.buffer.data(), allowed);
            if (n > 0 && !writeBody(sink, sink.buffer.constData(), n)) {
                r->abort();
                return;
            }
        }
        if (n <= 0 || allowed < wanted || woken)
            break;
    }
    if (sink.written > before)
        task->setProgress(sink.offset + sink.written, sink.total);
}

QCoro::Task<> DownloadTask::receive(std::shared_ptr<DownloadTask> self, std::shared_ptr<CancelToken> token,
                                    QNetworkReply* r, std::shared_ptr<Sink> sink, ResumeBasis basis)
{
    // Bounded, so the network thread waits for the disk instead of piling the file up in memory.
    r->setReadBufferSize(self->m_tuning.readBufferBytes);
    DownloadTask* task = self.get();
    QPointer<BandwidthLimiter> limiter = self->m_limiter;
    QObject::connect(token.get(), &CancelToken::canceled, r, &QNetworkReply::abort);
    auto drain = std::make_shared<std::function<void(bool)>>();
    std::weak_ptr<std::function<void(bool)>> weakDrain = drain;
    *drain = [sink, r, basis, task, limiter, weakDrain](bool woken) {
        drainReply(*sink, r, basis, task, limiter, woken);
        if (limiter && sink->accepted && r->bytesAvailable() > 0 && !sink->waiting) {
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
}

QCoro::Task<TransferOutcome> DownloadTask::transfer(std::shared_ptr<DownloadTask> self,
                                                    std::shared_ptr<CancelToken> token, QByteArray range,
                                                    ResumeBasis basis)
{
    QNetworkRequest request = self->makeRequest();
    if (!range.isEmpty()) {
        request.setRawHeader("range", range);
        // A file that changed on the server since the partial file was written comes back whole.
        if (!basis.validator.isEmpty())
            request.setRawHeader("If-Range", basis.validator);
    }
    auto sink = std::make_shared<Sink>();
    sink->file.setFileName(self->partialPath());
    sink->metaPath = self->partialMetaPath();
    DownloadTask* task = self.get();
    QPointer<BandwidthLimiter> limiter = self->m_limiter;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(nullptr, &dropReply);
    QNetworkReply* r = nullptr;
    for (int hops = 0;;) {
        r = networkAccessManager().get(request);
        reply.reset(r);
        co_await receive(self, token, r, sink, basis);
        settleConnection(r);
        if (r->error() != QNetworkReply::NoError || sink->decided ||
            !redirect(request, redirectTarget(r), hops))
            break;
    }
    // The last bytes may still wait in the reply for their turn under the limit.
    while (sink->accepted && r->bytesAvailable() > 0 && !token->isCanceled()) {
        drainReply(*sink, r, basis, task, limiter, false);
        if (!limiter)
            break;
        if (sink->accepted && r->bytesAvailable() > 0) {
            limiter->waitForTokens(r, [] {}); // keeps the limiter's clock going
            co_await qCoro(limiter.data(), &BandwidthLimiter::refilled);
        }
    }

    TransferOutcome outcome;
    outcome.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.error = r->error();
    if (outcome.error == QNetworkReply::NoError)
        decide(*sink, r, basis); // an empty body never signals readyRead
    if (outcome.error == QNetworkReply::NoError && outcome.status >= 300 && outcome.status <= 399) {
        // A redirect not followed: too many of them, or one to a less safe address.
        outcome.error = QNetworkReply::TooManyRedirectsError;
        outcome.failure = QStringLiteral("Redirect not followed, status code %1").arg(outcome.status);
    }
    if (outcome.error != QNetworkReply::NoError) {
        outcome.failure = describeFailure(r);
        if (outcome.status == 429 || outcome.status == 503)
            self->m_retryAfterSeconds =
                parseRetryAfter(r->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
    }
    // Nothing was written (an empty body, or a failure before the first byte): an older record
    // must not stay beside the new partial file.
    if (sink->recordDue)
        settleRecord(*sink, 0);
    sink->file.close();
    if (outcome.error == QNetworkReply::NoError && sink->accepted) {
        const qint64 size = sink->offset + sink->written;
        if (sink->decoder && !sink->decoder->isComplete()) {
            outcome.incomplete = QStringLiteral("The encoded answer ended before its end");
        } else if (!sink->decoder && !sink->hasLength && sink->knownTotal > 0 && size != sink->knownTotal) {
            // Only the connection's end delimited this body: a short one broke off.
            outcome.incomplete =
                QStringLiteral("The answer ended after %1 of %2 bytes").arg(size).arg(sink->knownTotal);
            outcome.keepPartial = size < sink->knownTotal;
        }
    }
    outcome.recorded = sink->recorded;
    outcome.rejection = sink->rejection;
    outcome.fileError = sink->fileError;
    outcome.rewritten = sink->rewritten;
    outcome.contentLength =
        sink->decoder ? std::optional<qint64>() : parseContentLength(r->rawHeader("Content-Length"));
    if (!outcome.contentLength && !sink->decoder && sink->knownTotal > 0)
        outcome.contentLength = sink->knownTotal;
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
