/*
 * Runs an ffmpeg command as a child process and reduces the outcome to the output path or nothing.
 * run() hands the command to _startProcess(), which gets the executable from the configurator,
 * settling its paths first if needed, and then judges the result. Standard error flows into the
 * log while ffmpeg works. A missing program is thrown as an error, whereas a bad exit is only
 * logged.
 */
#include "ffmpeg/ffmpeg_helper.h"

#include "base/errors.h"
#include "base/logging/logger.h"

FFMpegHelper::FFMpegHelper(std::shared_ptr<FFMpegConfigurator> configurator, QString loggerName)
    : m_configurator(std::move(configurator)), m_loggerName(std::move(loggerName))
{
}

QCoro::Task<std::optional<QString>> FFMpegHelper::run(FFMpegCommand command,
                                                      std::shared_ptr<ChildProcessStop> stop)
{
    // Copied now, since the command is moved away by the call to _startProcess().
    const QString output = command.outputFilepath;
    const QString loggerName = m_loggerName; // the helper may be gone when ffmpeg ends
    const ChildProcessResult result = co_await _startProcess(std::move(command), std::move(stop));
    if (!result.succeeded()) {
        // The stop is tested first because a killed process can also be reported as crashed.
        getLogger(loggerName)
            .finer(result.stopped   ? QStringLiteral("ffmpeg was stopped")
                   : result.crashed ? QStringLiteral("ffmpeg crashed")
                                    : QStringLiteral("ffmpeg exited with code %1").arg(result.exitCode));
        co_return std::nullopt;
    }
    co_return output;
}

QCoro::Task<ChildProcessResult> FFMpegHelper::_startProcess(FFMpegCommand command,
                                                            std::shared_ptr<ChildProcessStop> stop)
{
    if (!m_configurator->binFolder())
        co_await m_configurator->initialize();
    const QString executable = m_configurator->ffmpegExecutable();
    if (executable.isEmpty())
        throw ProcessError(
            QStringLiteral("%1 is neither in %2 nor on the search path")
                .arg(m_configurator->ffmpegName(), m_configurator->binFolder().value_or(QString())));

    ChildProcessRequest request;
    request.program = executable;
    request.arguments = command.toCli();
    request.keepStandardOutput = false;
    request.lowPriority = true;
    request.stop = std::move(stop);
    const QString loggerName = m_loggerName;
    // Captures the name rather than this, so output arriving late needs no living helper.
    request.onStandardError = [loggerName](const QString& piece) { getLogger(loggerName).finer(piece); };
    co_return co_await runChildProcess(std::move(request));
}
