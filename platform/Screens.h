#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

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
};

// Haptic feedback of the pointing device.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void perform() = 0;
};

} // namespace Platform
