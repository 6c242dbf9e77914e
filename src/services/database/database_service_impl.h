#pragma once

#include "core/storage/local_store.h"
#include "services/analytics/analytics_service.h"
#include "services/database/database_service.h"

#include <QStandardPaths>

class DatabaseServiceImpl : public DatabaseService
{
    Q_OBJECT
public:
    DatabaseServiceImpl(std::shared_ptr<LocalStore> store, std::shared_ptr<AnalyticsService> analytics,
                        QObject* parent = nullptr);

    QCoro::Task<> onInit() override;

    QCoro::Task<std::shared_ptr<Settings>> getSettings() override;
    QCoro::Task<Settings> getDefaultSettings() override;
    QCoro::Task<> upgradeSettings() override;
    QCoro::Task<> saveSettings() override;

    QCoro::Task<QStringList> getHistoryAlbumTexts() override;
    QCoro::Task<> saveHistoryAlbumTexts(QStringList albumTexts) override;
    QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> getHistory() override;
    QCoro::Task<> saveHistory(std::vector<std::shared_ptr<AlbumModel>> albums) override;

    LocalStore& store() { return *m_store; }

    // The documents folder proposed as the storage location; tests point it elsewhere.
    static QString documentsFolder();

private:
    std::shared_ptr<LocalStore> m_store;
    std::shared_ptr<AnalyticsService> m_analytics;
};
