#include "app/headless_runner.h"

#include "base/config/app_config.h"
#include "model/product_state_groups.h"
#include "services/database/database_service.h"
#include "services/download/awaiting_editor.h"
#include "services/download/download_service_impl.h"
#include "services/startup/startup_service.h"

#include <QDir>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

void err(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

void writeOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

HeadlessRunner::HeadlessRunner(Options options, std::shared_ptr<ConsoleUserInteraction> user, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_user(std::move(user)),
      m_status(writeOut, isatty(fileno(stdout)) != 0)
{
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &HeadlessRunner::checkDone);
}

void HeadlessRunner::start(std::function<void(int)> done, std::function<void()> started)
{
    m_done = std::move(done);
    m_started = std::move(started);
    startDetached(run(), QStringLiteral("Headless"), QStringLiteral("Headless run failed"));
}

QCoro::Task<> HeadlessRunner::run()
{
    auto& registry = ServiceRegistry::instance();
    m_downloads = registry.find<DownloadService>();
    connect(m_downloads.get(), &DownloadService::albumChanged, this,
            [this](const std::shared_ptr<AlbumModel>& album) {
                m_changed.insert(album.get());
                printChanges(album);
                checkSoon();
            });
    connect(m_downloads->progress(), &DownloadProgress::queueProgressChanged, this,
            &HeadlessRunner::showProgress);
    m_database = registry.find<DatabaseService>();
    if (m_database)
        connect(m_database.get(), &DatabaseService::storeWriteFailed, this, [](const QString& cause) {
            err(QStringLiteral("error: the download queue cannot be saved: %1 (trying again)").arg(cause));
        });
    m_startup = std::make_unique<StartupSequence>(registry.find<StartupService>(), nullptr,
                                                  FFMpegConfigurator::createDefault());
    const bool ok = co_await m_startup->run();
    if (m_started)
        m_started();
    if (!ok) {
        err(QStringLiteral("error: the start-up check failed (see logs.txt)"));
        end(69);
        co_return;
    }
    if (m_options.hasLink && m_downloads->albumsTakenIn() == 0) {
        err(QStringLiteral("error: the link gave nothing to download"));
        end(3);
        co_return;
    }
    // A link an earlier run was handed and had not taken in yet is taken in with the start.
    if (!m_downloads->awaitingQueue()->isEmpty()) {
        const bool queued = co_await takeInAwaiting();
        if (!queued) {
            end(3);
            co_return;
        }
    }
    // Links handed over by a later start while this run goes on are downloaded too.
    connect(m_downloads.get(), &DownloadService::awaitingCountChanged, this, [this] {
        if (m_running && m_downloads->awaitingCount() > 0)
            startDetached(
                [](QPointer<HeadlessRunner> self) -> QCoro::Task<> {
                    if (!self)
                        co_return;
                    const bool queued = co_await self->takeInAwaiting();
                    if (queued && self)
                        co_await self->m_downloads->downloadProducts();
                }(this),
                QStringLiteral("Headless"), QStringLiteral("Taking in a link failed"));
    });
    co_await m_downloads->downloadProducts();
    // The link's albums are under way; the history, read meanwhile, may hold unfinished albums
    // that go on too, and the run is not over before it is in.
    const auto startup = registry.find<StartupService>();
    const bool historyRead = co_await startup->whenHistoryRead();
    if (!historyRead) {
        err(QStringLiteral("error: the history cannot be read (see logs.txt)"));
        end(69);
        co_return;
    }
    co_await m_downloads->downloadProducts();
    m_running = true;
    m_poll.start();
    // A run with nothing to do ends now, not at the poll's first turn.
    checkSoon();
}

QCoro::Task<bool> HeadlessRunner::takeInAwaiting()
{
    auto& registry = ServiceRegistry::instance();
    auto database = registry.find<DatabaseService>();
    AwaitingEditor awaiting(m_downloads, database, registry.find<AnalyticsService>(), m_user);
    const auto* settings = database->settings.get();
    const QString format = !m_options.format.isEmpty()
                               ? m_options.format
                               : settings->defaultAudioFormat.value_or(QStringLiteral("FLAC"));
    const QString dest = !m_options.dest.isEmpty() ? QDir(m_options.dest).absolutePath()
                                                   : settings->storageLocation.value_or(QString());
    for (const auto& album : m_downloads->awaitingQueue()->albums()) {
        album->format = format;
        for (const auto& t : album->tracks)
            t->selectedFormat = format;
        m_status.printLine(QStringLiteral("album %1: %2 track(s) as %3")
                               .arg(album->title)
                               .arg(album->tracks.size())
                               .arg(format));
    }
    QDir().mkpath(dest);
    awaiting.setSelectedFolder(dest);
    co_await awaiting.addToQueue();
    co_return m_downloads->awaitingQueue()->isEmpty();
}

void HeadlessRunner::printChanges(const std::shared_ptr<AlbumModel>& album)
{
    auto note = [this](const QString& key, ProductState state, const QString& line) {
        auto it = m_printed.find(key);
        if (it != m_printed.end() && *it == state)
            return;
        m_printed.insert(key, state);
        m_status.printLine(line);
    };
    for (const auto& t : album->tracks) {
        note(album->id + QLatin1Char('/') + t->trackId, t->currentState,
             QStringLiteral("  track %1 %2: %3%4")
                 .arg(t->trackNumber, 2)
                 .arg(t->trackTitle, productStateName(t->currentState),
                      t->storeFileDamaged && t->currentState == ProductState::error
                          ? QStringLiteral(" (The store's file for this track is damaged)")
                          : QString()));
    }
    note(album->id, album->currentState,
         QStringLiteral("album %1: %2").arg(album->title, productStateName(album->currentState)));
}

void HeadlessRunner::showProgress()
{
    int done = 0;
    for (const auto& album : m_downloads->downloadQueue()->albums())
        done += album->currentState == ProductState::finished ? 1 : 0;
    m_status.update(m_downloads->progress()->queue(), done, m_downloads->downloadQueue()->count());
}

bool HeadlessRunner::isIdle() const
{
    if (m_downloads->hasPendingWork())
        return false;
    for (const auto& album : m_downloads->downloadQueue()->albums()) {
        if (isActive(album->currentState))
            return false;
        for (const auto& t : album->tracks) {
            if (isActive(t->currentState))
                return false;
        }
        for (const auto& g : album->goodies) {
            if (isActive(g->currentState))
                return false;
        }
    }
    return true;
}

void HeadlessRunner::checkSoon()
{
    // The last item's change ends the run in the next turn of the loop; the poll stays for work
    // that ends without one. One check waits at a time, however many changes come meanwhile.
    if (!m_running || m_checkQueued)
        return;
    m_checkQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_checkQueued = false;
        if (m_poll.isActive())
            checkDone();
    });
}

