#pragma once

#include "core/storage/local_store.h"
#include "services/analytics/analytics_service.h"
#include "services/database/database_service.h"

#include "services/database/history_value.h"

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
    void keepSettledAlbumsStored(bool keep) override
    {
        m_keepSettled = keep;
        m_historyReaders.setThreadPriority(keep ? QThread::InheritPriority : QThread::LowestPriority);
    }
    std::size_t settledAlbumCount() const override { return m_settledCount; }
    QStringList settledAlbumFolders() const override { return m_settledFolders; }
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

    // One album of the stored history in its place: left as stored, or in the queue.
    struct StoredAlbum
    {
        std::shared_ptr<const AlbumText> settled;
        std::weak_ptr<AlbumModel> album;
    };

    QCoro::Task<> writeSettings();

    std::shared_ptr<LocalStore> m_store;
    AlbumSerializer m_serialize;
    std::unordered_map<const AlbumModel*, CachedAlbum> m_albumTexts;
    std::vector<std::shared_ptr<const AlbumText>> m_setAside; // unreadable albums, kept as read
    // The album texts the store's history holds, when known: what was read or last saved.
    std::optional<std::vector<std::shared_ptr<const AlbumText>>> m_storedTexts;
    // The stored history's order, kept while some of its albums are left as stored.
    std::vector<StoredAlbum> m_storedOrder;
    std::size_t m_settledCount = 0;
    QStringList m_settledFolders;
    bool m_keepSettled = false;
    bool m_settingsHeld = false;
    bool m_readingHistory = false; // the stored history is not in the queue yet
    QThreadPool m_historyReaders;
    std::shared_ptr<AnalyticsService> m_analytics;
};
