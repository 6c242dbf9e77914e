#include "services/download/user_interaction.h"

#include "core/logging/logger.h"

namespace {
const Logger& log()
{
    return getLogger(QStringLiteral("DownloadService"));
}
} // namespace

QCoro::Task<bool> LoggingUserInteraction::showDownloadingError()
{
    log().warning(QStringLiteral("The purchase could not be loaded from the store."));
    co_return true;
}

QCoro::Task<bool> LoggingUserInteraction::showFolderNotWritableError()
{
    log().warning(QStringLiteral("The destination folder cannot be written to."));
    co_return true;
}

void LoggingUserInteraction::showNotEnoughDiskSpace(const QString& albumTitle)
{
    log().warning(QStringLiteral("Not enough disk space for ") + albumTitle);
}

void LoggingUserInteraction::showAddedToQueue(int count)
{
    log().info(QStringLiteral("%1 album(s) added to the download queue").arg(count));
}

QCoro::Task<std::optional<QString>> LoggingUserInteraction::pickFolder()
{
    co_return std::nullopt;
}
