#include "platform/linux/LinuxServices.h"

#include "platform/linux/BrowserSignIn.h"
#include "platform/linux/GnomeShellDesktop.h"
#include "platform/linux/KWinDesktop.h"
#include "platform/linux/LinuxAppearance.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/Logind.h"
#include "platform/linux/SecretKeychain.h"
#include "platform/linux/SessionIdle.h"
#include "platform/linux/UrlHandoff.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/XdgDesktopEntries.h"

namespace Platform {

namespace {

// GNOME and KDE on Wayland: a helper inside the compositor reports every window, X11's included.
std::unique_ptr<Workspace> compositorDesktop(DesktopEntries &entries, Workspace &x11)
{
    if (GnomeShellDesktop::runsHere())
        return std::make_unique<GnomeShellDesktop>(entries, x11);
    if (KWinDesktop::runsHere())
        return std::make_unique<KWinDesktop>(entries, x11);
    return nullptr;
}

struct LinuxSet {
    XdgDesktopEntries desktopEntries;
    X11Desktop x11{desktopEntries};
    std::unique_ptr<Workspace> compositor = compositorDesktop(desktopEntries, x11);
    Workspace &workspace() { return compositor ? *compositor : static_cast<Workspace &>(x11); }
    LogindSession session;
    LogindPower power;
    SecretKeychain keychain;
    NoHardwareKey hardwareKey;
    BrowserSignIn webAuth;
    LinuxScreens screens;
    NoHaptics haptics;
    LinuxAppearance appearance;
    // Under Wayland, XWayland sees only the input that goes to X11 windows; the compositor sees all.
    std::unique_ptr<SessionIdle> waylandIdle =
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ? std::make_unique<SessionIdle>(x11) : nullptr;
    InputIdle &idle() { return waylandIdle ? static_cast<InputIdle &>(*waylandIdle) : x11; }
};

} // namespace

Services linuxServices()
{
    // Lives to the end of the process: the services are used from the last event handlers.
    static LinuxSet *set = new LinuxSet;
    return Services{Clock::system(), UserDefaults::standard(), Log::system(), BundleInfo::main(),
                    set->workspace(), set->idle(), set->session, set->power, set->keychain, set->hardwareKey,
                    set->webAuth, DBusUrlInbox::instance(), set->desktopEntries, set->screens, set->haptics,
                    set->appearance};
}

} // namespace Platform
