#pragma once

#include "services/download/user_interaction.h"
#include "services/update/update_prompt.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The window's dialogs, as the pipeline and the screens ask for them. A request waits until
// the window's dialog host shows the dialog and the user answers it; requests made while a
// dialog is open wait their turn, so no answer reaches the wrong caller.
class DialogService : public QObject, public UserInteraction, public UpdatePrompt
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The dialog to show now, or None.
    Q_PROPERTY(Kind current READ current NOTIFY currentChanged)
    // What the current dialog is about, where it names something (a folder's path, the cause of
    // the store's failure).
    Q_PROPERTY(QString detail READ detail NOTIFY currentChanged)
public:
    enum Kind {
        None,
        DownloadingError,
        FolderNotWritable,
        ConnectionError,
        ClearQueue,
        NewUpdate,
        FolderNotOpened,
        DownloadingErrorRetry,
        StoreWriteError,
        DiscardAwaiting
    };
    Q_ENUM(Kind)

    // No default constructor: QML would make its own instance instead of calling create().
    explicit DialogService(QObject* parent);
    // The instance the application made (see viewServices()); QML never owns it.
    static DialogService* create(QQmlEngine* qml, QJSEngine* js);

    Kind current() const { return m_pending.empty() ? None : m_pending.front().kind; }
    QString detail() const { return m_pending.empty() ? QString() : m_pending.front().detail; }

    // The dialog host's answer to the current dialog: true or false, or undefined when it
    // was dismissed without a choice.
    Q_INVOKABLE void answer(const QVariant& result);
    // The folder picker's answer; an empty address when it was cancelled.
    Q_INVOKABLE void folderPicked(const QUrl& folder);

    // Closed only by OK; true then.
    QCoro::Task<bool> showDownloadingError() override;
    // The same dialog with "Try again" beside OK; true when the user chose to try again.
    QCoro::Task<bool> showDownloadingErrorOrRetry() override;
    // No file manager showed the folder: its path, for the user to copy. Closed by OK.
    QCoro::Task<> showFolderNotOpened(QString path);
    QCoro::Task<bool> showFolderNotWritableError() override;
    QCoro::Task<bool> showConnectionError();
    // The download queue cannot be saved, for `cause`; one such dialog waits at a time.
    QCoro::Task<bool> showStoreWriteError(QString cause);
    // True to clear, false to keep, none when dismissed by a click beside it or Escape.
    QCoro::Task<std::optional<bool>> showClearQueueDialog();
    // Asks before the albums still waiting for a format are dropped; answers as the above.
    QCoro::Task<std::optional<bool>> showDiscardAwaitingDialog();

    void showNotEnoughDiskSpace(const QString& albumTitle) override;
    void showAddedToQueue(int count) override;
    QCoro::Task<std::optional<QString>> pickFolder(QString startFolder) override;
    void showDownloadsPage() override { Q_EMIT downloadsPageRequested(); }

    QCoro::Task<bool> ask() override;
    void close() override;

Q_SIGNALS:
    void currentChanged();
    // The folder picker, to open at this folder (a local path; empty for the platform's choice).
    void folderRequested(const QUrl& startFolder);
    // A short message at the foot of the window.
    // A toast: an optional title over its text.
    void notify(const QString& title, const QString& text);
    void downloadsPageRequested();
    // Internal: delivers an answer to the request with this id.
    void answered(int id, const QVariant& result);
    void folderAnswered(const QString& folder);

private:
    struct Request
    {
        int id;
        Kind kind;
        QString detail;
    };
    int enqueue(Kind kind, QString detail = {});
    QCoro::Task<QVariant> answerTo(int id);
    QCoro::Task<QVariant> request(Kind kind, const QString& detail = {});

    std::deque<Request> m_pending;
    int m_lastId = 0;
};
