#pragma once

#include "platform/Clock.h"

#include <QTimeZone>

namespace Platform {

// A clock that moves only when told to.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()))
        : m_now(start.toUTC()) {}

    QDateTime now() const override { return m_now; }
    double uptime() const override { return m_uptime; }

    // Moves both the wall clock and the steady clock forward.
    void advance(double seconds)
    {
        m_now = m_now.addMSecs(qint64(seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5)));
        m_uptime += seconds;
    }
    // Sets the wall clock alone (a clock change, or time spent asleep when uptime moves too).
    void setNow(const QDateTime &t) { m_now = t.toUTC(); }
    void setUptime(double seconds) { m_uptime = seconds; }

private:
    QDateTime m_now;
    double m_uptime = 1000.0;
};

} // namespace Platform
