#pragma once

#include "ffmpeg/child_process.h"
#include "ffmpeg/ffmpeg_command.h"
#include "ffmpeg/ffmpeg_configurator.h"

#include <QCoroTask>
#include <memory>
#include <optional>

// Runs ffmpeg command lines.
class FFMpegHelper
{
public:
    explicit FFMpegHelper(std::shared_ptr<FFMpegConfigurator> configurator,
                          QString loggerName = QStringLiteral("FFMpegHelper"));

    // The output file when ffmpeg exited with 0, none for any other exit or when stop ended it.
    // Throws ProcessError at once when ffmpeg is missing or cannot be started. ffmpeg runs below
    // normal priority: several of them may keep every core busy.
    QCoro::Task<std::optional<QString>> run(FFMpegCommand command,
                                            std::shared_ptr<ChildProcessStop> stop = {});

    const std::shared_ptr<FFMpegConfigurator>& configurator() const { return m_configurator; }

private:
    QCoro::Task<ChildProcessResult> _startProcess(FFMpegCommand command,
                                                  std::shared_ptr<ChildProcessStop> stop);

    std::shared_ptr<FFMpegConfigurator> m_configurator;
    QString m_loggerName;
};
