#include "services/download/download_service_impl.h"

#include "base/errors.h"
#include "base/http/network_access.h"
#include "base/http/redaction.h"
#include "model/album_state.h"
#include "model/file_utils.h"
#include "model/local/bandwidth_limit.h"
#include "model/naming.h"
#include "model/product_state_groups.h"
#include "model/purchase_albums.h"
#include "services/audio_convert/audio_convert_service.h"
#include "services/tag_manager/tag_manager_service.h"
#include "services/tag_manager/track_tags.h"

#include <QCollator>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

const Logger& log()
{
    return getLogger(QStringLiteral("DownloadService"));
}

qint64 nowMillis()
{
    return QDateTime::currentMSecsSinceEpoch();
}

ProductState mapState(DownloadState state)
{
    switch (state) {
    case DownloadState::inQueue:
        return ProductState::pending;
    case DownloadState::downloading:
        return ProductState::downloading;
    case DownloadState::paused:
        return ProductState::paused;
    case DownloadState::failed:
        return ProductState::error;
    case DownloadState::finished:
        // A finished transfer is only "downloaded" here: a track still has to be converted and
        // tagged before it counts as finished.
        return ProductState::downloaded;
    case DownloadState::canceled:
        return ProductState::canceled;
    }
    return ProductState::error;
}

std::shared_ptr<TrackModel> findTrack(const AlbumModel& album, const QString& trackId)
{
    for (const auto& t : album.tracks) {
        if (t->trackId == trackId)
            return t;
    }
    return nullptr;
}

// A file name compared as file systems that ignore case do, without its extension: a track's
// converted file keeps the name and changes only the extension.
QString fileKey(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "CD1/01-Intro.FLAC" becomes "cd1/01-intro". The dot must come at least two places after the
    // slash, so a name that merely begins with a dot, like "CD1/.intro", is kept whole, and a dot
    // in a folder name is not taken for an extension.
    return (dot > slash + 1 ? name.left(dot) : name).toCaseFolded();
}

QString pathKey(const QString& path)
{
    return QDir::cleanPath(toSlashes(path)).toCaseFolded();
}

// Two tracks of an album never share a file. Converted files meet only where two tracks have
// one output folder: there a name another track holds gets a number. Disc 1 and disc 2 may
// both open with "1-Intro" in folders of their own, but the originals of all discs share one
// folder, where a name that is taken puts the original in a folder of its own instead.
void placeTrackFiles(const AlbumModel& album, TrackModel& track, const QString& name, const QString& download,
                     const QString& output)
{
    QSet<QString> outputs;
    QSet<QString> downloads;
    for (const auto& other : album.tracks) {
        if (other.get() == &track || !other->downloadFilename)
            continue;
        if (other->outputFolder)
            outputs.insert(pathKey(*other->outputFolder) + QLatin1Char('/') +
                           fileKey(*other->downloadFilename));
        if (const auto path = other->downloadFullPath())
            downloads.insert(pathKey(*path));
    }
    const QString outputKey = pathKey(output) + QLatin1Char('/');
    QString candidate = name;
    for (int n = 2; outputs.contains(outputKey + fileKey(candidate)); ++n)
        candidate = numberedFileName(name, n);
    track.downloadFilename = candidate;
    track.outputFolder = output;
    track.downloadFolder = download;
    if (downloads.contains(pathKey(*track.downloadFullPath())))
        track.downloadFolder = toSlashes(joinPath(download, getValidFilename(track.trackId)));
}

} // namespace

DownloadServiceImpl::DownloadServiceImpl(Dependencies deps, QObject* parent)
    : DownloadService(parent), m_deps(std::move(deps))
{
    m_manager.setMaxConcurrentDownloads(2);
    m_downloadQueue.setProgressSource(&m_progress);
    connect(&m_downloadQueue, &AlbumListModel::countChanged, &m_progress, &DownloadProgress::publish);
    // Albums appended after a sort stand at the end: the list is no longer in title order.
    connect(&m_downloadQueue, &QAbstractItemModel::rowsInserted, this, [this] { setTitleSort(0); });
    if (!m_deps.user)
        m_deps.user = std::make_shared<ConsoleUserInteraction>();
    // A row announced as changed has an album whose stored text is out of date, unless only
    // its transfer figures moved: those change several times a second and are not stored.
    connect(&m_downloadQueue, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                if (!AlbumListModel::touchesAlbum(roles))
                    return;
                for (int row = top.row(); row <= bottom.row() && row < m_downloadQueue.count(); ++row)
                    markChanged(m_downloadQueue.at(row).get());
            });
    // Every edit of the waiting albums is stored within the store's interval; an intake is
    // stored at once (updateOrderProducts). A save of the history first stores what is pending,
    // so adding to the queue empties the stored awaiting queue in the same write as the history.
    m_awaitingSave.setSingleShot(true);
    m_awaitingSave.setInterval(0);
    connect(&m_awaitingSave, &QTimer::timeout, this, &DownloadServiceImpl::storeAwaitingNow);
    const auto awaitingEdited = [this] { m_awaitingSave.start(); };
    connect(&m_awaitingQueue, &QAbstractItemModel::rowsInserted, this, awaitingEdited);
    connect(&m_awaitingQueue, &QAbstractItemModel::rowsRemoved, this, awaitingEdited);
    connect(&m_awaitingQueue, &QAbstractItemModel::modelReset, this, awaitingEdited);
    connect(&m_awaitingQueue, &QAbstractItemModel::dataChanged, this, awaitingEdited);
}

void DownloadServiceImpl::storeAwaitingNow()
{
    m_awaitingSave.stop();
    if (m_deps.database)
        m_deps.database->saveAwaiting(m_awaitingQueue.albums(), false);
}

void DownloadServiceImpl::markChanged(const AlbumModel* album)
{
    if (m_deps.database)
        m_deps.database->markAlbumChanged(album);
}

