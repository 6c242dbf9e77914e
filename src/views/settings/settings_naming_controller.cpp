#include "views/settings/settings_naming_controller.h"

#include "model/local/settings.h"
#include "model/naming_templates.h"
#include "services/database/settings_actions.h"

namespace {

// The stored templates separate their parts with "|", which naming drops; a user neither
// needs to see nor to type them.
QString shown(QString stored)
{
    // The parameter is a copy, so the stored text stays untouched: "a|b" is shown as "ab".
    return stored.remove(QLatin1Char('|'));
}

} // namespace

SettingsNamingController::SettingsNamingController(QObject* parent) : SettingsController(parent)
{
    const Settings* s = settings();
    m_folder = shown(s ? s->directoryStructure.value_or(Settings::defaultDirectoryStructure)
                       : Settings::defaultDirectoryStructure);
    m_file =
        shown(s ? s->fileStructure.value_or(Settings::defaultFileStructure) : Settings::defaultFileStructure);
    m_storedFolder = m_folder;
    m_storedFile = m_file;
    refresh();
}

QVariantList SettingsNamingController::fields() const
{
    QVariantList items;
    for (const NamingField& f : namingFields())
        items.append(QVariantMap{{QStringLiteral("placeholder"), f.placeholder},
                                 {QStringLiteral("labelKey"), f.labelKey}});
    return items;
}

void SettingsNamingController::setBaseFolder(const QString& folder)
{
    if (m_base == folder)
        return;
    m_base = folder;
    // refresh() also sends previewChanged, the notification that baseFolder relies on.
    refresh();
}

bool SettingsNamingController::isDefault() const
{
    return m_folder == shown(Settings::defaultDirectoryStructure) &&
           m_file == shown(Settings::defaultFileStructure);
}

void SettingsNamingController::edit(const QString& folderTemplate, const QString& fileTemplate)
{
    if (m_folder == folderTemplate && m_file == fileTemplate)
        return;
    if (m_folder != folderTemplate)
        m_lastEdited = QStringLiteral("folder");
    else
        m_lastEdited = QStringLiteral("file");
    m_folder = folderTemplate;
    m_file = fileTemplate;
    Q_EMIT templatesChanged();
    refresh();
}

void SettingsNamingController::commit()
{
    if (!m_problemKey.isEmpty() || (m_folder == m_storedFolder && m_file == m_storedFile))
        return;
    m_storedFolder = m_folder;
    m_storedFile = m_file;
    run(
        [](std::shared_ptr<DatabaseService> db, QString folder, QString file) -> QCoro::Task<> {
            co_await saveNamingTemplates(std::move(db), std::move(folder), std::move(file));
        }(services().database, m_folder, m_file),
        "Saving the naming templates failed");
}

void SettingsNamingController::restoreDefaults()
{
    m_folder = shown(Settings::defaultDirectoryStructure);
    m_file = shown(Settings::defaultFileStructure);
    m_storedFolder = m_folder;
    m_storedFile = m_file;
    Q_EMIT templatesChanged();
    refresh();
    run(restoreDefaultNamingTemplates(services().database), "Restoring the naming templates failed");
}

void SettingsNamingController::refresh()
{
    const NamingCheck check = checkNamingTemplates(m_folder, m_file);
    switch (check.problem) {
    case NamingCheck::Problem::none:
        m_problemKey.clear();
        break;
    case NamingCheck::Problem::unknownPlaceholder:
        m_problemKey = QStringLiteral(QT_TRID_NOOP("settings_naming_unknown_field"));
        break;
    case NamingCheck::Problem::sameFileForTwoTracks:
        m_problemKey = QStringLiteral(QT_TRID_NOOP("settings_naming_same_file"));
        break;
    }
    m_problemDetail = check.detail;
    if (check.problem == NamingCheck::Problem::unknownPlaceholder)
        m_problemField = m_folder.contains(check.detail) ? QStringLiteral("folder") : QStringLiteral("file");
    else if (check.problem == NamingCheck::Problem::sameFileForTwoTracks)
        m_problemField = m_lastEdited;
    else
        m_problemField.clear();
    m_preview = previewNamingTemplates(m_folder, m_file, m_base.isEmpty() ? QStringLiteral("/") : m_base);
    Q_EMIT previewChanged();
}
