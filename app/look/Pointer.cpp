/*
 * Finds the widget under the pointer, and reports when a widget may have moved on screen by
 * filtering the events of the widget and its ancestors up to the window. Moves and reparenting
 * both go through schedule(), which folds them into one zero-delay callback.
 */
#include "app/look/Pointer.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace Plenwick {

QWidget *widgetUnderPointer() { return QApplication::widgetAt(QCursor::pos()); }

bool pointerIsOver(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const QWidget *under = widgetUnderPointer();
    return under && (under == widget || widget->isAncestorOf(under));
}

ScreenMoves::ScreenMoves(QWidget *widget, std::function<void()> moved)
    : QObject(widget), m_widget(widget), m_moved(std::move(moved))
{
    watchAncestors();
}

void ScreenMoves::watchAncestors()
{
    // The old chain lets go first, so no former ancestor keeps reporting; the pointers of widgets
    // destroyed since then are null.
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget *w = m_widget; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
        if (w->isWindow())
            break;
    }
}

void ScreenMoves::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the callback, so a move that m_moved() itself causes is reported on a
        // later turn.
        m_pending = false;
        if (m_widget->isVisible())
            m_moved();
    });
}

bool ScreenMoves::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
        schedule();
        break;
    case QEvent::ParentChange:
        // The chain of widgets it lies in is another one now.
        watchAncestors();
        schedule();
        break;
    default:
        break;
    }
    return false;
}

} // namespace Plenwick
