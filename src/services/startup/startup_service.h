#pragma once

#include "base/service_registry.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Brings the queue back after a restart and takes in the token the program was started with.
class StartupService : public Service
{
    Q_OBJECT
public:
    using Service::Service;
    // Takes in the pending token and starts reading the history; true when the program can go
    // on. The history arrives later (see whenHistoryRead()).
    virtual QCoro::Task<bool> startupCheck() = 0;
    // Removes the ".partial" files directly inside `folder` (not in its subfolders).
    virtual QCoro::Task<> deletePartialFiles(QString folder) = 0;
    // True once startupCheck() has taken in the pending token and the history is in the queue:
    // later links go straight to the intake. Until then a link waits in the link queue.
    bool isReady() const { return m_ready && m_historyRead.has_value(); }
    // Takes in the queued links (appState().linkQueue) one after the other, in order; a call
    // while they are being taken in adds nothing (the running intake finds the new ones).
    virtual void takeInQueuedLinks() {}

    // A long history takes seconds to read; the run's own work does not wait for it. True once
    // the history is in the download queue, false when it cannot be read (nothing may then be
    // stored over it). True at once when no history is being read.
    QCoro::Task<bool> whenHistoryRead();
    bool isReadingHistory() const { return !m_historyRead.has_value(); }

Q_SIGNALS:
    void historyReadFinished(bool ok);

protected:
    void finishHistoryRead(bool ok)
    {
        m_historyRead = ok;
        Q_EMIT historyReadFinished(ok);
    }

    bool m_ready = false;
    std::optional<bool> m_historyRead = true;
};
