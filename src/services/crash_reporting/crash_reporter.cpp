/*
 * Turns log records, HTTP results and stored fatal reports into JSON events and posts them to the
 * project's envelope address. Once attached, publish and httpFinished add a breadcrumb and, where
 * it is warranted, pass an event through captureEvent to send; sendPendingReports goes from
 * fatalEvent straight to send. Breadcrumbs, remembered tokens, the hold-back time and the
 * in-flight count are plain members without a lock, so publish moves records to the application's
 * thread first. The object must be owned by a shared_ptr, since it hands out shared and weak
 * pointers to itself.
 */
#include "services/crash_reporting/crash_reporter.h"

#include "base/config/app_config.h"
#include "base/task_utils.h"
#include "platform/platform.h"
#include "services/crash_reporting/secret_scrubber.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <csignal>
#include <cstring>

namespace {

const Logger& reporterLog()
{
    // Its own failures stay below INFO so that they never become events themselves.
    return getLogger(QStringLiteral("CrashReporting"));
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// Compares from the highest threshold down, so a level between two named ones gets the lower one's
// name. This relies on the LogLevel values rising with severity.
const char* levelName(LogLevel level)
{
    const int v = static_cast<int>(level);
    if (v >= static_cast<int>(LogLevel::Shout))
        return "fatal";
    if (v >= static_cast<int>(LogLevel::Severe))
        return "error";
    if (v >= static_cast<int>(LogLevel::Warning))
        return "warning";
    if (v >= static_cast<int>(LogLevel::Info))
        return "info";
    return "debug";
}

double seconds(qint64 micros)
{
    return static_cast<double>(micros) / 1e6;
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
#ifdef SIGBUS
    case SIGBUS:
        return QStringLiteral("SIGBUS");
#endif
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

QString signalDescription(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("Segmentation fault");
    case SIGILL:
        return QStringLiteral("Illegal instruction");
    case SIGFPE:
        return QStringLiteral("Floating-point exception");
    case SIGABRT:
        return QStringLiteral("Aborted");
#ifdef SIGBUS
    case SIGBUS:
        return QStringLiteral("Bus error");
#endif
    default:
        return QStringLiteral("Fatal signal");
    }
}

// "…/bin/prog(symbol+0x1a) [0x55d0c]" as the C library writes a frame. Only the file name
// of the module is kept: its folder may name the user.
nlohmann::ordered_json frameOf(const QString& line)
{
    // For "/opt/bin/prog(main+0x1a) [0x55d0c]" the captures are the module path, "main+0x1a" and
    // the address. The part in parentheses is optional, so a line without it still gives a module
    // and an address.
    static const QRegularExpression syntax(
        QStringLiteral(R"(^(.*?)(?:\((.*?)\))?\s*\[(0x[0-9a-fA-F]+)\]\s*$)"));
    nlohmann::ordered_json frame;
    const auto m = syntax.match(line);
    // A line of another shape stays in the stack as a frame of its own, scrubbed because its
    // content is not known.
    if (!m.hasMatch()) {
        frame["function"] = utf8(scrubSecrets(line));
        return frame;
    }
    frame["instruction_addr"] = utf8(m.captured(3));
    const QString module = QFileInfo(m.captured(1)).fileName();
    if (!module.isEmpty())
        frame["package"] = utf8(module);
    QString symbol = m.captured(2);
    // Cuts the offset: "main+0x1a" becomes "main". A bare "+0x1a" leaves nothing, and the frame
    // then gets no function.
    const qsizetype plus = symbol.lastIndexOf(QLatin1Char('+'));
    if (plus >= 0)
        symbol = symbol.left(plus);
    if (!symbol.isEmpty())
        frame["function"] = utf8(symbol);
    return frame;
}

} // namespace

CrashReporter::CrashReporter(CrashDsn dsn, const Clock& clock) : m_dsn(std::move(dsn)), m_clock(clock) {}

CrashReporter::~CrashReporter() = default;

// A second call does nothing. The HTTP observer is set to a raw pointer, so detach has to run
// before the reporter is destroyed; the destructor could not do it, as shared_from_this no longer
// works there.
void CrashReporter::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    LogHub::instance().addSink(shared_from_this());
    setHttpObserver(this);
}

void CrashReporter::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    LogHub::instance().removeSink(shared_from_this());
    setHttpObserver(nullptr);
}

