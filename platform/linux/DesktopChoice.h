#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// The kinds of desktop whose windows Plenwick sees, each in its own way.
enum class Desktop {
    X11,          // an X11 session: the X server's windows, as always
    Gnome,        // GNOME Shell (Mutter) on Wayland
    Kde,          // KDE Plasma (KWin) on Wayland
    Wlroots,      // a compositor offering wlroots' list of toplevels (Sway, Hyprland, river, labwc)
    OtherWayland, // any other Wayland compositor: only XWayland's windows can be seen
};

// Where the input idle time comes from.
enum class IdleSource {
    X11,           // the X server's screen-saver extension
    SessionBus,    // the compositor over the session bus (Mutter's idle monitor), else X11
    ExtIdleNotify, // the compositor's ext_idle_notifier_v1
    KdeIdle,       // the compositor's older org_kde_kwin_idle
};

// The session-bus names of the compositors whose own helpers report windows.
inline constexpr QLatin1String gnomeShellService("org.gnome.Shell");
inline constexpr QLatin1String kwinService("org.kde.KWin");

// What the session offers, as seen at start.
struct SessionFacts {
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString sessionType;    // XDG_SESSION_TYPE
    QString currentDesktop; // XDG_CURRENT_DESKTOP: names joined by ':'
    // The interfaces the Wayland compositor announces; empty when there is none or it did not answer.
    QStringList waylandGlobals;
    // Which of the compositors' bus names answer; asked only where no desktop is named.
    QStringList busNames;

    // The environment's part; the globals are left for the caller to ask.
    static SessionFacts fromEnvironment();
    bool isWayland() const;
};

struct SessionChoice {
    Desktop desktop = Desktop::X11;
    IdleSource idle = IdleSource::X11;
    friend bool operator==(const SessionChoice &, const SessionChoice &) = default;
};

// Which backends serve this session. An X11 session is served as it always was; on Wayland what
// the compositor announces decides before the desktop's name, which a nested or leftover
// environment can get wrong.
SessionChoice chooseSession(const SessionFacts &facts);

} // namespace Platform
