#include "views/awaiting/awaiting_controller.h"

#include "core/task_utils.h"
#include "services/audio_convert/audio_format.h"
#include "views/common/dialog_service.h"

namespace {
void run(QCoro::Task<> task, const char* what)
{
    startDetached(std::move(task), QStringLiteral("AwaitingController"), QString::fromLatin1(what));
}
} // namespace

AwaitingController::AwaitingController(QObject* parent)
    : BaseController(parent),
      m_editor(new AwaitingEditor(services().downloads, services().database, services().analytics,
                                  services().dialogs, this))
{
    connect(m_editor, &AwaitingEditor::selectedFolderChanged, this, &AwaitingController::selectedFolderChanged);
    connect(m_editor, &AwaitingEditor::selectedFormatChanged, this, &AwaitingController::selectedFormatChanged);
    connect(m_editor, &AwaitingEditor::isFirstLaunchChanged, this, &AwaitingController::isFirstLaunchChanged);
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
