/*
 * Holds a queue of shared album objects as a flat list and turns each change of it into the
 * notification Qt views expect. Rows are looked up by object or by id with a linear search, and
 * the edits are bracketed by the matching begin and end calls. Album fields are read straight from
 * the objects, while progress figures are asked of a separate source at the moment a view wants
 * them. That source's signals come back as dataChanged with progress roles only, which lets
 * touchesAlbum() tell them from edits of the album. The albums must not be null, since lookups and
 * data() dereference them unchecked.
 */
#include "services/download/album_list_model.h"

#include "model/product_state.h"

#include <QHash>
#include <algorithm>

int AlbumListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant AlbumListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const AlbumModel& a = *m_albums[size_t(index.row())];
    // An absent value becomes an invalid QVariant, which stays distinct from an empty string.
    auto text = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return a.title;
    case IdRole:
        return a.id;
    case ZavroIdRole:
        return a.zavroId;
    case ArtistRole:
        return text(a.artist);
    case CoverRole:
        return text(a.cover);
    case StateRole:
        return productStateName(a.currentState);
    case FormatRole:
        return text(a.format);
    case QualityRole:
        return a.quality();
    case SizeRole:
        return text(a.size);
    case TrackCountRole:
        return int(a.tracks.size());
    case CdCountRole:
        return a.cdCount;
    case OutputFolderRole:
        return text(a.outputFolder);
    case IsExpandedRole:
        return a.isExpanded;
    case BytesDoneRole:
    case BytesTotalRole:
    case ProgressRole:
    case SpeedRole:
    case TimeLeftRole: {
        // One reading serves the five roles; without a source they show default figures. The inner
        // default stands for TimeLeftRole, so a role added to this group needs its own case there.
        const ProgressFigures f = m_progress ? m_progress->album(a) : ProgressFigures();
        switch (role) {
        case BytesDoneRole:
            return f.bytesDone;
        case BytesTotalRole:
            return f.bytesTotal;
        case ProgressRole:
            return f.progress;
        case SpeedRole:
            return f.bytesPerSecond;
        default:
            return f.secondsLeft;
        }
    }
    case TrackProgressRole:
        return m_progress ? m_progress->trackMap(a) : QVariantMap();
    case AudioVerifiedRole:
        // all_of is true for an empty range, so an album without tracks has to be ruled out first.
        return !a.tracks.empty() &&
               std::all_of(a.tracks.begin(), a.tracks.end(), [](const auto& t) { return t->audioVerified; });
    }
    return {};
}

QHash<int, QByteArray> AlbumListModel::roleNames() const
{
    // This map replaces the base class's names, so delegates reach the title as "title" and not as
    // "display".
    return {{IdRole, "albumId"},
            {ZavroIdRole, "zavroId"},
            {TitleRole, "title"},
            {ArtistRole, "artist"},
            {CoverRole, "cover"},
            {StateRole, "state"},
            {FormatRole, "format"},
            {QualityRole, "quality"},
            {SizeRole, "size"},
            {TrackCountRole, "trackCount"},
            {CdCountRole, "cdCount"},
            {OutputFolderRole, "outputFolder"},
            {IsExpandedRole, "isExpanded"},
            {BytesDoneRole, "bytesDone"},
            {BytesTotalRole, "bytesTotal"},
            {ProgressRole, "progress"},
            {SpeedRole, "bytesPerSecond"},
            {TimeLeftRole, "secondsLeft"},
            {TrackProgressRole, "trackProgress"},
            {AudioVerifiedRole, "audioVerified"}};
}

void AlbumListModel::setProgressSource(const DownloadProgress* progress)
{
    // The old source is cut off first, or its signals would still be announced here; setting the
    // same source again also leaves just one connection. The source is not owned: pass null before
    // it is destroyed.
    if (m_progress)
        disconnect(m_progress, nullptr, this, nullptr);
    m_progress = progress;
    if (m_progress)
        connect(m_progress, &DownloadProgress::albumProgressChanged, this, &AlbumListModel::progressChanged);
}

