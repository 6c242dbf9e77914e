#pragma once

#include "services/database/database_service.h"
#include "services/download/download_service.h"
#include "services/startup/startup_service.h"

class StartupServiceImpl : public StartupService
{
    Q_OBJECT
public:
    StartupServiceImpl(std::shared_ptr<DatabaseService> database, std::shared_ptr<DownloadService> downloads,
                       QObject* parent = nullptr);

    QCoro::Task<bool> startupCheck() override;
    QCoro::Task<> deletePartialFiles(QString folder) override;
    void takeInQueuedLinks() override;
    // As deletePartialFiles(), but with `keepResumable` a partial file that has its
    // ".partial.meta" record stays: the download resumes it (the record's validator decides
    // whether it appends).
    QCoro::Task<> deleteLeftoverPartialFiles(QString folder, bool keepResumable);

private:
    QCoro::Task<> takeInHistory();
    QCoro::Task<> takeInLinks();
    bool m_takingInLinks = false;

    std::shared_ptr<DatabaseService> m_database;
    std::shared_ptr<DownloadService> m_downloads;
};
