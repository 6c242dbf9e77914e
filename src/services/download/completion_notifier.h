#pragma once

#include "services/download/desktop_notifications.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class DownloadServiceImpl;

// Tells the user, outside the window, that the whole download queue has finished or that an
// album ended in error, but only while the window is not the active one: someone looking at
// the window sees it there. An error that an automatic retry is about to mend is not one.
class CompletionNotifier : public QObject
{
    Q_OBJECT
public:
    CompletionNotifier(DownloadServiceImpl* downloads, std::function<bool()> isWindowActive,
                       DesktopNotifications& notifications = DesktopNotifications::system(),
                       QObject* parent = nullptr);

private:
    void scheduleCheck();
    void check();
    void notify(const QString& title, const QString& body);

    QPointer<DownloadServiceImpl> m_downloads;
    std::function<bool()> m_isWindowActive;
    DesktopNotifications& m_notifications;
    QHash<QString, bool> m_reportedErrors; // album ids told about, while they stay in error
    bool m_queueRunning = false;
    bool m_checkScheduled = false;
};
