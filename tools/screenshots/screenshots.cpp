// zavro-screenshots --store-url URL [--theme-tiles FOLDER] OUTPUT_FOLDER
// Renders the splash, the main window with an empty queue, the same while a long history is
// still being read, the main window with the awaiting overlay (the demo purchase "demo-box", its
// three discs opened), the downloads screen in the middle of a run (also paused, and scrolled to
// its end, where the finished and the failed albums stand), the dialogs for a folder no file
// manager opened and for a purchase that could not be fetched, then each section of the
// settings page and its file naming row, in light and dark, in English, Japanese and German:
// OUTPUT_FOLDER/<screen>-<theme>[-ja|-de].png and OUTPUT_FOLDER/settings-<section>-<theme>[-ja|-de].png.
// With --theme-tiles, the settings page's theme tiles are made from the empty window's pictures.
// With --windows-set, only the set that shows the Windows build: the splash, the awaiting overlay,
// the downloads screen and the settings page, light and dark, in English and Japanese, as
// OUTPUT_FOLDER/windows-<screen>-<theme>[-ja].png.
#include "app/my_app.h"
#include "app/services_bindings.h"
#include "base/config/app_config.h"
#include "base/task_utils.h"
#include "model/local/settings.h"
#include "services/database/database_service.h"
#include "services/download/download_progress.h"
#include "services/download/download_service.h"
#include "services/startup/startup_service.h"
#include "storage/local_store.h"
#include "theme_tiles.h"
#include "views/theme/theme_manager.h"

#include <QCommandLineParser>
#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

// A start-up that does not end while the picture is taken, so the splash stays.
class EndlessStartup : public StartupService
{
public:
    QCoro::Task<bool> startupCheck() override
    {
        co_await qCoro(this, &QObject::destroyed);
        co_return false;
    }
    QCoro::Task<> deletePartialFiles(QString) override { co_return; }
};

// A start-up whose reading of a long history does not end while the picture is taken.
class HistoryStillReadStartup : public StartupService
{
public:
    QCoro::Task<bool> startupCheck() override
    {
        m_historyRead.reset();
        m_ready = true;
        co_return true;
    }
    QCoro::Task<> deletePartialFiles(QString) override { co_return; }
};

