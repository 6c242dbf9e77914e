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
    // Texts of the notifications; the window passes the catalog's.
    struct Texts
    {
        std::function<QString()> queueFinishedTitle = [] { return QStringLiteral("Downloads finished"); };
        std::function<QString(int finished, int failed)> queueFinishedBody = [](int finished, int failed) {
            return failed > 0 ? QStringLiteral("%1 album(s) ready, %2 with errors").arg(finished).arg(failed)
                              : QStringLiteral("%1 album(s) ready").arg(finished);
        };
        std::function<QString()> albumErrorTitle = [] { return QStringLiteral("Download failed"); };
        std::function<QString(const QString& album)> albumErrorBody = [](const QString& album) { return album; };
    };

    CompletionNotifier(DownloadServiceImpl* downloads, std::function<bool()> isWindowActive,
                       DesktopNotifications& notifications = DesktopNotifications::system(),
                       QObject* parent = nullptr);

    void setTexts(Texts texts) { m_texts = std::move(texts); }

private:
    void scheduleCheck();
    void check();
    void notify(const QString& title, const QString& body);

    QPointer<DownloadServiceImpl> m_downloads;
    std::function<bool()> m_isWindowActive;
    DesktopNotifications& m_notifications;
    Texts m_texts;
    QHash<QString, bool> m_reportedErrors; // album ids told about, while they stay in error
    bool m_queueRunning = false;
    bool m_checkScheduled = false;
};
