#pragma once

#include "platform/Services.h"

namespace Platform {

// The Linux set for this process: the windows and the idle time from the desktop in use (X11; a
// wlroots compositor's own list of windows and idle protocol; elsewhere on Wayland XWayland's
// windows and the compositor's idle time where it tells), chosen once at start; logind for lock,
// sleep and display inhibitors, the Secret Service for the keychain, the browser for web sign-in
// and the session bus for callback URLs. Made on first call, which must come after the
// QApplication exists; kept until the process ends.
Services linuxServices();

} // namespace Platform
