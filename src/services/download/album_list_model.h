#pragma once

#include "model/album_model.h"

#include "services/download/download_progress.h"

#include <QAbstractListModel>
#include <functional>
#include <memory>
#include <vector>

// A queue of albums as a list model: an album's change is dataChanged for its row, and rows
// come and go with insert and remove notifications, so a view can animate them.
class AlbumListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ZavroIdRole,
        TitleRole,
        ArtistRole,
        CoverRole,
        StateRole,
        FormatRole,
        QualityRole,
        SizeRole,
        TrackCountRole,
        CdCountRole,
        OutputFolderRole,
        IsExpandedRole,
        // Download progress of the album's tracks (DownloadProgress): bytes, 0-1, bytes per
        // second, seconds (-1 unknown), and a map track id -> the same figures of each track.
        BytesDoneRole,
        BytesTotalRole,
        ProgressRole,
        SpeedRole,
        TimeLeftRole,
        TrackProgressRole,
        // Every track's audio was verified.
        AudioVerifiedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_albums.size()); }
    bool isEmpty() const { return m_albums.empty(); }
    const std::vector<std::shared_ptr<AlbumModel>>& albums() const { return m_albums; }
    std::shared_ptr<AlbumModel> at(int row) const { return m_albums.at(size_t(row)); }

    // Row of the first album with this id, or -1.
    int indexOfId(const QString& id) const;
    int indexOf(const AlbumModel* album) const;
    std::shared_ptr<AlbumModel> findById(const QString& id) const;

    void append(std::vector<std::shared_ptr<AlbumModel>> albums);
    // Before every row: the history, which is older than anything queued while it was read.
    void prepend(std::vector<std::shared_ptr<AlbumModel>> albums);
    void removeAt(int row);
    bool remove(const AlbumModel* album);
    void removeIf(const std::function<bool(const AlbumModel&)>& predicate);
    void clear();
    // Puts the album back at the row of the album with its id and announces the row as changed.
    bool refreshAlbum(const std::shared_ptr<AlbumModel>& album);
    // Announces every row as changed (after edits to several albums).
    void refreshAll();
    // The same albums in a new order move their rows; other albums replace the rows.
    void setOrder(std::vector<std::shared_ptr<AlbumModel>> albums);

    // Where the progress roles come from; their changes become dataChanged of the album's row
    // with only the roles that changed.
    void setProgressSource(const DownloadProgress* progress);
    // Whether a dataChanged with these roles may stand for a change of the album itself: the
    // progress roles are figures of the running transfers, which the album does not hold.
    static bool touchesAlbum(const QList<int>& roles);

Q_SIGNALS:
    void countChanged();

private:
    void progressChanged(const AlbumModel* album, DownloadProgress::Changes changes);

    const DownloadProgress* m_progress = nullptr;
    std::vector<std::shared_ptr<AlbumModel>> m_albums;
};
