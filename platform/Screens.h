#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWindow;

namespace Platform {

// Screen geometry and the window manager's settings that the windows follow.
class Screens {
public:
    virtual ~Screens() = default;
    // The primary screen without panels and docks, in global coordinates (origin top left);
    // absent without a screen.
    virtual std::optional<QRect> visibleFrame() = 0;
    // The same for the screen that contains point, else the primary screen.
    virtual std::optional<QRect> visibleFrame(QPoint point) = 0;
    // What a double-click on a title bar does: "Maximize", "Minimize", "None", or another
    // window-manager action by its own name. "Maximize" when the setting cannot be read.
    virtual QString titleBarDoubleClickAction() = 0;

    // Whether the window system says the window is wholly covered by other windows (an X11
    // display without a compositor says so); where it cannot tell, a window is never covered.
    virtual bool isCovered(QWindow *window)
    {
        (void)window;
        return false;
    }
    // Starts listening to whether the window is covered: `changed` runs on the main thread each
    // time isCovered() may answer differently, for as long as `context` lives.
    virtual void watchCovering(QWindow *window, QObject *context, std::function<void()> changed)
    {
        (void)window;
        (void)context;
        (void)changed;
    }
};

// Haptic feedback of the pointing device.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void perform() = 0;
};

} // namespace Platform
