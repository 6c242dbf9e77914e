#pragma once

#include "core/ffmpeg/ffmpeg_configurator.h"
#include "services/startup/startup_service.h"
#include "services/update/update_checker.h"
#include "views/common/base_controller.h"

#include <QCoroTask>
#include <functional>
#include <memory>

// Drives the start-up sequence: history and pending token, update offer, ffmpeg, the
// User-Agent text; then the main window (or the headless run) takes over.
class SplashController : public BaseController
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    // updates: none means no update offer (headless runs).
    SplashController(std::shared_ptr<UpdateChecker> updates, std::shared_ptr<FFMpegConfigurator> ffmpeg,
                     QObject* parent = nullptr);

    bool isLoading() const { return m_isLoading; }

    QCoro::Task<> onInit();
    // The whole sequence. Gives false when it could not finish (the caller shows the
    // connection error and ends with exit code 69) or the program is ending for an update.
    QCoro::Task<bool> startupCheck();
    QCoro::Task<> downloadFFMpeg();
    bool endedForUpdate() const { return m_endedForUpdate; }

    // "ZavroDownloader/<version> (<os>, <os version>)"
    static QString buildUserAgent(const QString& version);

Q_SIGNALS:
    void isLoadingChanged();
    // The sequence is over: open "/home".
    void finished(bool ok);

private:
    std::shared_ptr<StartupService> startService();
    std::shared_ptr<UpdateChecker> m_updates;
    std::shared_ptr<FFMpegConfigurator> m_ffmpeg;
    std::shared_ptr<StartupService> m_startService;
    bool m_isLoading = true;
    bool m_endedForUpdate = false;
};
