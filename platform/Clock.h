#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace Platform {

// The current instant, and a steady clock for measuring intervals.
// Injected everywhere so timers and state machines can be driven faster than real time.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock now, in UTC, millisecond precision.
    virtual QDateTime now() const = 0;
    // Seconds on a clock that never goes back and keeps counting through suspend
    // (CLOCK_BOOTTIME on Linux); only differences are meaningful.
    virtual double uptime() const = 0;

    // The process-wide system clock.
    static Clock &system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    double uptime() const override;
};

// The user's time zone; UTC when the system names one that Qt cannot read (an unknown TZ),
// as the C library does, so local days and hours never come out invalid.
QTimeZone localTimeZone();

} // namespace Platform
