#include "services/audio_convert/convert_queue.h"

#include "core/logging/logger.h"

void ConvertQueue::add(Operation operation)
{
    pending.push_back(std::move(operation));
    if (!isRunning)
        _execute(); // runs on by itself; it catches everything
}

QCoro::Task<> ConvertQueue::_execute()
{
    // Set before the first suspension, so an add() during a conversion only appends.
    isRunning = true;
    while (!pending.empty()) {
        Operation operation = std::move(pending.front());
        pending.pop_front();
        try {
            ConvertJob job = co_await operation();
            Q_EMIT converted(job);
        } catch (const std::exception& e) {
            getLogger(QStringLiteral("DownloadService")).severe(QStringLiteral("Conversion failed"), e);
        } catch (...) {
            getLogger(QStringLiteral("DownloadService"))
                .severe(QStringLiteral("Conversion failed"),
                        LogError::fromText(QStringLiteral("unknown error")));
        }
    }
    isRunning = false;
}
