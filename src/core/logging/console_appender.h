#pragma once

#include "core/logging/logger.h"

// Prints every record: below OFF to standard output, OFF and above to standard error, in
// colour when the stream is a terminal.
class ConsoleAppender : public LogSink
{
public:
    ConsoleAppender();
    void publish(const LogRecord& record) override;

private:
    bool m_colourOut = false;
    bool m_colourErr = false;
};
