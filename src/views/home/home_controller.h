#pragma once

#include "views/common/base_controller.h"

#include <QPointer>
#include <QWindow>

// The main window's controller: the selected page, the counters the frame shows, and the
// window buttons of a window without a system title bar.
class HomeController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    // 0 the downloads page, 1 the settings.
    Q_PROPERTY(int menuIndex READ menuIndex NOTIFY menuIndexChanged)
    Q_PROPERTY(int awaitingCount READ awaitingCount NOTIFY awaitingCountChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
public:
    explicit HomeController(QObject* parent = nullptr);

    int menuIndex() const { return m_menuIndex; }
    int awaitingCount() const;
    bool isLoading() const;
    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

    // Selects a page: 1 opens "/settings" unless it is shown, anything else puts "/downloads"
    // in place of every page. The same index again changes nothing.
    Q_INVOKABLE void menuChanged(int index);
    Q_INVOKABLE void minimize();
    // Restores a maximized window, maximizes any other.
    Q_INVOKABLE void maximize();
    // Ends the application; running work is abandoned as it is.
    Q_INVOKABLE void close();
    // Moves or resizes the window with the mouse, by the window system's own means.
    Q_INVOKABLE void startMove();
    Q_INVOKABLE void startResize(int edges);

Q_SIGNALS:
    void menuIndexChanged();
    void awaitingCountChanged();
    void isLoadingChanged();
    void windowChanged();
    // The window system has been asked to move the window with the pointer.
    void moveStarted();
    // The page area shows `route`: "/settings" is pushed, "/downloads" replaces every page.
    void pageRequested(const QString& route);

private:
    QPointer<QWindow> m_window;
    int m_menuIndex = 0;
    QString m_route = QStringLiteral("/downloads");
};