DownloadServiceImpl::~DownloadServiceImpl() = default;

// The target is stored before the manager gets the job, because downloadStateChanged() looks it up
// by key as soon as the task is announced. Keys count upwards and are not reused, so a late report
// from an old job cannot be mistaken for a new one. With first set, the job goes ahead of those
// already waiting.
void DownloadServiceImpl::addJob(QString url, QString path, JobTarget target, bool first)
{
    const QString key = QString::number(++m_lastJobKey);
    m_jobTargets.insert(key, std::move(target));
    DownloadJob job{std::move(url), std::move(path), key};
    if (first)
        m_manager.addJobFirst(std::move(job));
    else
        m_manager.addJob(std::move(job));
}

std::shared_ptr<DownloadTask> DownloadServiceImpl::runningTrackTask(const QString& trackId) const
{
    for (auto it = m_jobTargets.cbegin(); it != m_jobTargets.cend(); ++it) {
        if (it->type == DownloadType::track && it->id == trackId) {
            // A match without a task does not end the search, as another job may carry the same
            // track id.
            if (auto task = m_manager.getTask(it.key()))
                return task;
        }
    }
    return nullptr;
}

// Null without a database or before it has settings; callers have to handle that.
const Settings* DownloadServiceImpl::settings() const
{
    return m_deps.database ? m_deps.database->settings.get() : nullptr;
}

// Applies the stored limits, or two downloads at a time where none is stored, and connects the
// manager and the converter. The unique connections keep a second call from handling each report
// twice.
QCoro::Task<> DownloadServiceImpl::onInit()
{
    const Settings* s = settings();
    const int limit = s && s->simultaneousDownload ? *s->simultaneousDownload : 2;
    m_manager.setMaxConcurrentDownloads(limit);
    setConcurrentDownloads(limit);
    m_manager.setBandwidthLimit(bandwidthLimitBytesPerSecond(s ? s->bandwidthLimit : std::nullopt));
    connect(&m_manager, &DownloadManager::taskStream, this, &DownloadServiceImpl::downloadStateChanged,
            Qt::UniqueConnection);
    // The value refreshListCount() goes back to after a throttled run.
    m_savedConcurrentDownloads = concurrentDownloads();
    if (m_deps.converter)
        connect(m_deps.converter.get(), &AudioConvertService::converted, this,
                &DownloadServiceImpl::trackConverted, Qt::UniqueConnection);
    co_return;
}

// ---- intake ---------------------------------------------------------------------------------

QCoro::Task<> DownloadServiceImpl::updateOrderProducts(QString token)
{
    QPointer<DownloadServiceImpl> self(this);
    setIsLoading(true);
    const QStringList tokens(token); // g++ 12 rejects a braced list inside co_await
    auto result = co_await getPurchasedFiles(tokens);
    if (!self)
        co_return;
    // A store out of reach may be back in a moment: the user may ask again rather than
    // follow the purchase link anew.
    while (!result) {
        setIsLoading(false);
        const bool again = co_await m_deps.user->showDownloadingErrorOrRetry();
        if (!self || !again)
            co_return;
        setIsLoading(true);
        result = co_await getPurchasedFiles(tokens);
        if (!self)
            co_return;
    }
    m_albumsTakenIn += int(result->size());
    std::vector<std::shared_ptr<AlbumModel>> fresh;
    for (auto& album : *result) {
        if (m_awaitingQueue.indexOfId(album->id) < 0)
            fresh.push_back(album);
    }
    m_awaitingQueue.append(std::move(fresh));
    // The link is forgotten in the write that stores what it brought, before anything can queue
    // it: a crash can neither lose the purchase nor take the link in again and queue it twice.
    if (m_deps.database)
        m_deps.database->forgetLink(token);
    refreshListCount();
    // The store's answer used the link up: the purchase is on disk before its intake ends.
    if (m_deps.database) {
        m_awaitingSave.stop();
        const auto waiting = m_awaitingQueue.albums();
        co_await m_deps.database->saveAwaiting(waiting, true);
        if (!self)
            co_return;
    }
    try {
        m_deps.user->showDownloadsPage();
    } catch (...) {
    }
    setIsLoading(false);
}

// An empty optional means failure; an empty list is a valid result. One token without tracks or
// albums fails the whole request, including albums already gathered from the tokens before it.
// Every way out that still has the service switches loading off again.
QCoro::Task<std::optional<std::vector<std::shared_ptr<AlbumModel>>>>
DownloadServiceImpl::getPurchasedFiles(QStringList tokens)
{
    using Result = std::optional<std::vector<std::shared_ptr<AlbumModel>>>;
    QPointer<DownloadServiceImpl> self(this);
    setIsLoading(true);
    log().finest(QStringLiteral("getPurchasedFiles"));
    std::optional<std::vector<Token>> replies;
    try {
        replies = co_await m_deps.store->_getPurchaseData(tokens);
    } catch (const std::exception& e) {
        log().severe(QStringLiteral("Get purchases data error"), e);
    }
    if (!self)
        co_return Result();
    // Reached both when the store had no reply and when it threw, since replies is then still
    // empty.
    if (!replies) {
        setIsLoading(false);
        co_return Result();
    }
    try {
        const Settings* s = settings();
        // Albums are built from the format and the base folder, so both must be set; the exception
        // is caught below and ends as an empty result.
        if (!s || !s->defaultAudioFormat || !s->storageLocation)
            throw FormatError(QStringLiteral("settings without defaultAudioFormat or storageLocation"));
        const QString format = *s->defaultAudioFormat;
        const QString base = *s->storageLocation;
        std::vector<std::shared_ptr<AlbumModel>> albums;
        for (const Token& token : *replies) {
            if (token.metadata.tracks.empty()) {
                log().severe(QStringLiteral("No track detected in token"));
                setIsLoading(false);
                co_return Result();
            }
            if (token.metadata.albums.empty()) {
                log().severe(QStringLiteral("No audio detected in token"));
                setIsLoading(false);
                co_return Result();
            }
            for (auto& album : albumsFromPurchase(token, format, base))
                albums.push_back(std::move(album));
        }
        setIsLoading(false);
        co_return Result(std::move(albums));
    } catch (const std::exception& e) {
        log().severe(QStringLiteral("Get purchased files error"), e);
    }
    setIsLoading(false);
    co_return Result();
}

