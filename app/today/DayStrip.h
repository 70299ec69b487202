#pragma once

#include "app/look/Card.h"
#include "app/state/ViewTypes.h"

#include <QList>
#include <QPair>
#include <QUuid>

#include <optional>

class QAbstractButton;
class QFont;
class QLabel;

namespace Plenwick {

class Model;
class StripLanes;
class TintLabel;

// Where minutes of the day lie across the lanes: the lanes start after the gutter (kept for the
// lane labels) and hold first to last.
struct StripScale {
    double first = 540;
    double last = 1080;
    double gutter = 92;
    double width = 0;

    double perMinute() const { return (width - gutter) / (last - first); }
    double x(double minute) const { return (minute - first) * perMinute() + gutter; }
    // Bars are never narrower than 6 (planned) or 3 (use) px, however short the block.
    double plannedWidth(double start, double end) const;
    double useWidth(double start, double end) const;
};

// One hour label: its minute, text and the x of its centre.
struct HourLabel {
    double minute = 0;
    QString text;
    double centre = 0;
};
// Every hour (every second hour when more than 13 are shown) from first to last; each centred
// at its hour but kept 16 px inside the lanes, the left bound winning on a card too narrow.
// Labels are `labelWidth` wide (the digits are of equal width), and one that would come closer
// than `labelGap` to its neighbour is left out: the first is always kept, the last whenever it
// clears the first, and those between only where they clear both the label before and the last.
constexpr double labelGap = 6;
QList<HourLabel> hourLabels(const StripScale &scale, double labelWidth);

// The stretch of a bar that no bar above it covers, for its title: of the bar [left, right) with
// the bars drawn over it, the first uncovered stretch (from the left) wider than `minimum`, in
// the bar's own coordinates; none when there is no such stretch.
std::optional<QPair<double, double>> titleSpan(double left, double right, const QList<QPair<double, double>> &above,
                                               double minimum);

// The recorded blocks with an application, in order, with each one that starts less than 3 minutes
// after the end of the last (or overlaps it) joined to it: the last keeps its id, start and app.
QList<ActualBlock> mergedActual(const QList<ActualBlock> &actual);
// Minutes of use with an application, each block counted as it stands.
double totalUsed(const QList<ActualBlock> &actual);
// Minutes of use that fell inside planned blocks other than breaks, each minute counted once
// however many of those blocks overlap it.
double plannedUse(const Model &model);
// "You've used this computer for 4h 20m. 4h 5m of it was during a planned task."
QString usageSentence(double total, double duringPlan);

// The day view's second card, "Your day": today's plan above the recorded use on one time axis,
// with the now line and the hour labels; a click on a planned bar asks to open that block.
class DayStrip : public Card {
    Q_OBJECT
public:
    DayStrip(Model &model, double gutter, QWidget *parent = nullptr);

    double now() const { return m_now; }
    void setNow(double now);
    const std::optional<QUuid> &selected() const { return m_selected; }
    void setSelected(const std::optional<QUuid> &selected);

    // What is shown, for tests and the benchmark.
    QString sentence() const;
    StripLanes *lanes() const { return m_lanes; }

signals:
    void open(const QUuid &id);

private:
    void refresh();
    void refreshUse();
    void refreshSentence(const QList<ActualBlock> &actual);

    Model &m_model;
    double m_now = 0;
    std::optional<QUuid> m_selected;
    TintLabel *m_sentence;
    StripLanes *m_lanes;
};

// The strip's lanes, 94 px high (and 3 px above them for the now line): painted tracks, lane
// labels and use bars; planned bars as child buttons; the now line and hour labels on a
// mouse-transparent layer above everything.
class StripLanes : public QWidget {
    Q_OBJECT
public:
    StripLanes(Model &model, double gutter, QWidget *parent = nullptr);

    static constexpr int laneHeight = 94;
    static constexpr int above = 3; // room for the now line above the lanes

    void setNow(double now);
    void setSelected(const std::optional<QUuid> &selected);
    // The plan changed; `actual` is the model's recorded use.
    void refresh(const QList<ActualBlock> &actual);
    // Only the recorded use changed; the axis follows it.
    void refreshUse(const QList<ActualBlock> &actual);

    StripScale scale() const;
    // Planned bars in plan order; their geometry, tooltips and accessible names are the drawing.
    QList<QAbstractButton *> plannedBars() const;
    QAbstractButton *barFor(const QUuid &id) const;
    // The use bars as drawn, in lane coordinates (y 0 is the top of the upper lane).
    QList<QRectF> useBars() const;
    // The use bar tooltip at a point of the widget, empty where there is none.
    QString useTipAt(const QPointF &at) const;
    double nowX() const { return scale().x(m_now); }
    QWidget *overlay() const { return m_overlay; }
    // The hour labels as drawn, in their font.
    QList<HourLabel> hourLabels() const;
    static QFont labelFont();
    // Where a planned bar's title stands across it (bar coordinates); none while it is hidden.
    std::optional<QPair<double, double>> titleSpanOf(const QAbstractButton *bar) const;
    // A title needs this much of its bar uncovered.
    static constexpr double minimumTitle = 90;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void open(const QUuid &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The axis from range.first to range.second minutes, every bar placed on it and drawn again.
    void setRange(const QPair<double, double> &range);
    void placeBars();
    void placeBar(QAbstractButton *bar);
    void placeTitles();
    void syncBars();

    Model &m_model;
    double m_gutter;
    double m_now = 0;
    double m_first = 540;
    double m_last = 1080;
    std::optional<QUuid> m_selected;
    QList<ActualBlock> m_actual; // the recorded use as last given
    QList<ActualBlock> m_used;   // ... merged as drawn
    QList<QAbstractButton *> m_bars;
    QWidget *m_overlay;
};

} // namespace Plenwick
