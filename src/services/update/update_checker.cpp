/*
 * Runs an update from the manifest to the program's exit. checkUpdates reads the manifest, asks
 * the user through the prompt, and has installUpdate download, verify and run the installer; a
 * failed attempt leads back to the question. The installer is started only after verifyInstaller
 * has returned without throwing. The UpdateChecker may be destroyed while a coroutine waits, so
 * after an await its members are used only once a QPointer has shown that it still exists.
 */
#include "services/update/update_checker.h"

#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/http/network_access.h"
#include "base/logging/logger.h"
#include "base/private_folder.h"
#include "services/update/installer_verifier.h"
#include "services/update/update_manifest.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <coroutine>

namespace {

const Logger& splashLog()
{
    return getLogger(QStringLiteral("SplashController"));
}

// Qt's error texts may quote the address with its query.
QString replyError(QNetworkReply& reply, const QUrl& url)
{
    QString text = reply.errorString();
    text.replace(url.toString(), redactedUrl(url));
    return text;
}

// Resumes when the process has ended or could not start at all; QCoro's own process
// awaiter misses the latter and would wait forever. Connected before the process starts, as
// a failure may be reported inside start(); resumes through a queued call, never inside the
// signal.
class ProcessEnd
{
public:
    explicit ProcessEnd(QProcess* process) : m_state(std::make_shared<State>())
    {
        // Both connections hold copies of this lambda and share one State with the awaiter, so
        // whichever signal comes first settles it. The done flag keeps a coroutine from being
        // resumed twice, which would be undefined behaviour.
        auto finish = [state = m_state, process]() {
            if (state->done)
                return;
            state->done = true;
            // The handle is still null when the process ends before anyone awaits. Then
            // await_ready sees done and the coroutine goes on without suspending. The queued call
            // matters because the resumed coroutine destroys the QProcess, which must not happen
            // inside its own signal.
            if (state->handle)
                QMetaObject::invokeMethod(
                    process, [h = state->handle]() { h.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(process, &QProcess::finished, process, finish);
        QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError e) {
            // Other errors are left out because they do not replace finished: a crash is followed
            // by it, and a read or write error need not end the process.
            if (e == QProcess::FailedToStart)
                finish();
        });
    }
    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->handle = handle; }
    void await_resume() const noexcept {}

private:
    struct State
    {
        bool done = false;
        std::coroutine_handle<> handle;
    };
    std::shared_ptr<State> m_state;
};

QCoro::Task<> runToEnd(QString program)
{
    QProcess process;
    process.setProgram(program);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Has to exist before start(), or a failure reported inside that call would be missed and the
    // await would never end.
    ProcessEnd ended(&process);
    process.start();
    co_await ended;
    // Only a failed start throws. A crash or a non-zero exit code still counts as having run.
    if (process.error() == QProcess::FailedToStart)
        throw ProcessError(QStringLiteral("the update package cannot be started: ") + process.errorString());
}

// Streams the reply into a new file; throws when the exchange or the writing fails.
QCoro::Task<> downloadTo(QUrl url, QString path)
{
    QFile file(path);
    // NewOnly: never write through a file or link that is already there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw FileError(QStringLiteral("cannot create ") + path + QStringLiteral(": ") + file.errorString());
    QNetworkRequest request(url);
    // Gives up after 60 seconds without any data moving; it is not a limit on the whole download.
    request.setTransferTimeout(60000);
    std::unique_ptr<QNetworkReply> reply(networkAccessManager().get(request));
    bool writeFailed = false;
    QNetworkReply* r = reply.get();
    // The lambda refers to locals of this coroutine, whose frame stays alive while it waits for
    // the reply.
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, &file, &writeFailed]() {
        const QByteArray chunk = r->readAll();
        if (!writeFailed && file.write(chunk) != chunk.size()) {
            // Set before abort(), which ends the reply and emits its signals at once. The flag
            // also lets the code below tell a full disk from a network failure.
            writeFailed = true;
            r->abort();
        }
    });
    auto finishing = qCoro(r);
    co_await finishing.waitForFinished();
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    notifyHttpFinished(QStringLiteral("GET"), url, status.toInt());
    // The order of these checks picks the right message. A write failure comes first because the
    // abort leaves a network error as well. A missing status means no HTTP answer came, and an
    // error after status 200 means the body broke off, which the status alone would not show.
    if (writeFailed)
        throw FileError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
    if (!status.isValid())
        throw NetworkError(QStringLiteral("the update package cannot be downloaded: ") + replyError(*r, url));
    if (status.toInt() != 200)
        throw NetworkError(
            QStringLiteral("the update package was answered with status %1").arg(status.toInt()));
    if (r->error() != QNetworkReply::NoError)
        throw NetworkError(QStringLiteral("the update package cannot be downloaded: ") + replyError(*r, url));
    if (!isTrustedTransportUrl(r->url()))
        throw NetworkError(QStringLiteral("the update package was redirected to an untrusted address"));
    // QFile buffers its writes, so the last bytes may fail only here; left to the destructor, that
    // failure would go unnoticed.
    if (!file.flush())
        throw FileError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
}

} // namespace

// QCoreApplication::exit asks the event loop to end and then returns, so code after the exit hook
// still runs.
UpdateChecker::UpdateChecker(std::shared_ptr<UpdatePrompt> prompt, QObject* parent)
    : QObject(parent), m_prompt(std::move(prompt)), m_versionSource(appVersion),
      m_exitHook([](int code) { QCoreApplication::exit(code); }), m_clock(&Clock::system())
{
}

