/*
 * Rebuilds the hub's set of sinks and sends Qt's messages through it. The handler goes in last, so
 * what Qt reports from then on meets the new sinks. The hub shares ownership of the file appender
 * it returns.
 */
#include "base/logging/log_setup.h"

#include "base/errors.h"
#include "base/logging/console_appender.h"

#include <QDir>
#include <QFileInfo>

namespace {

void routeQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogLevel level = LogLevel::Fine;
    switch (type) {
    case QtDebugMsg:
        level = LogLevel::Fine;
        break;
    case QtInfoMsg:
        level = LogLevel::Info;
        break;
    case QtWarningMsg:
        level = LogLevel::Warning;
        break;
    case QtCriticalMsg:
        level = LogLevel::Severe;
        break;
    case QtFatalMsg:
        level = LogLevel::Shout;
        break;
    }
    QString text = message;
    // Only warnings and worse show their source place, such as " (main.qml:12)"; the file name is
    // null when Qt has none to give.
    if (context.file && type != QtDebugMsg && type != QtInfoMsg)
        text += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
    getLogger(QStringLiteral("Qt")).log(level, text);
}

} // namespace

void installQtMessageRouting()
{
    qInstallMessageHandler(routeQtMessage);
}

std::shared_ptr<RotatingFileAppender> initLogger(const QString& folder, LogLevel consoleLevel)
{
    // Checked before the hub is touched, so a missing folder leaves the earlier sinks in place.
    if (!QFileInfo(folder).isDir())
        throw FileError(QStringLiteral("When initializing file logger, ") + folder +
                        QStringLiteral(" must exist."));
    auto& hub = LogHub::instance();
    hub.removeAllSinks();
    // The hub lets every level through, so that consoleLevel narrows the console alone.
    hub.setLevel(LogLevel::All);
    hub.addSink(std::make_shared<ConsoleAppender>(consoleLevel));
    auto file = std::make_shared<RotatingFileAppender>(QDir(folder).filePath(QStringLiteral("logs.txt")));
    hub.addSink(file);
    installQtMessageRouting();
    return file;
}
