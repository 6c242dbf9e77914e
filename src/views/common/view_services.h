#pragma once

#include "ffmpeg/ffmpeg_configurator.h"
#include "services/analytics/analytics_service.h"
#include "services/database/database_service.h"
#include "services/download/download_service.h"
#include "services/startup/startup_service.h"
#include "services/update/update_checker.h"

#include <memory>

class DialogService;

// What the screens' controllers work with. The application fills it before the window is
// loaded; controllers made by QML take their services from here, tests put fakes in.
struct ViewServices
{
    std::shared_ptr<DownloadService> downloads;
    std::shared_ptr<DatabaseService> database;
    std::shared_ptr<AnalyticsService> analytics;
    std::shared_ptr<StartupService> startup;
    std::shared_ptr<UpdateChecker> updates;     // none: no update offer
    std::shared_ptr<FFMpegConfigurator> ffmpeg; // none: no ffmpeg check
    std::shared_ptr<DialogService> dialogs;
};

ViewServices& viewServices();
