#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace Plenwick {

// The widget under the pointer now, the deepest one that takes the mouse; null over another
// window, a popup or the desktop.
QWidget *widgetUnderPointer();
// Whether the pointer is over `widget` or one of its children now.
bool pointerIsOver(const QWidget *widget);

// Tells when a widget may have moved under a still pointer: it or any widget it lies in moved
// (a scroll, a new layout). The window system sends no enter or leave for that, so whatever
// follows the pointer asks again. Reported at most once a turn of the event loop.
class ScreenMoves : public QObject {
public:
    ScreenMoves(QWidget *widget, std::function<void()> moved);
    // Reports a move on the next turn (other causes: a menu closed, rows rearranged).
    void schedule();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchAncestors();

    QWidget *m_widget;
    std::function<void()> m_moved;
    QList<QPointer<QWidget>> m_watched;
    bool m_pending = false;
};

} // namespace Plenwick
