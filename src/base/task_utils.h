#pragma once

#include "base/logging/logger.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>

// Runs a task without waiting for it. A dropped task's exception would be lost, so this
// catches everything and logs it under `what`.
inline QCoro::Task<> runDetached(QCoro::Task<> task, QString loggerName, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        getLogger(loggerName).severe(what, e);
    } catch (...) {
        getLogger(loggerName).severe(what, LogError::fromText(QStringLiteral("unknown error")));
    }
}

inline void startDetached(QCoro::Task<> task, const QString& loggerName, const QString& what)
{
    runDetached(std::move(task), loggerName, what);
}
