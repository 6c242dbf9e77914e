#pragma once

#include "base/logging/log_level.h"

#include <QDateTime>
#include <QString>
#include <exception>
#include <optional>

// The error attached to a record: its type name and its text, and a stack trace if it
// carried one.
struct LogError
{
    QString type;
    QString text;
    QString stackTrace;

    static LogError fromException(const std::exception& e);
    static LogError fromText(const QString& text) { return {QStringLiteral("String"), text, {}}; }
};

struct LogRecord
{
    LogLevel level = LogLevel::Info;
    QString message;
    QString loggerName;
    qint64 timeMicros = 0; // local wall-clock time, microseconds since the epoch
    std::optional<LogError> error;
    QString stackTrace;
};

// The line format shared by the console and the file; the result ends with a line break.
QString formatLogRecord(const LogRecord& record);
