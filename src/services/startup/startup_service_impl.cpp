#include "services/startup/startup_service_impl.h"

#include "core/config/app_config.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>

namespace {
const Logger& log()
{
    return getLogger(QStringLiteral("StartupService"));
}
} // namespace

StartupServiceImpl::StartupServiceImpl(std::shared_ptr<DatabaseService> database,
                                       std::shared_ptr<DownloadService> downloads, QObject* parent)
    : StartupService(parent), m_database(std::move(database)), m_downloads(std::move(downloads))
{
}

QCoro::Task<bool> StartupServiceImpl::startupCheck()
{
    QPointer<StartupServiceImpl> self(this);
    // Running on while nothing can be kept would lose every change made in this run.
    if (const auto failure = m_database->storeFailure())
        throw FileError(*failure);
    auto history = co_await m_database->getHistory();
    if (!self)
        co_return false;
    if (!history.empty()) {
        // Many albums share a download folder; listing it once per album made a long history
        // cost start-up one listing per album.
        QSet<QString> cleaned;
        for (const auto& album : history) {
            if (!album->downloadFolder)
                continue;
            if (!cleaned.contains(*album->downloadFolder)) {
                cleaned.insert(*album->downloadFolder);
                co_await deletePartialFiles(*album->downloadFolder);
            }
            for (const auto& t : album->tracks) {
                if (t->currentState == ProductState::downloading)
                    t->currentState = ProductState::pending;
            }
        }
        m_downloads->downloadQueue()->append(history);
        co_await m_downloads->resetState();
        m_downloads->refreshListCount();
    }
    if (!m_database->settings)
        co_await m_database->getSettings();
    if (auto settings = m_database->settings; settings && settings->lastToken) {
        appState().pendingToken = settings->lastToken;
        settings->lastToken.reset();
        if (!m_database->holdsSettingsBack())
            co_await m_database->saveSettings();
    }
    // Links that arrive while a token is being taken in wait in pendingToken; they are taken
    // in here, one after the other, until none is left.
    while (self && appState().pendingToken) {
        const QString token = *appState().pendingToken;
        appState().pendingToken.reset();
        co_await m_downloads->updateOrderProducts(token);
    }
    if (!self)
        co_return false;
    m_ready = true;
    co_return true;
}

QCoro::Task<> StartupServiceImpl::deletePartialFiles(QString folder)
{
    QDir dir(folder);
    if (!dir.exists())
        co_return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // The record beside a partial file goes with it.
        if (!entry.filePath().endsWith(QStringLiteral(".partial")) &&
            !entry.filePath().endsWith(QStringLiteral(".partial.meta")))
            continue;
        QFile file(entry.filePath());
        if (!file.remove()) {
            log().severe(QStringLiteral("Remove partial file error"), LogError::fromText(file.errorString()));
            co_return;
        }
    }
}
