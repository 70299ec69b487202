/*
 * Derives the look's text sizes from the application font, read anew on each call.
 */
#include "app/shell/look/Fonts.h"

#include <QGuiApplication>

namespace Plenwick::Fonts {

QFont sized(double px, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    // A pixel size must be above zero, so 0.3, which rounds to 0, becomes 1.
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(weight);
    return f;
}

QFont body() { return sized(13); }
QFont detail() { return sized(14); }
QFont callout() { return sized(12); }
QFont caption() { return sized(11); }
QFont headline() { return sized(13, QFont::DemiBold); }
QFont title3() { return sized(15); }
QFont title2() { return sized(17); }
QFont title() { return sized(22); }

QFont equalDigits(const QFont &font)
{
    // DejaVu Sans gives every digit one advance; the platform's family may not.
    QFont f = font;
    // Only the family changes; the copy keeps the size and weight.
    f.setFamilies({QStringLiteral("DejaVu Sans")});
    return f;
}

} // namespace Plenwick::Fonts
