#include "views/awaiting/awaiting_controller.h"

#include "base/task_utils.h"
#include "services/audio_convert/audio_format.h"
#include "services/audio_convert/audio_format_categories.h"
#include "views/common/album_sections.h"
#include "views/common/dialog_service.h"

#include <QPointer>

namespace {
// The task is detached, so a caller must not count on the edit being done when this returns.
void run(QCoro::Task<> task, const char* what)
{
    startDetached(std::move(task), QStringLiteral("AwaitingController"), QString::fromLatin1(what));
}
} // namespace

AwaitingController::AwaitingController(QObject* parent)
    : BaseController(parent), m_editor(new AwaitingEditor(services().downloads, services().database,
                                                          services().analytics, services().dialogs, this))
{
    connect(m_editor, &AwaitingEditor::selectedFolderChanged, this,
            &AwaitingController::selectedFolderChanged);
    connect(m_editor, &AwaitingEditor::selectedFormatChanged, this,
            &AwaitingController::selectedFormatChanged);
    connect(m_editor, &AwaitingEditor::isFirstLaunchChanged, this, &AwaitingController::isFirstLaunchChanged);
    if (auto* queue = services().downloads ? services().downloads->awaitingQueue() : nullptr) {
        const auto bump = [this] {
            ++m_revision;
            Q_EMIT revisionChanged();
        };
        connect(queue, &QAbstractItemModel::dataChanged, this, bump);
        connect(queue, &QAbstractItemModel::rowsInserted, this, bump);
        connect(queue, &QAbstractItemModel::rowsRemoved, this, bump);
        connect(queue, &QAbstractItemModel::modelReset, this, bump);
    }
}

QVariantList AwaitingController::formatChoices() const
{
    QVariantList lines;
    // Header lines take up places in the list too, so a position here need not match one in
    // formats().
    for (const auto& choice : audioFormatChoices(AudioFormatCategoryRule::Awaiting))
        lines.append(QVariantMap{{QStringLiteral("text"), choice.text},
                                 {QStringLiteral("value"), choice.value},
                                 {QStringLiteral("isHeader"), choice.isHeader}});
    return lines;
}

std::shared_ptr<AlbumModel> AwaitingController::albumById(const QString& id) const
{
    auto* queue = services().downloads ? services().downloads->awaitingQueue() : nullptr;
    return queue ? queue->findById(id) : nullptr;
}

QVariantList AwaitingController::itemsOf(const QString& albumId) const
{
    const auto album = albumById(albumId);
    return album ? albumSections(*album, {.hideDiscsWithOneTrack = true}) : QVariantList();
}

void AwaitingController::removeTrack(const QString& albumId, const QString& trackId)
{
    const auto album = albumById(albumId);
    if (!album)
        return;
    // Returning right after the call keeps the loop from stepping on through a track list that the
    // removal may have changed.
    for (const auto& track : album->tracks) {
        if (track->trackId == trackId) {
            run(m_editor->removeTrack(album, track), "Track removal failed");
            return;
        }
    }
}

void AwaitingController::removeCd(const QString& albumId, int disc)
{
    if (const auto album = albumById(albumId))
        run(m_editor->removeCd(album, disc), "Disc removal failed");
}

void AwaitingController::removeGoodie(const QString& albumId, int goodieIndex)
{
    const auto album = albumById(albumId);
    // The index counts along album->goodies, as the "index" in a goodie line from albumSections
    // does. With three goodies 0 to 2 pass; after a removal the later ones move down, so older
    // lines no longer match.
    if (album && goodieIndex >= 0 && size_t(goodieIndex) < album->goodies.size())
        m_editor->removeGoodie(album, album->goodies[size_t(goodieIndex)]);
}

QAbstractItemModel* AwaitingController::albums() const
{
    return services().downloads ? services().downloads->awaitingQueue() : nullptr;
}

QStringList AwaitingController::formats() const
{
    QStringList names;
    for (const auto& f : AudioFormat::getAudioFormats())
        names.append(f.name);
    return names;
}

std::shared_ptr<AlbumModel> AwaitingController::albumAt(int row) const
{
    auto* queue = services().downloads ? services().downloads->awaitingQueue() : nullptr;
    if (!queue || row < 0 || row >= queue->count())
        return nullptr;
    return queue->at(row);
}

void AwaitingController::setAlbumFormat(int row, const QString& format)
{
    if (auto album = albumAt(row))
        run(m_editor->updateAlbumFormat(album, format), "Format change failed");
}

void AwaitingController::removeAlbum(int row)
{
    if (auto album = albumAt(row))
        run(m_editor->removeProduct(album), "Removal failed");
}

void AwaitingController::selectFolder()
{
    run(m_editor->selectDownloadFolder(), "Folder choice failed");
}

void AwaitingController::addToQueue()
{
    run(m_editor->addToQueue(), "Add to queue failed");
}

void AwaitingController::clear()
{
    m_editor->clearAwaitingQueue();
}

void AwaitingController::applyFormatToAll(const QString& format)
{
    run(m_editor->applyFormatToAll(format), "Format change failed");
}

void AwaitingController::requestClose(bool always)
{
    run(confirmAndClear(always), "Closing failed");
}

QCoro::Task<> AwaitingController::confirmAndClear(bool always)
{
    QPointer<AwaitingController> self(this);
    auto* queue = services().downloads ? services().downloads->awaitingQueue() : nullptr;
    auto dialogs = services().dialogs;
    if (!queue)
        co_return;
    if (dialogs && (always || queue->count() > 1)) {
        const std::optional<bool> discard = co_await dialogs->showDiscardAwaitingDialog();
        if (!self || !discard.value_or(false))
            co_return;
    }
    m_editor->clearAwaitingQueue();
}