// Gathers what scrubSecrets must remove from a text. Each call also takes in the tokens now in the
// application state, so a token that is later cleared there is still known.
QStringList CrashReporter::knownSecrets()
{
    // A token handed over by a link may show up in messages long after it was taken in.
    const auto remember = [this](const QString& token) {
        if (token.isEmpty() || m_seenTokens.contains(token))
            return;
        m_seenTokens.append(token);
        // The 51st token pushes out the oldest. One seen again keeps its old place.
        if (m_seenTokens.size() > 50)
            m_seenTokens.removeFirst();
    };
    if (const auto& token = appState().pendingToken)
        remember(*token);
    for (const QString& token : appState().linkQueue)
        remember(token);
    // The analytics token joins the copy, so it does not use up one of the 50 places.
    QStringList secrets = m_seenTokens;
    if (!appConfig().analyticsToken.isEmpty())
        secrets << appConfig().analyticsToken;
    return secrets;
}

void CrashReporter::publish(const LogRecord& record)
{
    // Filtered before the change of thread, so that minor records cost no queued call.
    if (static_cast<int>(record.level) < static_cast<int>(LogLevel::Info))
        return;
    if (record.loggerName == QLatin1String("CrashReporting"))
        return; // a report about reporting could feed itself
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The queued call may run after the reporter is gone, hence the weak pointer, and after
        // the caller's record is gone, hence the copy of the record.
        std::weak_ptr<CrashReporter> weak = weak_from_this();
        QMetaObject::invokeMethod(
            app,
            [weak, record]() {
                if (auto self = weak.lock())
                    self->publishOnThisThread(record);
            },
            Qt::QueuedConnection);
        return;
    }
    publishOnThisThread(record);
}

void CrashReporter::publishOnThisThread(const LogRecord& record)
{
    const QStringList secrets = knownSecrets();
    const QString message = scrubSecrets(record.message, secrets);
    nlohmann::ordered_json crumb;
    crumb["timestamp"] = seconds(record.timeMicros);
    crumb["type"] = "default";
    crumb["category"] = utf8(record.loggerName);
    crumb["level"] = levelName(record.level);
    crumb["message"] = utf8(message);
    if (record.error)
        crumb["data"]["error"] =
            utf8(record.error->type + QStringLiteral(": ") + scrubSecrets(record.error->text, secrets));
    // Added before the event is captured, so the event's own list of breadcrumbs ends with this
    // record.
    addBreadcrumb(std::move(crumb));

    nlohmann::ordered_json event = newEvent(levelName(record.level), record.timeMicros);
    event["logger"] = utf8(record.loggerName);
    event["message"]["formatted"] = utf8(message);
    if (record.error) {
        nlohmann::ordered_json exception;
        exception["type"] = utf8(record.error->type);
        exception["value"] = utf8(scrubSecrets(record.error->text, secrets));
        event["exception"]["values"] = nlohmann::ordered_json::array({exception});
    }
    captureEvent(std::move(event));
}

void CrashReporter::httpFinished(const QString& method, const QUrl& url, int status)
{
    // The breadcrumb and the event both use this redacted form, not the URL itself.
    const QString address = redactedUrl(url);
    nlohmann::ordered_json crumb;
    crumb["timestamp"] = seconds(m_clock.nowMicros());
    crumb["type"] = "http";
    crumb["category"] = "http";
    // Status 0 means that no HTTP answer came and counts as an error, like 503; 404 is a warning
    // and 200 is info.
    crumb["level"] = status >= 500 || status == 0 ? "error" : status >= 400 ? "warning" : "info";
    crumb["data"]["method"] = utf8(method);
    crumb["data"]["url"] = utf8(address);
    crumb["data"]["status_code"] = status;
    addBreadcrumb(std::move(crumb));
    // Failures outside 500 to 599, status 0 among them, leave just the breadcrumb, which goes out
    // with a later event.
    if (status < 500 || status > 599)
        return;
    nlohmann::ordered_json event = newEvent("error", m_clock.nowMicros());
    event["logger"] = "http";
    event["message"]["formatted"] = utf8(QStringLiteral("HTTP request failed with status %1").arg(status));
    event["request"]["method"] = utf8(method);
    event["request"]["url"] = utf8(address);
    nlohmann::ordered_json exception;
    exception["type"] = "HttpError";
    exception["value"] = utf8(QStringLiteral("%1 %2 answered %3").arg(method, address).arg(status));
    event["exception"]["values"] = nlohmann::ordered_json::array({exception});
    captureEvent(std::move(event));
}

