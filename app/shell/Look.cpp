/*
 * Turns a count of minutes into short text such as "45m", "2h" or "1h 30m".
 */
#include "app/shell/Look.h"

#include <cmath>

namespace Plenwick {

QString durationText(double minutes)
{
    // std::llround rounds halves away from zero.
    const long long total = std::llround(minutes);
    // Tested after rounding: 59.5 becomes 60 and reads "1h", not "60m".
    if (total <= 59)
        return QString::number(total) + QLatin1Char('m');
    const long long hours = total / 60;
    const long long rest = total % 60;
    QString text = QString::number(hours) + QLatin1Char('h');
    if (rest != 0)
        text += QLatin1Char(' ') + QString::number(rest) + QLatin1Char('m');
    return text;
}

} // namespace Plenwick
