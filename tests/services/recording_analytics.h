/*
 * Test double for the analytics service: it appends reports to plain string lists in call order,
 * so a test can compare both content and sequence.
 */
#pragma once

#include "services/analytics/analytics_service.h"

#include <QStringList>

// Keeps every event instead of sending it.
class RecordingAnalytics : public AnalyticsService
{
public:
    QStringList settingsEvents; // the language of each settings report
    QStringList steps;          // "step/stepStatus/itemID"

    void trackSettings(bool, const QString&, const QString& language, const QString&, const QString&,
                       const QString&, const QString&, int, const QString&, bool, bool, bool) override
    {
        settingsEvents.append(language);
    }
    void trackDownloadStep(const QString&, const QString&, const QString& itemID, const QString&,
                           const QString& step, const QString& stepStatus) override
    {
        // A failed conversion of track 11 is kept as "Converting/Failed/11"; the other arguments
        // are dropped.
        steps.append(step + QLatin1Char('/') + stepStatus + QLatin1Char('/') + itemID);
    }
};