void DownloadServiceImpl::refreshListCount()
{
    int awaiting = 0, finished = 0, queued = 0, inProgress = 0;
    for (const auto& a : m_awaitingQueue.albums()) {
        if (a->currentState == ProductState::idle)
            ++awaiting;
    }
    for (const auto& a : m_downloadQueue.albums()) {
        const ProductState s = a->currentState;
        if (countsAsFinished(s))
            ++finished;
        if (countsAsQueued(s))
            ++queued;
        // A paused album has started and not ended: what counts the running work counts it.
        if (isActive(s) || s == ProductState::paused)
            ++inProgress;
    }
    setAwaitingCount(awaiting);
    setFinishedCount(finished);
    setQueuedCount(queued);
    setInProgressCount(inProgress);
    if (inProgress == 0 && m_isThrottled) {
        m_manager.setMaxConcurrentDownloads(m_savedConcurrentDownloads);
        setConcurrentDownloads(m_savedConcurrentDownloads);
        m_isThrottled = false;
    }
}

void DownloadServiceImpl::sortByTitle()
{
    auto albums = m_downloadQueue.albums();
    // The collator of the interface language, made for each sort: the language may have changed.
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int order = titleSort() == 1 ? -1 : 1;
    // Stable both ways: albums of one title keep the order they were queued in.
    std::stable_sort(albums.begin(), albums.end(), [&collator, order](const auto& a, const auto& b) {
        return collator.compare(a->title, b->title) * order < 0;
    });
    m_downloadQueue.setOrder(std::move(albums));
    setTitleSort(order);
}

QCoro::Task<> DownloadServiceImpl::removeAlbum(std::shared_ptr<AlbumModel> album)
{
    // Running tasks are found through m_jobTargets, so they are canceled while the targets are
    // still there.
    for (const auto& track : album->tracks)
        co_await removeTrack(track);
    // Nothing of a removed album goes on: its queued tracks, cover and goodies, and its
    // conversions, would otherwise still fill the folder of an album the user removed.
    m_manager.cancelJobs([this, &album](const DownloadJob& job) {
        const auto found = m_jobTargets.constFind(job.key);
        return found != m_jobTargets.cend() && found->album == album;
    });
    // Only after cancelJobs, whose test reads each job's album from these targets. Reports that
    // still arrive find no target, and onTaskState() ignores them.
    m_jobTargets.removeIf([&album](const auto& entry) { return entry.value().album == album; });
    if (m_deps.converter)
        m_deps.converter->dropAlbum(album);
    m_downloadQueue.remove(album.get());
    m_awaitingQueue.remove(album.get());
    refreshListCount();
    co_await saveHistory();
}

// Cancels the track's running transfer and nothing else: the track stays in its album, and jobs
// still waiting are left to the caller.
QCoro::Task<> DownloadServiceImpl::removeTrack(std::shared_ptr<TrackModel> track)
{
    if (auto task = runningTrackTask(track->trackId))
        task->cancel();
    co_return;
}

QCoro::Task<> DownloadServiceImpl::saveHistory()
{
    if (m_awaitingSave.isActive())
        storeAwaitingNow();
    if (m_deps.database)
        co_await m_deps.database->saveHistory(m_downloadQueue.albums());
}

// ---- downloads ------------------------------------------------------------------------------

QCoro::Task<> DownloadServiceImpl::downloadProducts()
{
    QPointer<DownloadServiceImpl> self(this);
    setDownloadsPaused(false);
    auto ready = [](const AlbumModel& a) { return canStartAlbum(a.currentState); };
    // The queue may change while an album is being started; each album is looked at again when
    // the walk reaches it.
    const auto snapshot = m_downloadQueue.albums();
    for (const auto& album : snapshot) {
        if (!self)
            co_return;
        // Since the snapshot was taken the album may have been removed or started by another call;
        // both cases are passed over.
        if (m_downloadQueue.indexOf(album.get()) < 0 || !ready(*album))
            continue;
        int sameStoreAlbum = 0;
        for (const auto& other : m_downloadQueue.albums()) {
            if (ready(*other) && other->zavroId == album->zavroId)
                ++sameStoreAlbum;
        }
        // The count includes the album itself, so above 1 means another one ready to start comes
        // from the same store album. They share a folder of originals, so downloads then run one
        // at a time.
        if (sameStoreAlbum > 1) {
            // The user's number is saved only when the throttle begins. Starting from 4, the first
            // pair saves 4 and sets 1; a second pair must not save that 1, or the 4 would be lost.
            if (!m_isThrottled)
                m_savedConcurrentDownloads = concurrentDownloads();
            co_await updateConcurrentDl(1);
            m_isThrottled = true;
        }
        try {
            co_await downloadProduct(album);
        } catch (const std::exception& e) {
            // The album's folders could not be made: this album fails, the next ones still start.
            log().severe(QStringLiteral("Download products error"), e);
            if (!self)
                co_return;
            album->currentState = ProductState::error;
            for (const auto& t : album->tracks) {
                // Tracks that already got going before the failure keep their state, since their
                // own reports will still move them on.
                if (isUnstarted(t->currentState))
                    t->currentState = ProductState::error;
            }
            m_downloadQueue.refreshAlbum(album);
            refreshListCount();
            announce(album);
        }
    }
}

