#pragma once

#include "base/service_registry.h"

#include <QString>

// Usage events. Nothing waits for them and nothing depends on their success.
class AnalyticsService : public Service
{
    Q_OBJECT
public:
    using Service::Service;

    virtual void trackSettings(bool openWithOS, const QString& displayMode, const QString& language,
                               const QString& defaultFormat, const QString& storageLocation,
                               const QString& directoryStructure, const QString& fileStructure,
                               int simultaneousDownload, const QString& bandwidthLimit, bool proxy,
                               bool coverDownload, bool goodiesDownload) = 0;

    virtual void trackDownloadStep(const QString& itemFormat, const QString& itemQuality,
                                   const QString& itemID, const QString& itemISRC, const QString& step,
                                   const QString& stepStatus) = 0;

    // The user's choice to share usage statistics. Until it is told, events wait; off drops
    // what waits and everything after.
    virtual void setSharing(bool /*on*/) {}
};
