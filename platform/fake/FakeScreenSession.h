#pragma once

#include "platform/ScreenSession.h"

namespace Platform {

// Lock and sleep driven by the test: lock() and unlock() change the state and notify.
class FakeScreenSession final : public ScreenSession {
public:
    bool isScreenLocked() override { return locked; }
    void lock()
    {
        locked = true;
        Q_EMIT screenLocked();
    }
    void unlock()
    {
        locked = false;
        Q_EMIT screenUnlocked();
    }
    void sleep() { Q_EMIT willSleep(); }
    void wake() { Q_EMIT didWake(); }

    bool locked = false;
};

} // namespace Platform
