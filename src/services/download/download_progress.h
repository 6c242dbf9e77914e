#pragma once

#include "base/logging/clock.h"
#include "model/album_model.h"
#include "services/download/transfer_rate.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <memory>

class AlbumListModel;

// Byte counts, speed and time left of one track, one album or the whole queue.
struct ProgressFigures
{
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0; // 0 while unknown
    // 0 to 1; 1 exactly when every byte is on disk under its final name, never before.
    double progress = 0;
    double bytesPerSecond = 0;
    qint64 secondsLeft = -1; // -1 while unknown

    bool operator==(const ProgressFigures&) const = default;
    QVariantMap toMap() const;
};

// Follows the byte counts the download engine reports for tracks and turns them into figures
// a person can read: per track, per album (the bytes of its tracks) and for the whole run, that
// is every album queued for download since the queue last stood still, started or not. Lengths
// not yet known are estimated from the tracks that have said theirs (of the same album, else of
// albums of the same quality, else of any), so the run's share done moves with the bytes still
// to come. It never goes back while the run's work stays the same; an album joining the run
// lowers it honestly. Speeds are moving averages over a few seconds.
//
// Changes are published coalesced: at most one albumProgressChanged per album and one
// queueProgressChanged per interval, each only when a figure a view shows has changed, so a
// long queue with several transfers keeps its views responsive.
class DownloadProgress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 bytesDone READ bytesDone NOTIFY queueProgressChanged)
    Q_PROPERTY(qint64 bytesTotal READ bytesTotal NOTIFY queueProgressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY queueProgressChanged)
    Q_PROPERTY(double bytesPerSecond READ bytesPerSecond NOTIFY queueProgressChanged)
    Q_PROPERTY(qint64 secondsLeft READ secondsLeft NOTIFY queueProgressChanged)
    // The run's albums, and those of them finished (or canceled): the count beside its share.
    Q_PROPERTY(int runAlbums READ runAlbums NOTIFY queueProgressChanged)
    Q_PROPERTY(int runAlbumsDone READ runAlbumsDone NOTIFY queueProgressChanged)
public:
    // Which figures of an album changed since they were last published.
    enum Change {
        BytesChanged = 1,
        ProgressChanged = 2,
        SpeedChanged = 4,
        TimeLeftChanged = 8,
        TracksChanged = 16,
    };
    Q_DECLARE_FLAGS(Changes, Change)

    static constexpr int defaultIntervalMs = 100;

    explicit DownloadProgress(const AlbumListModel* queue, const Clock& clock = Clock::system(),
                              QObject* parent = nullptr);

    // The engine's report for a track's transfer: bytes on disk and the file's length (0 when
    // unknown).
    void trackBytes(const std::shared_ptr<AlbumModel>& album, const QString& trackId, qint64 done,
                    qint64 total);
    // The track's file is complete: it counts as whole from now on.
    void trackDownloaded(const std::shared_ptr<AlbumModel>& album, const QString& trackId);
    // The track's transfer stopped (paused, failed, canceled); what it had stays counted.
    void trackStopped(const AlbumModel* album, const QString& trackId);
    // The album was queued for download: it is part of the run from now on, with all its bytes.
    // When every album of the run has ended, this begins a new run.
    void albumQueued(const std::shared_ptr<AlbumModel>& album);
    // Forgets every album (the queue was cleared).
    void clear();

    ProgressFigures track(const AlbumModel& album, const QString& trackId) const;
    ProgressFigures album(const AlbumModel& album) const;
    ProgressFigures queue() const;
    // trackId -> ProgressFigures::toMap() for the album's tracks that have reported.
    QVariantMap trackMap(const AlbumModel& album) const;

    qint64 bytesDone() const { return m_published.bytesDone; }
    qint64 bytesTotal() const { return m_published.bytesTotal; }
    double progress() const { return m_published.progress; }
    double bytesPerSecond() const { return m_published.bytesPerSecond; }
    qint64 secondsLeft() const { return m_published.secondsLeft; }
    int runAlbums() const { return m_publishedRun.total; }
    int runAlbumsDone() const { return m_publishedRun.done; }

    void setInterval(int ms) { m_timer.setInterval(ms); }
    // Publishes what changed at once (the timer does it otherwise).
    void publish();
    // An album's state changed: the run's count of albums done may have, at the next publish.
    void albumStateChanged() { schedule(); }

Q_SIGNALS:
    void albumProgressChanged(const AlbumModel* album, DownloadProgress::Changes changes);
    void queueProgressChanged();

private:
    struct TrackEntry
    {
        qint64 done = 0;
        qint64 total = 0;
        bool downloaded = false;
        bool active = false;
        TransferRate rate;
    };
    struct AlbumEntry
    {
        std::weak_ptr<AlbumModel> album;
        QHash<QString, TrackEntry> tracks;
        TransferRate rate;
        bool inRun = false;
        bool dirty = false;
        ProgressFigures published;
        QVariantMap publishedTracks;
    };

    // Bytes of one track of a given quality when it has not said its length; 0 while nothing
    // is known.
    struct Estimates
    {
        QHash<qint64, qint64> byQuality;
        qint64 any = 0;
        qint64 of(const AlbumModel& album) const;
    };

    AlbumEntry& entryFor(const std::shared_ptr<AlbumModel>& album);
    // settled: nothing more of the album is to come (every track complete or given up).
    ProgressFigures albumFigures(const AlbumModel& album, const AlbumEntry& entry, qint64 now,
                                 bool* settled = nullptr) const;
    const Estimates& estimates() const;
    bool runSettled() const;
    void retire(const AlbumModel& album, const AlbumEntry& entry);
    bool anyActive() const;
    void schedule();

    const AlbumListModel* m_queue;
    const Clock& m_clock;
    QHash<const AlbumModel*, AlbumEntry> m_albums;
    TransferRate m_rate;
    // Albums of the run that have left the queue (cleared when finished) keep their share.
    qint64 m_retiredDone = 0;
    qint64 m_retiredTotal = 0;
    // The run's share done as last published: what is shown does not go back.
    double m_floor = 0;
    mutable Estimates m_estimates;
    mutable bool m_estimatesDirty = true;
    struct RunCount
    {
        int done = 0;
        int total = 0;
        bool operator==(const RunCount&) const = default;
    };
    RunCount runCount() const;
    int m_retiredAlbums = 0;
    int m_retiredAlbumsDone = 0;
    ProgressFigures m_published;
    RunCount m_publishedRun;
    QTimer m_timer;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DownloadProgress::Changes)
