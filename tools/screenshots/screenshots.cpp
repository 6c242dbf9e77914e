// zavro-screenshots --store-url URL OUTPUT_FOLDER
// Renders the splash, the main window with an empty queue and the main window with the
// awaiting overlay (the demo purchase "demo-box", its three discs opened), in light and dark, in English to
// OUTPUT_FOLDER/<screen>-<theme>.png and in Japanese to OUTPUT_FOLDER/<screen>-<theme>-ja.png.
#include "app/my_app.h"
#include "app/services_bindings.h"
#include "core/config/app_config.h"
#include "core/storage/local_store.h"
#include "services/startup/startup_service.h"
#include "model/local/settings.h"
#include "views/theme/theme_manager.h"

#include <QCommandLineParser>
#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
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

enum class Screen { Splash, Home, Awaiting };

bool shoot(Screen screen, ThemeMode mode, const QString& language, const QString& file)
{
    QTemporaryDir data;
    appState().storeFolder = data.path();
    appState().pendingToken = screen == Screen::Awaiting ? std::optional<QString>(QStringLiteral("demo-box"))
                                                         : std::nullopt;
    auto store = std::make_shared<LocalStore>(data.path());
    store->initialize();
    auto dialogs = std::make_shared<DialogService>(nullptr);
    auto& registry = ServiceRegistry::instance();
    ServicesBindings::dependencies(registry, store, dialogs);
    auto endless = std::make_shared<EndlessStartup>();
    if (screen == Screen::Splash)
        registry.put<StartupService>(endless);
    bool ok = false;
    {
        MyApp app(dialogs);
        if (app.start()) {
            ThemeManager::instance().setTheme(mode);
            if (auto* listener = appearanceListener())
                listener->localeChanged(language, language == QLatin1String("ja") ? QStringLiteral("JP")
                                                                                   : QStringLiteral("US"));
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
            if (screen == Screen::Home)
                ready = waitUntil([&] { return route() == QStringLiteral("home"); });
            else if (screen == Screen::Awaiting) {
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
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("Folder for the PNG files."));
    parser.addHelpOption();
    parser.process(app);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(storeUrl))
        parser.showHelp(2);
    const QDir out(parser.positionalArguments().constFirst());
    QDir().mkpath(out.path());
    appConfig().storeUrl = QUrl(parser.value(storeUrl));
    appConfig().updateUrl = QUrl(parser.value(storeUrl).section(QStringLiteral("/v4"), 0, 0) +
                                 QStringLiteral("/updates.json"));

    const struct
    {
        Screen screen;
        const char* name;
    } screens[] = {{Screen::Splash, "splash"}, {Screen::Home, "home-empty"}, {Screen::Awaiting, "awaiting"}};
    int failures = 0;
    // Every screen in both themes in English; the Japanese set shows that the glyphs render.
    for (const QString language : {QStringLiteral("en"), QStringLiteral("ja")}) {
        for (const auto& s : screens) {
            for (const auto& [mode, theme] :
                 {std::pair{ThemeMode::Light, "light"}, std::pair{ThemeMode::Dark, "dark"}}) {
                if (s.screen == Screen::Splash && mode == ThemeMode::Dark)
                    continue; // the splash is white in both themes
                const QString suffix = language == QLatin1String("en") ? QString() : QLatin1Char('-') + language;
                const QString file = out.filePath(
                    QStringLiteral("%1-%2%3.png").arg(QLatin1String(s.name), QLatin1String(theme), suffix));
                const bool ok = shoot(s.screen, mode, language, file);
                std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
                failures += ok ? 0 : 1;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
