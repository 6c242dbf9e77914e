#pragma once

#include "base/service_registry.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Everything the pipeline says to the user or asks of them. The window shows dialogs and
// toasts, a headless run prints lines, tests record the calls.
class UserInteraction
{
public:
    virtual ~UserInteraction() = default;

    // The purchase data of a token could not be fetched. Done when the user closed it.
    virtual QCoro::Task<bool> showDownloadingError() = 0;
    // The same with the offer to try again; true when the user takes it. Where nobody can
    // answer so, it is the error alone.
    virtual QCoro::Task<bool> showDownloadingErrorOrRetry()
    {
        co_await showDownloadingError();
        co_return false;
    }
    // The chosen destination folder cannot be used.
    virtual QCoro::Task<bool> showFolderNotWritableError() = 0;
    // Not enough free disk space for an album; nobody waits for it.
    virtual void showNotEnoughDiskSpace(const QString& albumTitle) = 0;
    // Albums were added to the download queue.
    virtual void showAddedToQueue(int count) = 0;
    // The platform's folder picker, opened at startFolder; none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString startFolder) = 0;
    // Brings the downloads page forward (the main window's menu); may do nothing.
    virtual void showDownloadsPage() = 0;
};

// Dialogs of a run without a window: each becomes a line on standard error (the toast on
// standard output), and the user answers as one who only presses OK would.
class ConsoleUserInteraction : public UserInteraction
{
public:
    QCoro::Task<bool> showDownloadingError() override;
    QCoro::Task<bool> showFolderNotWritableError() override;
    void showNotEnoughDiskSpace(const QString& albumTitle) override;
    void showAddedToQueue(int count) override;
    QCoro::Task<std::optional<QString>> pickFolder(QString startFolder) override;
    void showDownloadsPage() override {}
};
