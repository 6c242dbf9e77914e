#pragma once

#include "ffmpeg/ffmpeg_configurator.h"
#include "services/startup/startup_service.h"
#include "services/update/update_checker.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

// The start-up sequence: history and pending token, update offer, ffmpeg, the User-Agent
// text. The splash screen drives it in a window; the headless run drives it without one.
class StartupSequence : public QObject
{
    Q_OBJECT
public:
    // updates: none means no update offer (headless runs); ffmpeg: none skips the ffmpeg check.
    StartupSequence(std::shared_ptr<StartupService> startup, std::shared_ptr<UpdateChecker> updates,
                    std::shared_ptr<FFMpegConfigurator> ffmpeg, QObject* parent = nullptr);

    // The whole sequence. Gives false when it could not finish (the caller shows the
    // connection error and ends with exit code 69) or the program is ending for an update.
    QCoro::Task<bool> run();
    bool endedForUpdate() const { return m_endedForUpdate; }

    // "ZavroDownloader/<version> (<os>, <os version>)"
    static QString buildUserAgent(const QString& version);

Q_SIGNALS:
    // The ffmpeg archive is being downloaded (total -1 when its size is unknown).
    void ffmpegProgress(qint64 received, qint64 total);

private:
    QCoro::Task<> downloadFFMpeg();
    std::shared_ptr<StartupService> m_startup;
    std::shared_ptr<UpdateChecker> m_updates;
    std::shared_ptr<FFMpegConfigurator> m_ffmpeg;
    bool m_endedForUpdate = false;
};
