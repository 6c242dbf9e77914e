#pragma once

#include "app/status_line.h"
#include "services/database/database_service.h"
#include "services/download/download_service.h"
#include "services/download/user_interaction.h"
#include "services/startup/startup_sequence.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <memory>

// Runs the start-up sequence and the whole pipeline without a window, prints one line per
// change of an album's or a track's state, the queue's progress (StatusLine) and a summary, and
// ends when nothing is left to do.
// Exit status: 0 every album finished, 1 an album did not finish (error, canceled or never
// started), 3 the intake of the link failed, 69 the start-up check failed.
class HeadlessRunner : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool hasLink = false;
        QString format; // empty: the settings' default
        QString dest;   // empty: the settings' storage location
    };
    HeadlessRunner(Options options, std::shared_ptr<ConsoleUserInteraction> user, QObject* parent = nullptr);

    // Starts the run; `done` receives the exit status from the event loop, never from inside
    // this call, so that it can end a loop that has not started yet. `started` is called once
    // the start-up check has ended, before the run's work begins.
    void start(std::function<void(int)> done, std::function<void()> started = {});

private:
    QCoro::Task<> run();
    // Gives the waiting albums the run's format and folder and queues them; false when the
    // folder cannot be used.
    QCoro::Task<bool> takeInAwaiting();
    void printChanges(const std::shared_ptr<AlbumModel>& album);
    void showProgress();
    bool isIdle() const;
    void checkDone();
    void checkSoon();
    int summarize();
    void end(int status);

    Options m_options;
    std::shared_ptr<ConsoleUserInteraction> m_user;
    std::shared_ptr<DownloadService> m_downloads;
    std::shared_ptr<DatabaseService> m_database;
    std::unique_ptr<StartupSequence> m_startup;
    std::function<void(int)> m_done;
    std::function<void()> m_started;
    StatusLine m_status;
    QHash<QString, ProductState> m_printed; // last printed state per album id and track key
    QSet<const AlbumModel*> m_changed;      // albums that changed in this run
    QTimer m_poll;
    bool m_running = false;
    bool m_checkQueued = false;
};
