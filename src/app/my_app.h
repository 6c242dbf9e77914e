#pragma once

#include "i18n/app_localizations.h"
#include "services/download/completion_notifier.h"
#include "views/common/dialog_service.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <memory>

// The application with a window: gives the screens their services, applies the stored theme,
// loads the window (the splash route first; its controller runs the start-up sequence).
class MyApp : public QObject
{
    Q_OBJECT
public:
    explicit MyApp(std::shared_ptr<DialogService> dialogs, QObject* parent = nullptr);
    ~MyApp() override;
    // Loads the window and shows it; false when it cannot be made.
    bool start();
    QQmlApplicationEngine& engine() { return m_engine; }

private:
    std::shared_ptr<DialogService> m_dialogs;
    AppLocalizations m_localizations;
    QQmlApplicationEngine m_engine;
    std::unique_ptr<CompletionNotifier> m_notifier;
};
