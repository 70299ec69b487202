#pragma once

#include "platform/Services.h"

namespace Platform {

// The Linux set for this process: X11 (or XWayland) for windows and idle time, logind for lock,
// sleep and display inhibitors, the Secret Service for the keychain, the browser for web sign-in
// and the session bus for callback URLs. Made on first call, which must come after the
// QApplication exists; kept until the process ends.
Services linuxServices();

} // namespace Platform