void AlbumListModel::progressChanged(const AlbumModel* album, DownloadProgress::Changes changes)
{
    // An album that is not in this list is ignored.
    const int row = indexOf(album);
    if (row < 0)
        return;
    // Qt reads an empty role list as "everything changed", so a new kind of change needs its own
    // line here to be announced as progress only.
    QList<int> roles;
    if (changes & DownloadProgress::BytesChanged)
        roles << BytesDoneRole << BytesTotalRole;
    if (changes & DownloadProgress::ProgressChanged)
        roles << ProgressRole;
    if (changes & DownloadProgress::SpeedChanged)
        roles << SpeedRole;
    if (changes & DownloadProgress::TimeLeftChanged)
        roles << TimeLeftRole;
    if (changes & DownloadProgress::TracksChanged)
        roles << TrackProgressRole;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

bool AlbumListModel::touchesAlbum(const QList<int>& roles)
{
    // No roles means that any of them may have changed, the album's own included.
    if (roles.isEmpty())
        return true;
    // Relies on the enum's order: the progress roles must stay together from BytesDoneRole to
    // TrackProgressRole. {SpeedRole, TimeLeftRole} gives false, {SpeedRole, StateRole} gives true,
    // and AudioVerifiedRole, placed after the range, counts as the album's.
    return std::any_of(roles.begin(), roles.end(),
                       [](int role) { return role < BytesDoneRole || role > TrackProgressRole; });
}

int AlbumListModel::indexOfId(const QString& id) const
{
    for (size_t i = 0; i < m_albums.size(); ++i) {
        if (m_albums[i]->id == id)
            return int(i);
    }
    return -1;
}

int AlbumListModel::indexOf(const AlbumModel* album) const
{
    for (size_t i = 0; i < m_albums.size(); ++i) {
        // Compares identity, not id, so two rows with the same id stay distinct.
        if (m_albums[i].get() == album)
            return int(i);
    }
    return -1;
}

std::shared_ptr<AlbumModel> AlbumListModel::findById(const QString& id) const
{
    const int row = indexOfId(id);
    return row < 0 ? nullptr : m_albums[size_t(row)];
}

void AlbumListModel::append(std::vector<std::shared_ptr<AlbumModel>> albums)
{
    if (albums.empty())
        return;
    // The last row is inclusive: two albums added to three rows are announced as rows 3 to 4. An
    // empty list would put the last row before the first, hence the early return.
    beginInsertRows({}, count(), count() + int(albums.size()) - 1);
    for (auto& a : albums)
        m_albums.push_back(std::move(a));
    endInsertRows();
    Q_EMIT countChanged();
}

void AlbumListModel::prepend(std::vector<std::shared_ptr<AlbumModel>> albums)
{
    if (albums.empty())
        return;
    beginInsertRows({}, 0, int(albums.size()) - 1);
    m_albums.insert(m_albums.begin(), std::make_move_iterator(albums.begin()),
                    std::make_move_iterator(albums.end()));
    endInsertRows();
    Q_EMIT countChanged();
}

void AlbumListModel::removeAt(int row)
{
    // Also turns the -1 of a failed search into a no-op, which remove() relies on.
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_albums.erase(m_albums.begin() + row);
    endRemoveRows();
    Q_EMIT countChanged();
}

bool AlbumListModel::remove(const AlbumModel* album)
{
    const int row = indexOf(album);
    removeAt(row);
    return row >= 0;
}

void AlbumListModel::removeIf(const std::function<bool(const AlbumModel&)>& predicate)
{
    // Goes from the end, so a removal shifts only rows already tested. Each removal is announced
    // on its own, with its own countChanged.
    for (int row = count() - 1; row >= 0; --row) {
        if (predicate(*m_albums[size_t(row)]))
            removeAt(row);
    }
}

void AlbumListModel::clear()
{
    if (m_albums.empty())
        return;
    beginResetModel();
    m_albums.clear();
    endResetModel();
    Q_EMIT countChanged();
}

bool AlbumListModel::refreshAlbum(const std::shared_ptr<AlbumModel>& album)
{
    // The same purchase taken in twice gives two rows of one id: the album's own row is the one
    // that changed, and the other row's album must stay in the queue.
    int row = indexOf(album.get());
    // Another object with the same id, such as a rebuilt album, takes the place of the stored one.
    if (row < 0)
        row = indexOfId(album->id);
    if (row < 0)
        return false;
    m_albums[size_t(row)] = album;
    const QModelIndex i = index(row);
    // Sent without roles, so touchesAlbum() takes it as a change of the album itself.
    Q_EMIT dataChanged(i, i);
    return true;
}

void AlbumListModel::refreshAll()
{
    // An empty list has no valid first or last index to announce.
    if (!m_albums.empty())
        Q_EMIT dataChanged(index(0), index(count() - 1));
}

void AlbumListModel::setOrder(std::vector<std::shared_ptr<AlbumModel>> albums)
{
    // A new order of the same albums moves rows: views keep their delegates and persistent
    // indexes follow their album. Anything else replaces the rows.
    QHash<const AlbumModel*, int> newRows;
    // An album listed twice takes one key: [A, A, B] gives two keys for three rows, which fails
    // the size test below and leads to a reset.
    for (size_t row = 0; row < albums.size(); ++row)
        newRows.insert(albums[row].get(), int(row));
    bool sameAlbums = albums.size() == m_albums.size() && newRows.size() == int(albums.size());
    for (size_t row = 0; sameAlbums && row < m_albums.size(); ++row)
        sameAlbums = newRows.contains(m_albums[row].get());
    if (!sameAlbums) {
        beginResetModel();
        m_albums = std::move(albums);
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    // Views may create persistent indexes in answer to this signal, so the list of them is read
    // only afterwards.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // m_albums still has the old order here, so an index's row leads to its album and that to its
    // new row. Going from [A, B, C] to [C, A, B], an index on row 0 holds A and moves to row 1.
    for (const QModelIndex& i : before)
        after.append(index(newRows.value(m_albums[size_t(i.row())].get()), i.column()));
    m_albums = std::move(albums);
    // The indexes must be moved before layoutChanged, when views start using them again. The count
    // is the same, so countChanged is not sent.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
