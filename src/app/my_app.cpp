#include "app/my_app.h"

#include "core/task_utils.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickWindow>

MyApp::MyApp(std::shared_ptr<WindowBridge> bridge, QObject* parent)
    : QObject(parent), m_bridge(std::move(bridge))
{
}

bool MyApp::start()
{
    auto& registry = ServiceRegistry::instance();
    m_updates = std::make_shared<UpdateChecker>(std::shared_ptr<UpdatePrompt>(m_bridge, m_bridge.get()));
    m_splash = std::make_unique<SplashController>(m_updates, FFMpegConfigurator::createDefault());
    auto downloads = registry.find<DownloadService>();
    m_bridge->attach(downloads);
    m_engine.rootContext()->setContextProperty(QStringLiteral("splash"), m_splash.get());
    m_engine.rootContext()->setContextProperty(QStringLiteral("bridge"), m_bridge.get());
    m_engine.rootContext()->setContextProperty(QStringLiteral("downloadService"), downloads.get());
    m_engine.load(QUrl(QStringLiteral("qrc:/zavro/views/qml/Main.qml")));
    if (m_engine.rootObjects().isEmpty())
        return false;
    auto* window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
    m_bridge->setWindow(window);
    if (window) {
        // Centred on the primary screen's available area.
        if (auto* screen = window->screen()) {
            const QRect area = screen->availableGeometry();
            window->setPosition(area.topLeft() + QPoint((area.width() - window->width()) / 2,
                                                        (area.height() - window->height()) / 2));
        }
        window->show();
        window->raise();
        window->requestActivate();
    }
    connect(m_splash.get(), &SplashController::finished, this, [this](bool ok) {
        if (!ok && !m_splash->endedForUpdate()) {
            startDetached(
                [](std::shared_ptr<WindowBridge> bridge) -> QCoro::Task<> {
                    co_await bridge->showConnectionError();
                    QCoreApplication::exit(69);
                }(m_bridge),
                QStringLiteral("SplashController"), QStringLiteral("Start-up failed"));
        }
    });
    startDetached(m_splash->onInit(), QStringLiteral("SplashController"), QStringLiteral("Start-up failed"));
    return true;
}