// Sets the album's folders, checks the disk and then adds jobs in the order cover, tracks,
// goodies. A folder that cannot be worked out throws through to downloadProducts(), which fails
// this album only.
QCoro::Task<> DownloadServiceImpl::downloadProduct(std::shared_ptr<AlbumModel> album)
{
    QPointer<DownloadServiceImpl> self(this);
    markChanged(album.get());
    album->downloadFolder = getDownloadFolderPath(settings(), *album);
    album->outputFolder = getDestinationFolderPath(settings(), *album, nullptr);
    bool full = false;
    try {
        full = co_await isDriveFull(*album->downloadFolder);
    } catch (const std::exception& e) {
        // Not knowing the free space is no reason to refuse: full stays false and the download
        // goes ahead.
        log().warning(QStringLiteral("Free disk space unknown"), e);
    }
    if (!self)
        co_return;
    if (full) {
        m_deps.user->showNotEnoughDiskSpace(album->title);
        album->currentState = ProductState::error;
        for (const auto& t : album->tracks)
            t->currentState = ProductState::error;
        m_downloadQueue.refreshAlbum(album);
        refreshListCount();
        announce(album);
        co_return;
    }
    co_await downloadCover(album);
    // A copy, so that a change to the album's track list while a track is being started cannot
    // upset the loop.
    const auto tracks = album->tracks;
    for (const auto& track : tracks) {
        co_await downloadFile(album, track);
        if (!self)
            co_return;
    }
    co_await downloadGoodies(album);
}

// The job goes to a temporary path that the tag writer reads later; onTaskState() copies it beside
// the music if the settings ask for that. A missing or unusable address just means no cover: the
// album carries on without it.
QCoro::Task<> DownloadServiceImpl::downloadCover(std::shared_ptr<AlbumModel> album)
{
    const auto path = album->coverTmpPath();
    if (!album->cover || !path)
        co_return;
    if (!isFetchableUrl(QUrl(*album->cover))) {
        log().warning(QStringLiteral("Cover address is not http(s); not fetched: ") +
                      redactedFileUrl(QUrl(*album->cover)));
        co_return;
    }
    addJob(*album->cover, *path, JobTarget{album, DownloadType::cover, std::nullopt});
}

QCoro::Task<bool> DownloadServiceImpl::downloadFile(std::shared_ptr<AlbumModel> album,
                                                    std::shared_ptr<TrackModel> track, bool retry)
{
    if (!canStartTrack(track->currentState))
        co_return false;
    if (!track->downloadUrl) {
        // Nothing will ever move such a track on: it is an error, not a track that waits.
        log().severe(QStringLiteral("Download url not set"));
        track->currentState = ProductState::error;
        reportStep(*track, QStringLiteral("Downloading"), QStringLiteral("Failed"));
        if (m_downloadQueue.indexOf(album.get()) >= 0)
            startDetached(_refreshAlbumState(album), QStringLiteral("DownloadService"),
                          QStringLiteral("Album refresh failed"));
        co_return false;
    }
    const Settings* s = settings();
    std::shared_ptr<AlbumModel> queued;
    std::shared_ptr<TrackModel> queuedTrack;
    try {
        const QString output = getDestinationFolderPath(s, *album, track.get());
        const QString download = getDownloadFolderPath(s, *album);
        queued = m_downloadQueue.findById(album->id);
        if (!queued)
            co_return false;
        queuedTrack = findTrack(*queued, track->trackId);
        if (!queuedTrack)
            co_return false;
        queuedTrack->downloadFolder = download;
        const QString fileTemplate =
            s && s->fileStructure ? *s->fileStructure : Settings::defaultFileStructure;
        const QString name = getTrackFilename(fileTemplate, *queued, *queuedTrack);
        placeTrackFiles(*queued, *queuedTrack, name, download, output);
        // A folder of its own makes the original's path longer, which the name may have to fit.
        if (const QString fitted = getTrackFilename(fileTemplate, *queued, *queuedTrack); fitted != name)
            placeTrackFiles(*queued, *queuedTrack, fitted, download, output);
    } catch (const std::exception& e) {
        // A name that cannot be made (no room left under a long folder) fails this track only.
        log().severe(QStringLiteral("Track file name error"), e);
        auto target = queuedTrack ? queuedTrack : track;
        target->currentState = ProductState::error;
        if (queued)
            startDetached(_refreshAlbumState(queued), QStringLiteral("DownloadService"),
                          QStringLiteral("Album refresh failed"));
        co_return false;
    }
    if (canStartTrack(queued->currentState)) {
        queued->currentState = ProductState::pending;
        queued->downloadDate = nowMillis();
    }
    queuedTrack->currentState = ProductState::pending;
    queuedTrack->downloadDate = nowMillis();
    // A new download is checked anew.
    queuedTrack->audioVerified = false;
    queuedTrack->storeFileDamaged = false;
    if (!QFileInfo::exists(*queuedTrack->downloadFolder))
        QDir().mkpath(*queuedTrack->downloadFolder);
    m_progress.albumQueued(queued);
    addJob(*queuedTrack->downloadUrl, *queuedTrack->downloadFullPath(),
           JobTarget{queued, DownloadType::track, queuedTrack->trackId}, retry);
    refreshListCount();
    announce(queued);
    co_return true;
}

