#pragma once

#include <QString>

#include <optional>

namespace Platform {

// An application as the workspace sees it. Either field may be absent.
struct RunningApplication {
    // The desktop-file id without ".desktop" (the application's bundle identifier).
    std::optional<QString> bundleIdentifier;
    // The localized name shown to the user.
    std::optional<QString> localizedName;

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

// The running applications: which one is in front, and the polite request to quit one.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The application receiving key events, or absent (no window in front, or only the desktop or a panel).
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Asks every top-level window of the application to close, the way a close button does.
    // The application may refuse or ask the user to save; it is never forced.
    // True when at least one window was asked.
    virtual bool requestQuit(const QString &bundleIdentifier) = 0;
    // One plain sentence for the screen-time screen when this desktop's windows cannot all be
    // counted (only X11 windows are visible, or a desktop helper has not answered yet), else empty.
    // It may change while the app runs; readers ask again when they refresh.
    virtual QString countingNote() { return {}; }
};

} // namespace Platform
