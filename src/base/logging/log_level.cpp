/*
 * Turns a level into the upper-case name shown in log lines.
 */
#include "base/logging/log_level.h"

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::All:
        return QStringLiteral("ALL");
    case LogLevel::Finest:
        return QStringLiteral("FINEST");
    case LogLevel::Finer:
        return QStringLiteral("FINER");
    case LogLevel::Fine:
        return QStringLiteral("FINE");
    case LogLevel::Config:
        return QStringLiteral("CONFIG");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Severe:
        return QStringLiteral("SEVERE");
    case LogLevel::Shout:
        return QStringLiteral("SHOUT");
    case LogLevel::Off:
        return QStringLiteral("OFF");
    }
    // Reached by a value that is none of the enumerators, as a cast from int can give; it keeps
    // its number, so 850 becomes "LEVEL850".
    return QStringLiteral("LEVEL%1").arg(static_cast<int>(level));
}
