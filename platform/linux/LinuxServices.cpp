#include "platform/linux/LinuxServices.h"

#include "platform/linux/BrowserSignIn.h"
#include "platform/linux/DesktopChoice.h"
#include "platform/linux/GnomeShellDesktop.h"
#include "platform/linux/KWinDesktop.h"
#include "platform/linux/LinuxAppearance.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/Logind.h"
#include "platform/linux/SecretKeychain.h"
#include "platform/linux/SessionIdle.h"
#include "platform/linux/UrlHandoff.h"
#include "platform/linux/WaylandConnection.h"
#include "platform/linux/WaylandIdle.h"
#include "platform/linux/WlrootsWorkspace.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/XdgDesktopEntries.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace Platform {

namespace {

// Shown where screen time is, on a Wayland desktop whose own windows Plenwick cannot see.
const char *const onlyX11Note =
    "Only X11 windows can be counted on this desktop. Time in programs that run natively on Wayland "
    "is not counted, and limits cannot ask them to quit.";

// The compositors whose own helpers can report windows, as far as the session bus knows them.
QStringList compositorNames()
{
    QStringList names;
    const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return names;
    for (const QLatin1String name : {gnomeShellService, kwinService}) {
        if (bus->isServiceRegistered(name).value())
            names.append(name);
    }
    return names;
}

struct LinuxSet {
    XdgDesktopEntries desktopEntries;
    X11Desktop x11{desktopEntries};
    LogindSession session;
    LogindPower power;
    SecretKeychain keychain;
    NoHardwareKey hardwareKey;
    BrowserSignIn webAuth;
    LinuxScreens screens;
    NoHaptics haptics;
    LinuxAppearance appearance;
    // The desktop's own answers where it is a Wayland one; what is not needed is not kept.
    std::unique_ptr<WaylandConnection> wayland;
    std::unique_ptr<WlrootsWorkspace> wlroots;
    // GNOME and KDE: a helper inside the compositor reports every window, X11's included.
    std::unique_ptr<Workspace> compositor;
    std::unique_ptr<WaylandIdle> waylandIdle;
    std::unique_ptr<SessionIdle> sessionIdle;
    Workspace *workspace = &x11;
    InputIdle *idle = &x11;

    LinuxSet()
    {
        SessionFacts facts = SessionFacts::fromEnvironment();
        if (facts.isWayland()) {
            wayland = std::make_unique<WaylandConnection>();
            facts.waylandGlobals = wayland->globals();
            if (facts.currentDesktop.trimmed().isEmpty())
                facts.busNames = compositorNames();
        }
        const SessionChoice choice = chooseSession(facts);
        chooseWorkspace(choice.desktop);
        chooseIdle(choice.idle);
        if (!wlroots && !waylandIdle)
            wayland.reset();
    }

    void chooseWorkspace(Desktop desktop)
    {
        switch (desktop) {
        case Desktop::X11:
            return;
        case Desktop::Wlroots:
            wlroots = std::make_unique<WlrootsWorkspace>(*wayland, desktopEntries);
            if (wlroots->isAvailable()) {
                workspace = wlroots.get();
                return;
            }
            wlroots.reset();
            break;
        case Desktop::Gnome:
            compositor = std::make_unique<GnomeShellDesktop>(desktopEntries, x11);
            workspace = compositor.get();
            return;
        case Desktop::Kde:
            compositor = std::make_unique<KWinDesktop>(desktopEntries, x11);
            workspace = compositor.get();
            return;
        case Desktop::OtherWayland:
            break;
        }
        // XWayland's windows, as on any Wayland desktop, and the screen-time screen says so.
        x11.setCountingNote(QString::fromUtf8(onlyX11Note));
    }

    void chooseIdle(IdleSource source)
    {
        switch (source) {
        case IdleSource::X11:
            return;
        case IdleSource::ExtIdleNotify:
        case IdleSource::KdeIdle:
            waylandIdle = std::make_unique<WaylandIdle>(*wayland, source == IdleSource::ExtIdleNotify
                                                                      ? WaylandIdle::Protocol::ExtIdleNotify
                                                                      : WaylandIdle::Protocol::KdeIdle,
                                                        Clock::system());
            if (waylandIdle->isAvailable()) {
                idle = waylandIdle.get();
                return;
            }
            waylandIdle.reset();
            break;
        case IdleSource::SessionBus:
            break;
        }
        // Under Wayland, XWayland sees only the input that goes to X11 windows; the compositor sees all.
        sessionIdle = std::make_unique<SessionIdle>(x11);
        idle = sessionIdle.get();
    }
};

} // namespace

Services linuxServices()
{
    // Lives to the end of the process: the services are used from the last event handlers.
    static LinuxSet *set = new LinuxSet;
    return Services{Clock::system(), UserDefaults::standard(), Log::system(), BundleInfo::main(),
                    *set->workspace, *set->idle, set->session, set->power, set->keychain, set->hardwareKey,
                    set->webAuth, DBusUrlInbox::instance(), set->desktopEntries, set->screens, set->haptics,
                    set->appearance};
}

} // namespace Platform
