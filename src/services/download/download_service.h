#pragma once

#include "base/service_registry.h"
#include "model/album_model.h"
#include "services/download/album_list_model.h"

#include <QCoroTask>
#include <memory>

// Owns the awaiting queue and the download queue and everything that happens to an album:
// intake of purchase tokens, downloads, states and completion.
class DownloadService : public Service
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(int awaitingCount READ awaitingCount NOTIFY awaitingCountChanged)
    Q_PROPERTY(int queuedCount READ queuedCount NOTIFY queuedCountChanged)
    Q_PROPERTY(int inProgressCount READ inProgressCount NOTIFY inProgressCountChanged)
    Q_PROPERTY(int finishedCount READ finishedCount NOTIFY finishedCountChanged)
    Q_PROPERTY(bool downloadsPaused READ downloadsPaused NOTIFY downloadsPausedChanged)
    Q_PROPERTY(int concurrentDownloads READ concurrentDownloads NOTIFY concurrentDownloadsChanged)
    // The download queue's order by title: 1 ascending, -1 descending, 0 its own order.
    Q_PROPERTY(int titleSort READ titleSort NOTIFY titleSortChanged)
    Q_PROPERTY(AlbumListModel* downloadQueue READ downloadQueue CONSTANT)
    Q_PROPERTY(AlbumListModel* awaitingQueue READ awaitingQueue CONSTANT)
    Q_PROPERTY(DownloadProgress* progress READ progress CONSTANT)
public:
    using Service::Service;

    bool isLoading() const { return m_isLoading; }
    int awaitingCount() const { return m_awaitingCount; }
    int queuedCount() const { return m_queuedCount; }
    int inProgressCount() const { return m_inProgressCount; }
    int finishedCount() const { return m_finishedCount; }
    bool downloadsPaused() const { return m_downloadsPaused; }
    int concurrentDownloads() const { return m_concurrentDownloads; }
    int titleSort() const { return m_titleSort; }
    // Albums the store's answers to this run's links held, duplicates of waiting ones included:
    // albums restored from an earlier run are not what a link brought.
    int albumsTakenIn() const { return m_albumsTakenIn; }
    AlbumListModel* downloadQueue() { return &m_downloadQueue; }
    AlbumListModel* awaitingQueue() { return &m_awaitingQueue; }
    // Bytes, speed and time left of the download queue's tracks, albums and the whole queue.
    DownloadProgress* progress() { return &m_progress; }

    // Intake and queue editing.
    virtual QCoro::Task<> updateOrderProducts(QString token) = 0;
    virtual QCoro::Task<std::optional<std::vector<std::shared_ptr<AlbumModel>>>>
    getPurchasedFiles(QStringList tokens) = 0;
    virtual void refreshListCount() = 0;
    // Ascending on the first call, then each call turns the order round; titles compare as the
    // interface language orders words, numbers by their value ("2" before "10").
    virtual void sortByTitle() = 0;
    virtual QCoro::Task<> removeAlbum(std::shared_ptr<AlbumModel> album) = 0;
    virtual QCoro::Task<> removeTrack(std::shared_ptr<TrackModel> track) = 0;
    virtual QCoro::Task<> saveHistory() = 0;

    // Downloads.
    virtual QCoro::Task<> downloadProducts() = 0;
    virtual QCoro::Task<> retryAlbum(QString id) = 0;
    virtual QCoro::Task<> updateConcurrentDl(int n) = 0;
    // Stores the bandwidth limit (none: no limit) in the settings and applies it to every
    // transfer at once.
    virtual QCoro::Task<> updateBandwidthLimit(std::optional<double> megabytesPerSecond) = 0;
    virtual QCoro::Task<> pauseAllDownloads() = 0;
    virtual QCoro::Task<> resumeAllDownloads() = 0;
    virtual QCoro::Task<> clearQueued() = 0;
    virtual QCoro::Task<> clearFinished() = 0;

    // States and completion.
    // Albums read back from the history: what was under way when the program last ended starts
    // again from idle (finished and failed items stay).
    virtual QCoro::Task<> resetState(std::vector<std::shared_ptr<AlbumModel>> albums) = 0;
    // Work that no album state shows: transfers running or waiting in the engine, tag writers
    // still running, automatic retries waiting. A run that wants to end cleanly waits for it.
    virtual bool hasPendingWork() const = 0;

Q_SIGNALS:
    void isLoadingChanged();
    void awaitingCountChanged();
    void queuedCountChanged();
    void inProgressCountChanged();
    void finishedCountChanged();
    void downloadsPausedChanged();
    void concurrentDownloadsChanged();
    void titleSortChanged();
    // An album's or one of its items' state changed (for views and the headless runner).
    void albumChanged(std::shared_ptr<AlbumModel> album);

protected:
    template <typename T> void setValue(T& field, T value, void (DownloadService::*signal)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*signal)();
    }
    void setIsLoading(bool v) { setValue(m_isLoading, v, &DownloadService::isLoadingChanged); }
    void setAwaitingCount(int v) { setValue(m_awaitingCount, v, &DownloadService::awaitingCountChanged); }
    void setQueuedCount(int v) { setValue(m_queuedCount, v, &DownloadService::queuedCountChanged); }
    void setInProgressCount(int v)
    {
        setValue(m_inProgressCount, v, &DownloadService::inProgressCountChanged);
    }
    void setFinishedCount(int v) { setValue(m_finishedCount, v, &DownloadService::finishedCountChanged); }
    void setDownloadsPaused(bool v)
    {
        setValue(m_downloadsPaused, v, &DownloadService::downloadsPausedChanged);
    }
    void setConcurrentDownloads(int v)
    {
        setValue(m_concurrentDownloads, v, &DownloadService::concurrentDownloadsChanged);
    }
    void setTitleSort(int v) { setValue(m_titleSort, v, &DownloadService::titleSortChanged); }

    AlbumListModel m_downloadQueue;
    AlbumListModel m_awaitingQueue;
    DownloadProgress m_progress{&m_downloadQueue};
    int m_albumsTakenIn = 0;

private:
    bool m_isLoading = false;
    int m_awaitingCount = 0;
    int m_queuedCount = 0;
    int m_inProgressCount = 0;
    int m_finishedCount = 0;
    bool m_downloadsPaused = false;
    int m_concurrentDownloads = 2;
    int m_titleSort = 0;
};
