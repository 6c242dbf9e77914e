#pragma once

#include "base/logging/rotating_file_appender.h"

#include <QString>
#include <memory>

// Sets up the console and the rotating "logs.txt" in `folder`, and routes Qt's own messages
// (QML warnings included) into the logger "Qt". Fails with FileError when the folder does
// not exist. Calling it again replaces the earlier set-up.
// consoleLevel: the lowest level the console prints (runs for scripts keep it quieter); the
// file always receives every record.
std::shared_ptr<RotatingFileAppender> initLogger(const QString& folder,
                                                 LogLevel consoleLevel = LogLevel::All);

// Qt's messages into the logger "Qt"; part of initLogger, separate for tests.
void installQtMessageRouting();
