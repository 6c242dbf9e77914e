#include "services/download/download_progress.h"

#include "services/download/album_list_model.h"

#include "model/product_state_groups.h"

#include <QSet>
#include <algorithm>

namespace {

// A track whose file is already complete, from this run or an earlier one.
bool isDownloaded(ProductState state)
{
    return state == ProductState::downloaded || state == ProductState::converting ||
           state == ProductState::converted || state == ProductState::finished;
}

// A track the run no longer waits for: canceled, or failed for good (its retries spent, or
// failed before any transfer began, which nothing retries by itself).
bool givenUp(const TrackModel& track, bool reported)
{
    return track.currentState == ProductState::canceled ||
           (track.currentState == ProductState::error && (track.retryCount >= 3 || !reported));
}

// Albums of one sampling rate and bit depth have files of similar lengths.
qint64 qualityKey(const AlbumModel& album)
{
    return album.samplingRate.value_or(0) * 1000 + album.bitDepth.value_or(0);
}

// Below 1 until everything is complete: a bar at 100 % must mean done.
double fractionOf(qint64 done, qint64 total, bool complete)
{
    if (complete)
        return 1.0;
    if (total <= 0)
        return 0.0;
    // With 5000 of 5000 bytes reported but the track not yet marked complete, this gives 0.999.
    return std::min(double(done) / double(total), 0.999);
}

} // namespace

QVariantMap ProgressFigures::toMap() const
{
    return {{QStringLiteral("bytesDone"), bytesDone},
            {QStringLiteral("bytesTotal"), bytesTotal},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("bytesPerSecond"), bytesPerSecond},
            {QStringLiteral("secondsLeft"), secondsLeft}};
}

DownloadProgress::DownloadProgress(const AlbumListModel* queue, const Clock& clock, QObject* parent)
    : QObject(parent), m_queue(queue), m_clock(clock)
{
    m_timer.setInterval(defaultIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DownloadProgress::publish);
}

DownloadProgress::AlbumEntry& DownloadProgress::entryFor(const std::shared_ptr<AlbumModel>& album)
{
    AlbumEntry& entry = m_albums[album.get()];
    // The key is a bare address, which a new album may get after an old one was freed. The weak
    // pointer tells them apart, and the old figures are thrown away.
    if (entry.album.lock() != album) {
        entry = AlbumEntry();
        entry.album = album;
    }
    return entry;
}

void DownloadProgress::trackBytes(const std::shared_ptr<AlbumModel>& album, const QString& trackId,
                                  qint64 done, qint64 total)
{
    if (!album)
        return;
    const qint64 now = m_clock.nowMillis();
    AlbumEntry& entry = entryFor(album);
    TrackEntry& track = entry.tracks[trackId];
    // The first report of a transfer names what was already on disk (a resumed file): a
    // baseline, not bytes that arrived now. A server that ignored a resume sends the file again
    // from byte 0: nothing new arrived either.
    const qint64 delta = track.active ? std::max<qint64>(0, done - track.done) : 0;
    if (!track.active) {
        track.rate.reset();
        track.active = true;
    }
    if (track.total != total)
        m_estimatesDirty = true;
    track.done = done;
    track.total = total;
    track.downloaded = false;
    track.rate.add(now, delta);
    entry.rate.add(now, delta);
    m_rate.add(now, delta);
    entry.dirty = true;
    schedule();
}

void DownloadProgress::trackDownloaded(const std::shared_ptr<AlbumModel>& album, const QString& trackId)
{
    if (!album)
        return;
    AlbumEntry& entry = entryFor(album);
    TrackEntry& track = entry.tracks[trackId];
    if (track.total <= 0) {
        track.total = track.done;
        m_estimatesDirty = true;
    }
    track.done = track.total;
    track.downloaded = true;
    track.active = false;
    track.rate.reset();
    entry.dirty = true;
    schedule();
}

