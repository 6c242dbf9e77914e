/*
 * Queues the dialogs that callers ask for and resumes each caller with its own answer. enqueue()
 * gives a request an id and the front of m_pending is the dialog on show; answer() takes it off
 * and emits answered() with that id, on which answerTo() returns. The folder picker stays outside
 * this queue and uses its own pair of signals. Toasts are only signalled and wait for nothing.
 */
#include "views/common/dialog_service.h"

#include "views/common/view_services.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QQmlEngine>
#include <QUrl>

DialogService::DialogService(QObject* parent) : QObject(parent) {}

DialogService* DialogService::create(QQmlEngine*, QJSEngine*)
{
    auto& services = viewServices();
    if (!services.dialogs)
        services.dialogs = std::make_shared<DialogService>(nullptr);
    // The shared pointer owns the object; without this the QML engine could delete it as well.
    QQmlEngine::setObjectOwnership(services.dialogs.get(), QQmlEngine::CppOwnership);
    return services.dialogs.get();
}

int DialogService::enqueue(Kind kind, QString detail)
{
    const int id = ++m_lastId;
    m_pending.push_back({id, kind, std::move(detail)});
    // Only a request that lands in an empty queue changes the dialog on show; later ones are
    // announced when they reach the front.
    if (m_pending.size() == 1)
        Q_EMIT currentChanged();
    return id;
}

QCoro::Task<QVariant> DialogService::answerTo(int id)
{
    // Each answer wakes every waiting caller. With requests 4 and 5 pending, an answer to 4 also
    // wakes the caller of 5, which sees the wrong id and waits again.
    for (;;) {
        const std::tuple<int, QVariant> reply = co_await qCoro(this, &DialogService::answered);
        if (std::get<0>(reply) == id)
            co_return std::get<1>(reply);
    }
}

// A plain function, not a coroutine: enqueue() has copied the detail before anything suspends, so
// the reference need not outlive the call.
QCoro::Task<QVariant> DialogService::request(Kind kind, const QString& detail)
{
    return answerTo(enqueue(kind, detail));
}

void DialogService::answer(const QVariant& result)
{
    if (m_pending.empty())
        return;
    // Copied, because pop_front() destroys the entry while its id is still needed for the signal.
    const Request head = m_pending.front();
    // "OK" of the update dialog starts the update and leaves the dialog open, so that the
    // user can try again when the update fails.
    const bool staysOpen = head.kind == NewUpdate && result.toBool();
    if (!staysOpen) {
        m_pending.pop_front();
        Q_EMIT currentChanged();
    }
    Q_EMIT answered(head.id, result);
}

void DialogService::folderPicked(const QUrl& folder)
{
    // A cancelled picker's empty address becomes an empty string, which pickFolder() turns into no
    // choice.
    Q_EMIT folderAnswered(folder.isLocalFile() ? folder.toLocalFile() : folder.toString());
}

QCoro::Task<bool> DialogService::showDownloadingError()
{
    co_await request(DownloadingError);
    co_return true;
}

QCoro::Task<bool> DialogService::showDownloadingErrorOrRetry()
{
    const QVariant result = co_await request(DownloadingErrorRetry);
    co_return result.toString() == QLatin1String("retry");
}

QCoro::Task<> DialogService::showFolderNotOpened(QString path)
{
    co_await request(FolderNotOpened, path);
}

QCoro::Task<bool> DialogService::showFolderNotWritableError()
{
    co_await request(FolderNotWritable);
    co_return true;
}

QCoro::Task<bool> DialogService::showConnectionError()
{
    co_await request(ConnectionError);
    co_return true;
}

QCoro::Task<bool> DialogService::showStoreWriteError(QString cause)
{
    // A store that keeps failing must not stack one dialog per cause the user has not closed.
    for (const Request& r : m_pending) {
        // A repeated failure returns at once, without waiting for the user, and its cause is not
        // shown.
        if (r.kind == StoreWriteError)
            co_return true;
    }
    co_await answerTo(enqueue(StoreWriteError, std::move(cause)));
    co_return true;
}

QCoro::Task<std::optional<bool>> DialogService::showClearQueueDialog()
{
    const QVariant result = co_await request(ClearQueue);
    // A dismissal is told apart before toBool(), which would turn it into a plain false.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toBool();
}

QCoro::Task<std::optional<bool>> DialogService::showDiscardAwaitingDialog()
{
    const QVariant result = co_await request(DiscardAwaiting);
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toBool();
}

void DialogService::showNotEnoughDiskSpace(const QString& albumTitle)
{
    Q_EMIT notify(QString(), albumTitle + QStringLiteral(": ") + qtTrId("notenoughdiskspace"));
}

void DialogService::showAddedToQueue(int count)
{
    Q_EMIT notify(qtTrId("toast_albums_added_info"), qtTrId("toast_albums_added", count));
}

QCoro::Task<std::optional<QString>> DialogService::pickFolder(QString startFolder)
{
    // A folder that has gone opens at the nearest one still there.
    QString at = startFolder;
    // Climbs one level at a time: if only /music is left of /music/a/b, it stops at /music. A root
    // is its own parent, so a missing one ends the loop with an empty path.
    while (!at.isEmpty() && !QFileInfo(at).isDir()) {
        const QString up = QFileInfo(at).path();
        at = up == at ? QString() : up;
    }
    Q_EMIT folderRequested(at.isEmpty() ? QUrl() : QUrl::fromLocalFile(QFileInfo(at).absoluteFilePath()));
    const QString folder = co_await qCoro(this, &DialogService::folderAnswered);
    if (folder.isEmpty())
        co_return std::nullopt;
    co_return folder;
}

QCoro::Task<bool> DialogService::ask()
{
    // After OK the update dialog is still at the front, so a new attempt waits on that same
    // request instead of queueing a second dialog.
    const bool open = !m_pending.empty() && m_pending.front().kind == NewUpdate;
    const QVariant result = co_await answerTo(open ? m_pending.front().id : enqueue(NewUpdate));
    co_return result.toBool();
}

void DialogService::close()
{
    // Any other dialog at the front is left alone, so a finished update cannot close a question
    // meant for someone else.
    if (m_pending.empty() || m_pending.front().kind != NewUpdate)
        return;
    m_pending.pop_front();
    Q_EMIT currentChanged();
}
