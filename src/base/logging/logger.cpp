#include "base/logging/logger.h"

#include "base/logging/clock.h"

#include <QHash>
#include <algorithm>
#include <cstdio>

LogHub& LogHub::instance()
{
    static LogHub hub;
    return hub;
}

void LogHub::addSink(std::shared_ptr<LogSink> sink)
{
    if (std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end())
        m_sinks.push_back(std::move(sink));
}

void LogHub::removeSink(const std::shared_ptr<LogSink>& sink)
{
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}

void LogHub::removeAllSinks()
{
    m_sinks.clear();
}

void LogHub::publish(const LogRecord& record)
{
    if (static_cast<int>(record.level) < static_cast<int>(m_level))
        return;
    // A sink that logs while publishing (a failing file, say) must not recurse forever.
    if (m_publishing) {
        std::fputs(formatLogRecord(record).toLocal8Bit().constData(), stderr);
        return;
    }
    m_publishing = true;
    const auto sinks = m_sinks; // a sink may detach itself while we iterate
    for (const auto& sink : sinks) {
        try {
            sink->publish(record);
        } catch (...) {
            // Logging never raises to the code that logs.
        }
    }
    m_publishing = false;
}

void Logger::log(LogLevel level, const QString& message, const std::optional<LogError>& error,
                 const QString& stackTrace) const
{
    LogRecord record;
    record.level = level;
    record.message = message;
    record.loggerName = m_name;
    record.timeMicros = Clock::system().nowMicros();
    record.error = error;
    record.stackTrace = stackTrace;
    LogHub::instance().publish(record);
}

const Logger& getLogger(const QString& name)
{
    // Loggers live for the process, their table too: references handed out stay valid even for
    // code that logs while static objects are destroyed at exit.
    static auto* loggers = new QHash<QString, Logger*>;
    auto it = loggers->find(name);
    if (it == loggers->end())
        it = loggers->insert(name, new Logger(name));
    return **it;
}
