#pragma once

#include "views/settings/settings_controller.h"

#include <QVariantList>

// The download section: the default format, the storage folder, covers, goodies and loudness tags.
class SettingsDownloadController : public SettingsController
{
    Q_OBJECT
    QML_ELEMENT
    // No format chosen yet: the drop-down asks for one instead of naming one.
    Q_PROPERTY(bool firstLaunch READ firstLaunch NOTIFY firstLaunchChanged)
    Q_PROPERTY(QString formatChoice READ formatChoice NOTIFY formatChoiceChanged)
    Q_PROPERTY(QString storageFolder READ storageFolder NOTIFY storageFolderChanged)
    Q_PROPERTY(bool loudnessTags READ loudnessTags NOTIFY loudnessTagsChanged)
    // Header lines and formats ({text, value, isHeader}) in the order the drop-down shows them.
    Q_PROPERTY(QVariantList formatItems READ formatItems CONSTANT)
public:
    explicit SettingsDownloadController(QObject* parent = nullptr);

    bool firstLaunch() const { return m_firstLaunch; }
    QString formatChoice() const { return m_formatChoice; }
    QString storageFolder() const { return m_storageFolder; }
    bool loudnessTags() const { return m_loudnessTags; }
    QVariantList formatItems() const;

    Q_INVOKABLE void selectedFormatChanged(const QString& name);
    Q_INVOKABLE void selectDownloadFolder();
    Q_INVOKABLE void dlCoverChanged(bool value);
    Q_INVOKABLE void dlGoodiesChanged(bool value);
    Q_INVOKABLE void dlLoudnessTagsChanged(bool value);

Q_SIGNALS:
    void firstLaunchChanged();
    void formatChoiceChanged();
    void storageFolderChanged();
    void loudnessTagsChanged();

private:
    QCoro::Task<> pickFolder();
    void setStorageFolder(const QString& folder);

    bool m_firstLaunch = false;
    QString m_formatChoice = QStringLiteral("FLAC");
    QString m_storageFolder;
    bool m_loudnessTags = false;
};
