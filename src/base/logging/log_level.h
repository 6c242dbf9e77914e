#pragma once

#include <QString>

enum class LogLevel : int {
    All = 0,
    Finest = 300,
    Finer = 400,
    Fine = 500,
    Config = 700,
    Info = 800,
    Warning = 900,
    Severe = 1000,
    Shout = 1200,
    Off = 2000,
};

// The name a log line shows, such as "SEVERE".
QString logLevelName(LogLevel level);
