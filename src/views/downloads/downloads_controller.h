#pragma once

#include "views/common/base_controller.h"

#include <QAbstractItemModel>
#include <QTimer>
#include <QVariantList>

class DownloadProgress;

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
    // The limit the selector shows: the saved one when the page is entered, then the user's
    // choice (which the engine takes at once and the settings do not keep).
    Q_PROPERTY(int concurrentDownloads READ concurrentDownloads NOTIFY concurrentDownloadsChanged)
    Q_PROPERTY(bool isPressLocked READ isPressLocked NOTIFY isPressLockedChanged)
    Q_PROPERTY(int albumCount READ albumCount NOTIFY countsChanged)
    // 1 ascending by title, -1 descending, 0 the queue's own order.
    Q_PROPERTY(int titleSort READ titleSort NOTIFY titleSortChanged)
    // The whole queue's bytes (0 total: unknown), share done, speed and time left (-1: unknown).
    Q_PROPERTY(double queueBytesTotal READ queueBytesTotal NOTIFY queueProgressChanged)
    Q_PROPERTY(double queueProgress READ queueProgress NOTIFY queueProgressChanged)
    Q_PROPERTY(double queueBytesPerSecond READ queueBytesPerSecond NOTIFY queueProgressChanged)
    Q_PROPERTY(double queueSecondsLeft READ queueSecondsLeft NOTIFY queueProgressChanged)
    // The albums of the run the figures above are about, and those of them done.
    Q_PROPERTY(int runAlbums READ runAlbums NOTIFY queueProgressChanged)
    Q_PROPERTY(int runAlbumsDone READ runAlbumsDone NOTIFY queueProgressChanged)
    // Grows with every change of the queue's albums, so lines read through itemsOf() refresh.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The stored history is still being read: an empty queue is not yet known to be empty.
    Q_PROPERTY(bool historyLoading READ historyLoading NOTIFY historyLoadingChanged)
public:
    explicit DownloadsController(QObject* parent = nullptr);

    QAbstractItemModel* albums() const;
    int queuedCount() const;
    int inProgressCount() const;
    int finishedCount() const;
    bool downloadsPaused() const;
    int concurrentDownloads() const { return m_concurrentDownloads; }
    bool isPressLocked() const { return m_pressLock.isActive(); }
    int albumCount() const;
    int titleSort() const;
    double queueBytesTotal() const;
    double queueProgress() const;
    double queueBytesPerSecond() const;
    double queueSecondsLeft() const;
    int runAlbums() const;
    int runAlbumsDone() const;
    int revision() const { return m_revision; }
    bool historyLoading() const;

    // The main button: resume while paused, else pause while something runs, else start what
    // is queued. Presses within a second of the last one are ignored.
    Q_INVOKABLE void pressDownloadButton();
    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void sortByTitle();
    Q_INVOKABLE void clearFinished();
    // Asks first; clears only on the user's yes.
    Q_INVOKABLE void clearQueue();
    Q_INVOKABLE void retryAlbum(const QString& id);
    Q_INVOKABLE void updateSimultaneousDownloads(int n);
    // Shows a finished album's folder in the system's file manager.
    Q_INVOKABLE void openFolder(const QString& albumId);
    Q_INVOKABLE void setExpanded(const QString& albumId, bool expanded);
    // The lines under an album's row (every disc, tracks with their states).
    Q_INVOKABLE QVariantList itemsOf(const QString& albumId) const;

    // Figures as the screen writes them.
    // A stored size in bytes as "12.5 MB"; "-" while unknown.
    Q_INVOKABLE QString sizeText(const QString& bytes) const;
    Q_INVOKABLE QString doneOfTotalText(qint64 done, qint64 total) const;
    Q_INVOKABLE QString speedText(double bytesPerSecond) const;
    Q_INVOKABLE QString timeLeftText(qint64 seconds) const;

Q_SIGNALS:
    void countsChanged();
    void titleSortChanged();
    void concurrentDownloadsChanged();
    void isPressLockedChanged();
    void revisionChanged();
    void queueProgressChanged();
    void historyLoadingChanged();

private:
    QCoro::Task<> confirmAndClear();
    DownloadProgress* progress() const;
    void readSavedLimit();
    int m_concurrentDownloads = 2;
    int m_revision = 0;
    QTimer m_pressLock;
};
