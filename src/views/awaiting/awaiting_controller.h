#pragma once

#include "services/download/awaiting_editor.h"
#include "views/common/base_controller.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QVariantList>

// The awaiting screen's controller: the albums just taken in, by row, and what the user does
// with them before they go to the download queue.
class AwaitingController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* albums READ albums CONSTANT)
    Q_PROPERTY(QStringList formats READ formats CONSTANT)
    Q_PROPERTY(QString selectedFolder READ selectedFolder NOTIFY selectedFolderChanged)
    Q_PROPERTY(QString selectedFormat READ selectedFormat NOTIFY selectedFormatChanged)
    Q_PROPERTY(bool isFirstLaunch READ isFirstLaunch NOTIFY isFirstLaunchChanged)
    // Header lines ({text, value, isHeader}) and formats, in the order the drop-down shows them.
    Q_PROPERTY(QVariantList formatChoices READ formatChoices CONSTANT)
    // Grows with every change of the waiting albums, so lines read through itemsOf() refresh.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    explicit AwaitingController(QObject* parent = nullptr);

    QAbstractItemModel* albums() const;
    QStringList formats() const;
    QString selectedFolder() const { return m_editor->selectedFolder(); }
    QString selectedFormat() const { return m_editor->selectedFormat(); }
    bool isFirstLaunch() const { return m_editor->isFirstLaunch(); }
    QVariantList formatChoices() const;
    int revision() const { return m_revision; }

    // The lines under an album's row (see albumSections); empty for an unknown id.
    Q_INVOKABLE QVariantList itemsOf(const QString& albumId) const;
    Q_INVOKABLE void removeTrack(const QString& albumId, const QString& trackId);
    Q_INVOKABLE void removeCd(const QString& albumId, int disc);
    Q_INVOKABLE void removeGoodie(const QString& albumId, int goodieIndex);

    Q_INVOKABLE void setAlbumFormat(int row, const QString& format);
    Q_INVOKABLE void removeAlbum(int row);
    Q_INVOKABLE void selectFolder();
    Q_INVOKABLE void addToQueue();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void applyFormatToAll(const QString& format);
    // Closes the screen, dropping the waiting albums: after asking first when `always` or when
    // more than one album would be lost.
    Q_INVOKABLE void requestClose(bool always);

Q_SIGNALS:
    void selectedFolderChanged();
    void selectedFormatChanged();
    void isFirstLaunchChanged();
    void revisionChanged();

private:
    QCoro::Task<> confirmAndClear(bool always);
    std::shared_ptr<AlbumModel> albumAt(int row) const;
    std::shared_ptr<AlbumModel> albumById(const QString& id) const;
    AwaitingEditor* m_editor;
    int m_revision = 0;
};