void HeadlessRunner::checkDone()
{
    // Everything that can still start work counts as busy: an item in an active state, a retry
    // waiting for its turn, a tag writer, a job in the engine. What is not counted is a report
    // already on its way in a queued signal; one more turn of the loop, after the events posted
    // so far have been handled, lets it arrive before the run is judged over.
    if (!isIdle())
        return;
    m_poll.stop();
    QTimer::singleShot(0, this, [this] {
        if (!isIdle()) {
            m_poll.start();
            return;
        }
        end(summarize());
    });
}

void HeadlessRunner::end(int status)
{
    // A start-up check that fails without waiting for anything ends the run before the event
    // loop runs; an exit asked for then would be lost and the run would never end.
    QTimer::singleShot(0, this, [this, status] { m_done(status); });
}

int HeadlessRunner::summarize()
{
    int finished = 0, failed = 0, other = 0, earlier = 0, verified = 0;
    showProgress();
    for (const auto& album : m_downloads->downloadQueue()->albums()) {
        for (const auto& t : album->tracks)
            verified += t->audioVerified ? 1 : 0;
        if (album->currentState == ProductState::finished)
            ++finished;
        else if (hasEnded(album->currentState))
            ++failed;
        else
            ++other;
        // The history of finished albums can be thousands long and says nothing about this
        // run: what this run did and what is left undone are listed, the rest only counted.
        if (album->currentState == ProductState::finished && !m_changed.contains(album.get())) {
            ++earlier;
            continue;
        }
        printChanges(album);
        if (album->outputFolder)
            m_status.printLine(QStringLiteral("  -> %1").arg(*album->outputFolder));
    }
    m_status.finish();
    if (earlier > 0)
        m_status.printLine(QStringLiteral("earlier: %1 album(s) finished in earlier runs").arg(earlier));
    m_status.printLine(QStringLiteral("summary: %1 finished, %2 failed, %3 not started; %4 tracks verified")
                           .arg(finished)
                           .arg(failed)
                           .arg(other)
                           .arg(verified));
    return failed == 0 && other == 0 ? 0 : 1;
}
