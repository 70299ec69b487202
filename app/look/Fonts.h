#pragma once

#include <QFont>

namespace Plenwick::Fonts {

// The platform's own family at the sizes the screens use, in pixels.
QFont body();      // 13
QFont detail();    // 14: the default of the detail column
QFont callout();   // 12
QFont caption();   // 11
QFont headline();  // 13 semibold
QFont title3();    // 15
QFont title2();    // 17
QFont title();     // 22
// The platform family at any pixel size and weight.
QFont sized(double px, QFont::Weight weight = QFont::Normal);
// The same size and weight with digits of equal width (for counters, clocks, figures).
QFont equalDigits(const QFont &font);
// The font at the largest whole pixel size, from its own down to minPx, at which every line of
// text (split at "\n") fits within width; at minPx when none does. Titles sized for another
// platform's narrower fonts keep to one line this way instead of wrapping.
QFont fitting(const QFont &font, const QString &text, qreal width, int minPx);

} // namespace Plenwick::Fonts
