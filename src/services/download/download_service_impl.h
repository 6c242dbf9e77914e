#pragma once

#include "engine/download_manager.h"
#include "services/analytics/analytics_service.h"
#include "services/audio_convert/convert_job.h"
#include "services/database/database_service.h"
#include "services/download/download_service.h"
#include "services/download/user_interaction.h"
#include "shop/store_api_client.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <map>

class AudioConvertService;
class TagManagerService;
class TrackLoudness;
struct TrackTags;

class DownloadServiceImpl : public DownloadService
{
    Q_OBJECT
public:
    struct Dependencies
    {
        std::shared_ptr<DatabaseService> database;
        std::shared_ptr<AnalyticsService> analytics;
        std::shared_ptr<AudioConvertService> converter;
        std::shared_ptr<StoreApiClient> store;
        std::shared_ptr<UserInteraction> user;
        // Looked up at the first tagging, so the tag writer is only built when needed.
        std::function<std::shared_ptr<TagManagerService>()> tagManager;
    };

    explicit DownloadServiceImpl(Dependencies deps, QObject* parent = nullptr);
    ~DownloadServiceImpl() override;

    QCoro::Task<> onInit() override;

    QCoro::Task<> updateOrderProducts(QString token) override;
    QCoro::Task<std::optional<std::vector<std::shared_ptr<AlbumModel>>>>
    getPurchasedFiles(QStringList tokens) override;
    void refreshListCount() override;
    void sortByTitle() override;
    QCoro::Task<> removeAlbum(std::shared_ptr<AlbumModel> album) override;
    QCoro::Task<> removeTrack(std::shared_ptr<TrackModel> track) override;
    QCoro::Task<> saveHistory() override;

    QCoro::Task<> downloadProducts() override;
    QCoro::Task<> downloadProduct(std::shared_ptr<AlbumModel> album);
    QCoro::Task<> downloadCover(std::shared_ptr<AlbumModel> album);
    // A retry's job goes ahead of the waiting ones, so that it runs about when it was announced
    // and with the fresh address it was just given.
    QCoro::Task<bool> downloadFile(std::shared_ptr<AlbumModel> album, std::shared_ptr<TrackModel> track,
                                   bool retry = false);
    QCoro::Task<> downloadGoodies(std::shared_ptr<AlbumModel> album);
    QCoro::Task<> retryDownload(std::shared_ptr<AlbumModel> album, std::shared_ptr<TrackModel> track);
    QCoro::Task<> retryAlbum(QString id) override;
    QCoro::Task<> updateConcurrentDl(int n) override;
    QCoro::Task<> updateBandwidthLimit(std::optional<double> megabytesPerSecond) override;
    QCoro::Task<> pauseAllDownloads() override;
    QCoro::Task<> resumeAllDownloads() override;
    QCoro::Task<> clearQueued() override;
    QCoro::Task<> clearFinished() override;

    void trackConverted(ConvertJob job);
    // Runs the tag writer to its end; false (logged) when it failed. The album's loudness is
    // written into files already tagged: analytics heard of their tagging step then.
    QCoro::Task<bool> writeTags(std::shared_ptr<AlbumModel> album, std::shared_ptr<TrackModel> track,
                                QString path, bool announceStep = true);
    ProductState _getAlbumState(const AlbumModel& album) const;
    // The completion step of a finished album: deletes its folder of downloaded originals when
    // the program made it and no other queued album still works in it.
    void deleteOriginals(const AlbumModel& album);
    QCoro::Task<> _refreshAlbumState(std::shared_ptr<AlbumModel> album);
    QCoro::Task<> resetState(std::vector<std::shared_ptr<AlbumModel>> albums) override;
    bool hasPendingWork() const override;