bool waitUntil(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Items of the scene whose name starts with `prefix`, through the visual tree (delegates are
// children of their view's items there, not of the window's objects).
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& prefix)
{
    QList<QQuickItem*> found;
    const auto children = root->childItems();
    for (auto* child : children) {
        if (child->objectName().startsWith(prefix))
            found.append(child);
        found.append(itemsNamed(child, prefix));
    }
    return found;
}

enum class Screen {
    Splash,
    Home,
    HomeLoading,
    Awaiting,
    Downloads,
    Settings,
    DownloadsPaused,
    FolderNotOpened,
    RetryError,
    DownloadsEnd
};

QUrl g_storeBase; // the demo store's address, for its cover pictures

std::shared_ptr<TrackModel> track(const QString& id, int disc, int number, const QString& title, qint64 bytes,
                                  ProductState state)
{
    auto t = std::make_shared<TrackModel>();
    t->trackId = id;
    t->trackTitle = title;
    t->trackNumber = number;
    t->trackDisc = disc;
    t->size = QString::number(bytes);
    t->currentState = state;
    return t;
}

std::shared_ptr<AlbumModel> album(const QString& id, const QString& title, const QString& artist,
                                  const QString& coverId, const QString& format, ProductState state,
                                  std::vector<std::shared_ptr<TrackModel>> tracks)
{
    auto a = std::make_shared<AlbumModel>();
    a->id = id;
    a->zavroId = id;
    a->title = title;
    a->artist = artist;
    a->cover = g_storeBase.resolved(QUrl(QStringLiteral("/cdn/covers/%1.jpg").arg(coverId))).toString();
    a->format = format;
    a->samplingRate = 96000;
    a->bitDepth = 24;
    qint64 bytes = 0;
    int discs = 1;
    for (const auto& t : tracks) {
        bytes += t->size->toLongLong();
        discs = std::max(discs, int(t->trackDisc.value_or(1)));
    }
    a->size = QString::number(bytes);
    a->trackCount = qint64(tracks.size());
    a->cdCount = discs;
    a->tracks = std::move(tracks);
    a->currentState = state;
    return a;
}

// The download queue in the middle of a run: the box set downloading (its first disc open,
// one track converting, one downloading), an album finished, one failed, one waiting. The
// engine is not started; the transfer figures are reported as the engine would, over a second
// and a half, so the speeds are real moving averages.
void stageDownloads(DownloadService& downloads)
{
    constexpr qint64 MB = 1024 * 1024;
    using S = ProductState;
    auto box =
        album(QStringLiteral("box"), QStringLiteral("Demo Box Set"), QStringLiteral("Zavro Demo Orchestra"),
              QStringLiteral("demo-alb-1003"), QStringLiteral("MP3"), S::downloading,
              {track(QStringLiteral("b1"), 1, 1, QStringLiteral("Overture in F"), 61 * MB, S::finished),
               track(QStringLiteral("b2"), 1, 2, QStringLiteral("Interlude in A"), 48 * MB, S::converting),
               track(QStringLiteral("b3"), 2, 1, QStringLiteral("Nocturne in D"), 75 * MB, S::downloading),
               track(QStringLiteral("b4"), 2, 2, QStringLiteral("Scherzo in E"), 52 * MB, S::downloading),
               track(QStringLiteral("b5"), 3, 1, QStringLiteral("Finale in G"), 66 * MB, S::pending),
               track(QStringLiteral("b6"), 3, 2, QStringLiteral("Coda in C"), 39 * MB, S::pending)});
    box->isExpanded = true;
    auto done =
        album(QStringLiteral("done"), QStringLiteral("Demo Album"), QStringLiteral("Zavro Demo Ensemble"),
              QStringLiteral("demo-alb-1001"), QStringLiteral("FLAC"), S::finished,
              {track(QStringLiteral("d1"), 1, 1, QStringLiteral("Tone in C"), 31 * MB, S::finished),
               track(QStringLiteral("d2"), 1, 2, QStringLiteral("Tone in E"), 29 * MB, S::finished)});
    done->outputFolder = QDir::tempPath();
    auto failed =
        album(QStringLiteral("failed"), QStringLiteral("Demo Double Album (Deluxe Edition)"),
              QStringLiteral("Zavro Demo Ensemble"), QStringLiteral("demo-alb-1002"), QStringLiteral("ALAC"),
              S::error,
              {track(QStringLiteral("f1"), 1, 1, QStringLiteral("Tone in A"), 40 * MB, S::error),
               track(QStringLiteral("f2"), 2, 1, QStringLiteral("Tone in High C"), 44 * MB, S::finished)});
    auto waiting =
        album(QStringLiteral("waiting"), QStringLiteral("Demo Album"), QStringLiteral("Zavro Demo Ensemble"),
              QStringLiteral("demo-alb-1001"), QStringLiteral("WAV"), S::pending,
              {track(QStringLiteral("w1"), 1, 1, QStringLiteral("Tone in C"), 31 * MB, S::pending)});
    // Finished tracks were checked; the failed one's file came damaged from the store.
    for (const auto& a : {box, done, failed}) {
        for (const auto& t : a->tracks)
            t->audioVerified = t->currentState == S::finished;
    }
    failed->tracks[0]->storeFileDamaged = true;
    downloads.downloadQueue()->append({box, done, failed, waiting});
    downloads.refreshListCount();

    auto* progress = downloads.progress();
    // Queued for download as the start button does it: the waiting album counts in the run.
    progress->albumQueued(box);
    progress->albumQueued(waiting);
    progress->trackBytes(box, QStringLiteral("b1"), 61 * MB, 61 * MB);
    progress->trackDownloaded(box, QStringLiteral("b1"));
    progress->trackBytes(box, QStringLiteral("b2"), 48 * MB, 48 * MB);
    progress->trackDownloaded(box, QStringLiteral("b2"));
    qint64 b3 = 20 * MB, b4 = 6 * MB;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        b3 += 260 * 1024;
        b4 += 190 * 1024;
        progress->trackBytes(box, QStringLiteral("b3"), b3, 75 * MB);
        progress->trackBytes(box, QStringLiteral("b4"), b4, 52 * MB);
        QThread::msleep(100); // the engine reports about ten times a second
        QCoreApplication::processEvents();
    }
}

