#include "services/download/desktop_notifications.h"

#include "base/logging/logger.h"

#ifdef Q_OS_WIN
#include <QGuiApplication>
#include <QSystemTrayIcon>
#else
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace {

#ifdef Q_OS_WIN

class TrayNotifications : public DesktopNotifications
{
public:
    bool show(const QString& title, const QString& body) override
    {
        // Where the tray cannot show a message itself, or shows no icon to hang it on, Qt
        // would draw the message as a widget, which needs a QApplication this program does not
        // have: it crashed. No message is better than that.
        if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages() ||
            QGuiApplication::windowIcon().isNull())
            return false;
        if (!m_icon) {
            m_icon = new QSystemTrayIcon(QGuiApplication::windowIcon(), qApp);
            m_icon->setToolTip(QGuiApplication::applicationDisplayName());
        }
        m_icon->show();
        if (!m_icon->isVisible())
            return false;
        m_icon->showMessage(title, body, QSystemTrayIcon::Information);
        return true;
    }

private:
    QSystemTrayIcon* m_icon = nullptr;
};

#else

const QString service = QStringLiteral("org.freedesktop.Notifications");

class FreedesktopNotifications : public DesktopNotifications
{
public:
    bool show(const QString& title, const QString& body) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/Notifications"), service, QStringLiteral("Notify"));
        call << QStringLiteral("Zavro Downloader") << 0u << QStringLiteral("zavro-downloader") << title
             << body << QStringList() << QVariantMap() << -1;
        // Nobody waits for the answer: a slow service must not hold up the program.
        if (!bus.send(call)) {
            getLogger(QStringLiteral("Notifications"))
                .warning(QStringLiteral("Could not send a desktop notification: ") +
                         bus.lastError().message());
            return false;
        }
        return true;
    }
};

#endif

} // namespace

DesktopNotifications& DesktopNotifications::system()
{
#ifdef Q_OS_WIN
    static TrayNotifications notifications;
#else
    static FreedesktopNotifications notifications;
#endif
    return notifications;
}
