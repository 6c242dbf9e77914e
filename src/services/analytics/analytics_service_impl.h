#pragma once

#include "base/logging/clock.h"
#include "services/analytics/analytics_service.h"

#include <QUrl>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>

// Sends usage events through one bounded queue, one request at a time, each carrying up to
// kMaxBatch events; a failed request is not retried. A full queue drops its oldest events and
// the count is logged, so that a network on which every request fails, slowly, costs no more
// memory or requests than one on which they succeed. Nothing is sent before the user's choice
// to share usage statistics is known, and nothing at all when it is off.
//
// Wire format (the common JSON event-ingestion "track" form):
//
//   POST <analyticsUrl>?ip=0&verbose=1
//   Content-Type: application/json
//   [{"event": "<name>", "properties": {<event properties in their fixed order>,
//                                        "token": "<project token>", "time": <ms since 1970>}}]
//
// "ip=0" asks the service not to derive a location from the sender's address; no user
// identity is sent. With "verbose=1" the service answers {"status": 1} when it took the
// event and {"status": 0, "error": "..."} when it did not; the plain answers "1" and "0"
// are understood too. A failed exchange or a refusal logs "Analytics not sent" with the
// failure's description only, since the request carries the project token. Answers other
// than 200 are dropped silently. With no project token configured nothing is sent.
class AnalyticsServiceImpl : public AnalyticsService
{
    Q_OBJECT
public:
    explicit AnalyticsServiceImpl(const Clock& clock = Clock::system(), QObject* parent = nullptr);

    QCoro::Task<> onInit() override;
    void initAnalytics();

    void trackSettings(bool openWithOS, const QString& displayMode, const QString& language,
                       const QString& defaultFormat, const QString& storageLocation,
                       const QString& directoryStructure, const QString& fileStructure,
                       int simultaneousDownload, const QString& bandwidthLimit, bool proxy,
                       bool coverDownload, bool goodiesDownload) override;

    void trackDownloadStep(const QString& itemFormat, const QString& itemQuality, const QString& itemID,
                           const QString& itemISRC, const QString& step, const QString& stepStatus) override;

    void setSharing(bool on) override;

    static constexpr std::size_t kMaxQueued = 300;
    static constexpr std::size_t kMaxBatch = 50;
    std::size_t queuedCount() const { return m_queue.size(); }
    // Events dropped from a full queue since the start.
    quint64 droppedCount() const { return m_droppedTotal; }

    // The storage folder as sent: the home folder (which names the user) becomes "~".
    static QString anonymisedFolder(const QString& folder, const QString& home);

private:
    void track(const QString& event, nlohmann::ordered_json properties);
    void sendQueued();
    QCoro::Task<> drain();

    const Clock& m_clock;
    std::deque<nlohmann::ordered_json> m_queue;
    std::optional<bool> m_sharing;
    bool m_draining = false;
    quint64 m_droppedSinceLog = 0;
    quint64 m_droppedTotal = 0;
    bool m_initialised = false;
    QString m_appVersion;
    QString m_osVersion;
    QUrl m_endpoint;
    QString m_token;
};
