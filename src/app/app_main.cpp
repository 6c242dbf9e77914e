#include "app/app_main.h"

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/my_app.h"
#include "app/run_to_end.h"
#include "app/services_bindings.h"
#include "app/single_instance.h"
#include "app/zvr_listener.h"
#include "base/config/app_config.h"
#include "base/logging/log_setup.h"
#include "base/logging/logger.h"
#include "platform/platform.h"
#include "services/crash_reporting/setup_crash_reporting.h"
#include "services/database/database_service.h"
#include "services/download/download_service.h"
#include "services/startup/startup_service.h"
#include "shop/purchase_link.h"
#include "storage/local_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int g_signalPair[2] = {-1, -1};

void onEndSignal(int signal)
{
    const char number = char(signal);
    [[maybe_unused]] const auto written = ::write(g_signalPair[1], &number, 1);
}

// A request to end (kill, Ctrl+C, a closed terminal) ends the event loop as a closed window
// does, so that what the store still has to write is written; the handler itself only wakes
// the loop, which is all a signal handler may do.
std::unique_ptr<QSocketNotifier> endOnSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPair) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPair[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char number = 0;
        if (::read(g_signalPair[0], &number, 1) == 1)
            QCoreApplication::exit(128 + number);
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    return notifier;
}
#endif

// Another program holds the data folder and takes no link (EX_TEMPFAIL).
constexpr int kExitInstanceBusy = 75;

// A window needs a display; help, version and headless runs do not.
bool needsWindow(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char* flag :
             {"--headless", "--help", "-h", "--version", "-v", "--help-all", "--man-page"}) {
            if (std::strcmp(argv[i], flag) == 0)
                return false;
        }
    }
    return true;
}

} // namespace

int appMain(int argc, char* argv[])
{
    std::unique_ptr<QCoreApplication> app;
#if defined(Q_OS_LINUX)
    // The folder picker is the desktop's own, through its portal, where the user has named no
    // platform theme: the portal theme hands everything else to the desktop's usual theme, and
    // where no portal answers (or the theme is not installed) Qt carries on without it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
#endif
    if (needsWindow(argc, argv))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zavro Downloader"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zavro"));
    QCoreApplication::setApplicationVersion(appVersion());

    std::optional<int> exitCode;
    const CommandLine options = CommandLine::parse(QCoreApplication::arguments(), exitCode);
    if (exitCode)
        return *exitCode;

    appState().storeFolder = resolveDataFolder();

    // One program per data folder: the start that holds the folder's lock runs; a second start
    // hands its link over and ends, and never runs beside the first.
    SingleInstance instance(appState().storeFolder);
    // A lock that cannot be written is no other program: a full disk is said at once, not after
    // waiting for an answer that cannot come.
    auto cannotWrite = [&instance] {
        const auto cause = instance.lockFailure();
        if (cause)
            std::fprintf(stderr, "error: the data folder %s cannot be written: %s\n",
                         qPrintable(QDir::toNativeSeparators(appState().storeFolder)), qPrintable(*cause));
        return cause.has_value();
    };
    if (!instance.tryLock()) {
        if (cannotWrite())
            return kExitStoreFailure;
        // The running program may still be starting and not listen yet. Offers that were not
        // answered are never taken, so offering again cannot open the link twice.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const auto outcome = instance.handOver(options.link);
            if (outcome == SingleInstance::HandOver::Taken) {
                std::printf("%s\n", options.link.isEmpty()
                                        ? "Zavro Downloader is already running."
                                        : "The link was handed to the running Zavro Downloader.");
                return 0;
            }
            if (outcome == SingleInstance::HandOver::Unconfirmed) {
                std::fprintf(stderr, "error: the running Zavro Downloader was given the link but did not "
                                     "confirm it; the link is kept there and opens when it answers\n");
                return kExitInstanceBusy;
            }
            if (instance.tryLock())
                break;
            if (cannotWrite())
                return kExitStoreFailure;
            QThread::msleep(300);
        }
        if (!instance.tryLock()) {
            std::fprintf(stderr, "error: another Zavro Downloader uses this data folder and does not answer; "
                                 "the link was not handed over\n");
            return kExitInstanceBusy;
        }
    }
    if (!instance.listen())
        std::fprintf(stderr, "warning: links opened later will not reach this run\n");
    instance.setLinkKeeper([](QString link) -> QCoro::Task<bool> {
        auto& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<DatabaseService>())
            co_return false;
        // Named, not temporaries: g++ 12 mishandles temporaries with destructors in co_await.
        const auto database = registry.find<DatabaseService>();
        const QString token = getTokenFromUrl(link);
        co_return co_await database->keepLink(token);
    });

    Platform::current().registerUrlScheme(QCoreApplication::applicationFilePath());
    try {
        // A headless run's standard output carries its progress lines; the console then shows
        // only warnings and worse, while logs.txt keeps everything.
        initLogger(appState().storeFolder, options.headless ? LogLevel::Warning : LogLevel::All);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    auto store = std::make_shared<LocalStore>(appState().storeFolder);
    store->initialize();
#ifdef Q_OS_UNIX
    const auto endSignals = endOnSignals();
#endif
    if (!options.link.isEmpty()) {
        appState().pendingToken = getTokenFromUrl(options.link);
        appState().linkQueue.push_back(*appState().pendingToken);
    }

    const int status = setupCrashReporting([&]() -> int {
        auto& registry = ServiceRegistry::instance();
        ZvrListener listener;
        QObject::connect(&instance, &SingleInstance::linkReceived, &listener,
                         &ZvrListener::onProtocolUrlReceived);
        if (options.headless) {
            auto user = std::make_shared<ConsoleUserInteraction>();
            ServicesBindings::dependencies(registry, store, user);
            HeadlessRunner::Options runOptions{!options.link.isEmpty(), options.format, options.dest};
            HeadlessRunner runner(runOptions, user);
            runner.start([](int status) { QCoreApplication::exit(status); });
            const int status = runToEnd(*store, registry.find<StartupService>().get());
            // A long history is tens of thousands of records; freeing them one by one only delays
            // the end of a run whose process gives all its memory back at once.
            if (const auto downloads = registry.find<DownloadService>())
                new std::vector<std::shared_ptr<AlbumModel>>(downloads->downloadQueue()->albums());
            registry.clear();
            return status;
        }
        auto dialogs = std::make_shared<DialogService>(nullptr);
        ServicesBindings::dependencies(registry, store, dialogs);
        MyApp myApp(dialogs);
        if (!myApp.start())
            return 1;
        QObject::connect(&instance, &SingleInstance::activationRequested, &myApp,
                         [&dialogs] { dialogs->showDownloadsPage(); });
        const int status = runToEnd(*store, registry.find<StartupService>().get());
        registry.clear();
        return status;
    });
    // The shared pool's workers (the ffmpeg archive's extraction) are joined here, while the
    // process still runs normally, not by a static destructor as the process ends: under wine
    // that last join never returned.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
