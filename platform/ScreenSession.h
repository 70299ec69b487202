#pragma once

#include <QObject>

namespace Platform {

// The login session's screen lock and the system's sleep.
// Signals are delivered on the main thread. The system waits for the willSleep() handlers:
// whatever they do synchronously (a save) is done before the machine sleeps.
class ScreenSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the session's screen is locked now; false when that cannot be read.
    virtual bool isScreenLocked() = 0;

Q_SIGNALS:
    void screenLocked();
    void screenUnlocked();
    void willSleep();
    void didWake();
};

} // namespace Platform
