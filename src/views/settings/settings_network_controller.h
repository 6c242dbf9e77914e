#pragma once

#include "views/settings/settings_controller.h"

// The network section: how many files the engine fetches at once.
class SettingsNetworkController : public SettingsController
{
    Q_OBJECT
    QML_ELEMENT
    // The stored number, whatever it is: a value outside 1-5 fills no button.
    Q_PROPERTY(int limitChoice READ limitChoice NOTIFY limitChoiceChanged)
    // Megabytes per second all transfers share; 0 for no limit.
    Q_PROPERTY(double bandwidthLimit READ bandwidthLimit NOTIFY bandwidthLimitChanged)
    // The rates offered, in megabytes per second.
    Q_PROPERTY(QList<int> bandwidthChoices READ bandwidthChoices CONSTANT)
public:
    explicit SettingsNetworkController(QObject* parent = nullptr);

    int limitChoice() const { return m_limitChoice; }
    double bandwidthLimit() const { return m_bandwidthLimit; }
    QList<int> bandwidthChoices() const { return {1, 2, 5, 10, 20, 50}; }

    // Takes effect at once: queued downloads start up to the new number.
    Q_INVOKABLE void updateSimultaneousDownloads(int count);
    // Takes effect at once for the running transfers; 0 or less lifts the limit.
    Q_INVOKABLE void updateBandwidthLimit(double megabytesPerSecond);

Q_SIGNALS:
    void limitChoiceChanged();
    void bandwidthLimitChanged();

private:
    int m_limitChoice = 0;
    double m_bandwidthLimit = 0;
};
