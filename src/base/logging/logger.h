/*
 * Carries messages from the code that logs to the attached sinks. A Logger puts its name and the
 * time on a LogRecord and passes it to the one LogHub, which drops records below its level and
 * gives the others to each sink. A record published while no sink is attached goes nowhere.
 */
#pragma once

#include "base/logging/log_record.h"

#include <QString>
#include <exception>
#include <memory>
#include <vector>

// Where records go: the console, the log file, and later crash reporting.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void publish(const LogRecord& record) = 0;
};

// The root of all loggers. Loggers form no hierarchy: every record of every logger reaches
// every sink attached here.
class LogHub
{
public:
    static LogHub& instance();

    // The hub shares ownership of the sink until it is removed; adding one that is already
    // attached changes nothing.
    void addSink(std::shared_ptr<LogSink> sink);
    void removeSink(const std::shared_ptr<LogSink>& sink);
    void removeAllSinks();
    // Calls the sinks in the order they were added, on the caller's thread; an exception from one
    // does not keep the record from the next.
    void publish(const LogRecord& record);

    // Levels compare by number: at Warning (900) a record of Info (800) is dropped before a sink
    // sees it.
    void setLevel(LogLevel level) { m_level = level; }
    LogLevel level() const { return m_level; }

private:
    std::vector<std::shared_ptr<LogSink>> m_sinks;
    LogLevel m_level = LogLevel::All;
    // True while sinks run; a record published meanwhile goes to standard error instead of to
    // them.
    bool m_publishing = false;
};

// Holds only a name; level and sinks belong to the hub, so a change there affects all loggers at
// once.
class Logger
{
public:
    explicit Logger(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }

    void log(LogLevel level, const QString& message, const std::optional<LogError>& error = std::nullopt,
             const QString& stackTrace = {}) const;
    void log(LogLevel level, const QString& message, const std::exception& error) const
    {
        log(level, message, LogError::fromException(error));
    }

    // The level methods pass their extra arguments on to the log overload that fits: an exception,
    // or a LogError with an optional stack trace.
    template <typename... E> void finest(const QString& m, const E&... e) const
    {
        log(LogLevel::Finest, m, e...);
    }
    template <typename... E> void finer(const QString& m, const E&... e) const
    {
        log(LogLevel::Finer, m, e...);
    }
    template <typename... E> void fine(const QString& m, const E&... e) const
    {
        log(LogLevel::Fine, m, e...);
    }
    template <typename... E> void config(const QString& m, const E&... e) const
    {
        log(LogLevel::Config, m, e...);
    }
    template <typename... E> void info(const QString& m, const E&... e) const
    {
        log(LogLevel::Info, m, e...);
    }
    template <typename... E> void warning(const QString& m, const E&... e) const
    {
        log(LogLevel::Warning, m, e...);
    }
    template <typename... E> void severe(const QString& m, const E&... e) const
    {
        log(LogLevel::Severe, m, e...);
    }
    template <typename... E> void shout(const QString& m, const E&... e) const
    {
        log(LogLevel::Shout, m, e...);
    }

private:
    QString m_name;
};

// The logger of that name; one per name for the whole process.
const Logger& getLogger(const QString& name);
