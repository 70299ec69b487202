#pragma once

#include "platform/linux/AppIdentity.h"

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace Platform {

// One window as a desktop's helper inside the compositor (a GNOME Shell extension, a KWin
// script) reported it.
struct ReportedWindow {
    QString id; // the compositor's own id of the window
    WindowFacts facts;
};

// The windows a desktop's helper reported and the one with the focus, kept between its reports.
// A window's application is worked out from its facts once, when it is first needed.
class ReportedWindows {
public:
    // procRoot: where /proc/<pid>/cgroup is read.
    explicit ReportedWindows(DesktopEntries &entries, QString procRoot = QStringLiteral("/proc"));

    // Every window of an application, in place of the last list.
    void setWindows(const QList<ReportedWindow> &windows);
    // The window with the focus; absent when no application's window has it.
    void setFocus(const std::optional<ReportedWindow> &window);
    // Forgets every window and the focus.
    void clear();

    std::optional<RunningApplication> focusedApplication();
    // The ids of the listed windows that belong to the application.
    QStringList windowsOf(const QString &bundleIdentifier);

private:
    struct Known {
        WindowFacts facts;
        bool identified = false;
        std::optional<RunningApplication> app;
    };
    std::optional<RunningApplication> identify(Known &window);

    DesktopEntries &m_entries;
    QString m_procRoot;
    QHash<QString, Known> m_windows;
    std::optional<std::pair<QString, Known>> m_focus;
};

// Whether this process runs in a Wayland session (XDG_SESSION_TYPE, or a Wayland display where
// the session type is not set).
bool isWaylandSession();
// Whether XDG_CURRENT_DESKTOP names the desktop (any of its colon-separated names, in any case);
// absent when it names none at all.
std::optional<bool> currentDesktopIs(QLatin1String name);

} // namespace Platform
