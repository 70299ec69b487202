#pragma once

#include "app/look/Widgets.h"
#include "app/state/ViewTypes.h"
#include "platform/Services.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace Plenwick {

class Model;

struct Spring;

// The block being dragged and how far, in minutes.
struct Dragging {
    QUuid id;
    double shift = 0;
    friend bool operator==(const Dragging &, const Dragging &) = default;
};

// One change of a drag on a plan block: the drag state it leaves, and whether it changed (a new
// shift or another block), which is when the haptic plays.
struct DragStep {
    std::optional<Dragging> dragging;
    bool changed = false;
};

// A drag of dy points on `block`, which had not started (notStarted) at minute `now`: the shift
// snaps to quarter hours, may not start the block before the first quarter hour at or after now,
// nor end it after `last`; when those bounds cross, the lower one wins. A block that had started
// does not move.
DragStep dragStep(const PlanBlock &block, bool notStarted, double now, double scale, double last, double dy,
                  const std::optional<Dragging> &dragging);

class DayTimeline;

// One planned block of the timeline: it paints itself, opens its popover on a click and is
// dragged to another quarter hour while it has not started.
class PlanBlockView : public QAbstractButton {
    Q_OBJECT
public:
    PlanBlockView(DayTimeline &timeline, const PlanBlock &block, QWidget *parent);

    const PlanBlock &block() const { return m_block; }
    // What the block shows, taken at a drawing: the block, the minute and the apps used in it.
    void setState(const PlanBlock &block, double now, const QList<QPair<TrackedApp, double>> &apps);
    double now() const { return m_now; }
    const QList<QPair<TrackedApp, double>> &apps() const { return m_apps; }

    double shift() const;
    double planned() const { return m_block.end - m_block.start; }
    double blockHeight() const; // planned × scale − 4; may be 0 or less
    bool tall() const { return blockHeight() > 50; }
    bool current() const { return m_block.start <= m_now && m_now < m_block.end; }
    bool notStarted() const { return m_block.start > m_now; }
    bool over() const { return m_now >= m_block.end; }
    double actual() const;

    // The texts as drawn, for tests.
    QString timeText() const;  // the title row's start time; empty when not shown
    QString rangeText() const; // the time range under the title; empty when not shown
    QString usageText() const; // "… of … at your computer"; empty when not shown
    bool showsBar() const;
    bool showsHandle() const;
    // Fill and border colour and width as the block's state picks them.
    QColor fillColor() const;
    QColor borderColor() const;
    double borderWidth() const;
    // The bar's segments: widths in points for a bar `available` wide.
    QList<double> segmentWidths(double available) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    DayTimeline &m_timeline;
    PlanBlock m_block;
    double m_now = 0;
    QList<QPair<TrackedApp, double>> m_apps;
    // The press that may become a drag, and what the block was when pressed.
    std::optional<double> m_pressY;
    QPointF m_pressAt;
    bool m_dragging = false;
    bool m_pressNotStarted = false;
    double m_pressNow = 0;
    PlanBlock m_pressBlock;
};

// One recorded stretch of use (or of time away) in the "What happened" column.
class RecordedBlockView : public QWidget {
    Q_OBJECT
public:
    RecordedBlockView(DayTimeline &timeline, const ActualBlock &block, QWidget *parent);
    const ActualBlock &block() const { return m_block; }
    void setBlock(const ActualBlock &block);
    double blockHeight() const; // max(length × scale − 3, 6)
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity, bool animated);
    double tintOpacity() const; // of the app's colour over the surface; 0 for time away

    // What the block shows, for tests: icon size (0 for none), name, duration under the name,
    // duration at the trailing end, and the away text.
    double iconSize() const;
    bool showsName() const;
    bool showsDurationBelow() const;
    bool showsDurationTrailing() const;
    QString awayText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DayTimeline &m_timeline;
    ActualBlock m_block;
    double m_opacity = 1;
    QPointer<QVariantAnimation> m_fade;
};

