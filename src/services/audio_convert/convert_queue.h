#pragma once

#include "ffmpeg/child_process.h"
#include "services/audio_convert/convert_job.h"

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Runs up to limit() conversions at once, started in the order the jobs were added, and
// publishes each job as soon as its own conversion ends, so that what follows a conversion
// (tagging) never waits for a slower neighbour.
class ConvertQueue : public QObject
{
    Q_OBJECT
public:
    // Gives the finished job. Stopping `stop` must end it soon, without a result anyone uses.
    using Operation = std::function<QCoro::Task<ConvertJob>(std::shared_ptr<ChildProcessStop> stop)>;

    using QObject::QObject;
    ~ConvertQueue() override;

    // Appends; starts it at once when fewer than limit() run.
    void add(Operation operation);
    // Drops what has not begun and stops every conversion under way; none of them is published.
    void clear();
    // At least 1. A higher limit starts waiting jobs at once; a lower one stops none.
    void setLimit(int limit);
    int limit() const { return m_limit; }

    bool running() const { return !m_active.empty(); }
    std::size_t runningCount() const { return m_active.size(); }
    std::size_t pendingCount() const { return pending.size(); }

Q_SIGNALS:
    void converted(const ConvertJob& job);

private:
    void _startNext();
    QCoro::Task<> _execute(Operation operation, std::shared_ptr<ChildProcessStop> stop);

    std::deque<Operation> pending;
    std::vector<std::shared_ptr<ChildProcessStop>> m_active; // one per conversion under way
    int m_limit = 1;
};
