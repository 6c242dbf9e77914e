#pragma once

#include "services/analytics/analytics_service.h"
#include "services/database/database_service.h"
#include "services/download/download_service.h"
#include "services/download/user_interaction.h"

#include <QCoroTask>
#include <memory>

// The editing of the awaiting queue: remove items, choose formats and the folder, and hand
// everything to the download queue. The awaiting screen and the headless run both use it.
class AwaitingEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isFirstLaunch READ isFirstLaunch NOTIFY isFirstLaunchChanged)
    Q_PROPERTY(QString selectedFolder READ selectedFolder NOTIFY selectedFolderChanged)
    Q_PROPERTY(QString selectedFormat READ selectedFormat NOTIFY selectedFormatChanged)
public:
    AwaitingEditor(std::shared_ptr<DownloadService> downloads, std::shared_ptr<DatabaseService> database,
                   std::shared_ptr<AnalyticsService> analytics, std::shared_ptr<UserInteraction> user,
                   QObject* parent = nullptr);

    bool isFirstLaunch() const { return m_isFirstLaunch; }
    QString selectedFolder() const { return m_selectedFolder; }
    QString selectedFormat() const { return m_selectedFormat; }

    QCoro::Task<> removeTrack(std::shared_ptr<AlbumModel> album, std::shared_ptr<TrackModel> track);
    QCoro::Task<> removeCd(std::shared_ptr<AlbumModel> album, qint64 disc);
    void removeGoodie(std::shared_ptr<AlbumModel> album, std::shared_ptr<GoodieModel> goodie);
    QCoro::Task<> removeProduct(std::shared_ptr<AlbumModel> album);
    void clearAwaitingQueue();
    QCoro::Task<> updateAlbumFormat(std::shared_ptr<AlbumModel> album, QString format);
    // Gives every waiting album this format (on a first use, as any first choice does).
    QCoro::Task<> applyFormatToAll(QString format);
    QCoro::Task<> selectDownloadFolder();
    QCoro::Task<> addToQueue();

    void setSelectedFolder(const QString& folder);

Q_SIGNALS:
    void isFirstLaunchChanged();
    void selectedFolderChanged();
    void selectedFormatChanged();

private:
    std::shared_ptr<DownloadService> m_downloads;
    std::shared_ptr<DatabaseService> m_database;
    std::shared_ptr<AnalyticsService> m_analytics;
    std::shared_ptr<UserInteraction> m_user;
    bool m_isFirstLaunch = true;
    QString m_selectedFolder;
    QString m_selectedFormat;
};
