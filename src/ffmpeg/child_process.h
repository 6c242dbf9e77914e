#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ChildProcessStop;

struct ChildProcessResult
{
    int exitCode = -1;
    bool crashed = false;
    bool stopped = false;   // ended by ChildProcessStop::stop()
    QString standardOutput; // empty when standard output was dropped
    QString standardError;  // empty when each piece went to onStandardError

    bool succeeded() const { return !crashed && !stopped && exitCode == 0; }
};

struct ChildProcessRequest
{
    QString program; // a path; no shell and no search of the current folder is involved
    QStringList arguments;
    QString workingDirectory; // empty: the program's own
    bool keepStandardOutput = true;
    // Receives standard error piece by piece as it arrives, decoded as UTF-8; when unset, the
    // text is collected into the result instead.
    std::function<void(const QString&)> onStandardError;
    // Runs the program below normal scheduling priority (nice 10 on Unix, the below-normal
    // class on Windows), so that work spread over every core leaves the window responsive.
    bool lowPriority = false;
    std::shared_ptr<ChildProcessStop> stop; // optional
};

// Runs a program to its end. Throws ProcessError at once when it cannot be started (missing,
// not executable), has no standard streams, or was stopped before it started; one that is there
// and failed to start anyway is tried three times in all. A program that ran reports its exit
// code.
QCoro::Task<ChildProcessResult> runChildProcess(ChildProcessRequest request);

// Lets its holder end a child process early: stop() kills the process while it runs, and keeps
// one that has not started yet from starting at all.
class ChildProcessStop
{
public:
    void stop();
    bool stopped() const { return m_stopped; }

private:
    friend void attachChildProcess(ChildProcessStop& stop, QProcess* process);

    bool m_stopped = false;
    QPointer<QProcess> m_process;
};
