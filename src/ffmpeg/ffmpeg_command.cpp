/*
 * Flattens a command into one argument list; ffmpeg applies options to the file named after them.
 */
#include "ffmpeg/ffmpeg_command.h"

QStringList FFMpegCommand::toCli() const
{
    QStringList cli;
    for (const auto& input : inputs)
        cli += input.arguments;
    for (const auto& arg : args)
        cli += arg->toArgs();
    cli << outputFilepath;
    return cli;
}
