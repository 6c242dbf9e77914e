/*
 * Turns the download service's change signals into at most one desktop message per failed album
 * and one when the queue runs dry. Each signal only schedules a check; the check then reads the
 * whole queue afresh instead of relying on which signal came. Between checks it remembers just the
 * album ids already reported and whether work was seen running.
 */
#include "services/download/completion_notifier.h"

#include "model/product_state_groups.h"
#include "services/download/download_service_impl.h"

#include <QTimer>

CompletionNotifier::CompletionNotifier(DownloadServiceImpl* downloads, std::function<bool()> isWindowActive,
                                       DesktopNotifications& notifications, QObject* parent)
    : QObject(parent), m_downloads(downloads), m_isWindowActive(std::move(isWindowActive)),
      m_notifications(notifications)
{
    connect(downloads, &DownloadService::albumChanged, this, &CompletionNotifier::scheduleCheck);
    connect(downloads, &DownloadService::inProgressCountChanged, this, &CompletionNotifier::scheduleCheck);
    connect(downloads, &DownloadService::downloadsPausedChanged, this, &CompletionNotifier::scheduleCheck);
}

void CompletionNotifier::scheduleCheck()
{
    // On the next turn of the loop: a failed track announces its error before its automatic
    // retry counts as pending.
    if (m_checkScheduled)
        return;
    // A burst of signals within one turn of the loop shares a single check.
    m_checkScheduled = true;
    QTimer::singleShot(0, this, &CompletionNotifier::check);
}

void CompletionNotifier::check()
{
    m_checkScheduled = false;
    if (!m_downloads)
        return;
    // The count covers the whole service, so one waiting retry holds back the error of every album
    // until a later check.
    const bool retrying = m_downloads->pendingRetries() > 0;
    int finished = 0, failed = 0;
    bool busy = m_downloads->hasPendingWork();
    QHash<QString, bool> stillInError;
    for (const auto& album : m_downloads->downloadQueue()->albums()) {
        busy = busy || isActive(album->currentState);
        if (album->currentState == ProductState::finished)
            ++finished;
        if (album->currentState != ProductState::error)
            continue;
        ++failed;
        stillInError.insert(album->id, true);
        if (!retrying && !m_reportedErrors.contains(album->id)) {
            // Recorded even when notify stays silent for an active window, so leaving the window
            // later does not bring up an old error.
            m_reportedErrors.insert(album->id, true);
            notify(qtTrId("notify_album_error_title"), album->title);
        }
    }
    // An album out of error (retried) may fail and be told about again.
    for (auto it = m_reportedErrors.begin(); it != m_reportedErrors.end();)
        it = stillInError.contains(it.key()) ? std::next(it) : m_reportedErrors.erase(it);

    // Paused work passes both tests: the run stays open and its end is told only after the work is
    // done.
    if (busy && !m_downloads->downloadsPaused()) {
        m_queueRunning = true;
        return;
    }
    if (m_queueRunning && !busy) {
        m_queueRunning = false;
        notify(qtTrId("notify_queue_finished_title"),
               failed > 0 ? qtTrId("notify_queue_finished_errors_body").arg(finished).arg(failed)
                          : qtTrId("notify_queue_finished_body").arg(finished));
    }
}

void CompletionNotifier::notify(const QString& title, const QString& body)
{
    // Without a callback the message is shown regardless of the window.
    if (m_isWindowActive && m_isWindowActive())
        return;
    m_notifications.show(title, body);
}
