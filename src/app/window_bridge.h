/*
 * Sits between the QML screens and the C++ services: screens call in through invokables, and the
 * bridge reports back through properties and signals. Requests and answers travel as signal pairs,
 * dialogRequested with dialogAnswered and folderRequested with folderAnswered, so a coroutine can
 * wait without blocking the event loop. The awaiting controller is made when first needed, from
 * the service given to attach.
 */
#pragma once

#include "services/download/download_service.h"
#include "services/download/user_interaction.h"
#include "services/update/update_prompt.h"
#include "views/awaiting/awaiting_controller.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWindow>

// What the window's screens call: the pipeline's operations as plain invokables, and the
// dialogs the pipeline asks for, answered by QML.
class WindowBridge : public QObject, public UserInteraction, public UpdatePrompt
{
    Q_OBJECT
    Q_PROPERTY(QStringList formats READ formats CONSTANT)
    Q_PROPERTY(int menuIndex READ menuIndex NOTIFY menuIndexChanged)
    Q_PROPERTY(QObject* awaiting READ awaiting NOTIFY awaitingChanged)
public:
    explicit WindowBridge(QObject* parent = nullptr);

    void attach(std::shared_ptr<DownloadService> downloads);
    void setWindow(QWindow* window) { m_window = window; }

    QStringList formats() const;
    int menuIndex() const { return m_menuIndex; }
    // Null until ensureAwaiting has run, so bindings must cope with null first. The bridge keeps
    // ownership of the object.
    QObject* awaiting() const { return m_awaiting.get(); }

    // Main window.
    Q_INVOKABLE void menuChanged(int index);
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void maximize();
    Q_INVOKABLE void closeWindow();
    Q_INVOKABLE void startMove();
    // Downloads screen.
    Q_INVOKABLE void startDownloads();
    Q_INVOKABLE void pauseDownloads();
    Q_INVOKABLE void resumeDownloads();
    Q_INVOKABLE void clearFinished();
    Q_INVOKABLE void clearQueued();
    Q_INVOKABLE void retryAlbum(const QString& id);
    Q_INVOKABLE void setConcurrentDownloads(int n);
    Q_INVOKABLE void openFolder(const QString& path);
    // Awaiting screen.
    Q_INVOKABLE void setAlbumFormat(int row, const QString& format);
    Q_INVOKABLE void removeAwaitingAlbum(int row);
    Q_INVOKABLE void selectFolder();
    Q_INVOKABLE void addToQueue();
    Q_INVOKABLE void clearAwaiting();
    // Answers of the dialogs.
    Q_INVOKABLE void dialogClosed(bool ok);
    Q_INVOKABLE void folderPicked(const QString& folder);

    QCoro::Task<bool> showDownloadingError() override;
    QCoro::Task<bool> showFolderNotWritableError() override;
    QCoro::Task<bool> showConnectionError();
    void showNotEnoughDiskSpace(const QString& albumTitle) override;
    void showAddedToQueue(int count) override;
    QCoro::Task<std::optional<QString>> pickFolder() override;
    // Index 0 is the downloads page; when it is already current, menuChanged emits nothing.
    void showDownloadsPage() override { menuChanged(0); }

    QCoro::Task<bool> ask() override;
    // Closes the update dialog (UpdatePrompt); the window's own close is close().
    void close() override;

Q_SIGNALS:
    void menuIndexChanged();
    void awaitingChanged();
    // question is true for the update prompt from ask and false for the plain messages.
    void dialogRequested(const QString& title, const QString& text, bool question);
    void folderRequested();
    void toast(const QString& text);
    void dialogAnswered(bool ok);
    void folderAnswered(const QString& folder);
    void updateDialogClosed();

private:
    // Takes its strings by value: the coroutine keeps its own copies, where references could
    // outlive the caller's temporaries.
    QCoro::Task<bool> showDialog(QString title, QString text, bool question);
    void ensureAwaiting();
    std::shared_ptr<DownloadService> m_downloads;
    // Declared after m_downloads, so it is destroyed before the bridge lets go of its share of the
    // service.
    std::unique_ptr<AwaitingController> m_awaiting;
    // Not owned; it becomes null when the window is destroyed, which the window calls check for.
    QPointer<QWindow> m_window;
    int m_menuIndex = 0;
};
