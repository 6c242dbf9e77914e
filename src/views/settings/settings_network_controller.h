#pragma once

#include "views/settings/settings_controller.h"

// The network section: how many files the engine fetches at once.
class SettingsNetworkController : public SettingsController
{
    Q_OBJECT
    QML_ELEMENT
    // The stored number, whatever it is: a value outside 1-5 fills no button.
    Q_PROPERTY(int limitChoice READ limitChoice NOTIFY limitChoiceChanged)
public:
    explicit SettingsNetworkController(QObject* parent = nullptr);

    int limitChoice() const { return m_limitChoice; }

    // Takes effect at once: queued downloads start up to the new number.
    Q_INVOKABLE void updateSimultaneousDownloads(int count);

Q_SIGNALS:
    void limitChoiceChanged();

private:
    int m_limitChoice = 0;
};
