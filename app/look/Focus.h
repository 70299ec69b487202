#pragma once

class QWidget;

namespace Plenwick {

// A sheet, the palette or a popover of `window` has closed: the keys go back to the window.
// Without a window manager nobody else gives it the focus, and the window's shortcuts (Ctrl+K,
// Ctrl+N) would find no active window. Nothing happens while the application is not the
// active one (the user went to another), so no focus is taken from elsewhere.
void returnFocus(QWidget *window);

} // namespace Plenwick
