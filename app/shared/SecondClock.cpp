#include "app/shared/SecondClock.h"

#include "app/state/Tracker.h"

namespace Plenwick {

SecondClock::SecondClock(Tracker &tracker, QObject *parent) : QObject(parent)
{
    connect(&tracker, &Tracker::ticked, this, &SecondClock::tracked);
    connect(&m_own, &QTimer::timeout, this, &SecondClock::own);
    // A running tracker's next tick is at most a second away; else the own timer starts then.
    m_own.start(tracker.isRunning() ? waitMs : standInMs);
}

void SecondClock::tracked()
{
    // Each tick puts the stand-in off again; it fires only once the ticks stop.
    m_own.start(waitMs);
    emit beat();
}

void SecondClock::own()
{
    if (m_own.interval() != standInMs)
        m_own.setInterval(standInMs);
    emit beat();
}

} // namespace Plenwick
