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

} // namespace Plenwick
