#pragma once

#include <QString>

// Shows a message of the program outside its window: freedesktop notifications over the
// session's D-Bus on Linux, the system tray's message on Windows.
class DesktopNotifications
{
public:
    virtual ~DesktopNotifications() = default;
    // False when no notification service is there to show it.
    virtual bool show(const QString& title, const QString& body) = 0;

    // The platform's own.
    static DesktopNotifications& system();
};
