#include "views/settings/settings_download_controller.h"

#include "model/local/settings.h"
#include "services/audio_convert/audio_format_categories.h"
#include "views/common/dialog_service.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

SettingsDownloadController::SettingsDownloadController(QObject* parent) : SettingsController(parent)
{
    if (const Settings* s = settings()) {
        m_storageFolder = s->storageLocation.value_or(QString());
        m_firstLaunch = s->isFirstLaunch.value_or(false);
        m_formatChoice = s->defaultAudioFormat.value_or(m_formatChoice);
        m_loudnessTags = s->loudnessTags.value_or(false);
    }
}

QVariantList SettingsDownloadController::formatItems() const
{
    QVariantList lines;
    // Header lines travel in the same list as the formats; isHeader is what lets the view tell
    // them apart.
    for (const auto& choice : audioFormatChoices(AudioFormatCategoryRule::Settings))
        lines.append(QVariantMap{{QStringLiteral("text"), choice.text},
                                 {QStringLiteral("value"), choice.value},
                                 {QStringLiteral("isHeader"), choice.isHeader}});
    return lines;
}

void SettingsDownloadController::selectedFormatChanged(const QString& name)
{
    if (name.isEmpty())
        return;
    Settings* s = settings();
    // Any named choice ends the first-launch state, even one equal to the current format. Picking
    // "FLAC" while "FLAC" is the initial value sends firstLaunchChanged but not
    // formatChoiceChanged, and "FLAC" is still written to the record.
    if (m_firstLaunch) {
        m_firstLaunch = false;
        if (s)
            s->isFirstLaunch = false;
        Q_EMIT firstLaunchChanged();
    }
    if (m_formatChoice != name) {
        m_formatChoice = name;
        Q_EMIT formatChoiceChanged();
    }
    if (s)
        s->defaultAudioFormat = name;
    save();
}

void SettingsDownloadController::selectDownloadFolder()
{
    run(pickFolder(), "Folder choice failed");
}

QCoro::Task<> SettingsDownloadController::pickFolder()
{
    QPointer<SettingsDownloadController> self(this);
    const auto dialogs = services().dialogs;
    std::optional<QString> picked;
    if (dialogs)
        picked = co_await dialogs->pickFolder(m_storageFolder);
    if (!self)
        co_return;
    if (picked && !picked->isEmpty()) {
        setStorageFolder(*picked);
    } else if (!QFileInfo(m_storageFolder).isDir()) {
        // A folder that has gone is not kept just because the user cancelled.
        setStorageFolder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    }
}

void SettingsDownloadController::setStorageFolder(const QString& folder)
{
    if (m_storageFolder != folder) {
        m_storageFolder = folder;
        Q_EMIT storageFolderChanged();
    }
    // Written and saved even when the folder equals the shown one, so a record that lacks the
    // value still gets it.
    if (Settings* s = settings())
        s->storageLocation = folder;
    save();
}

void SettingsDownloadController::dlCoverChanged(bool value)
{
    if (Settings* s = settings())
        s->coverDownload = value;
    // This signals only if the value differs from the base class's copy, while the save below
    // happens either way.
    setCoverAsFile(value);
    save();
}

void SettingsDownloadController::dlGoodiesChanged(bool value)
{
    if (Settings* s = settings())
        s->goodiesDownload = value;
    setGoodiesEnabled(value);
    save();
}

void SettingsDownloadController::dlLoudnessTagsChanged(bool value)
{
    if (Settings* s = settings())
        s->loudnessTags = value;
    if (m_loudnessTags != value) {
        m_loudnessTags = value;
        Q_EMIT loudnessTagsChanged();
    }
    save();
}
