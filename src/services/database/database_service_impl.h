#pragma once

#include "services/analytics/analytics_service.h"
#include "services/database/database_service.h"
#include "storage/local_store.h"

#include "model/local/history.h"

#include <QStandardPaths>
#include <QThreadPool>
#include <functional>
#include <unordered_map>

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
    void markAlbumChanged(const AlbumModel* album) override;
    QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> getAwaiting() override;
    QCoro::Task<bool> saveAwaiting(std::vector<std::shared_ptr<AlbumModel>> albums, bool durable) override;
    QCoro::Task<bool> keepLink(QString token) override;
    void forgetLink(QString token) override;
    bool holdsSettingsBack() const override { return m_settingsHeld; }
    std::optional<QString> storeFailure() const override { return m_store->failure(); }

    // How an album becomes its stored text; tests count the calls through it.
    using AlbumSerializer = std::function<std::string(const AlbumModel&)>;
    void setAlbumSerializer(AlbumSerializer serializer) { m_serialize = std::move(serializer); }

    LocalStore& store() { return *m_store; }

    // The threads that read the history (a test holds them to act while a read is under way).
    QThreadPool& historyReaders() { return m_historyReaders; }

    // The documents folder proposed as the storage location; tests point it elsewhere.
    static QString documentsFolder();

private:
    struct CachedAlbum
    {
        std::weak_ptr<AlbumModel> album; // tells a new album at a freed album's address apart
        std::shared_ptr<const AlbumText> text;
        bool changed = false;
    };

    QCoro::Task<> writeSettings();

    std::shared_ptr<LocalStore> m_store;
    AlbumSerializer m_serialize;
    std::unordered_map<const AlbumModel*, CachedAlbum> m_albumTexts;
    std::vector<std::shared_ptr<const AlbumText>> m_setAside; // unreadable albums, kept as read
    // The album texts the store's history holds, when known: what was read or last saved.
    std::optional<std::vector<std::shared_ptr<const AlbumText>>> m_storedTexts;
    // The albums of the last save, in its order: a save that changes them is the user's.
    std::vector<const AlbumModel*> m_storedAlbums;
    bool m_awaitingRead = false;
    QStringList m_storedAwaiting;   // the album texts under "awaiting", as last read or written
    QStringList m_awaitingSetAside; // stored waiting albums that cannot be read, kept as they are
    bool m_settingsHeld = false;
    bool m_readingHistory = false; // the stored history is not in the queue yet
    QThreadPool m_historyReaders;
    std::shared_ptr<AnalyticsService> m_analytics;
};
