// The download flow's part in checking the audio: fetching a damaged file again, and the
// loudness tags, whose album values need every track of the album measured.
#include "services/download/download_service_impl.h"

#include "base/config/app_config.h"
#include "base/logging/logger.h"
#include "services/audio_convert/audio_convert_service.h"
#include "services/audio_convert/audio_convert_service_impl.h"
#include "services/audio_convert/audio_format.h"
#include "services/audio_verify/track_loudness.h"
#include "services/tag_manager/track_tags.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const Logger& log()
{
    return getLogger(QStringLiteral("DownloadService"));
}

// The converted file of a finished track.
std::optional<QString> convertedFile(const TrackModel& track)
{
    // A format name that matches nothing gives no path, and the album pass then neither measures
    // nor retags that track.
    const auto format = AudioFormat::findByName(track.selectedFormat.value_or(QString()));
    if (!format)
        return std::nullopt;
    return AudioConvertServiceImpl::convertedPath(track, *format);
}

} // namespace

// Without a database settings() is null, and the program's configuration alone decides. The answer
// is asked for anew at each step: when a conversion is queued, when a track finishes and when tags
// are written.
bool DownloadServiceImpl::loudnessTagsWanted() const
{
    const Settings* s = settings();
    return appConfig().loudnessTags || (s && s->loudnessTags.value_or(false));
}

// trackConverted starts this when the audio check finds the source damaged. The first time, the
// track is fetched again; a second damaged arrival ends in error, until retryAlbum clears
// damageRefetched. It goes straight to downloadFromFreshAddress, so retryCount, which counts
// failed transfers, stays as it was.
QCoro::Task<> DownloadServiceImpl::onDamagedDownload(std::shared_ptr<AlbumModel> album,
                                                     std::shared_ptr<TrackModel> track, QString why)
{
    QPointer<DownloadServiceImpl> self(this);
    // The damaged bytes must not be taken for a finished download by the next attempt.
    if (const auto downloaded = track->downloadFullPath())
        QFile::remove(*downloaded);
    markChanged(album.get());
    if (track->damageRefetched) {
        log().severe(
            QStringLiteral("The store's file for this track is damaged: %1 (%2)").arg(track->trackId, why));
        track->storeFileDamaged = true;
        track->currentState = ProductState::error;
        reportStep(*track, QStringLiteral("Downloading"), QStringLiteral("Failed"));
        co_await _refreshAlbumState(album);
        co_return;
    }
    log().warning(
        QStringLiteral("Track %1 arrived damaged (%2); fetching it again").arg(track->trackId, why));
    track->damageRefetched = true;
    // onTaskState left the track at converting; downloadFile turns away any track whose state
    // canStartTrack does not accept.
    track->currentState = ProductState::idle;
    reportStep(*track, QStringLiteral("Downloading"), QStringLiteral("Retry"));
    // Nothing runs while the fresh address is asked for, yet the work is not over.
    ++m_pendingRetries;
    co_await downloadFromFreshAddress(album, track);
    // The service may have been destroyed during the wait, and the counter below is its member.
    if (!self)
        co_return;
    --m_pendingRetries;
    co_await _refreshAlbumState(album);
}

void DownloadServiceImpl::rememberLoudness(const std::shared_ptr<TrackModel>& track,
                                           std::shared_ptr<const TrackLoudness> loudness)
{
    // Keys are weak, so a measurement does not keep a removed track alive; entries of tracks that
    // are gone are dropped at each insertion.
    std::erase_if(m_trackLoudness, [](const auto& entry) { return entry.first.expired(); });
    m_trackLoudness[track] = std::move(loudness);
}

// Fills in just what is known so far. A track's first tags usually lack the album values, which
// exist once writeAlbumLoudness has stored them and writes the tags again.
void DownloadServiceImpl::addLoudnessTags(TrackTags& tags, const AlbumModel& album,
                                          const TrackModel& track) const
{
    for (const auto& [weak, loudness] : m_trackLoudness) {
        const auto owner = weak.lock();
        if (owner.get() != &track || !loudness)
            continue;
        // Without an integrated loudness the peak is left out too, so gain and peak appear
        // together or not at all.
        if (const auto lufs = loudness->integrated()) {
            tags.replayGainTrackGain = ReplayGain::gainText(*lufs);
            tags.replayGainTrackPeak = ReplayGain::peakText(loudness->truePeak());
        }
    }
    for (const auto& [weak, values] : m_albumLoudness) {
        if (weak.lock().get() == &album) {
            tags.replayGainAlbumGain = values.gain;
            tags.replayGainAlbumPeak = values.peak;
        }
    }
}

// finishTrack calls this once all the album's tracks are finished. A single track that cannot be
// measured leaves the whole album without album values.
QCoro::Task<> DownloadServiceImpl::writeAlbumLoudness(std::shared_ptr<AlbumModel> album)
{
    QPointer<DownloadServiceImpl> self(this);
    std::vector<std::shared_ptr<const TrackLoudness>> measured;
    double peak = 0;
    for (const auto& t : album->tracks) {
        std::shared_ptr<const TrackLoudness> loudness;
        // The scan ends before the co_await below: rememberLoudness may add or erase entries
        // during that wait, which could invalidate an iterator still held here.
        for (const auto& [weak, value] : m_trackLoudness) {
            if (weak.lock() == t)
                loudness = value;
        }
        // A track finished in an earlier run was measured in that run only: it is measured
        // again from its converted file.
        const auto file = convertedFile(*t);
        if (!loudness && file && QFileInfo::exists(*file) && m_deps.converter) {
            loudness = co_await m_deps.converter->measureLoudness(*file);
            if (!self)
                co_return;
            if (loudness)
                rememberLoudness(t, loudness);
        }
        if (!loudness) {
            log().warning(QStringLiteral("No album loudness for %1: track %2 is not measured")
                              .arg(album->id, t->trackId));
            co_return;
        }
        measured.push_back(loudness);
        // The album's peak is that of its loudest track: peaks of 0.80, 0.95 and 0.90 give 0.95.
        peak = std::max(peak, loudness->truePeak());
    }
    const auto lufs = TrackLoudness::albumIntegrated(measured);
    if (!lufs)
        co_return;
    std::erase_if(m_albumLoudness, [](const auto& entry) { return entry.first.expired(); });
    // Stored before the writers start, because writeTags reads the album values from this map
    // through addLoudnessTags.
    m_albumLoudness[album] = AlbumLoudness{ReplayGain::gainText(*lufs), ReplayGain::peakText(peak)};
    // The tracks' files are tagged side by side, as their first tags were.
    std::vector<std::pair<QString, QCoro::Task<bool>>> writes;
    // A QCoro task starts running when it is called, so the writers are under way before the first
    // is awaited. The false keeps the metadata step from being reported a second time.
    for (const auto& t : album->tracks) {
        if (const auto file = convertedFile(*t))
            writes.emplace_back(*file, writeTags(album, t, *file, false));
    }
    // A failed write is logged and the remaining ones are still awaited; the track stays finished,
    // since its first tags were written.
    for (auto& [file, write] : writes) {
        const bool written = co_await write;
        if (!self)
            co_return;
        if (!written)
            log().severe(QStringLiteral("Album loudness not written into ") + file);
    }
}
