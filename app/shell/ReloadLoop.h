#pragma once

#include <QObject>
#include <QTimer>

namespace Platform {
class Clock;
class ScreenSession;
} // namespace Platform

namespace Plenwick {

class AccountStore;

// While a main window is open: restore the saved sign-in (which starts a first load), then load
// the account again a fixed time after each load ends. The wait is measured on a clock that
// counts sleep, so a wait that passed while the machine slept ends on waking. Stopping during a
// wait ends it at once and starts one last load.
class ReloadLoop : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIntervalMs = 60'000;

    ReloadLoop(AccountStore &store, Platform::Clock &clock, Platform::ScreenSession &session, QObject *parent = nullptr);
    ~ReloadLoop() override;

    void setInterval(int ms) { m_intervalMs = ms; }
    int interval() const { return m_intervalMs; }

    void start();
    void stop();
    bool isWaiting() const { return m_wait.isActive(); }
    bool isRunning() const { return m_started && !m_stopped; }

private:
    void waitAgain();
    void load();
    void woke();

    AccountStore &m_store;
    Platform::Clock &m_clock;
    int m_intervalMs = defaultIntervalMs;
    QTimer m_wait;
    double m_waitStarted = 0;
    bool m_started = false;
    bool m_stopped = false;
};

} // namespace Plenwick