void DownloadProgress::trackStopped(const AlbumModel* album, const QString& trackId)
{
    // Looks the entry up without creating one: a track that never reported has nothing to stop.
    auto entry = m_albums.find(album);
    if (entry == m_albums.end())
        return;
    auto track = entry->tracks.find(trackId);
    if (track == entry->tracks.end())
        return;
    track->active = false;
    track->rate.reset();
    entry->dirty = true;
    schedule();
}

void DownloadProgress::albumQueued(const std::shared_ptr<AlbumModel>& album)
{
    if (!album)
        return;
    if (runSettled()) {
        for (AlbumEntry& entry : m_albums)
            entry.inRun = false;
        m_retiredDone = 0;
        m_retiredTotal = 0;
        m_retiredAlbums = 0;
        m_retiredAlbumsDone = 0;
    } else if (const auto found = m_albums.constFind(album.get());
               found != m_albums.constEnd() && found->inRun && found->album.lock() == album) {
        return;
    }
    // More work: the share done may rightly fall, and from there it rises again.
    m_floor = 0;
    // Its row has nothing new to show yet; only the run's figures change.
    entryFor(album).inRun = true;
    schedule();
}

void DownloadProgress::clear()
{
    m_albums.clear();
    m_rate.reset();
    m_retiredDone = 0;
    m_retiredTotal = 0;
    m_retiredAlbums = 0;
    m_retiredAlbumsDone = 0;
    m_floor = 0;
    m_estimatesDirty = true;
    schedule();
}

DownloadProgress::RunCount DownloadProgress::runCount() const
{
    RunCount run{m_retiredAlbumsDone, m_retiredAlbums};
    if (!m_queue)
        return run;
    for (const auto& album : m_queue->albums()) {
        const auto entry = m_albums.constFind(album.get());
        if (entry == m_albums.constEnd() || !entry->inRun || entry->album.lock() != album)
            continue;
        ++run.total;
        if (countsAsFinished(album->currentState))
            ++run.done;
    }
    return run;
}

qint64 DownloadProgress::Estimates::of(const AlbumModel& album) const
{
    return byQuality.value(qualityKey(album), any);
}

const DownloadProgress::Estimates& DownloadProgress::estimates() const
{
    if (!m_estimatesDirty)
        return m_estimates;
    QHash<qint64, std::pair<qint64, qint64>> sums; // quality -> bytes, tracks
    qint64 allBytes = 0;
    qint64 allTracks = 0;
    for (const AlbumEntry& entry : m_albums) {
        const auto album = entry.album.lock();
        if (!album)
            continue;
        auto& sum = sums[qualityKey(*album)];
        for (const TrackEntry& t : entry.tracks) {
            if (t.total <= 0)
                continue;
            sum.first += t.total;
            ++sum.second;
            allBytes += t.total;
            ++allTracks;
        }
    }
    m_estimates = Estimates();
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
        if (it->second > 0)
            m_estimates.byQuality.insert(it.key(), it->first / it->second);
    }
    m_estimates.any = allTracks > 0 ? allBytes / allTracks : 0;
    m_estimatesDirty = false;
    return m_estimates;
}

bool DownloadProgress::runSettled() const
{
    const qint64 now = m_clock.nowMillis();
    for (const AlbumEntry& entry : m_albums) {
        const auto album = entry.album.lock();
        if (!entry.inRun || !album || (m_queue && m_queue->indexOf(album.get()) < 0))
            continue;
        bool settled = false;
        albumFigures(*album, entry, now, &settled);
        if (!settled)
            return false;
    }
    return true;
}

void DownloadProgress::retire(const AlbumModel& album, const AlbumEntry& entry)
{
    bool settled = false;
    const ProgressFigures f = albumFigures(album, entry, m_clock.nowMillis(), &settled);
    m_retiredDone += f.bytesDone;
    // What it still lacked will not come now that it has left.
    m_retiredTotal += settled ? f.bytesTotal : f.bytesDone;
    ++m_retiredAlbums;
    if (countsAsFinished(album.currentState))
        ++m_retiredAlbumsDone;
}

