#pragma once

#include "platform/DesktopEntries.h"
#include "platform/Workspace.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace Platform {

class WaylandConnection;

// The windows of a wlroots compositor (Sway, Hyprland, river, labwc), from its list of toplevels
// (zwlr_foreign_toplevel_manager_v1): each window's app id, title and whether it is the active
// one, kept up to date as the compositor reports changes. The app in front is the active
// window's; the polite request to quit asks each of the application's windows to close, once,
// as its close button would. XWayland's windows are in the same list, under their X11 class.
class WlrootsWorkspace final : public QObject, public Workspace {
    Q_OBJECT
public:
    // One open window as last reported.
    struct Window {
        QString appId;
        QString title;
        bool activated = false;
        friend bool operator==(const Window &, const Window &) = default;
    };

    WlrootsWorkspace(WaylandConnection &connection, DesktopEntries &entries, QObject *parent = nullptr);
    ~WlrootsWorkspace() override;

    // The compositor offers the list and has not withdrawn it.
    bool isAvailable() const;
    QList<Window> windows() const;

    std::optional<RunningApplication> frontmostApplication() override;
    bool requestQuit(const QString &bundleIdentifier) override;

Q_SIGNALS:
    // A window came, went or changed its app id, title or state.
    void windowsChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
