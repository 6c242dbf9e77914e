#pragma once

#include "services/audio_convert/convert_job.h"

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <functional>

// Runs conversions strictly one after another and publishes each finished job, in the order
// the jobs were added.
class ConvertQueue : public QObject
{
    Q_OBJECT
public:
    using Operation = std::function<QCoro::Task<ConvertJob>()>;

    using QObject::QObject;

    // Appends; starts the queue when it is idle.
    void add(Operation operation);
    // Drops what has not begun; the operation under way runs on and is still published.
    void clear() { pending.clear(); }

    bool running() const { return isRunning; }
    std::size_t pendingCount() const { return pending.size(); }

Q_SIGNALS:
    void converted(const ConvertJob& job);

private:
    QCoro::Task<> _execute();

    std::deque<Operation> pending;
    bool isRunning = false;
};
