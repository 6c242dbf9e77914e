/*
 * Collects byte reports per track and publishes figures for tracks, albums and the queue from a
 * timer. Reports update an album's entry, mark it dirty and start the timer; publish() then
 * recomputes, compares with what was last published and signals only differences. The timer stops
 * once no transfer is active and the published speeds have fallen to zero. Entries are keyed by
 * album address, and publish() drops those whose album has gone or left the queue.
 */
#include "services/download/download_progress.h"

#include "services/download/album_list_model.h"

#include <QSet>
#include <algorithm>

namespace {

// A track whose file is already complete, from this run or an earlier one.
bool isDownloaded(ProductState state)
{
    return state == ProductState::downloaded || state == ProductState::converting ||
           state == ProductState::converted || state == ProductState::finished;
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
    // Stored only after the delta was taken from the old value: reports of 4000, 4600 and then 0
    // give deltas of 0, 600 and 0.
    track.done = done;
    track.total = total;
    track.downloaded = false;
    // The same delta feeds the track, its album and the queue, so each has its own moving average.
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
    // When no length was ever reported, the bytes received become the length, so the track counts
    // as whole.
    if (track.total <= 0)
        track.total = track.done;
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

void DownloadProgress::clear()
{
    m_albums.clear();
    m_rate.reset();
    // The published figures still hold the old values, so the next publish() sees the difference
    // and tells the views.
    schedule();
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

ProgressFigures DownloadProgress::albumFigures(const AlbumModel& album, const AlbumEntry& entry,
                                               qint64 now) const
{
    // Tracks that have not reported a length yet count with the average length of those that
    // have, so that the album's bar does not leap when each new track starts.
    qint64 knownTotal = 0;
    int known = 0;
    for (const auto& t : album.tracks) {
        const auto e = entry.tracks.constFind(t->trackId);
        if (e != entry.tracks.constEnd() && e->total > 0) {
            knownTotal += e->total;
            ++known;
        }
    }
    // With lengths of 30 and 50 known and a third track silent, the estimate is 40 and the album's
    // total 120. If the first is complete and the second has 10, that is 40 of 120, or about 0.33.
    const qint64 estimate = known > 0 ? knownTotal / known : 0;
    ProgressFigures f;
    bool complete = !album.tracks.empty();
    int completeCount = 0;
    for (const auto& t : album.tracks) {
        const auto e = entry.tracks.constFind(t->trackId);
        const bool reported = e != entry.tracks.constEnd();
        // A track's own reports outrank its state; the state decides only for tracks without an
        // entry, such as those finished in an earlier run.
        const bool done = reported ? e->downloaded : isDownloaded(t->currentState);
        const qint64 size = reported && e->total > 0 ? e->total : estimate;
        f.bytesTotal += size;
        if (done) {
            f.bytesDone += size;
            ++completeCount;
        } else {
            complete = false;
            // A track without a length may already hold more than the estimate; the cap keeps it
            // from counting beyond its share.
            if (reported)
                f.bytesDone += size > 0 ? std::min(e->done, size) : e->done;
        }
    }
    if (f.bytesTotal > 0)
        f.progress = fractionOf(f.bytesDone, f.bytesTotal, complete);
    else if (!album.tracks.empty())
        f.progress = complete ? 1.0 : std::min(double(completeCount) / double(album.tracks.size()), 0.999);
    f.bytesPerSecond = entry.rate.bytesPerSecond(now);
    f.secondsLeft = complete ? 0 : known > 0 ? ::secondsLeft(f.bytesTotal - f.bytesDone, f.bytesPerSecond) : -1;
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
    bool any = false;
    bool unknownLength = false;
    if (m_queue) {
        for (const auto& album : m_queue->albums()) {
            const auto entry = m_albums.constFind(album.get());
            // Albums without an entry have not started in this run and stay out of the queue's
            // figures.
            if (entry == m_albums.constEnd())
                continue;
            any = true;
            const ProgressFigures f = albumFigures(*album, *entry, now);
            q.bytesDone += f.bytesDone;
            q.bytesTotal += f.bytesTotal;
            // Comparing with 1.0 is sound because unfinished albums are held at 0.999 or less.
            complete = complete && f.progress >= 1.0;
            unknownLength = unknownLength || f.secondsLeft < 0;
        }
    }
    if (!any)
        return q;
    q.progress = fractionOf(q.bytesDone, q.bytesTotal, complete);
    q.bytesPerSecond = m_rate.bytesPerSecond(now);
    q.secondsLeft = complete ? 0 : ::secondsLeft(q.bytesTotal - q.bytesDone, q.bytesPerSecond);
    if (!complete && unknownLength && q.bytesPerSecond <= 0)
        q.secondsLeft = -1;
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
            it = m_albums.erase(it);
            continue;
        }
        AlbumEntry& entry = *it;
        bool active = false;
        for (const TrackEntry& t : entry.tracks)
            active = active || t.active;
        // Advanced before the skip below, which would otherwise visit the same entry again.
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
        // Cleared before the signal goes out, so a report made from a slot marks the album dirty
        // again.
        entry.dirty = false;
        entry.published = f;
        entry.publishedTracks = tracks;
        if (changes)
            Q_EMIT albumProgressChanged(album.get(), changes);
    }
    const ProgressFigures q = queue();
    if (!(q == m_published)) {
        // Stored before the signal, since the property getters read m_published.
        m_published = q;
        Q_EMIT queueProgressChanged();
    }
    if (!anyActive())
        m_timer.stop();
}