    DownloadManager& downloadManager() { return m_manager; }
    bool isThrottled() const { return m_isThrottled; }
    // Tag writers started and not yet ended.
    int runningTagWriters() const { return m_runningTagWriters; }
    // Automatic retries waiting for their delay or for their fresh address: nothing runs
    // meanwhile, yet the work is not over.
    int pendingRetries() const { return m_pendingRetries; }
    int savedConcurrentDownloads() const { return m_savedConcurrentDownloads; }
    // The wait before an automatic retry; 5 seconds unless a test shortens it.
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
    // What one second of a server's Retry-After stands for; a second unless a test shortens it.
    void setRetryAfterUnit(std::chrono::milliseconds unit) { m_retryAfterUnit = unit; }

Q_SIGNALS:
    // An album's cover download has ended, well or not.
    void coverEnded();

private:
    // Whether the album's cover is still being downloaded.
    bool coverPending(const AlbumModel* album) const;
    // What a download job is for; the engine knows only the job's key.
    struct JobTarget
    {
        std::shared_ptr<AlbumModel> album;
        DownloadType type = DownloadType::track;
        std::optional<QString> id; // track id, goodie id in decimal, none for a cover
        int retries = 0;           // automatic retries of a goodie or the cover so far
    };

    void addJob(QString url, QString path, JobTarget target, bool first = false);
    std::shared_ptr<DownloadTask> runningTrackTask(const QString& trackId) const;
    const Settings* settings() const;
    void downloadStateChanged(std::shared_ptr<DownloadTask> task);
    QCoro::Task<> onTaskState(std::shared_ptr<DownloadTask> task, DownloadState state);
    void reportStep(const TrackModel& track, const QString& step, const QString& status);
    void announce(const std::shared_ptr<AlbumModel>& album);
    // The album's stored text is out of date: the next history save writes it anew.
    void markChanged(const AlbumModel* album);
    QCoro::Task<> finishTrack(std::shared_ptr<AlbumModel> album, std::shared_ptr<TrackModel> track,
                              QString path);
    QCoro::Task<> followRetry(std::shared_ptr<AlbumModel> album, std::shared_ptr<TrackModel> track);
    // The wait before the automatic retry of a file whose task failed: the server's Retry-After
    // (at most a minute), else the retry delay.
    std::chrono::milliseconds retryDelayFor(const DownloadTask& task) const;
    // Queues a failed goodie or cover job again after `delay`, under the same key, unless its
    // album was removed or the queue cleared meanwhile.
    QCoro::Task<> retryFile(DownloadJob job, std::chrono::milliseconds delay);

    // ---- audio checks and loudness (download_service_checks.cpp) ----
    bool loudnessTagsWanted() const;
    // A downloaded file that did not decode cleanly is fetched once more from a fresh address;
    // damaged again, the track ends in error.
    // Asks the store for a fresh address of the track (keeping the old one when none comes) and
    // downloads it again; a failure ends the track in error.
    QCoro::Task<> downloadFromFreshAddress(std::shared_ptr<AlbumModel> album,
                                           std::shared_ptr<TrackModel> track);
    QCoro::Task<> onDamagedDownload(std::shared_ptr<AlbumModel> album, std::shared_ptr<TrackModel> track,
                                    QString why);
    void rememberLoudness(const std::shared_ptr<TrackModel>& track,
                          std::shared_ptr<const TrackLoudness> loudness);
    void addLoudnessTags(TrackTags& tags, const AlbumModel& album, const TrackModel& track) const;
    // Once every track of the album is finished: its loudness from all tracks together, written
    // into every track's tags.
    QCoro::Task<> writeAlbumLoudness(std::shared_ptr<AlbumModel> album);
    struct AlbumLoudness
    {
        QString gain;
        QString peak;
    };
    std::map<std::weak_ptr<TrackModel>, std::shared_ptr<const TrackLoudness>, std::owner_less<>>
        m_trackLoudness;
    std::map<std::weak_ptr<AlbumModel>, AlbumLoudness, std::owner_less<>> m_albumLoudness;
    // The folder of downloaded originals may be deleted only when the program built it for
    // this album: named "original" and inside the album's base folder.
    static bool isOwnDownloadFolder(const AlbumModel& album);
    // Stores the waiting albums as they are now (within the store's interval).
    void storeAwaitingNow();

    Dependencies m_deps;
    DownloadManager m_manager;
    QHash<QString, JobTarget> m_jobTargets;
    quint64 m_lastJobKey = 0;
    bool m_isThrottled = false;
    int m_savedConcurrentDownloads = 2;
    std::chrono::milliseconds m_retryDelay{5000};
    std::chrono::milliseconds m_retryAfterUnit{1000};
    int m_runningTagWriters = 0;
    int m_pendingRetries = 0;
    // Edits of the waiting albums come in bursts (a first format choice sets every album): they
    // are stored once per turn of the event loop.
    QTimer m_awaitingSave;
};