// Adds a job for each goodie that has an address and an id, provided the settings ask for goodies.
// A goodie that fails is marked as an error on its own, and the loop goes on with the next.
QCoro::Task<> DownloadServiceImpl::downloadGoodies(std::shared_ptr<AlbumModel> album)
{
    const Settings* s = settings();
    if (album->goodies.empty() || !s || !s->goodiesDownload.value_or(false))
        co_return;
    markChanged(album.get());
    if (const auto folder = album->goodiesFolder(); folder && !QFileInfo::exists(*folder))
        QDir().mkdir(*folder);
    QSet<QString> usedPaths; // two goodies with one description must not share a file
    for (const auto& goodie : album->goodies) {
        if (!goodie->url || !goodie->id)
            continue;
        try {
            const QString named = getGoodieFilePath(*album, *goodie);
            QString path = named;
            // Paths are compared without regard to case, and each number is applied to the
            // original name, so a third goodie with the same description is not numbered on top of
            // the second's number.
            for (int n = 2; usedPaths.contains(path.toCaseFolded()); ++n)
                path = numberedFileName(named, n);
            usedPaths.insert(path.toCaseFolded());
            if (goodie->url->startsWith(QStringLiteral("//static")))
                goodie->url = QStringLiteral("https:") + *goodie->url;
            if (!isFetchableUrl(QUrl(*goodie->url))) {
                log().severe(QStringLiteral("Goodie address is not http(s): ") +
                             redactedFileUrl(QUrl(*goodie->url)));
                goodie->currentState = ProductState::error;
                continue;
            }
            addJob(*goodie->url, path, JobTarget{album, DownloadType::goodie, QString::number(*goodie->id)});
        } catch (const std::exception& e) {
            log().severe(QStringLiteral("Goodie download error"), e);
            goodie->currentState = ProductState::error;
        }
    }
}

void DownloadServiceImpl::downloadStateChanged(std::shared_ptr<DownloadTask> task)
{
    std::weak_ptr<DownloadTask> weak = task;
    const auto found = m_jobTargets.constFind(task->job().key);
    if (found != m_jobTargets.cend() && found->type == DownloadType::track && found->album) {
        const std::weak_ptr<AlbumModel> album = found->album;
        const QString trackId = found->id.value_or(QString());
        connect(task.get(), &DownloadTask::progressChanged, this,
                [this, album, trackId](qint64 received, qint64 total) {
                    if (auto a = album.lock())
                        m_progress.trackBytes(a, trackId, received, total);
                });
    }
    if (found != m_jobTargets.cend() && found->type == DownloadType::cover) {
        // Stopped as soon as it is known to be too large: its length when the server gives
        // one, else what has come so far.
        auto told = std::make_shared<bool>(false);
        connect(task.get(), &DownloadTask::progressChanged, this,
                [this, weak, told](qint64 received, qint64 total) {
                    if (*told || (received <= kMaxCoverBytes && total <= kMaxCoverBytes))
                        return;
                    *told = true;
                    if (auto t = weak.lock())
                        log().warning(
                            QStringLiteral("Cover larger than 16 MiB, the album goes on without it: ") +
                            redactedFileUrl(QUrl(t->job().url)));
                    // Not from inside the task's own report.
                    QMetaObject::invokeMethod(
                        this,
                        [weak] {
                            if (auto t = weak.lock())
                                t->cancel();
                        },
                        Qt::QueuedConnection);
                });
    }
    connect(task.get(), &DownloadTask::stateChanged, this, [this, weak](DownloadState state) {
        if (auto t = weak.lock())
            startDetached(onTaskState(t, state), QStringLiteral("DownloadService"),
                          QStringLiteral("Download state handling failed"));
    });
}

QCoro::Task<> DownloadServiceImpl::onTaskState(std::shared_ptr<DownloadTask> task, DownloadState state)
{
    QPointer<DownloadServiceImpl> self(this);
    const DownloadJob job = task->job();
    const auto found = m_jobTargets.constFind(job.key);
    if (found == m_jobTargets.cend())
        co_return;
    const JobTarget target = *found;
    // Goodies and the cover get the tracks' two more tries (those of tracks, with a fresh address
    // from the store, follow below): one 503 from a server that allows one connection per client
    // must not fail the album.
    if (state == DownloadState::failed && target.type != DownloadType::track && target.retries < 2 &&
        target.album && m_downloadQueue.indexOf(target.album.get()) >= 0) {
        co_await retryFile(job, retryDelayFor(*task));
        co_return;
    }
    // A job whose file went back into the queue (wrong size) keeps its key until it ends.
    if (state == DownloadState::finished || state == DownloadState::failed ||
        state == DownloadState::canceled) {
        m_jobTargets.remove(job.key);
        if (target.type == DownloadType::cover)
            Q_EMIT coverEnded();
    }
    const auto album = target.album;
    // A removed album's last reports change nothing: no conversion, no retry.
    if (!album || m_downloadQueue.indexOf(album.get()) < 0)
        co_return;
    ProductState mapped = mapState(state);
    switch (target.type) {
    case DownloadType::track: {
        const auto t = findTrack(*album, target.id.value_or(QString()));
        if (!t)
            co_return;
        t->currentState = mapped;
        album->currentState = mapped;
        if (mapped == ProductState::downloaded)
            m_progress.trackDownloaded(album, t->trackId);
        else if (mapped == ProductState::error || mapped == ProductState::paused ||
                 mapped == ProductState::canceled)
            m_progress.trackStopped(album.get(), t->trackId);
        if (mapped == ProductState::downloaded) {
            reportStep(*t, QStringLiteral("Downloading"), QStringLiteral("Done"));
            t->currentState = ProductState::converting;
            if (m_deps.converter) {
                ConvertJob convertJob;
                convertJob.album = album;
                convertJob.track = t;
                convertJob.measureLoudness = loudnessTagsWanted();
                m_deps.converter->addToConversionQueue(convertJob);
            }
        } else if (mapped == ProductState::error) {
            if (t->retryCount >= 3) {
                reportStep(*t, QStringLiteral("Downloading"), QStringLiteral("Failed"));
            } else {
                reportStep(*t, QStringLiteral("Downloading"), QStringLiteral("Retry"));
                announce(album);
                ++m_pendingRetries;
                co_await QCoro::sleepFor(retryDelayFor(*task));
                if (!self)
                    co_return;
                t->retryCount += 1;
                startDetached(followRetry(album, t), QStringLiteral("DownloadService"),
                              QStringLiteral("Retry failed"));
            }
        }
        break;
    }
    case DownloadType::goodie: {
        std::shared_ptr<GoodieModel> g;
        for (const auto& candidate : album->goodies) {
            if (candidate->id && QString::number(*candidate->id) == target.id)
                g = candidate;
        }
        if (!g)
            co_return;
        if (mapped == ProductState::downloaded) {
            g->size = QString::number(QFileInfo(job.path).size());
            mapped = ProductState::finished;
        }
        g->currentState = mapped;
        album->currentState = mapped;
        break;
    }
    case DownloadType::cover: {
        if (state == DownloadState::finished && QFileInfo(job.path).size() > kMaxCoverBytes) {
            log().warning(QStringLiteral("Cover larger than 16 MiB, the album goes on without it: ") +
                          redactedFileUrl(QUrl(job.url)));
            QFile::remove(job.path);
        }
        const Settings* s = settings();
        if (!s || !s->coverDownload.value_or(false))
            co_return;
        const auto coverPath = album->coverPath();
        if (state == DownloadState::finished && coverPath && QFileInfo::exists(job.path) &&
            !QFileInfo::exists(*coverPath))
            QFile::copy(job.path, *coverPath);
        break;
    }
    }
    co_await _refreshAlbumState(album);
}

