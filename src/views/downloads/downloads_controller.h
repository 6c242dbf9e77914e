#pragma once

#include "views/common/base_controller.h"

#include <QAbstractItemModel>

// The downloads screen's controller: the download queue, its counters and what the screen's
// buttons do with it.
class DownloadsController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* albums READ albums CONSTANT)
    Q_PROPERTY(int queuedCount READ queuedCount NOTIFY countsChanged)
    Q_PROPERTY(int inProgressCount READ inProgressCount NOTIFY countsChanged)
    Q_PROPERTY(int finishedCount READ finishedCount NOTIFY countsChanged)
    Q_PROPERTY(bool downloadsPaused READ downloadsPaused NOTIFY countsChanged)
    Q_PROPERTY(int concurrentDownloads READ concurrentDownloads NOTIFY countsChanged)
public:
    explicit DownloadsController(QObject* parent = nullptr);

    QAbstractItemModel* albums() const;
    int queuedCount() const;
    int inProgressCount() const;
    int finishedCount() const;
    bool downloadsPaused() const;
    int concurrentDownloads() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void clearFinished();
    // Asks first; clears only on the user's yes.
    Q_INVOKABLE void clearQueue();
    Q_INVOKABLE void retryAlbum(const QString& id);
    Q_INVOKABLE void setConcurrentDownloads(int n);
    Q_INVOKABLE void openFolder(const QString& path);

Q_SIGNALS:
    void countsChanged();

private:
    QCoro::Task<> confirmAndClear();
};
