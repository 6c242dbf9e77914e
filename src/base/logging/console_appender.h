#pragma once

#include "base/logging/logger.h"

// Prints every record: below OFF to standard output, OFF and above to standard error, in
// colour when the stream is a terminal.
class ConsoleAppender : public LogSink
{
public:
    explicit ConsoleAppender(LogLevel minimumLevel = LogLevel::All);
    void publish(const LogRecord& record) override;

private:
    bool m_colourOut = false;
    bool m_colourErr = false;
    LogLevel m_minimumLevel;
};
