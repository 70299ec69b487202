#include "platform/linux/LinuxServices.h"

#include "platform/linux/BrowserSignIn.h"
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
                    set->x11, set->idle(), set->session, set->power, set->keychain, set->hardwareKey,
                    set->webAuth, DBusUrlInbox::instance(), set->desktopEntries, set->screens, set->haptics,
                    set->appearance};
}

} // namespace Platform
