/*
 * Counts left presses into clicks and, on a double-click in the title strip, switches the window
 * between its own frame and the visible frame of the screen. A press arrives in eventFilter(),
 * which finds the widget behind the native window and hands it to handle(). That checks window,
 * place and setting, notes the frames and starts the timer, whose end calls toggle(). The delay
 * leaves time for a third click to take the zoom back. Frames to restore are kept per window until
 * the window is destroyed.
 */
#include "app/state/WindowZoom.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QStyleHints>
#include <QTabBar>
#include <QTextEdit>

namespace Plenwick {

void TitleBarZoom::setTitleStripHeight(QWidget *window, int height)
{
    // stripHeight() reads the property at each double-click, so a changed height applies from the
    // next one.
    window->setProperty(stripHeightProperty, height);
}

TitleBarZoom::TitleBarZoom(Platform::Screens &screens, Options options, QObject *parent)
    : QObject(parent)
    , m_screens(screens)
    , m_options(options)
{
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, [this] {
        QWidget *window = m_pendingWindow;
        m_pendingWindow = nullptr;
        // A window closed in the meantime is left alone.
        if (window)
            toggle(window, m_pendingFrame, m_pendingVisible);
    });
}

TitleBarZoom::TitleBarZoom(Platform::Screens &screens, QObject *parent)
    : TitleBarZoom(screens, Options{}, parent)
{
}

TitleBarZoom::~TitleBarZoom()
{
    discover(false);
    // Windows can outlive the zoom, so each loses both the handler that refers to this object and
    // the event filter.
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        disconnect(it.value());
        it.key()->removeEventFilter(this);
    }
}

void TitleBarZoom::install()
{
    m_installed = true;
    // This runs on every call: watch() skips windows it already knows, so a repeated call adds
    // just the new ones.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (isOrdinary(window))
            watch(window);
    }
    discover(m_windows.isEmpty());
}

bool TitleBarZoom::isOrdinary(const QObject *object)
{
    if (!object->isWindowType())
        return false;
    // The check above makes this cast valid. Popups, tool windows and the like have other types
    // and stay unwatched.
    const Qt::WindowType type = static_cast<const QWindow *>(object)->type();
    return type == Qt::Window || type == Qt::Dialog;
}

void TitleBarZoom::watch(QWindow *window)
{
    // A second insert would overwrite the stored connection, and the destructor could no longer
    // disconnect the first.
    if (m_windows.contains(window))
        return;
    window->installEventFilter(this);
    // By the time destroyed() is sent the window is half gone, so the pointer serves as a key
    // only. When the last watched window goes, the search for a first one starts again.
    m_windows.insert(window, connect(window, &QObject::destroyed, this, [this, window] {
        m_windows.remove(window);
        discover(m_installed && m_windows.isEmpty());
    }));
}

void TitleBarZoom::discover(bool on)
{
    // Without an application object there is nothing to install the filter on or remove it from.
    if (on == m_discovering || !qApp)
        return;
    m_discovering = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TitleBarZoom::eventFilter(QObject *watched, QEvent *event)
{
    // While no window is watched, the first ordinary window with any event becomes watched; its
    // own filter, installed now, then takes this very event as well.
    if (m_discovering && isOrdinary(watched) && !m_windows.contains(static_cast<QWindow *>(watched))) {
        watch(static_cast<QWindow *>(watched));
        discover(false);
        return false;
    }
    // Presses reach each native window once; the widgets inside see the same press again.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType()
        || !m_windows.contains(static_cast<QWindow *>(watched)))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    auto *window = static_cast<QWindow *>(watched);

    const auto *hints = QGuiApplication::styleHints();
    const QPointF position = mouse->position();
    const bool near = (position - m_lastPosition).manhattanLength() <= hints->mouseDoubleClickDistance();
    // The difference is unsigned, so a timestamp earlier than the last one gives a huge value and
    // starts a new count.
    const bool soon = mouse->timestamp() - m_lastTime < ulong(hints->mouseDoubleClickInterval());
    // Each press is compared with the one before it, not with the first: with an interval of 400
    // ms, presses at 1000, 1200 and 1500 count 1, 2, 3.
    m_clickCount = (window == m_lastWindow && near && soon && m_clickCount > 0) ? m_clickCount + 1 : 1;
    m_lastWindow = window;
    m_lastTime = mouse->timestamp();
    m_lastPosition = position;

    // A native window that belongs to no top-level widget has its presses counted but not handled.
    QWidget *widget = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) {
            widget = top;
            break;
        }
    }
    if (widget)
        handle({m_clickCount, widget, position.toPoint()});
    return false; // the press always goes on to the window
}

