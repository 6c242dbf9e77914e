#pragma once

#include "core/service_registry.h"

#include <QCoroTask>
#include <QString>

// Brings the queue back after a restart and takes in the token the program was started with.
class StartupService : public Service
{
    Q_OBJECT
public:
    using Service::Service;
    // Restores the history and takes in the pending token; true when it has finished.
    virtual QCoro::Task<bool> startupCheck() = 0;
    // Removes the ".partial" files directly inside `folder` (not in its subfolders).
    virtual QCoro::Task<> deletePartialFiles(QString folder) = 0;
    // True once startupCheck() has taken in the pending token: later links go straight to
    // the intake.
    bool isReady() const { return m_ready; }

protected:
    bool m_ready = false;
};
