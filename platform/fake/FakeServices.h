/*
 * Bundles the fakes so that a test can hand a whole Services to the code it exercises and still
 * steer and inspect each fake directly.
 */
#pragma once

#include "platform/Services.h"
#include "platform/fake/FakeAppearance.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeIdle.h"
#include "platform/fake/FakeScreenSession.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeWebAuth.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/MemoryBundleInfo.h"
#include "platform/fake/MemoryDefaults.h"
#include "platform/fake/MemoryKeychain.h"
#include "platform/fake/MemoryLog.h"

namespace Platform {

// One of every fake, and the Services that hand them out. Tests reach the fakes by name.
struct FakeServices {
    FakeClock clock;
    MemoryDefaults defaults;
    MemoryLog log;
    MemoryBundleInfo bundle;
    FakeWorkspace workspace;
    FakeIdle idle;
    FakeScreenSession session;
    FakePower power;
    MemoryKeychain keychain;
    FakeHardwareKey hardwareKey;
    FakeWebAuthenticator webAuth;
    FakeUrlInbox urls;
    MemoryDesktopEntries desktopEntries;
    FakeScreens screens;
    CountingHaptics haptics;
    FakeAppearance appearance;

    // The result holds references to this object's members, so this object must outlive its users;
    // calling again gives access to the same fakes, not fresh ones.
    Services services()
    {
        // Filled by position, so the order must follow the fields of Services, not the members
        // above: session comes before power in both.
        return Services{clock, defaults, log, bundle, workspace, idle, session, power, keychain, hardwareKey,
                        webAuth, urls, desktopEntries, screens, haptics, appearance};
    }
};

} // namespace Platform
