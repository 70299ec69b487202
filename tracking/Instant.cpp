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

namespace {

LocalTime throughQDateTime(qint64 ms, const QTimeZone &calendar)
{
    const QDateTime local = calendar.isValid() ? QDateTime::fromMSecsSinceEpoch(ms, calendar)
                                               : QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    const QDate date = local.date();
    const QTime time = local.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute()};
}

// Where the system's zone data list every transition (beyond 2037 Qt derives them from a rule,
// and its conversions and its transitions do not always agree there); outside it every instant
// takes the QDateTime way.
constexpr qint64 fastFromMs = -2208988800000; // 1900-01-01 UTC
constexpr qint64 fastToMs = 2114380800000;    // 2037-01-01 UTC

// The zone's offset from UTC over the stretch between two of its transitions around the latest
// instant asked: the tracker asks for the local day and hour several times a second, and a
// QDateTime in a zone costs far more than adding a known offset.
struct OffsetStretch {
    QTimeZone zone;
    bool valid = false;
    qint64 fromMs = 0; // first millisecond with this offset
    qint64 toMs = 0;   // first millisecond after it
    qint64 offsetMs = 0;
};

bool refresh(OffsetStretch &stretch, qint64 ms, const QTimeZone &calendar)
{
    stretch.zone = calendar;
    stretch.valid = false;
    if (!calendar.isValid()) {
        stretch = {calendar, true, fastFromMs, fastToMs, 0};
        return true;
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    const QTimeZone::OffsetData previous = calendar.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData next = calendar.nextTransition(at);
    const qint64 from = previous.atUtc.isValid() ? std::max(previous.atUtc.toMSecsSinceEpoch(), fastFromMs) : fastFromMs;
    const qint64 to = next.atUtc.isValid() ? std::min(next.atUtc.toMSecsSinceEpoch(), fastToMs) : fastToMs;
    const int offset = calendar.offsetFromUtc(at);
    // Both ends must give the same offset, or the zone's data are not what this relies on.
    if (!(from <= ms && ms < to)
        || calendar.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(from, QTimeZone::utc())) != offset
        || calendar.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(to - 1, QTimeZone::utc())) != offset)
        return false;
    stretch = {calendar, true, from, to, qint64(offset) * 1000};
    return true;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
LocalTime civil(qint64 localMs)
{
    const qint64 days = floorDiv(localMs, 86400000);
    const qint64 msOfDay = localMs - days * 86400000;
    const qint64 z = days + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, int(msOfDay / 3600000), int(msOfDay / 60000 % 60)};
}

} // namespace

LocalTime localTime(Instant t, const QTimeZone &calendar)
{
    thread_local OffsetStretch stretch;
    const qint64 ms = clampedUnixMSecs(t);
    if (ms < fastFromMs || ms >= fastToMs)
        return throughQDateTime(ms, calendar);
    if (!stretch.valid || ms < stretch.fromMs || ms >= stretch.toMs || !(stretch.zone == calendar)) {
        if (!refresh(stretch, ms, calendar))
            return throughQDateTime(ms, calendar);
    }
    return civil(ms + stretch.offsetMs);
}

} // namespace Tracking
