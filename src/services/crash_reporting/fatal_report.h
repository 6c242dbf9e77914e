#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Reports of fatal errors: written by the dying process itself (an uncaught exception or a
// fatal signal), read and sent by the next start. The writer runs inside a signal handler,
// so the file is a plain line format prepared without allocating:
//
//   zavro-crash-report 1
//   kind: signal | exception
//   signal: <number>                       (kind signal)
//   type: <JSON text>                      (kind exception)
//   value: <JSON text, secrets scrubbed>   (kind exception)
//   time: <milliseconds since 1970>
//   breadcrumbs: <JSON array on one line>
//   stack:
//   <one line per frame, innermost first>
struct FatalReport
{
    QString kind;
    int signal = 0;
    QString type;
    QString value;
    qint64 timeMillis = 0;
    QByteArray breadcrumbs; // JSON array
    QStringList stack;
};

// Installs the handlers for uncaught exceptions and fatal signals; they write
// "crash-<now in ms>-<pid>.report" into `folder`. Calling it again moves the target.
void installFatalHandlers(const QString& folder);

// The breadcrumbs a report would carry, as a JSON array on one line (at most 60 KiB).
// Called from the main thread whenever they change.
void setFatalReportBreadcrumbs(const QByteArray& jsonArray);

// Report files that earlier runs left in `folder`, oldest first.
QStringList pendingFatalReports(const QString& folder);

// None when the file is not a report of this format.
std::optional<FatalReport> readFatalReport(const QString& path);