// The drawing area: hour rows and the now marker beneath the blocks.
class TimelineArea : public QWidget {
    Q_OBJECT
public:
    TimelineArea(DayTimeline &timeline, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DayTimeline &m_timeline;
};

// The day as two columns on one time axis, "Planned" and "What happened", over an hour grid
// with a marker of the present minute. It holds the state its plan blocks share (hovered, opened,
// dragging); a drop moves the block in the model's plan.
class DayTimeline : public QWidget {
    Q_OBJECT
public:
    DayTimeline(Model &model, const Platform::Services &services, double first, double last, double scale,
                double gutter, QWidget *parent = nullptr);
    ~DayTimeline() override;

    Model &model() const { return m_model; }
    const Platform::Services &services() const { return m_services; }
    double first() const { return m_first; }
    double last() const { return m_last; }
    double scale() const { return m_scale; }
    double gutter() const { return m_gutter; }

    // Geometry of the drawing area at its current width.
    double columnWidth() const;
    double y(double minute) const { return (minute - m_first) * m_scale; }
    // The empty space above the drawing area, inside the scrolling content: the 09:00 row's label
    // stands in it. The area widget includes it, so block geometry is y(m) + inset.
    static constexpr double inset = 8;
    double areaHeight() const { return (m_last - m_first) * m_scale + 20; }
    // The minute of the marker, taken at the last drawing (every 20 s and on model changes).
    double now() const { return m_now; }

    const std::optional<QUuid> &hovered() const { return m_hovered; }
    void setHovered(const std::optional<QUuid> &id);
    const std::optional<QUuid> &opened() const { return m_opened; }
    void setOpened(const std::optional<QUuid> &id);
    const std::optional<Dragging> &dragging() const { return m_dragging; }

    // A change of the drag on `block` by dy points, with what the block was when it was drawn.
    void dragChanged(const PlanBlock &block, bool notStarted, double now, double dy);
    // The end of a drag on any block: applies whatever `dragging` holds, then clears it.
    void dragEnded();

    // The opacity the dimming rule gives a recorded block.
    double dimming(const ActualBlock &recorded) const;

    TimelineArea *area() const { return m_area; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QList<PlanBlockView *> planViews() const { return m_planViews; }
    QList<RecordedBlockView *> recordedViews() const { return m_recordedViews; }
    PlanBlockView *planView(const QUuid &id) const;
    // The plan block under a point of the screen, where the scroll area shows it; null elsewhere
    // (over the open popover too).
    PlanBlockView *planViewAt(const QPoint &global) const;
    Popover *popover() const { return m_popover; }

    // Reads the model again at the clock's present moment.
    void refresh();
    // Places every block at the area's width.
    void layoutBlocks();

signals:
    void hoveredChanged();
    void openedChanged();
    void draggingChanged();

protected:
    // The open popover holds the pointer: its moves keep the hover where the pointer is, and a
    // press on another block opens that block's popover.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildPlan();
    void rebuildRecorded();
    void placeRecorded();
    void refreshDimming(bool animated);
    void place(PlanBlockView *view, std::optional<Spring> motion);
    void restack();
    void showPopover(PlanBlockView *view);
    QWidget *blockPopover(const PlanBlockView &view) const;

    Model &m_model;
    const Platform::Services m_services;
    const double m_first;
    const double m_last;
    const double m_scale;
    const double m_gutter;
    double m_now = 0;
    std::optional<QUuid> m_hovered;
    std::optional<QUuid> m_opened;
    std::optional<Dragging> m_dragging;

    QScrollArea *m_scroll = nullptr;
    TimelineArea *m_area = nullptr;
    QList<PlanBlockView *> m_planViews;
    QList<RecordedBlockView *> m_recordedViews;
    // Where each plan block is drawn now (its top, in points), while it glides to its place.
    QHash<PlanBlockView *, double> m_shownY;
    QHash<PlanBlockView *, QPointer<QVariantAnimation>> m_glides;
    QPointer<Popover> m_popover;
    // The block pressed while another's popover was open: its popover opens once that one closed.
    std::optional<QUuid> m_reopen;
    QTimer m_clock;
};

} // namespace Plenwick