// The same run, paused by the user: the transfers stopped where they were.
void pauseDownloads(DownloadService& downloads)
{
    auto box = downloads.downloadQueue()->findById(QStringLiteral("box"));
    for (const auto& t : box->tracks) {
        if (t->currentState == ProductState::downloading) {
            t->currentState = ProductState::paused;
            downloads.progress()->trackStopped(box.get(), t->trackId);
        }
        if (t->currentState == ProductState::converting)
            t->currentState = ProductState::finished;
    }
    box->currentState = ProductState::paused;
    downloads.downloadQueue()->refreshAlbum(box);
    QCoro::waitFor(downloads.pauseAllDownloads());
    downloads.progress()->publish();
}

QString countryOf(const QString& language)
{
    if (language == QLatin1String("ja"))
        return QStringLiteral("JP");
    return language == QLatin1String("de") ? QStringLiteral("DE") : QStringLiteral("US");
}

// `section` (1-4) is the settings page's section shown, for Screen::Settings.
bool shoot(Screen screen, ThemeMode mode, const QString& language, const QString& file, int section = 0)
{
    QTemporaryDir data;
    appState().storeFolder = data.path();
    appState().pendingToken =
        screen == Screen::Awaiting ? std::optional<QString>(QStringLiteral("demo-box")) : std::nullopt;
    auto store = std::make_shared<LocalStore>(data.path());
    store->initialize();
    auto dialogs = std::make_shared<DialogService>(nullptr);
    auto& registry = ServiceRegistry::instance();
    ServicesBindings::dependencies(registry, store, dialogs);
    auto endless = std::make_shared<EndlessStartup>();
    if (screen == Screen::Splash)
        registry.put<StartupService>(endless);
    if (screen == Screen::HomeLoading)
        registry.put<StartupService>(std::make_shared<HistoryStillReadStartup>());
    bool ok = false;
    {
        MyApp app(dialogs);
        if (app.start()) {
            ThemeManager::instance().setTheme(mode);
            if (auto* listener = appearanceListener())
                listener->localeChanged(language, countryOf(language));
            // The page reads the record when it opens: it shows the language and theme in force.
            if (auto* stored = registry.find<DatabaseService>()->settings.get()) {
                stored->language = language;
                stored->country = countryOf(language);
                stored->thememode = themeModeText(mode);
                stored->storageLocation = QDir::home().filePath(QStringLiteral("Music/Zavro"));
            }
            auto* window = qobject_cast<QQuickWindow*>(app.engine().rootObjects().value(0));
            auto route = [window] {
                auto* routes = window->findChild<QQuickItem*>(QStringLiteral("routes"));
                auto* item = routes ? routes->property("currentItem").value<QQuickItem*>() : nullptr;
                return item ? item->objectName() : QString();
            };
            auto overlayShown = [window] {
                auto* overlay = window->findChild<QQuickItem*>(QStringLiteral("awaitingOverlay"));
                return overlay && overlay->isVisible();
            };
            bool ready = true;
            if (screen == Screen::Downloads || screen == Screen::DownloadsPaused ||
                screen == Screen::DownloadsEnd) {
                ready = waitUntil([&] { return route() == QStringLiteral("home"); });
                if (ready)
                    stageDownloads(*registry.find<DownloadService>());
                if (ready && screen == Screen::DownloadsPaused)
                    pauseDownloads(*registry.find<DownloadService>());
                if (ready && screen == Screen::DownloadsEnd) {
                    // The list's end: the finished album's folder button, the failed one's retry.
                    settle(800);
                    auto* list = itemsNamed(window->contentItem(), QStringLiteral("downloadList")).value(0);
                    ready = list && QMetaObject::invokeMethod(list, "positionViewAtEnd");
                }
            } else if (screen == Screen::FolderNotOpened || screen == Screen::RetryError) {
                ready = waitUntil([&] { return route() == QStringLiteral("home"); });
                const QString folder =
                    QDir::home().filePath(QStringLiteral("Music/Zavro/Zavro Demo Ensemble/Demo Album"));
                if (ready && screen == Screen::FolderNotOpened)
                    startDetached(dialogs->showFolderNotOpened(folder), QStringLiteral("screenshots"),
                                  QStringLiteral("dialog"));
                else if (ready)
                    startDetached(
                        [](std::shared_ptr<DialogService> d) -> QCoro::Task<> {
                            co_await d->showDownloadingErrorOrRetry();
                        }(dialogs),
                        QStringLiteral("screenshots"), QStringLiteral("dialog"));
            } else if (screen == Screen::Home || screen == Screen::HomeLoading)
                ready = waitUntil([&] { return route() == QStringLiteral("home"); });
            else if (screen == Screen::Settings) {
                ready = waitUntil([&] { return route() == QStringLiteral("home"); });
                auto* home = window->findChild<QObject*>(QStringLiteral("homeController"));
                ready = ready && home && QMetaObject::invokeMethod(home, "menuChanged", Q_ARG(int, 1));
                QQuickItem* page = nullptr;
                ready = ready && waitUntil([&] {
                            const auto found =
                                itemsNamed(window->contentItem(), QStringLiteral("settingsPage"));
                            page = found.value(0);
                            return page != nullptr;
                        });
                settle(400);
                // Section 5 is the download section's file naming row, further down.
                ready = ready && QMetaObject::invokeMethod(page, "showSection",
                                                           Q_ARG(QVariant, section <= 4 ? section : 2));
                if (ready && section == 5) {
                    settle(800);
                    auto* scroll = itemsNamed(page, QStringLiteral("settingsScroll")).value(0);
                    auto* naming = itemsNamed(page, QStringLiteral("namingRow")).value(0);
                    ready = scroll && naming;
                    if (ready) {
                        auto* content = scroll->property("contentItem").value<QQuickItem*>();
                        const qreal top = naming->mapToItem(content, QPointF(0, 0)).y() - 20;
                        const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
                        scroll->setProperty("contentY", std::max(0.0, std::min(top, end)));
                    }
                }
            } else if (screen == Screen::Awaiting) {
                ready = waitUntil(overlayShown);
                // The three discs of the box set, opened as a user would to check them.
                QList<QQuickItem*> rows;
                ready = ready && waitUntil([&] {
                            rows = itemsNamed(window->contentItem(), QStringLiteral("awaitingAlbum_"));
                            return !rows.isEmpty();
                        });
                for (auto* row : rows)
                    row->setProperty("expanded", true);
            }
            settle(800); // transitions and the first frames of the animations
            if (ready)
                ok = window->grabWindow().save(file);
        }
    }
    registry.clear();
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption storeUrl(QStringLiteral("store-url"), QStringLiteral("The store's API address."),
                                      QStringLiteral("URL"));
    parser.addOption(storeUrl);
    const QCommandLineOption tiles(QStringLiteral("theme-tiles"),
                                   QStringLiteral("Folder for the settings page's theme tiles."),
                                   QStringLiteral("FOLDER"));
    parser.addOption(tiles);
    const QCommandLineOption windowsSet(QStringLiteral("windows-set"),
                                        QStringLiteral("Only the Windows build's set of pictures."));
    parser.addOption(windowsSet);
    const QCommandLineOption only(
        QStringLiteral("only"),
        QStringLiteral("With --windows-set: only the picture of this name (without .png)."),
        QStringLiteral("NAME"));
    parser.addOption(only);
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("Folder for the PNG files."));
    parser.addHelpOption();
    parser.process(app);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(storeUrl))
        parser.showHelp(2);
    const QDir out(parser.positionalArguments().constFirst());
    QDir().mkpath(out.path());
    appConfig().storeUrl = QUrl(parser.value(storeUrl));
    g_storeBase = QUrl(parser.value(storeUrl));
    appConfig().updateUrl =
        QUrl(parser.value(storeUrl).section(QStringLiteral("/v4"), 0, 0) + QStringLiteral("/updates.json"));

    if (parser.isSet(windowsSet)) {
        const struct
        {
            Screen screen;
            const char* name;
            int section;
        } shots[] = {{Screen::Splash, "splash", 0},
                     {Screen::Awaiting, "awaiting", 0},
                     {Screen::Downloads, "downloads", 0},
                     {Screen::Settings, "settings", 1}};
        int failures = 0;
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
            for (const auto& s : shots) {
                for (const auto& [mode, theme] :
                     {std::pair{ThemeMode::Light, "light"}, std::pair{ThemeMode::Dark, "dark"}}) {
                    if (s.screen == Screen::Splash && mode == ThemeMode::Dark)
                        continue; // the splash is white in both themes
                    const QString suffix =
                        language == QLatin1String("en") ? QString() : QLatin1Char('-') + language;
                    const QString name = QStringLiteral("windows-%1-%2%3")
                                             .arg(QLatin1String(s.name), QLatin1String(theme), suffix);
                    if (parser.isSet(only) && parser.value(only) != name)
                        continue;
                    const QString file = out.filePath(name + QStringLiteral(".png"));
                    const bool ok = shoot(s.screen, mode, language, file, s.section);
                    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
                    std::fflush(stdout);
                    failures += ok ? 0 : 1;
                }
            }
        }
        return failures == 0 ? 0 : 1;
    }

    const struct
    {
        Screen screen;
        const char* name;
    } screens[] = {{Screen::Splash, "splash"},
                   {Screen::Home, "home-empty"},
                   {Screen::HomeLoading, "home-loading"},
                   {Screen::Awaiting, "awaiting"},
                   {Screen::Downloads, "downloads"},
                   {Screen::DownloadsPaused, "downloads-paused"},
                   {Screen::FolderNotOpened, "dialog-folder-not-opened"},
                   {Screen::RetryError, "dialog-download-error"},
                   {Screen::DownloadsEnd, "downloads-end"}};
    int failures = 0;
    // Every screen in both themes, in English, Japanese (the glyphs render, words stay whole) and
    // German (the longest labels fit).
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("de")}) {
        for (const auto& s : screens) {
            for (const auto& [mode, theme] :
                 {std::pair{ThemeMode::Light, "light"}, std::pair{ThemeMode::Dark, "dark"}}) {
                if (s.screen == Screen::Splash && mode == ThemeMode::Dark)
                    continue; // the splash is white in both themes
                const QString suffix =
                    language == QLatin1String("en") ? QString() : QLatin1Char('-') + language;
                const QString file = out.filePath(
                    QStringLiteral("%1-%2%3.png").arg(QLatin1String(s.name), QLatin1String(theme), suffix));
                const bool ok = shoot(s.screen, mode, language, file);
                std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
                failures += ok ? 0 : 1;
            }
        }
    }
    if (parser.isSet(tiles)) {
        const bool ok = writeThemeTiles(QImage(out.filePath(QStringLiteral("home-empty-light.png"))),
                                        QImage(out.filePath(QStringLiteral("home-empty-dark.png"))),
                                        QDir(parser.value(tiles)));
        std::printf("%s theme tiles in %s\n", ok ? "wrote" : "FAILED", qPrintable(parser.value(tiles)));
        failures += ok ? 0 : 1;
    }

    const char* const sections[] = {"application", "download", "network", "about", "naming"};
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja")}) {
        for (int section = 1; section <= 5; ++section) {
            for (const auto& [mode, theme] :
                 {std::pair{ThemeMode::Light, "light"}, std::pair{ThemeMode::Dark, "dark"}}) {
                const QString suffix =
                    language == QLatin1String("en") ? QString() : QLatin1Char('-') + language;
                const QString file = out.filePath(
                    QStringLiteral("settings-%1-%2%3.png")
                        .arg(QLatin1String(sections[section - 1]), QLatin1String(theme), suffix));
                const bool ok = shoot(Screen::Settings, mode, language, file, section);
                std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
                failures += ok ? 0 : 1;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
