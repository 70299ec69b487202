#pragma once

#include "platform/DesktopEntries.h"
#include "platform/InputIdle.h"
#include "platform/Workspace.h"

#include <QString>

#include <memory>

namespace Platform {

// The X11 display (or, under Wayland, XWayland's): the active window's application, the polite
// close of an application's windows, and the input idle time of the XScreenSaver extension.
// Keeps its own connection to the display named by DISPLAY; without one every answer is absent.
class X11Desktop final : public Workspace, public InputIdle {
public:
    // procRoot: where /proc/<pid>/cgroup is read (a test folder in tests).
    explicit X11Desktop(DesktopEntries &entries, QString procRoot = QStringLiteral("/proc"));
    ~X11Desktop() override;
    X11Desktop(const X11Desktop &) = delete;
    X11Desktop &operator=(const X11Desktop &) = delete;

    bool isConnected() const;

    std::optional<RunningApplication> frontmostApplication() override;
    bool requestQuit(const QString &bundleIdentifier) override;
    double secondsSinceLastInput() override;
    QString countingNote() override;
    // Where this display shows only some of the desktop's windows (XWayland on a Wayland desktop
    // that Plenwick cannot ask), the sentence that says so; empty on an X11 session.
    void setCountingNote(const QString &note);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