ProgressFigures DownloadProgress::track(const AlbumModel& album, const QString& trackId) const
{
    ProgressFigures f;
    const auto entry = m_albums.constFind(&album);
    if (entry == m_albums.constEnd() || !entry->tracks.contains(trackId))
        return f;
    const TrackEntry& t = entry->tracks[trackId];
    f.bytesDone = t.done;
    f.bytesTotal = t.total;
    f.progress = fractionOf(t.done, t.total, t.downloaded);
    f.bytesPerSecond = t.active ? t.rate.bytesPerSecond(m_clock.nowMillis()) : 0.0;
    // Zero once downloaded, an estimate from the current speed while the length is known,
    // otherwise -1 for unknown.
    f.secondsLeft = t.downloaded ? 0 : t.total > 0 ? ::secondsLeft(t.total - t.done, f.bytesPerSecond) : -1;
    return f;
}

ProgressFigures DownloadProgress::albumFigures(const AlbumModel& album, const AlbumEntry& entry, qint64 now,
                                               bool* settled) const
{
    // Tracks that have not reported a length yet count with the average length of those that
    // have, so that the album's bar does not leap when each new track starts; an album none of
    // whose tracks has, with the average of albums like it.
    qint64 knownTotal = 0;
    int known = 0;
    for (const auto& t : album.tracks) {
        const auto e = entry.tracks.constFind(t->trackId);
        if (e != entry.tracks.constEnd() && e->total > 0) {
            knownTotal += e->total;
            ++known;
        }
    }
    const qint64 estimate = known > 0 ? knownTotal / known : estimates().of(album);
    ProgressFigures f;
    bool complete = !album.tracks.empty();
    bool nothingToCome = true;
    int completeCount = 0;
    for (const auto& t : album.tracks) {
        const auto e = entry.tracks.constFind(t->trackId);
        const bool reported = e != entry.tracks.constEnd();
        const bool done = reported ? e->downloaded : isDownloaded(t->currentState);
        const qint64 size = reported && e->total > 0 ? e->total : estimate;
        const qint64 arrived = !reported ? 0 : size > 0 ? std::min(e->done, size) : e->done;
        if (done) {
            f.bytesTotal += size;
            f.bytesDone += size;
            ++completeCount;
            continue;
        }
        complete = false;
        if (givenUp(*t, reported)) {
            f.bytesTotal += arrived;
            f.bytesDone += arrived;
            continue;
        }
        nothingToCome = false;
        f.bytesTotal += size;
        f.bytesDone += arrived;
    }
    if (settled)
        *settled = nothingToCome;
    if (f.bytesTotal > 0)
        f.progress = fractionOf(f.bytesDone, f.bytesTotal, complete);
    else if (!album.tracks.empty())
        f.progress = complete ? 1.0 : std::min(double(completeCount) / double(album.tracks.size()), 0.999);
    f.bytesPerSecond = entry.rate.bytesPerSecond(now);
    f.secondsLeft = complete       ? 0
                    : estimate > 0 ? ::secondsLeft(f.bytesTotal - f.bytesDone, f.bytesPerSecond)
                                   : -1;
    return f;
}

ProgressFigures DownloadProgress::album(const AlbumModel& album) const
{
    const auto entry = m_albums.constFind(&album);
    return albumFigures(album, entry == m_albums.constEnd() ? AlbumEntry() : *entry, m_clock.nowMillis());
}

