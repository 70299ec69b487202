#pragma once

#include "platform/Appearance.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/InputIdle.h"
#include "platform/Keychain.h"
#include "platform/Log.h"
#include "platform/Power.h"
#include "platform/ScreenSession.h"
#include "platform/Screens.h"
#include "platform/UrlInbox.h"
#include "platform/UserDefaults.h"
#include "platform/WebAuth.h"
#include "platform/Workspace.h"

namespace Platform {

// Everything the application takes from the platform, handed over in one piece.
// The objects outlive every user of the struct (the Linux set lives for the process).
struct Services {
    Clock &clock;
    UserDefaults &defaults;
    Log &log;
    BundleInfo &bundle;
    Workspace &workspace;
    InputIdle &idle;
    ScreenSession &session;
    Power &power;
    Keychain &keychain;
    HardwareKey &hardwareKey;
    WebAuthenticator &webAuth;
    UrlInbox &urls;
    DesktopEntries &desktopEntries;
    Screens &screens;
    Haptics &haptics;
    Appearance &appearance;
};

} // namespace Platform
