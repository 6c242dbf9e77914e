#include "ffmpeg/child_process.h"

#include "base/errors.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#elif defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace {

// QCoro's own process awaiters do not notice FailedToStart and would wait out their whole
// time-out for a program that never ran; this one ends on either signal. It resumes through a
// queued call so that the coroutine never runs inside QProcess's signal emission.
class ProcessEndAwaiter
{
public:
    explicit ProcessEndAwaiter(QProcess* process) : m_process(process) {}

    bool await_ready() const noexcept { return m_process->state() == QProcess::NotRunning; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto done = std::make_shared<bool>(false);
        auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
        QProcess* process = m_process;
        auto resume = [done, connections, process, handle]() {
            if (*done)
                return;
            *done = true;
            for (const auto& c : *connections)
                QObject::disconnect(c);
            QMetaObject::invokeMethod(
                process, [handle]() { handle.resume(); }, Qt::QueuedConnection);
        };
        connections->push_back(QObject::connect(process, &QProcess::finished, process,
                                                [resume](int, QProcess::ExitStatus) { resume(); }));
        connections->push_back(QObject::connect(process, &QProcess::errorOccurred, process,
                                                [resume](QProcess::ProcessError error) {
                                                    if (error == QProcess::FailedToStart)
                                                        resume();
                                                }));
        // The process may have ended between the readiness check and the connections.
        if (process->state() == QProcess::NotRunning)
            resume();
    }

    void await_resume() const noexcept {}

private:
    QProcess* m_process;
};

constexpr int lowPriorityNice = 10;

void lowerPriority(QProcess* process)
{
#if defined(Q_OS_WIN)
    process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= BELOW_NORMAL_PRIORITY_CLASS; });
#elif defined(Q_OS_UNIX)
    // Runs in the child between fork and exec: only async-signal-safe calls. A parent that
    // already runs nicer than this is left as nice as it is.
    process->setChildProcessModifier([]() {
        if (::getpriority(PRIO_PROCESS, 0) < lowPriorityNice)
            ::setpriority(PRIO_PROCESS, 0, lowPriorityNice);
    });
#else
    Q_UNUSED(process);
#endif
}

} // namespace

void attachChildProcess(ChildProcessStop& stop, QProcess* process)
{
    stop.m_process = process;
}

void ChildProcessStop::stop()
{
    m_stopped = true;
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

namespace {

// One attempt. `mayRetry` tells a start that failed although the program is there and may be run.
QCoro::Task<ChildProcessResult> runOnce(ChildProcessRequest& request, bool& mayRetry)
{
    mayRetry = false;
    if (request.stop && request.stop->stopped())
        throw ProcessError(QStringLiteral("Stopped before ") + request.program + QStringLiteral(" started"));

    // Declared before the process so that they outlive it: the process may still emit while
    // it is destroyed.
    ChildProcessResult result;
    QStringDecoder outDecoder(QStringDecoder::Utf8);
    QStringDecoder errDecoder(QStringDecoder::Utf8);
    bool failedToStart = false;
    QString startError;

    auto process = std::make_unique<QProcess>();
    QProcess* p = process.get();
    p->setProgram(request.program);
    p->setArguments(request.arguments);
    if (!request.workingDirectory.isEmpty())
        p->setWorkingDirectory(request.workingDirectory);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    // A child that reads its standard input (ffmpeg polls it for key presses) must see end of file.
    p->setStandardInputFile(QProcess::nullDevice());
    if (request.lowPriority)
        lowerPriority(p);

    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [&]() {
        const QByteArray bytes = p->readAllStandardOutput();
        if (request.keepStandardOutput)
            result.standardOutput += outDecoder.decode(bytes);
    });
    QObject::connect(p, &QProcess::readyReadStandardError, p, [&]() {
        const QString piece = errDecoder.decode(p->readAllStandardError());
        if (piece.isEmpty())
            return;
        if (request.onStandardError)
            request.onStandardError(piece);
        else
            result.standardError += piece;
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            startError = p->errorString();
        }
    });

    p->start(QIODevice::ReadOnly);
    if (p->state() != QProcess::NotRunning && !p->isReadable()) {
        p->kill();
        p->waitForFinished(1000);
        throw ProcessError(QStringLiteral("stdio is not connected"));
    }
    if (request.stop)
        attachChildProcess(*request.stop, p);
    co_await ProcessEndAwaiter(p);

    if (failedToStart) {
        const QFileInfo program(request.program);
        mayRetry = program.isFile() && program.isExecutable() && !(request.stop && request.stop->stopped());
        throw ProcessError(QStringLiteral("Could not start ") + request.program + QStringLiteral(": ") +
                           startError);
    }

    // Whatever is still buffered after the end.
    const QByteArray restOut = p->readAllStandardOutput();
    if (request.keepStandardOutput)
        result.standardOutput += outDecoder.decode(restOut);
    const QString restErr = errDecoder.decode(p->readAllStandardError());
    if (!restErr.isEmpty()) {
        if (request.onStandardError)
            request.onStandardError(restErr);
        else
            result.standardError += restErr;
    }
    result.crashed = p->exitStatus() == QProcess::CrashExit;
    result.exitCode = p->exitCode();
    result.stopped = request.stop && request.stop->stopped();
    QObject::disconnect(p, nullptr, nullptr, nullptr);
    co_return result;
}

} // namespace

QCoro::Task<ChildProcessResult> runChildProcess(ChildProcessRequest request)
{
    // A program that is there and still could not be started met a passing shortage of the
    // system (Windows, and wine under load, now and then refuse to create a process): it is
    // tried twice more, a moment apart, before the failure counts.
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        bool mayRetry = false;
        std::optional<ChildProcessResult> result;
        try {
            result = co_await runOnce(request, mayRetry);
        } catch (const ProcessError&) {
            if (!mayRetry || attempt == attempts)
                throw;
        }
        if (result)
            co_return std::move(*result);
        co_await QCoro::sleepFor(std::chrono::milliseconds(250 * attempt));
    }
}
