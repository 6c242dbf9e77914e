#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>
#include <span>

// What the command line asked for. Options that point somewhere (--data-dir, --store-url, ...)
// are written into appConfig() by apply().
struct CommandLine
{
    QString link; // the first positional argument; further ones are ignored
    bool headless = false;
    QString format;
    QString dest;

    // Parses; on --help/--version prints and sets exitCode; on a usage error prints it to
    // standard error and sets exitCode 2.
    static CommandLine parse(const QStringList& arguments, std::optional<int>& exitCode);
};

struct ExitStatus
{
    int code;
    const char* meaning;
};

// Every exit status a run can end with and what it tells.
std::span<const ExitStatus> exitStatuses();

// The data folder of this run: --data-dir, or the platform's application-support folder.
// Created when missing.
QString resolveDataFolder();
