#include "app/look/Fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace Plenwick::Fonts {

namespace {

bool digitsShareOneAdvance(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char c = '1'; c <= '9'; ++c)
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(c)), zero))
            return false;
    return true;
}

} // namespace

QFont sized(double px, QFont::Weight weight)
{
    // The application font is the platform's own unless the shell changed it.
    QFont f = QGuiApplication::font();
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
    // Qt cannot switch on tabular figures, so a family whose digits differ in width (Inter,
    // for one) gives way to DejaVu Sans, whose digits share one advance. A family that already
    // has such digits is kept, so figures match the text around them.
    static QHash<QPair<QString, int>, bool> equalFamilies;
    const QPair<QString, int> key(QFontInfo(font).family(), font.weight());
    auto known = equalFamilies.find(key);
    if (known == equalFamilies.end())
        known = equalFamilies.insert(key, digitsShareOneAdvance(font));
    if (*known)
        return font;
    QFont f = font;
    f.setFamilies({QStringLiteral("DejaVu Sans")});
    return f;
}

QFont fitting(const QFont &font, const QString &text, qreal width, int minPx)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QFont f = font;
    for (int px = std::max(font.pixelSize(), 1); px > minPx; --px) {
        f.setPixelSize(px);
        const QFontMetricsF metrics(f);
        if (std::all_of(lines.begin(), lines.end(), [&](const QString &line) { return metrics.horizontalAdvance(line) <= width; }))
            return f;
    }
    f.setPixelSize(std::max(minPx, 1));
    return f;
}

} // namespace Plenwick::Fonts
