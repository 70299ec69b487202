#pragma once

#include <QString>

namespace Plenwick {

// Minutes as whole hours and minutes: 90 -> "1h 30m", 120 -> "2h", 45 -> "45m".
// The minutes are rounded to the nearest whole number, halves away from zero.
QString durationText(double minutes);

// Minutes since midnight as "%02d:%02d" (truncated toward zero; hours wrap at 24).
QString clockText(double minutes);

} // namespace Plenwick
