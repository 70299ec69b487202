#include "platform/linux/DesktopChoice.h"

namespace Platform {

namespace {

bool names(const QString &currentDesktop, QLatin1String desktop)
{
    const QStringList parts = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.trimmed().compare(desktop, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The compositor's own idle protocols, newest first; else the session bus as before.
IdleSource waylandIdle(const QStringList &globals)
{
    if (globals.contains(QLatin1String("ext_idle_notifier_v1")))
        return IdleSource::ExtIdleNotify;
    if (globals.contains(QLatin1String("org_kde_kwin_idle")))
        return IdleSource::KdeIdle;
    return IdleSource::SessionBus;
}

} // namespace

SessionFacts SessionFacts::fromEnvironment()
{
    SessionFacts facts;
    facts.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    facts.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    facts.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    return facts;
}

bool SessionFacts::isWayland() const
{
    // A session that states its type is believed: a Wayland display inside an X11 session is a
    // nested compositor, not the desktop.
    if (!sessionType.isEmpty())
        return sessionType == QLatin1String("wayland");
    return !waylandDisplay.isEmpty();
}

SessionChoice chooseSession(const SessionFacts &facts)
{
    if (!facts.isWayland())
        return {Desktop::X11, IdleSource::X11};
    if (facts.waylandGlobals.contains(QLatin1String("zwlr_foreign_toplevel_manager_v1")))
        return {Desktop::Wlroots, waylandIdle(facts.waylandGlobals)};
    // Where no desktop is named, the compositor's name on the session bus tells.
    const bool unnamed = facts.currentDesktop.trimmed().isEmpty();
    // GNOME keeps Mutter's idle monitor, which answers there.
    if (names(facts.currentDesktop, QLatin1String("GNOME")) || (unnamed && facts.busNames.contains(gnomeShellService)))
        return {Desktop::Gnome, IdleSource::SessionBus};
    if (names(facts.currentDesktop, QLatin1String("KDE")) || (unnamed && facts.busNames.contains(kwinService)))
        return {Desktop::Kde, waylandIdle(facts.waylandGlobals)};
    return {Desktop::OtherWayland, waylandIdle(facts.waylandGlobals)};
}

} // namespace Platform
