/*
 * Builds the window around one root view and ties it to the application's settings, menus and
 * title bar. The constructor sets up the content and the connections; work that needs a window on
 * screen waits for the first show event. That event also starts the watch for the first exposure,
 * which ends in firstPainted. Closing stops the reload loop and then deletes the window.
 */
#include "app/shell/MainWindow.h"

#include "app/shell/HeaderStrip.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/ReloadLoop.h"
#include "app/shell/RootView.h"
#include "app/state/WindowZoom.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QWindow>

namespace Plenwick {

MainWindow::MainWindow(PlenwickApp &app, int reloadIntervalMs) : m_app(app)
{
    setObjectName(QStringLiteral("main"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Plenwick"));
    setMinimumSize(minimum);
    resize(first);
    // The callback holds a reference to app, so the application must outlive this window; its
    // destructor deletes the window first.
    m_root = new RootView(app.model(), app.services(), app.makers(), [&app] { return app.classic(); }, this);
    setCentralWidget(m_root);
    m_root->reload().setInterval(reloadIntervalMs);
    app.fillMenuBar(menuBar(), this);
    connect(m_root, &RootView::titleChanged, this, &MainWindow::updateTitle);
    connect(&app, &PlenwickApp::classicChanged, m_root, &RootView::classicChanged);
    updateTitle();
}

void MainWindow::updateTitle()
{
    const QString title = m_root->title();
    // The window manager shows "Planner — Plenwick".
    setWindowTitle(title.isEmpty() || title == QLatin1String("Plenwick") ? QStringLiteral("Plenwick")
                                                                          : title + QStringLiteral(" — Plenwick"));
}

void MainWindow::updateStrip()
{
    const HeaderStrip &strip = m_root->header();
    // The strip's bottom edge in window coordinates: a strip 50 high that starts 24 below the top
    // gives 74.
    TitleBarZoom::setTitleStripHeight(this, strip.mapTo(this, QPoint(0, strip.height())).y());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again after the window was hidden; the set-up below must run once.
    if (m_shown)
        return;
    m_shown = true;
    m_app.applyLook();
    m_app.titleBarZoom().install();
    updateStrip();
    // The first exposure paints the window; what waits for it comes from the event loop after.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        // Later exposures would otherwise emit firstPainted again.
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, [this] { emit firstPainted(); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A resize can come before the first show, when the title bar zoom is not yet installed.
    if (m_shown)
        updateStrip();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The loop's wait ends now, with one last load.
    m_root->reload().stop();
    QMainWindow::closeEvent(event);
}

} // namespace Plenwick
