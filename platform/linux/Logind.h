#pragma once

#include "platform/Power.h"
#include "platform/ScreenSession.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace Platform {

// Which message bus a service is reached on. Tests put a stand-in for logind on their private session bus.
enum class MessageBus { System, Session };

// Screen lock and sleep from systemd-logind (the login session's LockedHint, its Lock and Unlock
// signals, the manager's PrepareForSleep) with the desktop's screen saver (ActiveChanged) as a
// second source of lock changes. Holds a "delay" sleep inhibitor so that the willSleep() handlers
// finish before the machine sleeps; it is released once they return and taken again on wake.
class LogindSession final : public ScreenSession {
    Q_OBJECT
public:
    explicit LogindSession(MessageBus logindBus = MessageBus::System, QObject *parent = nullptr);
    ~LogindSession() override;

    bool isScreenLocked() override;
    // The session object found at start, or empty when logind could not tell.
    QString sessionPath() const;
    // Whether the sleep inhibitor is held now.
    bool holdsSleepDelay() const;

Q_SIGNALS:
    // The sleep inhibitor was taken or released.
    void sleepDelayChanged();

private Q_SLOTS:
    void onLock();
    void onUnlock();
    void onPrepareForSleep(bool sleeping);
    void onSessionProperties(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void onScreenSaverActive(bool active);

private:
    void setLocked(bool locked);
    void takeSleepDelay();
    void readLockedHint();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One of logind's inhibitor locks, as ListInhibitors gives it.
struct Inhibitor {
    QString what; // colon-separated: "sleep:idle:handle-lid-switch"
    QString who;
    QString why;
    QString mode; // "block" or "delay"
    uint uid = 0;
    uint pid = 0;
};

// Whether the display is kept awake: some process blocks idle through logind, or through the
// GNOME session manager (where browsers and video players ask). Asked in the background every few
// seconds while the answer is wanted (until half a minute after the latest question), so
// displaySleepPrevented() never waits; the first question after a quiet spell gets the last
// answer and starts the asking again. A failed call counts as "no".
class LogindPower final : public QObject, public Power {
    Q_OBJECT
public:
    explicit LogindPower(MessageBus logindBus = MessageBus::System, MessageBus sessionBus = MessageBus::Session,
                         QObject *parent = nullptr);
    ~LogindPower() override;

    bool displaySleepPrevented() override;
    std::unique_ptr<ActivityToken> beginActivity(const QString &reason) override;

    // Asks again now; refreshed() follows when both answers are in.
    void refresh();
    static bool blocksIdle(const QList<Inhibitor> &inhibitors);

Q_SIGNALS:
    void refreshed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
