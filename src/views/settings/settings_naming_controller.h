#pragma once

#include "views/settings/settings_controller.h"

#include <QStringList>
#include <QVariantList>

// The file naming row: the folder and file templates as the user types them, a preview of
// where a sample album's tracks would go, and the reason a pair cannot be used. A pair is
// stored only when the user is done with a field (Enter, or the focus leaves it) and only
// when it can be used, so a half-typed placeholder never reaches the stored templates.
class SettingsNamingController : public SettingsController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folderTemplate READ folderTemplate NOTIFY templatesChanged)
    Q_PROPERTY(QString fileTemplate READ fileTemplate NOTIFY templatesChanged)
    // {placeholder, labelKey} per field, in the order the chips show them.
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
    // The folder the preview starts from: the chosen storage location.
    Q_PROPERTY(QString baseFolder READ baseFolder WRITE setBaseFolder NOTIFY previewChanged)
    Q_PROPERTY(QStringList preview READ preview NOTIFY previewChanged)
    // Empty when the pair can be used; else the catalog key of the reason, with `problemDetail`
    // (the unknown placeholder or the file two tracks would share) for its %1.
    Q_PROPERTY(QString problemKey READ problemKey NOTIFY previewChanged)
    Q_PROPERTY(QString problemDetail READ problemDetail NOTIFY previewChanged)
    // The field the problem lies in: "folder", "file", or empty when there is none.
    Q_PROPERTY(QString problemField READ problemField NOTIFY previewChanged)
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY templatesChanged)
public:
    explicit SettingsNamingController(QObject* parent = nullptr);

    QString folderTemplate() const { return m_folder; }
    QString fileTemplate() const { return m_file; }
    QVariantList fields() const;
    QString baseFolder() const { return m_base; }
    void setBaseFolder(const QString& folder);
    QStringList preview() const { return m_preview; }
    QString problemKey() const { return m_problemKey; }
    QString problemDetail() const { return m_problemDetail; }
    QString problemField() const { return m_problemField; }
    bool isDefault() const;

    // Called as the user types: refreshes the preview and the problem, stores nothing.
    Q_INVOKABLE void edit(const QString& folderTemplate, const QString& fileTemplate);
    // Called when the user is done with a field: stores the pair if it can be used and differs
    // from the stored one.
    Q_INVOKABLE void commit();
    Q_INVOKABLE void restoreDefaults();

Q_SIGNALS:
    void templatesChanged();
    void previewChanged();

private:
    void refresh();

    QString m_folder;
    QString m_file;
    // The pair as last stored, as shown.
    QString m_storedFolder;
    QString m_storedFile;
    // The field typed in last: a pair that repeats a file is that field's doing.
    QString m_lastEdited = QStringLiteral("file");
    QString m_problemField;
    QString m_base;
    QStringList m_preview;
    QString m_problemKey;
    QString m_problemDetail;
};
