#include "app/look/Focus.h"

#include <QApplication>
#include <QWidget>

namespace Plenwick {

void returnFocus(QWidget *window)
{
    if (!window || !window->isVisible() || window->isMinimized())
        return;
    // Still active: the closing window had the keys until now (the window system reports the
    // change later), so they were ours to hand back.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    window->activateWindow();
}

} // namespace Plenwick
