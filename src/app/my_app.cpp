#include "app/my_app.h"

#include "base/service_registry.h"
#include "base/task_utils.h"
#include "i18n/app_localizations.h"
#include "services/download/download_service_impl.h"
#include "views/common/cover_image_provider.h"
#include "views/common/view_services.h"
#include "views/theme/theme_manager.h"

#include <QPointer>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZavroPlugin)

namespace {

// The theme and the language the settings ask for take effect from the first frame on, and at
// once when the user changes them.
class AppearanceFollower : public AppearanceListener
{
public:
    AppLocalizations* localizations = nullptr;
    void themeModeChanged(ThemeMode mode) override { ThemeManager::instance().setTheme(mode); }
    void localeChanged(const QString& language, const QString& country) override
    {
        if (localizations)
            localizations->setLocale(language, country);
    }
};

// Process-wide, as the listener slot is: the services that call it live in the registry and may
// be built, and call it, while no application object exists (before one starts, after one ended).
AppearanceFollower& follower()
{
    static AppearanceFollower instance;
    return instance;
}

} // namespace

MyApp::MyApp(std::shared_ptr<DialogService> dialogs, QObject* parent)
    : QObject(parent), m_dialogs(std::move(dialogs))
{
}

MyApp::~MyApp()
{
    // A locale change that comes later must not reach the catalog that dies with this object.
    if (follower().localizations == &m_localizations)
        follower().localizations = nullptr;
    m_engine.clearComponentCache();
    viewServices() = {};
}

bool MyApp::start()
{
    follower().localizations = &m_localizations;
    if (!appearanceListener())
        setAppearanceListener(&follower());
    ThemeManager::loadFonts();

    auto& registry = ServiceRegistry::instance();
    auto& services = viewServices();
    services.dialogs = m_dialogs;
    services.database = registry.find<DatabaseService>();
    if (services.database && services.database->settings)
        ThemeManager::instance().setTheme(services.database->settings->getThemeMode());
    services.downloads = registry.find<DownloadService>();
    services.analytics = registry.find<AnalyticsService>();
    services.startup = registry.find<StartupService>();
    services.updates =
        std::make_shared<UpdateChecker>(std::shared_ptr<UpdatePrompt>(m_dialogs, m_dialogs.get()));
    services.ffmpeg = FFMpegConfigurator::createDefault();

    // The stored language, else the system's; the catalog falls back to English for the rest.
    const QStringList system = QLocale::system().name().split(QLatin1Char('_'));
    const Settings* stored = services.database ? services.database->settings.get() : nullptr;
    m_localizations.registerEngine(&m_engine);
    m_localizations.setLocale(stored && stored->language ? *stored->language : system.value(0),
                              stored && stored->country ? *stored->country : system.value(1));

    // Covers are kept beside the program's other caches, fetched once.
    m_engine.addImageProvider(
        QStringLiteral("cover"),
        new CoverImageProvider(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                               QStringLiteral("/covers")));

    // The screens draw their controls in the theme's colours over one style on every system:
    // Fusion, Linux's default. Windows' default, its native style, paints some controls its own
    // way, ignoring the theme (and crashes under wine). Once per process: Qt takes it only
    // before the first QML that imports the controls.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        return true;
    }();
    Q_UNUSED(styled);

    // The module lives at qrc:/Zavro; its screens in subfolders find it by its URI.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_engine.load(QUrl(QStringLiteral("qrc:/Zavro/Main.qml")));
    if (m_engine.rootObjects().isEmpty())
        return false;
    auto* window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
    if (!window)
        return false;
    // Centred on the primary screen's available area.
    if (auto* screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        window->setPosition(area.topLeft() + QPoint((area.width() - window->width()) / 2,
                                                    (area.height() - window->height()) / 2));
    }
    // The user hears of a finished queue or a failed album only while looking elsewhere.
    if (auto* downloads = dynamic_cast<DownloadServiceImpl*>(services.downloads.get())) {
        QPointer<QQuickWindow> shown(window);
        m_notifier =
            std::make_unique<CompletionNotifier>(downloads, [shown] { return shown && shown->isActive(); });
    }
    // The history is read after the window shows; nothing works without it, as nothing does
    // when the start itself fails: say so, then end.
    if (services.startup) {
        connect(services.startup.get(), &StartupService::historyReadFinished, this,
                [dialogs = m_dialogs](bool ok) {
                    if (ok)
                        return;
                    startDetached(
                        [](std::shared_ptr<DialogService> dialogs) -> QCoro::Task<> {
                            co_await dialogs->showConnectionError();
                            QCoreApplication::exit(69);
                        }(dialogs),
                        QStringLiteral("MyApp"), QStringLiteral("Reporting the unreadable history failed"));
                });
    }
    // What the user did in this run may not survive it: said at once, with the system's cause.
    if (services.database)
        connect(services.database.get(), &DatabaseService::storeWriteFailed, this,
                [dialogs = m_dialogs](const QString& cause) {
                    startDetached(
                        [](std::shared_ptr<DialogService> dialogs, QString cause) -> QCoro::Task<> {
                            co_await dialogs->showStoreWriteError(cause);
                        }(dialogs, cause),
                        QStringLiteral("MyApp"), QStringLiteral("Reporting the store failure failed"));
                });
    window->show();
    window->raise();
    window->requestActivate();
    return true;
}
