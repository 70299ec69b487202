/*
 * Takes time from the system: now() follows changes to the wall clock, uptime() does not.
 */
#include "platform/Clock.h"

#include <ctime>

namespace Platform {

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

double SystemClock::uptime() const
{
    timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Nanoseconds become the fraction: 12 s and 500000000 ns give 12.5.
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QTimeZone localTimeZone()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone.isValid() ? zone : QTimeZone::utc();
}

} // namespace Platform
