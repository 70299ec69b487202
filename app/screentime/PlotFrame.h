#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace Plenwick {

// A chart's plot rectangle and its value ranges: positions for values and values for positions.
struct PlotFrame {
    QRectF plot;
    double xMin = 0, xMax = 1;
    double yMin = 0, yMax = 1;

    double xPos(double x) const;
    double yPos(double y) const; // larger values higher up
    // The x value at a horizontal position; absent for a plot of no width or a non-finite position.
    std::optional<double> xValue(double position) const;
    // The band i of n equal bands across the plot.
    QRectF band(int i, int n) const;
    // The band under a position, or absent.
    std::optional<int> bandAt(double position, int n) const;

    // Round tick values from 0 covering `top` in about `about` steps of 1, 2, 2.5 or 5 times a power of
    // ten; [0, 1] when top is not above 0.
    static QList<double> niceTicks(double top, int about = 4);
    // A smooth line through points (ordered by x) that never overshoots its neighbours
    // (Fritsch–Carlson monotone cubic).
    static QPainterPath monotoneLine(const QList<QPointF> &points);
};

} // namespace Plenwick

#include "app/state/ViewTypes.h"

#include <QBrush>
#include <QPen>
#include <QRegion>

#include <functional>

class QPainter;

namespace Plenwick {

// An application's colour in the current look, as the soft top-to-bottom gradient its bars and
// pieces are filled with.
QBrush appFill(const TrackedApp &app, const QRectF &rect);
QColor appColor(const TrackedApp &app);

// A chart's value lines across the plot in the hairline colour, each above 0 labelled on the
// trailing side in the current font; a label outside `dirty` (when given) is left out.
void paintValueLines(QPainter &painter, const PlotFrame &frame, const QList<double> &values,
                     const std::function<QString(double)> &label, const QRegion &dirty = {});
// The dashed line of a usual or average amount: the text colour at 55 %, 1.5 wide, dashed 4 on 4 off.
QPen dashedGuidePen();

} // namespace Plenwick
