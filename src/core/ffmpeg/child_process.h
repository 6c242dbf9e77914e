#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

struct ChildProcessResult
{
    int exitCode = -1;
    bool crashed = false;
    QString standardOutput; // empty when standard output was dropped
    QString standardError;  // empty when each piece went to onStandardError

    bool succeeded() const { return !crashed && exitCode == 0; }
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
};

// Runs a program to its end. Throws ProcessError at once when it cannot be started (missing,
// not executable) or has no standard streams; a program that ran reports its exit code.
QCoro::Task<ChildProcessResult> runChildProcess(ChildProcessRequest request);
