#pragma once

#include "base/http/network_access.h"
#include "base/logging/clock.h"
#include "base/logging/logger.h"
#include "services/crash_reporting/crash_dsn.h"
#include "services/crash_reporting/fatal_report.h"

#include <QCoroTask>
#include <QStringList>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>

// A small crash-reporting client speaking the envelope protocol: each event is POSTed at once
// to the project's envelope address as
//
//   {"event_id": ..., "sent_at": ...}\n{"type": "event", "length": N}\n<event JSON>\n
//
// with the project key in the auth header. Log records of INFO and above become breadcrumbs
// and events; HTTP exchanges leave breadcrumbs and answers of 500 to 599 become error
// events. What leaves the machine is kept free of secrets and of the user: no bodies, no
// query strings, no user, no host name or address, and messages pass scrubSecrets().
class CrashReporter : public LogSink, public HttpObserver, public std::enable_shared_from_this<CrashReporter>
{
public:
    static constexpr int kMaxBreadcrumbs = 100;

    explicit CrashReporter(CrashDsn dsn, const Clock& clock = Clock::system());
    ~CrashReporter() override;

    // Starts receiving log records and HTTP exchanges; detach() stops it.
    void attach();
    void detach();

    void publish(const LogRecord& record) override;
    void httpFinished(const QString& method, const QUrl& url, int status) override;

    void addBreadcrumb(nlohmann::ordered_json crumb);
    // Sends the event at once, with the breadcrumbs so far; nothing waits for it.
    void captureEvent(nlohmann::ordered_json event);

    // Sends the reports that crashed runs left in `folder`; a report is deleted once the
    // service has answered it for good (2xx, or a refusal other than 429).
    QCoro::Task<> sendPendingReports(QString folder);

    // Waits, running the event loop, until no event is in flight or `timeoutMs` passed.
    void flush(int timeoutMs);
    int inFlight() const { return m_inFlight; }

    // Texts to remove from everything sent, besides the built-in rules.
    QStringList knownSecrets();

    // The event of a fatal report, as it is sent.
    nlohmann::ordered_json fatalEvent(const FatalReport& report);

private:
    nlohmann::ordered_json newEvent(const char* level, qint64 timeMicros);
    QByteArray envelope(const nlohmann::ordered_json& event) const;
    QCoro::Task<int> send(QByteArray envelope);
    void publishOnThisThread(const LogRecord& record);

    CrashDsn m_dsn;
    const Clock& m_clock;
    std::deque<nlohmann::ordered_json> m_breadcrumbs;
    QStringList m_seenTokens;
    int m_inFlight = 0;
    qint64 m_blockedUntilMillis = 0;
    bool m_attached = false;
};