QCoro::Task<> DownloadServiceImpl::retryDownload(std::shared_ptr<AlbumModel> album,
                                                 std::shared_ptr<TrackModel> track)
{
    QPointer<DownloadServiceImpl> self(this);
    markChanged(album.get());
    track->currentState = ProductState::idle;
    track->retryCount += 1;
    co_await downloadFromFreshAddress(album, track);
}

QCoro::Task<> DownloadServiceImpl::downloadFromFreshAddress(std::shared_ptr<AlbumModel> album,
                                                            std::shared_ptr<TrackModel> track)
{
    QPointer<DownloadServiceImpl> self(this);
    try {
        if (track->token && m_deps.store) {
            const QStringList tokens(*track->token);
            // Without a fresh address the download goes on with the old one: giving up here
            // would leave the track idle with nothing left to move it on, and the fault may have
            // been on the way rather than in the store's file.
            try {
                auto url = co_await m_deps.store->getTrackToken(tokens);
                if (url)
                    track->downloadUrl = *url;
            } catch (const std::exception& e) {
                log().severe(QStringLiteral("Retry download error"), e);
            }
            if (!self)
                co_return;
        }
        co_await downloadFile(album, track, true);
    } catch (const std::exception& e) {
        log().severe(QStringLiteral("Retry download error"), e);
        track->currentState = ProductState::error;
    }
}

// Wraps retryDownload() so that m_pendingRetries goes down exactly once for each retry, whether it
// returns or throws. One left over would make hasPendingWork() true for the rest of the run.
QCoro::Task<> DownloadServiceImpl::followRetry(std::shared_ptr<AlbumModel> album,
                                               std::shared_ptr<TrackModel> track)
{
    QPointer<DownloadServiceImpl> self(this);
    try {
        co_await retryDownload(album, track);
    } catch (...) {
        if (self)
            --m_pendingRetries;
        throw;
    }
    if (self)
        --m_pendingRetries;
}

std::chrono::milliseconds DownloadServiceImpl::retryDelayFor(const DownloadTask& task) const
{
    constexpr qint64 kMaxRetryAfterSeconds = 60;
    if (const auto seconds = task.retryAfterSeconds())
        return m_retryAfterUnit * std::min(*seconds, kMaxRetryAfterSeconds);
    return m_retryDelay;
}

QCoro::Task<> DownloadServiceImpl::retryFile(DownloadJob job, std::chrono::milliseconds delay)
{
    QPointer<DownloadServiceImpl> self(this);
    m_jobTargets[job.key].retries += 1;
    log().warning(QStringLiteral("Download failed, retrying: ") + redactedFileUrl(QUrl(job.url)));
    ++m_pendingRetries;
    co_await QCoro::sleepFor(delay);
    if (!self)
        co_return;
    --m_pendingRetries;
    // A removed album or a cleared queue took the job's key with it.
    if (m_jobTargets.contains(job.key))
        m_manager.addJobFirst(std::move(job));
}

QCoro::Task<> DownloadServiceImpl::retryAlbum(QString id)
{
    const auto album = m_downloadQueue.findById(id);
    if (!album)
        co_return;
    for (const auto& t : album->tracks) {
        if (t->currentState == ProductState::error) {
            t->currentState = ProductState::idle;
            t->damageRefetched = false; // the user's retry may fetch a damaged file again
        }
    }
    markChanged(album.get());
    co_await downloadProducts();
}

// Holds for this run only, as nothing is written to the settings. downloadProducts() also uses it
// to throttle.
QCoro::Task<> DownloadServiceImpl::updateConcurrentDl(int n)
{
    m_manager.setMaxConcurrentDownloads(n);
    setConcurrentDownloads(n);
    co_return;
}

QCoro::Task<> DownloadServiceImpl::updateBandwidthLimit(std::optional<double> megabytesPerSecond)
{
    // The limit applied now is read back from the very text that is stored, so the next start,
    // which reads that text in onInit(), arrives at the same value. Without a database the limit
    // still applies, but is not kept.
    const QString text = bandwidthLimitText(megabytesPerSecond);
    m_manager.setBandwidthLimit(bandwidthLimitBytesPerSecond(text));
    if (m_deps.database && m_deps.database->settings) {
        m_deps.database->settings->bandwidthLimit = text;
        co_await m_deps.database->saveSettings();
    }
}

QCoro::Task<> DownloadServiceImpl::pauseAllDownloads()
{
    // The flag is set before the tasks are paused, so whoever reacts to their state changes
    // already sees the pause.
    setDownloadsPaused(true);
    m_manager.pauseAllTasks();
    refreshListCount();
    co_return;
}

QCoro::Task<> DownloadServiceImpl::resumeAllDownloads()
{
    setDownloadsPaused(false);
    m_manager.resumeAllTasks();
    refreshListCount();
    co_return;
}

