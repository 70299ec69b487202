/*
 * Hashes an application by the same fields its equality compares, and sums or looks up minutes in
 * a day's rows.
 */
#include "app/state/ViewTypes.h"

#include <QHashFunctions>

namespace Plenwick {

size_t qHash(const TrackedApp &app, size_t seed)
{
    return qHashMulti(seed, app.id, app.name, app.bundle, app.kind, app.light, app.dark);
}

double DayUsage::total() const
{
    double sum = 0;
    for (const auto &row : hours) {
        double rowSum = 0;
        for (double minutes : row)
            rowSum += minutes;
        sum += rowSum;
    }
    return sum;
}

double DayUsage::minutes(qint64 app, int hour) const
{
    // The row number is checked before the row's own length is read.
    if (app < 0 || app >= hours.size() || hour < 0 || hour >= hours[app].size())
        return 0;
    return hours[app][hour];
}

} // namespace Plenwick
