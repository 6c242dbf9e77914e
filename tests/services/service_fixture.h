#pragma once

#include "recording_analytics.h"
#include "services/audio_convert/audio_convert_service.h"
#include "services/database/database_service_impl.h"
#include "services/download/awaiting_editor.h"
#include "services/download/download_service_impl.h"
#include "services/tag_manager/tag_manager_service.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <nlohmann/json.hpp>

// Converts by copying the downloaded file into the track's output folder under the output
// name, or fails on demand, and publishes each job on the next turn of the loop. A failure is
// reported to analytics as the real converter reports it.
class FakeConverter : public AudioConvertService
{
    Q_OBJECT
public:
    bool fail = false;
    bool loseOutput = false; // reports an output file that is not there
    std::shared_ptr<AnalyticsService> analytics;
    QStringList handed; // track ids in the order they were handed over
    void addToConversionQueue(ConvertJob job) override;
    QCoro::Task<ConvertJob> convert(ConvertJob job) override;
    void clearConversionQueue() override { ++clears; }
    void dropAlbum(std::shared_ptr<AlbumModel>) override {}
    int clears = 0;
};

// Records every tag request and does what the real writer promises before it first returns:
// copy the cover next to the audio file.
class FakeTagger : public TagManagerService
{
    Q_OBJECT
public:
    struct Call
    {
        QString audioPath;
        TrackTags tags;
        std::optional<QString> cover;
    };
    std::vector<Call> calls;
    bool fail = false; // every call raises, as a failing tagger does
    QCoro::Task<> writeTags(QString audioPath, TrackTags tags, std::optional<QString> coverPath) override;
    std::optional<QString> getExecutablePath() override { return QStringLiteral("tagger"); }
};

class RecordingUser : public UserInteraction
{
public:
    int downloadingErrors = 0;
    int folderErrors = 0;
    QStringList diskFull;
    QList<int> toasts;
    std::optional<QString> nextPick;
    QCoro::Task<bool> showDownloadingError() override
    {
        ++downloadingErrors;
        co_return true;
    }
    QCoro::Task<bool> showFolderNotWritableError() override
    {
        ++folderErrors;
        co_return true;
    }
    void showNotEnoughDiskSpace(const QString& title) override { diskFull.append(title); }
    void showAddedToQueue(int count) override { toasts.append(count); }
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return nextPick; }
    void showDownloadsPage() override {}
};

// Builds the store's purchase reply for tests.
struct PurchaseBuilder
{
    nlohmann::ordered_json token;
    explicit PurchaseBuilder(const QString& purchaseToken = QStringLiteral("tok"));
    // An album "alb-<n>" with store id n.
    PurchaseBuilder& album(int n, const QString& title, const QString& coverUrl = {},
                           const nlohmann::ordered_json& goodies = nlohmann::ordered_json::array());
    // A metadata track of album n, with or without a disc number.
    PurchaseBuilder& track(int trackId, int albumN, int position, std::optional<int> disc = 1);
    PurchaseBuilder& audio(int trackId, const QString& url,
                           const QString& mimeType = QStringLiteral("audio/flac"),
                           const QString& trackToken = {});
    nlohmann::ordered_json build() const { return token; }
};

QByteArray replyOf(std::initializer_list<nlohmann::ordered_json> tokens);

// A data folder, a store, the real engine and the store client against a loopback server,
// with a recording analytics service, fake converter and tagger and a recording user.
struct ServiceFixture
{
    QTemporaryDir dir;
    TestServer server;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<DatabaseServiceImpl> database;
    std::shared_ptr<FakeConverter> converter = std::make_shared<FakeConverter>();
    std::shared_ptr<FakeTagger> tagger = std::make_shared<FakeTagger>();
    std::shared_ptr<RecordingUser> user = std::make_shared<RecordingUser>();
    std::shared_ptr<DownloadServiceImpl> service;

    ServiceFixture();
    QString musicFolder() const { return dir.filePath(QStringLiteral("Music")); }
    Settings& settings() { return *database->settings; }
    std::unique_ptr<AwaitingEditor> awaiting();
    // Takes the reply in through the store client and the intake, as a link would.
    void intake(const QByteArray& reply, const QString& token = QStringLiteral("tok"));
    // Moves the awaiting albums to the download queue with the music folder as destination.
    void addToQueue();
    // The store's answer to a link's token: one album of one track.
    void serveOneTrackPurchase();
    // An album of the history that finished in an earlier run.
    static std::shared_ptr<AlbumModel> finishedAlbum(const QString& id);
    // The album's state names of the stored history, in queue order.
    QStringList storedAlbumStates();
    nlohmann::ordered_json storedAlbum(int index);
    bool waitForAlbums(std::initializer_list<ProductState> states, int timeoutMs = 20000);
};

// Holds every thread of a pool (the one that reads the history), so that a test can act while
// the read has certainly not ended.
class BlockedPool
{
public:
    explicit BlockedPool(QThreadPool& pool) : m_threads(pool.maxThreadCount())
    {
        // The gate is the tasks' own: a task woken by the release may still be inside acquire()
        // when this object is gone.
        for (int i = 0; i < m_threads; ++i)
            pool.start([gate = m_gate] { gate->acquire(); });
    }
    ~BlockedPool() { release(); }
    void release()
    {
        m_gate->release(m_threads);
        m_threads = 0;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    int m_threads;
};
