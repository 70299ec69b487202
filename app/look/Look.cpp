#include "app/look/Look.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Plenwick {

namespace {

// Whole minutes of a value that may be NaN, infinite or beyond 64 bits: non-finite counts as 0,
// anything out of range is clamped to it. `whole` is round (halves away from zero) or trunc.
long long wholeMinutes(double minutes, double (*whole)(double))
{
    if (!std::isfinite(minutes))
        return 0;
    const double w = whole(minutes);
    // 2^63 is exactly representable; everything at or above it is out of range.
    constexpr double limit = 9223372036854775808.0;
    if (w >= limit)
        return std::numeric_limits<long long>::max();
    if (w < -limit)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(w);
}

} // namespace

QString durationText(double minutes)
{
    const long long total = wholeMinutes(minutes, std::round);
    if (total <= 59)
        return QString::number(total) + QLatin1Char('m');
    const long long hours = total / 60;
    const long long rest = total % 60;
    QString text = QString::number(hours) + QLatin1Char('h');
    if (rest != 0)
        text += QLatin1Char(' ') + QString::number(rest) + QLatin1Char('m');
    return text;
}

QString clockText(double minutes)
{
    const long long m = wholeMinutes(minutes, std::trunc);
    // Negative minutes wrap into the day: -1 is 23:59.
    const long long inDay = ((m % 1440) + 1440) % 1440;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", int(inDay / 60), int(inDay % 60));
    return QString::fromLatin1(text);
}

} // namespace Plenwick