void CrashReporter::addBreadcrumb(nlohmann::ordered_json crumb)
{
    m_breadcrumbs.push_back(std::move(crumb));
    while (m_breadcrumbs.size() > static_cast<size_t>(kMaxBreadcrumbs))
        m_breadcrumbs.pop_front();
    // Kept ready for a report written in a signal handler, where nothing can be serialised.
    auto list = nlohmann::ordered_json::array();
    for (const auto& c : m_breadcrumbs)
        list.push_back(c);
    std::string text = list.dump();
    // The limit is 61440 bytes of serialised UTF-8, so the text is made anew after each removal.
    // The oldest crumbs go first, and from this copy alone: m_breadcrumbs still holds them for
    // ordinary events.
    while (text.size() > 60 * 1024 && !list.empty()) {
        list.erase(list.begin());
        text = list.dump();
    }
    setFatalReportBreadcrumbs(QByteArray::fromStdString(text));
}

// Fills in the fields shared by live and fatal events. The time comes from the caller because a
// fatal report tells of an earlier moment.
nlohmann::ordered_json CrashReporter::newEvent(const char* level, qint64 timeMicros)
{
    nlohmann::ordered_json event;
    // Id128 gives 32 hex digits without braces or dashes, the form Sentry expects of an event id.
    event["event_id"] = utf8(QUuid::createUuid().toString(QUuid::Id128));
    event["timestamp"] = seconds(timeMicros);
    event["platform"] = "native";
    event["level"] = level;
    event["sdk"]["name"] = "zavro.crash";
    event["sdk"]["version"] = utf8(appVersion());
    event["contexts"]["os"]["name"] = utf8(Platform::current().osVersionText());
    event["contexts"]["app"]["app_version"] = utf8(appVersion());
    return event;
}

void CrashReporter::captureEvent(nlohmann::ordered_json event)
{
    if (!event.contains("breadcrumbs")) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& c : m_breadcrumbs)
            list.push_back(c);
        event["breadcrumbs"]["values"] = std::move(list);
    }
    // During the hold-back the event is dropped, not queued; its breadcrumb has been recorded
    // already and can go with a later event.
    if (m_clock.nowMillis() < m_blockedUntilMillis)
        return; // the service asked us to hold back
    // Counted before the sending starts, since a QCoro task runs at once up to its first wait.
    // flush waits for this count to return to zero.
    ++m_inFlight;
    // Captures nothing on purpose: parameters are kept in the coroutine's frame, while captures
    // would live in the lambda object, which is gone once captureEvent returns.
    auto settle = [](std::weak_ptr<CrashReporter> weak, QCoro::Task<int> sending) -> QCoro::Task<> {
        // An exception must not skip the decrement below, or flush would wait out its whole
        // timeout from then on.
        try {
            co_await std::move(sending);
        } catch (...) {
        }
        if (auto self = weak.lock())
            --self->m_inFlight;
    };
    startDetached(settle(weak_from_this(), send(envelope(event))), QStringLiteral("CrashReporting"),
                  QStringLiteral("Crash report not sent"));
}

// Joins three lines of JSON: the envelope header, the item header and the event. dump without an
// indent writes no raw line break, so the breaks between the parts are unambiguous.
QByteArray CrashReporter::envelope(const nlohmann::ordered_json& event) const
{
    nlohmann::ordered_json header;
    header["event_id"] = event.value("event_id", std::string());
    header["sent_at"] = utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    const std::string payload = event.dump();
    nlohmann::ordered_json item;
    item["type"] = "event";
    // Counts the bytes of the UTF-8 payload, without the line break after it.
    item["length"] = payload.size();
    item["content_type"] = "application/json";
    return QByteArray::fromStdString(header.dump() + "\n" + item.dump() + "\n" + payload + "\n");
}

// Returns the HTTP status, or 0 when no answer arrived. The body is taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<int> CrashReporter::send(QByteArray body)
{
    // The reporter may be destroyed during the wait below. Members are therefore read directly
    // before it and through a locked weak pointer after it.
    std::weak_ptr<CrashReporter> weak = weak_from_this();
    const QUrl url = m_dsn.envelopeUrl;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader(
        QByteArrayLiteral("X-Sentry-Auth"),
        QStringLiteral("Sentry sentry_version=7, sentry_client=zavro-downloader/%1, sentry_key=%2")
            .arg(appVersion(), m_dsn.publicKey)
            .toUtf8());
    request.setTransferTimeout(30000);
    // Not reported to the HTTP observer: a failing report must not report itself.
    std::unique_ptr<QNetworkReply> reply(networkAccessManager().post(request, body));
    auto finishing = qCoro(reply.get());
    co_await finishing.waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 429) {
        bool ok = false;
        const int retryAfter = reply->rawHeader(QByteArrayLiteral("Retry-After")).toInt(&ok);
        // "Retry-After: 120" holds events back for 120000 ms. A missing header, zero or a date
        // instead of a number gives 60 seconds.
        if (auto self = weak.lock())
            self->m_blockedUntilMillis =
                self->m_clock.nowMillis() + (ok && retryAfter > 0 ? retryAfter : 60) * 1000;
    }
    if (status < 200 || status > 299)
        reporterLog().finest(
            QStringLiteral("Crash report not sent: status %1 %2").arg(status).arg(reply->errorString()));
    co_return status;
}

