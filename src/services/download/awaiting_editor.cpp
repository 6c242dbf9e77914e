#include "services/download/awaiting_editor.h"

#include "model/file_utils.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

AwaitingEditor::AwaitingEditor(std::shared_ptr<DownloadService> downloads,
                               std::shared_ptr<DatabaseService> database,
                               std::shared_ptr<AnalyticsService> analytics,
                               std::shared_ptr<UserInteraction> user, QObject* parent)
    : QObject(parent), m_downloads(std::move(downloads)), m_database(std::move(database)),
      m_analytics(std::move(analytics)), m_user(std::move(user))
{
    if (const Settings* s = m_database ? m_database->settings.get() : nullptr) {
        m_isFirstLaunch = s->isFirstLaunch.value_or(true);
        m_selectedFolder = s->storageLocation.value_or(QString());
        m_selectedFormat = s->defaultAudioFormat.value_or(QStringLiteral("FLAC"));
    }
}

void AwaitingEditor::setSelectedFolder(const QString& folder)
{
    if (folder == m_selectedFolder)
        return;
    m_selectedFolder = folder;
    Q_EMIT selectedFolderChanged();
}

QCoro::Task<> AwaitingEditor::removeTrack(std::shared_ptr<AlbumModel> album,
                                          std::shared_ptr<TrackModel> track)
{
    auto* queue = m_downloads->awaitingQueue();
    const auto queued = queue->findById(album->id);
    if (!queued)
        co_return;
    std::erase_if(queued->tracks, [&](const auto& t) { return t.get() == track.get(); });
    if (queued->tracks.empty())
        co_await m_downloads->removeAlbum(queued);
    queue->refreshAll();
}

QCoro::Task<> AwaitingEditor::removeCd(std::shared_ptr<AlbumModel> album, qint64 disc)
{
    auto* queue = m_downloads->awaitingQueue();
    const auto queued = queue->findById(album->id);
    if (!queued)
        co_return;
    std::erase_if(queued->tracks, [&](const auto& t) { return t->trackDisc == disc; });
    if (queued->tracks.empty())
        co_await m_downloads->removeAlbum(queued);
    queue->refreshAll();
}

void AwaitingEditor::removeGoodie(std::shared_ptr<AlbumModel> album, std::shared_ptr<GoodieModel> goodie)
{
    auto* queue = m_downloads->awaitingQueue();
    // Unlike tracks, goodies can run out without the album being removed.
    if (const auto queued = queue->findById(album->id))
        std::erase_if(queued->goodies, [&](const auto& g) { return g.get() == goodie.get(); });
    queue->refreshAll();
}

QCoro::Task<> AwaitingEditor::removeProduct(std::shared_ptr<AlbumModel> album)
{
    co_await m_downloads->removeAlbum(album);
}

void AwaitingEditor::clearAwaitingQueue()
{
    m_downloads->awaitingQueue()->clear();
    // The queue was cleared directly, not through the service, so the service is told to refresh
    // its count.
    m_downloads->refreshListCount();
}

QCoro::Task<> AwaitingEditor::updateAlbumFormat(std::shared_ptr<AlbumModel> album, QString format)
{
    QPointer<AwaitingEditor> self(this);
    if (m_isFirstLaunch) {
        if (auto s = m_database->settings) {
            s->isFirstLaunch = false;
            s->defaultAudioFormat = format;
            co_await m_database->saveSettings();
            if (!self)
                co_return;
        }
        // Cleared before the loop below, since each nested call tests it: with it still set, the
        // recursion would not end. The first choice thus reaches all awaiting albums, and later
        // ones only the album given.
        m_isFirstLaunch = false;
        Q_EMIT isFirstLaunchChanged();
        // A copy of the list, as the queue may change while the loop is suspended.
        const auto albums = m_downloads->awaitingQueue()->albums();
        for (const auto& a : albums)
            co_await updateAlbumFormat(a, format);
        if (!self)
            co_return;
    }
    auto* queue = m_downloads->awaitingQueue();
    if (const auto queued = queue->findById(album->id)) {
        queued->format = format;
        for (const auto& t : queued->tracks)
            t->selectedFormat = format;
    }
    if (m_selectedFormat != format) {
        m_selectedFormat = format;
        Q_EMIT selectedFormatChanged();
    }
    queue->refreshAll();
}

QCoro::Task<> AwaitingEditor::applyFormatToAll(QString format)
{
    const auto albums = m_downloads->awaitingQueue()->albums();
    if (albums.empty())
        co_return;
    // The first choice already reaches every album; later ones change one album each.
    if (m_isFirstLaunch) {
        co_await updateAlbumFormat(albums.front(), format);
        co_return;
    }
    for (const auto& a : albums) {
        a->format = format;
        for (const auto& t : a->tracks)
            t->selectedFormat = format;
    }
    if (m_selectedFormat != format) {
        m_selectedFormat = format;
        Q_EMIT selectedFormatChanged();
    }
    m_downloads->awaitingQueue()->refreshAll();
}

QCoro::Task<> AwaitingEditor::selectDownloadFolder()
{
    QPointer<AwaitingEditor> self(this);
    if (!QFileInfo(m_selectedFolder).isDir())
        setSelectedFolder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    const auto picked = co_await m_user->pickFolder(m_selectedFolder);
    if (!self || !picked)
        co_return;
    if (isDirectoryWritable(*picked))
        setSelectedFolder(*picked);
    else
        co_await m_user->showFolderNotWritableError();
}

QCoro::Task<> AwaitingEditor::addToQueue()
{
    if (!isDirectoryWritable(m_selectedFolder)) {
        co_await m_user->showFolderNotWritableError();
        co_return;
    }
    const int count = m_downloads->awaitingCount();
    auto* awaiting = m_downloads->awaitingQueue();
    const auto albums = awaiting->albums();
    for (const auto& album : albums) {
        album->baseFolder = m_selectedFolder;
        for (const auto& t : album->tracks) {
            if (m_analytics)
                m_analytics->trackDownloadStep(t->selectedFormat.value_or(QString()), t->quality(),
                                               t->trackId, t->isrc.value_or(QString()),
                                               QStringLiteral("Add2Queue"), QStringLiteral("Ready"));
        }
    }
    m_downloads->downloadQueue()->append(albums);
    awaiting->clear();
    m_downloads->refreshListCount();
    // The appended rows were announced by their insertion and the rows before them did not
    // change: announcing every row would also mark every album of a long history for a new
    // serialisation. The queue is on disk before anything acts on it; the overlay that owns this
    // editor closes as the awaiting queue empties, so what follows the save must not need it.
    auto downloads = m_downloads;
    auto user = m_user;
    co_await downloads->saveHistory();
    user->showAddedToQueue(count);
    if (downloads->inProgressCount() > 0)
        co_await downloads->downloadProducts();
}
