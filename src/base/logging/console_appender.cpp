/*
 * Filters records by level, picks standard output or standard error, and writes the formatted text
 * there, coloured if that stream allows it. Whether colour is allowed is settled once per stream,
 * in the constructor.
 */
#include "base/logging/console_appender.h"

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

const char* colourFor(LogLevel level)
{
    const int v = static_cast<int>(level);
    // Tested by range, so values between the named levels get a colour too: 950 counts as a
    // warning.
    if (v <= static_cast<int>(LogLevel::Fine))
        return "\x1b[2;37m"; // dim light grey
    if (v < static_cast<int>(LogLevel::Warning))
        return nullptr;
    if (v < static_cast<int>(LogLevel::Severe))
        return "\x1b[35m";
    if (v < static_cast<int>(LogLevel::Shout))
        return "\x1b[31m";
    return "\x1b[1;31m";
}

} // namespace

ConsoleAppender::ConsoleAppender(LogLevel minimumLevel) : m_minimumLevel(minimumLevel)
{
    // A NO_COLOR variable that is unset or empty leaves colour on; each stream is tested
    // separately because one may be redirected and the other not.
    m_colourOut = isatty(fileno(stdout)) && qEnvironmentVariableIsEmpty("NO_COLOR");
    m_colourErr = isatty(fileno(stderr)) && qEnvironmentVariableIsEmpty("NO_COLOR");
}

void ConsoleAppender::publish(const LogRecord& record)
{
    if (static_cast<int>(record.level) < static_cast<int>(m_minimumLevel))
        return;
    const bool toErr = static_cast<int>(record.level) >= static_cast<int>(LogLevel::Off);
    FILE* stream = toErr ? stderr : stdout;
    const QByteArray text = formatLogRecord(record).toUtf8();
    const char* colour = (toErr ? m_colourErr : m_colourOut) ? colourFor(record.level) : nullptr;
    if (colour) {
        // Colour each line and reset before the line break, so a broken pipe or a pager
        // never inherits the colour.
        const QByteArray body = text.chopped(1);
        // The text ends in a line break: chopped(1) drops it and the reset string puts it back
        // after the reset code.
        std::fputs(colour, stream);
        std::fwrite(body.constData(), 1, size_t(body.size()), stream);
        std::fputs("\x1b[0m\n", stream);
    } else {
        std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    }
    std::fflush(stream);
}