void TitleBarZoom::cancelPending()
{
    m_pending.stop();
    m_pendingWindow = nullptr;
}

int TitleBarZoom::stripHeight(const QWidget *window)
{
    const QVariant height = window->property(stripHeightProperty);
    // A set property wins even when it is 0, which leaves the window without a strip, since
    // handle() needs y below the height.
    if (height.isValid())
        return height.toInt();
    if (const auto *main = qobject_cast<const QMainWindow *>(window)) {
        // The central widget's top edge is the height: if it starts at y = 52, rows 0 to 51 are
        // the strip.
        if (const QWidget *central = main->centralWidget())
            return central->mapTo(window, QPoint(0, 0)).y();
    }
    return 0;
}

bool TitleBarZoom::onControl(QWidget *window, const QPoint &position)
{
    // childAt() gives the innermost widget, which may be just a part of a control, such as the
    // viewport of a text edit, so its parents are checked up to the window.
    for (QWidget *w = window->childAt(position); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QTabBar *>(w)
            || qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QMenuBar *>(w))
            return true;
    }
    return false;
}

void TitleBarZoom::handle(const Click &click)
{
    QWidget *window = click.window;
    // Once the timer has fired, m_pendingWindow is null and a third click changes nothing.
    if (click.clickCount != 2) {
        // A third click right after a double-click takes the pending zoom back.
        if (click.clickCount > 2 && window && m_pendingWindow == window)
            cancelPending();
        return;
    }
    if (!window || !window->isWindow())
        return;
    // Equal minimum and maximum sizes mean a window of fixed size, which cannot fill anything.
    if (window->minimumSize() == window->maximumSize() || window->isFullScreen())
        return;
    switch (window->windowType()) {
    case Qt::Tool:
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Drawer:
    case Qt::Sheet:
    case Qt::Desktop:
        return; // panels and sheets
    case Qt::Dialog:
        if (window->parentWidget())
            return; // a dialog over another window
        break;
    default:
        break;
    }
    if (click.position.y() < 0 || click.position.y() >= stripHeight(window))
        return;
    // The strip test looks at y alone; this one also bounds x, and y where the strip is set taller
    // than the window.
    if (!window->rect().contains(click.position))
        return;
    if (onControl(window, click.position))
        return;
    // The setting is asked for at each double-click, and any answer but these two lets the zoom go
    // on.
    const QString action = m_screens.titleBarDoubleClickAction();
    if (action == QLatin1String("Minimize") || action == QLatin1String("None"))
        return;
    const QRect frame = window->frameGeometry();
    const auto visible = m_screens.visibleFrame(frame.center());
    if (!visible)
        return;
    // There is one pending zoom at a time: a double-click in another window within the delay
    // replaces the first and restarts the timer.
    m_pendingWindow = window;
    m_pendingFrame = frame;
    m_pendingVisible = *visible;
    m_pending.start(m_options.delayMs);
}

void TitleBarZoom::toggle(QWidget *window, const QRect &frame, const QRect &visible)
{
    // The match must be exact. A window at 100,80 sized 900x600 is filled and that frame stored;
    // if it still fills the screen at the next double-click, it goes back there. Moved by a pixel
    // in between, it is filled again and the moved frame is stored instead.
    if (frame == visible && m_restore.contains(window)) {
        setFrame(window, m_restore.value(window));
        return;
    }
    // The entry stays after a restore, so this check keeps it to one connection per window.
    if (!m_restore.contains(window)) {
        // The entry goes with the window, so a new window at the same address starts afresh.
        connect(window, &QObject::destroyed, this, [this, window] { m_restore.remove(window); });
    }
    m_restore.insert(window, frame);
    setFrame(window, visible);
}

std::optional<QRect> TitleBarZoom::restoreFrame(const QWidget *window) const
{
    const auto found = m_restore.constFind(window);
    if (found == m_restore.constEnd())
        return std::nullopt;
    return *found;
}

void TitleBarZoom::setFrame(QWidget *window, const QRect &frame)
{
    // Frames include the window manager's decoration; the geometry to set is the part inside it.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // With a border of 2 pixels and a title bar of 30, the edges move by 2, 30, -2 and -2, so a
    // frame of 1920x1040 at 0,0 gives a geometry of 1916x1008 at 2,30.
    const QRect target = frame.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                        inner.right() - outer.right(), inner.bottom() - outer.bottom());
    if (!m_options.animate) {
        window->setGeometry(target);
        return;
    }
    // The window owns the animation, so closing and deleting it midway ends the animation too;
    // otherwise it deletes itself when it stops.
    auto *animation = new QPropertyAnimation(window, "geometry", window);
    animation->setDuration(200);
    animation->setStartValue(inner);
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace Plenwick