// Waits until the reports started by captureEvent are settled or timeoutMs has passed. Replies
// arrive through the event loop, so it runs a nested one, in which other events of this thread are
// handled too. Reports from sendPendingReports are not counted.
void CrashReporter::flush(int timeoutMs)
{
    if (m_inFlight == 0)
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (m_inFlight == 0)
            loop.quit();
    });
    poll.start(10);
    // With the loop as its context, this shot is dropped if the loop ends and is destroyed
    // earlier.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Builds the event for a crash read back from disk. A signal is described from its number,
// anything else from the stored type and its scrubbed text.
nlohmann::ordered_json CrashReporter::fatalEvent(const FatalReport& report)
{
    const QStringList secrets = knownSecrets();
    // The report holds milliseconds, the event builder takes microseconds: 1500 becomes 1500000.
    // Without a stored time the present one is used.
    const qint64 micros = report.timeMillis > 0 ? report.timeMillis * 1000 : m_clock.nowMicros();
    nlohmann::ordered_json event = newEvent("fatal", micros);
    nlohmann::ordered_json exception;
    nlohmann::ordered_json mechanism;
    if (report.kind == QLatin1String("signal")) {
        exception["type"] = utf8(signalName(report.signal));
        exception["value"] = utf8(signalDescription(report.signal));
        mechanism["type"] = "signalhandler";
        mechanism["meta"]["signal"]["number"] = report.signal;
        mechanism["meta"]["signal"]["name"] = utf8(signalName(report.signal));
    } else {
        exception["type"] = utf8(report.type);
        exception["value"] = utf8(scrubSecrets(report.value, secrets));
        mechanism["type"] = "terminate";
    }
    mechanism["handled"] = false;
    exception["mechanism"] = mechanism;
    if (!report.stack.isEmpty()) {
        auto frames = nlohmann::ordered_json::array();
        for (auto it = report.stack.crbegin(); it != report.stack.crend(); ++it) // outermost first
            frames.push_back(frameOf(*it));
        exception["stacktrace"]["frames"] = std::move(frames);
    }
    event["exception"]["values"] = nlohmann::ordered_json::array({exception});
    // These are the breadcrumbs saved with the report, not those of the running reporter. The last
    // argument turns exceptions off: damaged or empty text parses to a value that is not an array,
    // and the event gets an empty list.
    auto crumbs = nlohmann::ordered_json::parse(report.breadcrumbs.constData(),
                                                report.breadcrumbs.constData() + report.breadcrumbs.size(),
                                                nullptr, false);
    event["breadcrumbs"]["values"] = crumbs.is_array() ? crumbs : nlohmann::ordered_json::array();
    return event;
}

// Sends the reports one after another, each awaited before the next is read. The weak pointer is
// locked anew for each, so the loop stops once the reporter is gone.
QCoro::Task<> CrashReporter::sendPendingReports(QString folder)
{
    std::weak_ptr<CrashReporter> weak = weak_from_this();
    for (const QString& path : pendingFatalReports(folder)) {
        auto self = weak.lock();
        if (!self)
            co_return;
        const std::optional<FatalReport> report = readFatalReport(path);
        if (!report) {
            QFile::remove(path); // cut short as the process died; nothing to send
            continue;
        }
        QCoro::Task<int> sending = self->send(self->envelope(self->fatalEvent(*report)));
        // Let go before the wait, so that a slow answer does not keep the reporter alive.
        self.reset();
        const int status = co_await std::move(sending);
        // A report is finished with when accepted, or when refused with a 4xx that sending it
        // again would not change. After 429, a 5xx or no answer the file stays for a later call.
        if ((status >= 200 && status <= 299) || (status >= 400 && status <= 499 && status != 429))
            QFile::remove(path);
    }
}