// An explicit data folder wins, then the store folder of the application state, then the system's
// location for local data. A data folder "/tmp/x" gives "/tmp/x/update".
QString UpdateChecker::installerFolder() const
{
    QString data = m_dataFolder.isEmpty() ? appState().storeFolder : m_dataFolder;
    if (data.isEmpty())
        data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(data).filePath(QStringLiteral("update"));
}

// The name is the same for every version, so installUpdate has to remove an earlier download
// before it writes a new one.
QString UpdateChecker::installerPath() const
{
    return QDir(installerFolder()).filePath(QStringLiteral("downloader_update.exe"));
}

SemanticVersion UpdateChecker::getAppVersion() const
{
    try {
        const QString text = m_versionSource ? m_versionSource() : QString();
        if (auto version = SemanticVersion::parse(text))
            return *version;
        // Thrown inside its own try block so that an unreadable version and a failing source share
        // one log entry and the 1.0.0 fallback.
        throw FormatError(QStringLiteral("not a version: \"%1\"").arg(text));
    } catch (const std::exception& e) {
        splashLog().severe(QStringLiteral("Error getting app version: ") + QString::fromUtf8(e.what()));
    }
    return SemanticVersion(1, 0, 0);
}

QCoro::Task<> UpdateChecker::checkUpdates()
{
    QPointer<UpdateChecker> self(this);
    try {
        const std::optional<UpdateOffer> offer = co_await readManifest();
        if (!self || !offer)
            co_return;
        splashLog().finest(QStringLiteral("New version found, asking user for update"));
        // A copy of the shared pointer keeps the prompt alive while ask() is awaited, even if this
        // object is destroyed meanwhile.
        const auto prompt = m_prompt;
        // The loop ends when the user declines or an installation succeeds. After a failed one,
        // which installUpdate has already logged, the user is asked again.
        while (co_await prompt->ask()) {
            if (!self)
                co_return;
            if (co_await installUpdate(*offer)) {
                if (!self)
                    co_return;
                // Set before the prompt closes and the exit hook runs, so that code reached from
                // either already sees it.
                m_endedProgram = true;
                prompt->close();
                m_exitHook(0);
                co_return;
            }
        }
    } catch (const std::exception& e) {
        // Failures of the manifest or the prompt end here in the log and do not reach the caller.
        splashLog().severe(QString::fromUtf8(e.what()), e);
    }
}

// The offer when the manifest names a newer version, none otherwise.
QCoro::Task<std::optional<UpdateOffer>> UpdateChecker::readManifest()
{
    QPointer<UpdateChecker> self(this);
    QUrl url = appConfig().updateUrl;
    if (!isTrustedTransportUrl(url))
        throw ConfigError(QStringLiteral("the update address must be https: ") + redactedUrl(url));
    // A fresh query each time, so that no cache serves an old manifest.
    const QString stamp = QString::number(m_clock->nowMillis());
    // An existing query is kept: "v=1" with stamp 1700 becomes "v=1&1700", and without a query the
    // stamp stands alone.
    url.setQuery(url.hasQuery() ? url.query() + QLatin1Char('&') + stamp : stamp);
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    request.setTransferTimeout(30000);
    std::unique_ptr<QNetworkReply> reply(networkAccessManager().get(request));
    auto finishing = qCoro(reply.get());
    co_await finishing.waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    notifyHttpFinished(QStringLiteral("GET"), url, status.toInt());
    // No HTTP answer at all is thrown and logged as severe by checkUpdates, while an answer other
    // than 200 only warns and counts as no offer.
    if (!status.isValid())
        throw NetworkError(QStringLiteral("updates.json cannot be fetched: ") + replyError(*reply, url));
    if (status.toInt() != 200) {
        splashLog().warning(QStringLiteral("Unable to download updates.json."));
        co_return std::nullopt;
    }
    if (!isTrustedTransportUrl(reply->url()))
        throw NetworkError(QStringLiteral("updates.json was redirected to an untrusted address"));
    const QByteArray body = reply->readAll();
    // getAppVersion reads members, so the object must still exist after the wait.
    if (!self)
        co_return std::nullopt;
    co_return updateOnOffer(body, getAppVersion());
}

QCoro::Task<bool> UpdateChecker::installUpdate(UpdateOffer offer)
{
    const QUrl installer = offer.installer;
    splashLog().finest(QStringLiteral("Downloading update package"));
    const QString path = installerPath();
    bool ownFolder = false;
    try {
        makePrivateFolder(installerFolder());
        ownFolder = true;
        // exists() follows links and is false for one whose target is gone, so isSymLink is asked
        // too; otherwise such a link would stay and make the NewOnly open fail. Removing a link
        // leaves its target alone.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
            if (!QFile::remove(path))
                throw FileError(QStringLiteral("cannot delete the old ") + path);
        }
        // downloadTo's file is flushed and closed when this await returns, so the verification
        // reads the complete installer.
        co_await downloadTo(installer, path);
        co_await verifyInstaller(path, installer, offer.version);
        // Comes after verification, so a rejected file is never made executable. On Unix a newly
        // created file lacks the execute right and could not be started without this.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } catch (const std::exception& e) {
        // Never through a folder that is not ours: it may lead anywhere.
        if (ownFolder)
            QFile::remove(path);
        splashLog().severe(QStringLiteral("Update package rejected"), e);
        co_return false;
    }
    try {
        splashLog().finest(QStringLiteral("Starting update package"));
        // A failed start leaves the verified file in place; the next attempt deletes it and
        // downloads again.
        co_await runToEnd(path);
    } catch (const std::exception& e) {
        splashLog().severe(QStringLiteral("Update package not started"), e);
        co_return false;
    }
    co_return true;
}
