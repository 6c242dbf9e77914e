#pragma once

#include "ffmpeg/args/cli_arguments.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The arguments that name one input.
struct FFMpegInput
{
    QStringList arguments;

    static FFMpegInput asset(const QString& path) { return {{QStringLiteral("-i"), path}}; }
};

// One ffmpeg command line: inputs, options in order, then the output file.
struct FFMpegCommand
{
    std::vector<FFMpegInput> inputs;
    std::vector<std::shared_ptr<CliArguments>> args;
    QString outputFilepath;

    // The arguments after the executable, each one a separate item (no shell ever sees them).
    QStringList toCli() const;
};
