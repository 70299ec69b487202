/*
 * Chains loads through one single-shot timer: start restores the store, its continuation arms the
 * wait, the timeout loads, and that load's continuation arms the next wait. Once stop has set its
 * flag, a continuation that arrives late arms nothing, and start has effect only once.
 */
#include "app/shell/ReloadLoop.h"

#include "app/state/AccountStore.h"
#include "platform/Clock.h"
#include "platform/ScreenSession.h"

#include <QPointer>

namespace Plenwick {

ReloadLoop::ReloadLoop(AccountStore &store, Platform::Clock &clock, Platform::ScreenSession &session, QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock)
{
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    connect(&m_wait, &QTimer::timeout, this, &ReloadLoop::load);
    connect(&session, &Platform::ScreenSession::didWake, this, &ReloadLoop::woke);
}

ReloadLoop::~ReloadLoop() { stop(); }

void ReloadLoop::start()
{
    if (m_started)
        return;
    m_started = true;
    QPointer<ReloadLoop> self(this);
    m_store.restore().then([self] {
        if (self && !self->m_stopped)
            self->waitAgain();
    });
}

void ReloadLoop::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_wait.isActive()) {
        // The wait is cut short; the loop still makes its last load.
        m_wait.stop();
        m_store.load();
    }
}

void ReloadLoop::waitAgain()
{
    m_waitStarted = m_clock.uptime();
    m_wait.start(m_intervalMs);
}

void ReloadLoop::load()
{
    QPointer<ReloadLoop> self(this);
    m_store.load().then([self] {
        if (self && !self->m_stopped)
            self->waitAgain();
    });
}

// With a 60000 ms wait begun at uptime 100, waking at 161 gives 61000 and loads now; waking at 130
// leaves the timer running.
void ReloadLoop::woke()
{
    // The timer does not count sleep; the uptime clock does.
    if (m_wait.isActive() && (m_clock.uptime() - m_waitStarted) * 1000.0 >= m_intervalMs) {
        m_wait.stop();
        load();
    }
}

} // namespace Plenwick
