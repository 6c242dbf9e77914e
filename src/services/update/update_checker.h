#pragma once

#include "base/logging/clock.h"
#include "services/update/semantic_version.h"
#include "services/update/update_manifest.h"
#include "services/update/update_prompt.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

// The update check at start: reads the manifest {"version": ..., "installer": ...} from the
// configured update address, and when it names a newer version than the running one asks the
// user; on "OK" the installer is downloaded into a private folder of the data folder, verified
// as the publisher's, run to its end, and the program ends with code 0.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    explicit UpdateChecker(std::shared_ptr<UpdatePrompt> prompt, QObject* parent = nullptr);

    // Never fails: every error of the check is logged and start-up goes on. Returns after the
    // exit hook ran when the update was installed (see hasEndedProgram()).
    QCoro::Task<> checkUpdates();

    // The running program's version; "1.0.0" when the build's version text is unreadable.
    SemanticVersion getAppVersion() const;

    // True once the installer has run and the exit hook was called: start-up must not go on.
    bool hasEndedProgram() const { return m_endedProgram; }

    // For tests and other front ends. Defaults: the build's version, the program's data folder,
    // the system clock, and QCoreApplication::exit.
    void setVersionSource(std::function<QString()> source) { m_versionSource = std::move(source); }
    void setDataFolder(const QString& folder) { m_dataFolder = folder; }
    void setClock(const Clock& clock) { m_clock = &clock; }
    void setExitHook(std::function<void(int)> hook) { m_exitHook = std::move(hook); }

    // Where the installer is written: "update/downloader_update.exe" in the data folder. The
    // system's temporary folder may be shared with other users, who could plant or swap a file
    // there between its check and its start; "update" is made private (0700) before each download.
    QString installerFolder() const;
    QString installerPath() const;

private:
    QCoro::Task<std::optional<UpdateOffer>> readManifest();
    QCoro::Task<bool> installUpdate(UpdateOffer offer);

    std::shared_ptr<UpdatePrompt> m_prompt;
    std::function<QString()> m_versionSource;
    std::function<void(int)> m_exitHook;
    QString m_dataFolder;
    const Clock* m_clock;
    bool m_endedProgram = false;
};
