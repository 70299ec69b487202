/*
 * Converts between a chart's values and positions, picks axis ticks, builds smooth curves and
 * supplies the pens and brushes charts share. xPos() and yPos() map values into the plot, while
 * xValue() and bandAt() go the other way for a pointer position and return nothing when there is
 * no usable answer. paintValueLines() places its lines through yPos(), so they line up with
 * anything else drawn through the same frame.
 */
#include "app/screentime/PlotFrame.h"

#include <algorithm>
#include <cmath>

namespace Plenwick {

// Values outside the range land outside the plot, as nothing is clamped. With a range of 0 to 24
// on a plot 240 wide, 6 lies 60 from the left; an empty range puts every value on the left edge.
double PlotFrame::xPos(double x) const
{
    const double span = xMax - xMin;
    return plot.left() + (span == 0 ? 0 : (x - xMin) / span * plot.width());
}

double PlotFrame::yPos(double y) const
{
    const double span = yMax - yMin;
    // Widget coordinates grow downwards, so the height is taken off the bottom edge.
    return plot.bottom() - (span == 0 ? 0 : (y - yMin) / span * plot.height());
}

std::optional<double> PlotFrame::xValue(double position) const
{
    // Written as a negated comparison so that a NaN width is turned away as well.
    if (!(plot.width() > 0) || !std::isfinite(position))
        return std::nullopt;
    const double v = xMin + (position - plot.left()) / plot.width() * (xMax - xMin);
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

QRectF PlotFrame::band(int i, int n) const
{
    const double w = n > 0 ? plot.width() / n : 0;
    return QRectF(plot.left() + i * w, plot.top(), w, plot.height());
}

std::optional<int> PlotFrame::bandAt(double position, int n) const
{
    if (n <= 0 || !(plot.width() > 0) || !std::isfinite(position))
        return std::nullopt;
    const double f = (position - plot.left()) / plot.width() * n;
    // Checked before the cast, since converting NaN or an out-of-range double to int is undefined.
    // Bands are half open: with 24 bands on a width of 240, 35 from the left gives 3.5 and so band
    // 3, while the right edge itself gives none.
    if (!(f >= 0 && f < n))
        return std::nullopt;
    return int(f);
}

QList<double> PlotFrame::niceTicks(double top, int about)
{
    if (!(top > 0) || !std::isfinite(top))
        top = 1;
    about = std::max(about, 1);
    // For a top of 70 and about 4 steps, raw is 17.5 and power 10; 2 is the first factor to reach
    // it, so the step is 20 and the ticks run from 0 to 80.
    const double raw = top / about;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (f * power >= raw) {
            step = f * power;
            break;
        }
    }
    QList<double> ticks;
    // The small deduction keeps a quotient that rounding left just above a whole number from
    // adding a tick too many.
    const int count = int(std::ceil(top / step - 1e-9));
    for (int i = 0; i <= count; ++i)
        ticks.append(i * step);
    return ticks;
}

QPainterPath PlotFrame::monotoneLine(const QList<QPointF> &p)
{
    QPainterPath path;
    const qsizetype n = p.size();
    if (n == 0)
        return path;
    path.moveTo(p[0]);
    if (n == 1)
        return path;
    // d holds the slope of each segment and m the tangent at each point.
    QList<double> d(n - 1), m(n);
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const double h = p[k + 1].x() - p[k].x();
        d[k] = h == 0 ? 0 : (p[k + 1].y() - p[k].y()) / h;
    }
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    // A change of direction or a level neighbour gets a flat tangent, so the curve turns exactly
    // at the point and not beyond it.
    for (qsizetype k = 1; k + 1 < n; ++k)
        m[k] = d[k - 1] * d[k] <= 0 ? 0 : (d[k - 1] + d[k]) / 2;
    for (qsizetype k = 0; k + 1 < n; ++k) {
        if (d[k] == 0) {
            m[k] = m[k + 1] = 0;
            continue;
        }
        const double a = m[k] / d[k];
        const double b = m[k + 1] / d[k];
        const double s = a * a + b * b;
        // Tangents that are too steep for their segment are scaled back to a radius of 3. Segment
        // slopes 1 and 9 give tangents 1, 5 and 9; in the first segment s is 26, so its tangents
        // shrink to about 0.59 and 2.94. The next segment then works with the reduced value.
        if (s > 9) {
            const double t = 3 / std::sqrt(s);
            m[k] = t * a * d[k];
            m[k + 1] = t * b * d[k];
        }
    }
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const double h = p[k + 1].x() - p[k].x();
        // The control points lie a third of the way in along each tangent, which turns the slopes
        // into an equivalent Bézier curve. Two points with the same x give a straight vertical
        // piece.
        path.cubicTo(QPointF(p[k].x() + h / 3, p[k].y() + m[k] * h / 3),
                     QPointF(p[k + 1].x() - h / 3, p[k + 1].y() - m[k + 1] * h / 3), p[k + 1]);
    }
    return path;
}

} // namespace Plenwick

#include "app/look/Palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace Plenwick {

QColor appColor(const TrackedApp &app) { return adaptiveColor(app.dark, app.light); }

void paintValueLines(QPainter &p, const PlotFrame &f, const QList<double> &values, const std::function<QString(double)> &label,
                     const QRegion &dirty)
{
    const QFontMetricsF fm(p.font());
    // A line is drawn only as far as the region reaches: the painter would work along its whole
    // length to paint a few pixels of it, and a level line looks the same wherever it is cut.
    double from = f.plot.left(), to = f.plot.right();
    // An empty region means that everything is painted.
    if (!dirty.isEmpty()) {
        const QRect reach = dirty.boundingRect().adjusted(-2, 0, 2, 0);
        from = std::max(from, double(reach.left()));
        to = std::min(to, double(reach.right() + 1));
    }
    for (double v : values) {
        const double y = f.yPos(v);
        p.setPen(QPen(Palette::hairline(), 1));
        // Fails when the region lies wholly beside the plot, for instance over the labels alone.
        if (from < to)
            p.drawLine(QPointF(from, y), QPointF(to, y));
        const QRectF text(f.plot.right() + 6, y - fm.height() / 2, 200, fm.height());
        if (v > 0 && (dirty.isEmpty() || dirty.intersects(text.toAlignedRect()))) {
            p.setPen(Palette::secondary());
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label(v));
        }
    }
}

QPen dashedGuidePen()
{
    // Flat caps keep the dashes at their set length; other caps would eat into the gaps.
    QPen pen(withOpacity(Palette::primary(), 0.55), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({4 / 1.5, 4 / 1.5}); // in pen widths
    return pen;
}

QBrush appFill(const TrackedApp &app, const QRectF &rect)
{
    const QColor c = appColor(app);
    // The gradient is fixed to this rectangle's coordinates, so each bar needs a brush made for
    // its own rectangle.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, c.lighter(112));
    g.setColorAt(1, c);
    return QBrush(g);
}

} // namespace Plenwick
