#pragma once

#include "platform/DesktopEntries.h"
#include "platform/Workspace.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// What a window tells about the program behind it, on X11 or from a Wayland compositor.
struct WindowFacts {
    // The id the program states for itself: a Wayland app id, or X11's _GTK_APPLICATION_ID.
    QString appId;
    // X11's WM_CLASS class and instance (a compositor's resource class and name).
    QString windowClass;
    QString windowInstance;
    // The process behind the window, when it is known to run on this machine; 0 when unknown.
    quint32 pid = 0;
};

// Turns a window's facts into the application as the rest of the app knows it: the desktop-file
// id (the stated id, read as an entry's id or else as a window class; this app's own windows by
// their pid; sandboxed programs by their control group; else the window class matched against
// the installed entries) and the name to show.
// Absent when the window tells nothing. procRoot is where /proc/<pid>/cgroup is read.
std::optional<RunningApplication> identifyApplication(DesktopEntries &entries, const WindowFacts &facts,
                                                      const QString &procRoot = QStringLiteral("/proc"));

// The application id from the text of /proc/<pid>/cgroup of a sandboxed application
// (flatpak "app-flatpak-<id>-<n>.scope", snap "snap.<name>.<app>-<uuid>.scope"), or absent.
std::optional<QString> sandboxAppId(const QByteArray &cgroup);

} // namespace Platform