ProgressFigures DownloadProgress::queue() const
{
    const qint64 now = m_clock.nowMillis();
    ProgressFigures q;
    bool complete = true;
    bool unknownLength = false;
    q.bytesDone = m_retiredDone;
    q.bytesTotal = m_retiredTotal;
    bool any = m_retiredTotal > 0;
    if (m_queue) {
        for (const auto& album : m_queue->albums()) {
            const auto entry = m_albums.constFind(album.get());
            if (entry == m_albums.constEnd() || !entry->inRun || entry->album.lock() != album)
                continue;
            any = true;
            bool settled = false;
            const ProgressFigures f = albumFigures(*album, *entry, now, &settled);
            q.bytesDone += f.bytesDone;
            q.bytesTotal += f.bytesTotal;
            complete = complete && settled;
            unknownLength = unknownLength || (!settled && f.bytesTotal <= 0);
        }
    }
    if (!any)
        return q;
    q.progress = std::max(m_floor, fractionOf(q.bytesDone, q.bytesTotal, complete));
    q.bytesPerSecond = m_rate.bytesPerSecond(now);
    q.secondsLeft = complete        ? 0
                    : unknownLength ? -1
                                    : ::secondsLeft(q.bytesTotal - q.bytesDone, q.bytesPerSecond);
    return q;
}

QVariantMap DownloadProgress::trackMap(const AlbumModel& album) const
{
    QVariantMap map;
    const auto entry = m_albums.constFind(&album);
    if (entry == m_albums.constEnd())
        return map;
    for (auto it = entry->tracks.constBegin(); it != entry->tracks.constEnd(); ++it)
        map.insert(it.key(), track(album, it.key()).toMap());
    return map;
}

bool DownloadProgress::anyActive() const
{
    // A speed above zero keeps the timer going after the last transfer ends, because the average
    // only reaches zero in the views if it is published again.
    if (m_published.bytesPerSecond > 0)
        return true;
    for (const AlbumEntry& entry : m_albums) {
        if (entry.dirty || entry.published.bytesPerSecond > 0)
            return true;
        for (const TrackEntry& t : entry.tracks) {
            if (t.active)
                return true;
        }
    }
    return false;
}

void DownloadProgress::schedule()
{
    // A running timer is left alone: starting it again would restart its interval, and reports
    // arriving faster than that would put off publishing for as long as they kept coming.
    if (!m_timer.isActive())
        m_timer.start();
}

void DownloadProgress::publish()
{
    const qint64 now = m_clock.nowMillis();
    QSet<const AlbumModel*> queued;
    if (m_queue) {
        for (const auto& album : m_queue->albums())
            queued.insert(album.get());
    }
    for (auto it = m_albums.begin(); it != m_albums.end();) {
        const auto album = it->album.lock();
        if (!album || !queued.contains(it.key())) {
            if (it->inRun) {
                if (album) {
                    retire(*album, *it);
                } else {
                    m_retiredDone += it->published.bytesDone;
                    m_retiredTotal += it->published.bytesDone;
                    ++m_retiredAlbums;
                }
            }
            m_estimatesDirty = true;
            it = m_albums.erase(it);
            continue;
        }
        AlbumEntry& entry = *it;
        bool active = false;
        for (const TrackEntry& t : entry.tracks)
            active = active || t.active;
        ++it;
        if (!entry.dirty && !active && entry.published.bytesPerSecond <= 0)
            continue;
        const ProgressFigures f = albumFigures(*album, entry, now);
        const QVariantMap tracks = trackMap(*album);
        Changes changes;
        if (f.bytesDone != entry.published.bytesDone || f.bytesTotal != entry.published.bytesTotal)
            changes |= BytesChanged;
        if (f.progress != entry.published.progress)
            changes |= ProgressChanged;
        if (f.bytesPerSecond != entry.published.bytesPerSecond)
            changes |= SpeedChanged;
        if (f.secondsLeft != entry.published.secondsLeft)
            changes |= TimeLeftChanged;
        if (tracks != entry.publishedTracks)
            changes |= TracksChanged;
        entry.dirty = false;
        entry.published = f;
        entry.publishedTracks = tracks;
        if (changes)
            Q_EMIT albumProgressChanged(album.get(), changes);
    }
    const ProgressFigures q = queue();
    const RunCount run = runCount();
    m_floor = q.progress;
    if (!(q == m_published) || !(run == m_publishedRun)) {
        m_published = q;
        m_publishedRun = run;
        Q_EMIT queueProgressChanged();
    }
    if (!anyActive())
        m_timer.stop();
}