QCoro::Task<> DownloadServiceImpl::clearQueued()
{
    setDownloadsPaused(false);
    m_manager.clearAll();
    m_jobTargets.clear();
    m_progress.clear();
    m_trackLoudness.clear();
    m_albumLoudness.clear();
    if (m_deps.converter)
        m_deps.converter->clearConversionQueue();
    m_downloadQueue.clear();
    m_awaitingQueue.clear();
    refreshListCount();
    co_await saveHistory();
}

QCoro::Task<> DownloadServiceImpl::clearFinished()
{
    m_downloadQueue.removeIf([](const AlbumModel& a) { return hasEnded(a.currentState); });
    refreshListCount();
    co_await saveHistory();
}

// ---- completion -----------------------------------------------------------------------------

void DownloadServiceImpl::reportStep(const TrackModel& track, const QString& step, const QString& status)
{
    if (m_deps.analytics)
        m_deps.analytics->trackDownloadStep(track.selectedFormat.value_or(QString()), track.quality(),
                                            track.trackId, track.isrc.value_or(QString()), step, status);
}

void DownloadServiceImpl::announce(const std::shared_ptr<AlbumModel>& album)
{
    markChanged(album.get());
    m_progress.albumStateChanged();
    Q_EMIT albumChanged(album);
}

void DownloadServiceImpl::trackConverted(ConvertJob job)
{
    const auto t = job.track;
    const auto a = job.album;
    if (!t || !a || m_downloadQueue.indexOf(a.get()) < 0)
        return;
    if (job.audioCheck == AudioCheck::sourceDamaged) {
        startDetached(onDamagedDownload(a, t, job.checkError), QStringLiteral("DownloadService"),
                      QStringLiteral("Fetching a damaged file again failed"));
        return;
    }
    if (!job.outputPath || !QFileInfo::exists(*job.outputPath)) {
        // A job without an output is one the converter failed, and it has reported that itself.
        if (job.outputPath)
            reportStep(*t, QStringLiteral("Converting"), QStringLiteral("Failed"));
        if (const auto downloaded = t->downloadFullPath())
            QFile::remove(*downloaded);
        t->currentState = ProductState::error;
        startDetached(_refreshAlbumState(a), QStringLiteral("DownloadService"),
                      QStringLiteral("Album refresh failed"));
        return;
    }
    t->audioVerified = job.audioCheck == AudioCheck::verified;
    if (job.loudness)
        rememberLoudness(t, job.loudness);
    startDetached(finishTrack(a, t, *job.outputPath), QStringLiteral("DownloadService"),
                  QStringLiteral("Finishing a track failed"));
}

QCoro::Task<> DownloadServiceImpl::finishTrack(std::shared_ptr<AlbumModel> album,
                                               std::shared_ptr<TrackModel> track, QString path)
{
    QPointer<DownloadServiceImpl> self(this);
    // Every track carries its album's cover: a track converted before the cover arrived waits
    // for it (bounded, so a cover that never reports cannot hold the track for ever), or the
    // tracks of one album would have a cover or not depending on which download ended first.
    QElapsedTimer waited;
    waited.start();
    while (coverPending(album.get()) && waited.elapsed() < 60000) {
        co_await qCoro(this, &DownloadServiceImpl::coverEnded, std::chrono::seconds(5));
        if (!self)
            co_return;
    }
    // The size is the converted file's, before the tags change it.
    const QString size = QString::number(QFileInfo(path).size());
    const bool tagged = co_await writeTags(album, track, path);
    if (!self)
        co_return;
    if (tagged) {
        track->size = size;
        reportStep(*track, QStringLiteral("Converting"), QStringLiteral("Done"));
        track->currentState = ProductState::finished;
        reportStep(*track, QStringLiteral("Finish"), QStringLiteral("Done"));
        // Its album's loudness needs every track measured: the last one to finish writes it.
        // (No suspension since the state was set, so only one track can see them all finished.)
        if (loudnessTagsWanted() &&
            std::all_of(album->tracks.begin(), album->tracks.end(),
                        [](const auto& t) { return t->currentState == ProductState::finished; })) {
            co_await writeAlbumLoudness(album);
            if (!self)
                co_return;
        }
    } else {
        // A file without its tags is not what the user bought.
        track->currentState = ProductState::error;
    }
    co_await _refreshAlbumState(album);
}

// A cover is pending for as long as its job has a target. clearQueued() and removeAlbum() also
// drop targets directly, which is why finishTrack() looks again every few seconds instead of
// relying on the signal alone.
bool DownloadServiceImpl::coverPending(const AlbumModel* album) const
{
    for (const JobTarget& target : m_jobTargets) {
        if (target.type == DownloadType::cover && target.album.get() == album)
            return true;
    }
    return false;
}

QCoro::Task<bool> DownloadServiceImpl::writeTags(std::shared_ptr<AlbumModel> album,
                                                 std::shared_ptr<TrackModel> track, QString path,
                                                 bool announceStep)
{
    QPointer<DownloadServiceImpl> self(this);
    ++m_runningTagWriters;
    bool ok = false;
    try {
        auto tagger = m_deps.tagManager ? m_deps.tagManager() : nullptr;
        if (!tagger)
            throw ZavroError(QStringLiteral("no tag writer registered"));
        TrackTags tags = TrackTags::fromModels(*album, *track);
        if (loudnessTagsWanted())
            addLoudnessTags(tags, *album, *track);
        std::optional<QString> cover = album->coverTmpPath();
        co_await tagger->writeTags(path, std::move(tags), std::move(cover));
        ok = true;
    } catch (const std::exception& e) {
        log().severe(QStringLiteral("Write tags error"), e);
    }
    if (!self)
        co_return false;
    --m_runningTagWriters;
    if (announceStep)
        reportStep(*track, QStringLiteral("Adding MetaData"),
                   ok ? QStringLiteral("Done") : QStringLiteral("Failed"));
    co_return ok;
}

