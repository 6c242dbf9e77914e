/*
 * Answers the pipeline's prompts without a window: each message becomes one printed line, and the
 * tasks finish without suspending, so an awaiting caller goes straight on.
 */
#include "services/download/user_interaction.h"

#include <cstdio>

namespace {

void err(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

} // namespace

QCoro::Task<bool> ConsoleUserInteraction::showDownloadingError()
{
    err(QStringLiteral("error: the purchase could not be loaded from the store (see logs.txt)"));
    co_return true;
}

QCoro::Task<bool> ConsoleUserInteraction::showFolderNotWritableError()
{
    err(QStringLiteral("error: the destination folder cannot be written to"));
    co_return true;
}

void ConsoleUserInteraction::showNotEnoughDiskSpace(const QString& albumTitle)
{
    err(QStringLiteral("error: not enough disk space for ") + albumTitle);
}

void ConsoleUserInteraction::showAddedToQueue(int count)
{
    std::fprintf(stdout, "%s\n", qPrintable(QStringLiteral("queued %1 album(s)").arg(count)));
    // Standard output is block-buffered when redirected to a file or pipe; without the flush the
    // line could appear much later.
    std::fflush(stdout);
}

QCoro::Task<std::optional<QString>> ConsoleUserInteraction::pickFolder(QString)
{
    // To the caller this is the same as a cancelled picker.
    co_return std::nullopt;
}
