#include "views/home/home_controller.h"

#include "views/common/dialog_service.h"

HomeController::HomeController(QObject* parent) : BaseController(parent)
{
    if (auto downloads = services().downloads) {
        connect(downloads.get(), &DownloadService::awaitingCountChanged, this,
                &HomeController::awaitingCountChanged);
        connect(downloads.get(), &DownloadService::isLoadingChanged, this, &HomeController::isLoadingChanged);
    }
    // Purchases just taken in land on the downloads page once the awaiting screen closes.
    if (auto dialogs = services().dialogs)
        connect(dialogs.get(), &DialogService::downloadsPageRequested, this, [this] { menuChanged(0); });
}

int HomeController::awaitingCount() const
{
    return services().downloads ? services().downloads->awaitingCount() : 0;
}

bool HomeController::isLoading() const
{
    return services().downloads && services().downloads->isLoading();
}

void HomeController::setWindow(QWindow* window)
{
    if (window == m_window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

void HomeController::menuChanged(int index)
{
    if (index == m_menuIndex)
        return;
    // Stored before the signal, so a handler that calls back with the same index returns at the
    // check above.
    m_menuIndex = index;
    Q_EMIT menuIndexChanged();
    const QString route = index == 1 ? QStringLiteral("/settings") : QStringLiteral("/downloads");
    if (route == QStringLiteral("/settings") && m_route == route)
        return;
    m_route = route;
    Q_EMIT pageRequested(route);
}

void HomeController::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void HomeController::maximize()
{
    if (!m_window)
        return;
    if (m_window->visibility() == QWindow::Maximized)
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void HomeController::close()
{
    if (m_window)
        m_window->close();
}

void HomeController::startMove()
{
    if (!m_window)
        return;
    Q_EMIT moveStarted();
    m_window->startSystemMove();
}

// The number is a set of Qt::Edge bits: top (1) and left (2) together make 3, the top left corner.
void HomeController::startResize(int edges)
{
    if (m_window)
        m_window->startSystemResize(Qt::Edges(edges));
}
