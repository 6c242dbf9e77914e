#pragma once

#include "services/download/awaiting_editor.h"
#include "views/common/base_controller.h"

#include <QAbstractItemModel>
#include <QStringList>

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
public:
    explicit AwaitingController(QObject* parent = nullptr);

    QAbstractItemModel* albums() const;
    QStringList formats() const;
    QString selectedFolder() const { return m_editor->selectedFolder(); }
    QString selectedFormat() const { return m_editor->selectedFormat(); }
    bool isFirstLaunch() const { return m_editor->isFirstLaunch(); }

    Q_INVOKABLE void setAlbumFormat(int row, const QString& format);
    Q_INVOKABLE void removeAlbum(int row);
    Q_INVOKABLE void selectFolder();
    Q_INVOKABLE void addToQueue();
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void selectedFolderChanged();
    void selectedFormatChanged();
    void isFirstLaunchChanged();

private:
    std::shared_ptr<AlbumModel> albumAt(int row) const;
    AwaitingEditor* m_editor;
};
