#pragma once

#include "app/window_bridge.h"
#include "views/splash/splash_controller.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <memory>

// The application with a window: the QML engine, the routes (splash, then home with its
// downloads and settings pages and the awaiting overlay) and the start-up sequence.
class MyApp : public QObject
{
    Q_OBJECT
public:
    explicit MyApp(std::shared_ptr<WindowBridge> bridge, QObject* parent = nullptr);
    // Loads the window and starts the sequence; false when the window cannot be made.
    bool start();

private:
    std::shared_ptr<WindowBridge> m_bridge;
    std::unique_ptr<SplashController> m_splash;
    std::shared_ptr<UpdateChecker> m_updates;
    QQmlApplicationEngine m_engine;
};