// Guards the recursive delete in deleteOriginals(): the folder must be called "original", must not
// be a symbolic link and must lie inside the album's base folder. When a path is missing or cannot
// be resolved, the answer is no.
bool DownloadServiceImpl::isOwnDownloadFolder(const AlbumModel& album)
{
    if (!album.downloadFolder || !album.baseFolder || album.baseFolder->isEmpty())
        return false;
    const QFileInfo folder(*album.downloadFolder);
    if (folder.fileName() != QLatin1String("original") || folder.isSymLink())
        return false;
    const QString base = QFileInfo(*album.baseFolder).canonicalFilePath();
    const QString path = folder.canonicalFilePath();
    // Both paths are canonical, so links further up are resolved before comparing. The added slash
    // matters: with a base of "/music", "/music2/original" would pass a plain prefix test but does
    // not start with "/music/".
    return !base.isEmpty() && !path.isEmpty() && path.startsWith(base + QLatin1Char('/'));
}

ProductState DownloadServiceImpl::_getAlbumState(const AlbumModel& album) const
{
    const Settings* s = settings();
    return albumStateOf(album, s && s->goodiesDownload.value_or(false));
}

void DownloadServiceImpl::deleteOriginals(const AlbumModel& album)
{
    // The same store album queued twice shares its folder of originals: it goes only with
    // the last of them, or the other one would lose the files it is still working on.
    for (const auto& other : m_downloadQueue.albums()) {
        if (other.get() != &album && other->downloadFolder == album.downloadFolder &&
            other->currentState != ProductState::finished)
            return;
    }
    if (!album.downloadFolder || !QFileInfo::exists(*album.downloadFolder))
        return;
    if (!isOwnDownloadFolder(album)) {
        log().warning(QStringLiteral("Not deleting a download folder the program did not make: ") +
                      *album.downloadFolder);
        return;
    }
    // Only what this album wrote goes: a folder of that name may hold files of the user's, and
    // it is removed only once nothing else is left in it.
    QStringList written;
    for (const auto& t : album.tracks) {
        if (const auto path = t->downloadFullPath())
            written.append(*path);
    }
    if (const auto cover = album.coverTmpPath())
        written.append(*cover);
    const QDir folder(*album.downloadFolder);
    const QString root = QFileInfo(*album.downloadFolder).canonicalFilePath() + QLatin1Char('/');
    for (const QString& path : written) {
        for (const QString& file :
             {path, path + QStringLiteral(".partial"), path + QStringLiteral(".partial.meta")}) {
            if (QFileInfo(file).absoluteFilePath().startsWith(folder.absolutePath() + QLatin1Char('/')))
                QFile::remove(file);
        }
        // A file template with a "/" puts originals in folders of their own below it.
        for (QFileInfo parent(QFileInfo(path).absolutePath());
             parent.canonicalFilePath().startsWith(root) && QDir().rmdir(parent.absoluteFilePath());)
            parent = QFileInfo(parent.absolutePath());
    }
    if (!QDir().rmdir(folder.absolutePath()))
        log().finer(QStringLiteral("Download folder kept, it holds other files: ") + *album.downloadFolder);
}

// The step that track results, goodies and failures end in: it derives the album's state from its
// items, saves the history, then updates the row, the counts and the listeners. Once the album is
// finished, the originals are deleted and its size is added up.
QCoro::Task<> DownloadServiceImpl::_refreshAlbumState(std::shared_ptr<AlbumModel> album)
{
    QPointer<DownloadServiceImpl> self(this);
    try {
        album->currentState = _getAlbumState(*album);
        if (album->currentState == ProductState::finished) {
            deleteOriginals(*album);
            qint64 total = 0;
            auto add = [&total](const std::optional<QString>& size) {
                bool ok = false;
                const qint64 v = size.value_or(QString()).toLongLong(&ok);
                if (!ok)
                    throw FormatError(QStringLiteral("size is no number"));
                total += v;
            };
            // Only finished items count towards the size: tracks of "30000000" and "5000000" give
            // "35000000".
            for (const auto& t : album->tracks) {
                if (t->currentState == ProductState::finished)
                    add(t->size);
            }
            for (const auto& g : album->goodies) {
                if (g->currentState == ProductState::finished)
                    add(g->size);
            }
            album->size = QString::number(total);
        }
        markChanged(album.get());
        co_await saveHistory();
        if (!self)
            co_return;
        // Saving suspends, and the album may have left the queue by then; in that case there is no
        // row to update and nothing to announce.
        if (!m_downloadQueue.refreshAlbum(album))
            co_return;
        refreshListCount();
        announce(album);
    } catch (const std::exception& e) {
        log().finest(QStringLiteral("Album refresh skipped: ") + QString::fromUtf8(e.what()));
    }
}

// Covers the gaps that album states leave open: tags being written, a failed track waiting for its
// retry, and jobs such as covers. Running conversions are not counted here, as their tracks show
// the converting state.
bool DownloadServiceImpl::hasPendingWork() const
{
    return m_runningTagWriters > 0 || m_pendingRetries > 0 || !m_manager.runningTasks().isEmpty() ||
           !m_manager.queue().isEmpty();
}

QCoro::Task<> DownloadServiceImpl::resetState(std::vector<std::shared_ptr<AlbumModel>> albums)
{
    for (const auto& album : albums) {
        bool changed = false;
        auto reset = [&changed](ProductState& state) {
            changed = changed || state != ProductState::idle;
            state = ProductState::idle;
        };
        if (album->currentState == ProductState::inprogress || album->currentState == ProductState::pending ||
            album->currentState == ProductState::paused)
            reset(album->currentState);
        for (const auto& t : album->tracks) {
            if (!hasEnded(t->currentState))
                reset(t->currentState);
        }
        if (changed)
            markChanged(album.get());
    }
    co_return;
}
