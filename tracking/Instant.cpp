#include "tracking/Instant.h"

#include <algorithm>
#include <cmath>

namespace Tracking {

namespace {
// Years 1 to 9999, where QDateTime and the day key's four digits both hold.
constexpr double earliestUnixSeconds = -62135596800.0;
constexpr double latestUnixSeconds = 253402300799.0;

qint64 clampedUnixMSecs(Instant t)
{
    double s = t.unixSeconds();
    if (std::isnan(s))
        s = Instant::referenceUnixSeconds;
    s = std::clamp(s, earliestUnixSeconds, latestUnixSeconds);
    return qint64(std::floor(s * 1000.0));
}
} // namespace

Instant Instant::fromDateTime(const QDateTime &dateTime)
{
    return fromUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

Instant Instant::fromUnixSeconds(double unixSeconds)
{
    return {unixSeconds - referenceUnixSeconds};
}

QDateTime Instant::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(clampedUnixMSecs(*this), QTimeZone::utc());
}

LocalTime localTime(Instant t, const QTimeZone &calendar)
{
    const qint64 ms = clampedUnixMSecs(t);
    const QDateTime local = calendar.isValid() ? QDateTime::fromMSecsSinceEpoch(ms, calendar)
                                               : QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    const QDate date = local.date();
    const QTime time = local.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute()};
}

} // namespace Tracking
