#include "services/audio_convert/convert_queue.h"

#include "base/logging/logger.h"

#include <QPointer>
#include <algorithm>

ConvertQueue::~ConvertQueue()
{
    // No ffmpeg may outlive the queue that started it.
    clear();
}

void ConvertQueue::add(Operation operation)
{
    pending.push_back(std::move(operation));
    _startNext();
}

void ConvertQueue::clear()
{
    pending.clear();
    for (const auto& stop : m_active)
        stop->stop();
}

void ConvertQueue::setLimit(int limit)
{
    m_limit = std::max(1, limit);
    _startNext();
}

void ConvertQueue::_startNext()
{
    while (!pending.empty() && m_active.size() < std::size_t(m_limit)) {
        Operation operation = std::move(pending.front());
        pending.pop_front();
        auto stop = std::make_shared<ChildProcessStop>();
        // Counted before the first suspension, so that an add() meanwhile sees the place taken.
        m_active.push_back(stop);
        _execute(std::move(operation), stop); // runs on by itself; it catches everything
    }
}

QCoro::Task<> ConvertQueue::_execute(Operation operation, std::shared_ptr<ChildProcessStop> stop)
{
    QPointer<ConvertQueue> self(this);
    std::optional<ConvertJob> job;
    try {
        job = co_await operation(stop);
    } catch (const std::exception& e) {
        getLogger(QStringLiteral("DownloadService")).severe(QStringLiteral("Conversion failed"), e);
    } catch (...) {
        getLogger(QStringLiteral("DownloadService"))
            .severe(QStringLiteral("Conversion failed"), LogError::fromText(QStringLiteral("unknown error")));
    }
    if (!self)
        co_return;
    std::erase(m_active, stop);
    if (job && !stop->stopped())
        Q_EMIT converted(*job);
    // A receiver may have cleared the queue or added to it; what is left starts now.
    if (self)
        _startNext();
}
