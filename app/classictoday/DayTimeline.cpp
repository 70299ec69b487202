/*
 * Draws a day as planned and recorded blocks on a shared time axis and lets planned blocks be
 * hovered, opened and dragged. A refresh, run by a timer and by model signals, takes the present
 * minute, matches the block widgets to the model's lists by id, places them and sets their
 * dimming. The area widget paints the grid, the now marker and a dragged block's shadow beneath
 * those widgets. Hovered, opened and dragged state lives in the timeline, and its setters repaint
 * or move the affected views before they emit. A drag only shifts the drawn place until it ends,
 * when the shift is written to the model's plan.
 */
#include "app/classictoday/DayTimeline.h"

#include "app/look/AppIcon.h"
#include "app/look/Card.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/ViewSupport.h"
#include "app/state/Model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <utility>

namespace Plenwick {

namespace {

constexpr int markerMs = 20'000;
const Spring dragSpring{0.15, 0.85};
const Spring moveSpring{0.5, 0.85};
constexpr int hoverFadeMs = 150;

// The header's column titles: headline font, leading, sharing the width.
QLabel *columnTitle(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Fonts::headline());
    // With the width hint ignored, the two titles share the row by their equal stretch, whatever
    // the length of their texts.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

} // namespace

// The shift is worked out afresh from the block's stored start, so dy has to be the whole distance
// dragged so far, not the latest move. With scale 1.2 and dy 40, 33.3 minutes round to a raw shift
// of 30. For a block from 600 to 660 with now 547 and last 1080, the bounds are 555 - 600 = -45
// and 1080 - 660 = 420, so 30 stands.
DragStep dragStep(const PlanBlock &block, bool notStarted, double now, double scale, double last, double dy,
                  const std::optional<Dragging> &dragging)
{
    if (!notStarted)
        return {dragging, false};
    // std::round takes halves away from zero.
    const double raw = std::round(dy / scale / 15) * 15;
    const double lower = std::ceil(now / 15) * 15 - block.start;
    const double upper = last - block.end;
    const double shift = std::max(lower, std::min(raw, upper));
    // An equal shift for the same block is no change. The first step of a drag is one even at
    // shift 0, because nothing was held before it.
    if (dragging && dragging->id == block.id && dragging->shift == shift)
        return {dragging, false};
    return {Dragging{block.id, shift}, true};
}

// ---- TimelineArea

TimelineArea::TimelineArea(DayTimeline &timeline, QWidget *parent) : QWidget(parent), m_timeline(timeline)
{
    setObjectName(QStringLiteral("timelineArea"));
    // Rounded up so that a fractional height doesn't cut off the bottom of the area.
    setFixedHeight(int(std::ceil(DayTimeline::inset + timeline.areaHeight())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TimelineArea::sizeHint() const { return {400, int(std::ceil(DayTimeline::inset + m_timeline.areaHeight()))}; }

// The column width derives from this widget's width, so the blocks have to be placed again
// whenever it changes.
void TimelineArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_timeline.layoutBlocks();
}

void TimelineArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DayTimeline &t = m_timeline;
    const double w = width();
    const double gutter = t.gutter();
    const double now = t.now();

    // The shadow of a block displaced by a drag, beneath the blocks.
    if (const auto &d = t.dragging(); d && d->shift != 0) {
        // Painted before the translation below, because a view's geometry already includes the
        // inset.
        if (PlanBlockView *v = t.planView(d->id))
            paintShadow(p, QRectF(v->geometry()), 10, Shadow{Qt::black, 0.2, 10, 4});
    }
    // From here on y(minute) can be used as it is, without adding the inset.
    p.translate(0, DayTimeline::inset);

    // Hour rows, 09:00 to 18:00, each centred on its hour; a label near the marker hides.
    const QFont labelFont = Fonts::equalDigits(Fonts::callout());
    p.setFont(labelFont);
    for (int h = 9; h <= 18; ++h) {
        const double minute = h * 60.0;
        const double y = t.y(minute);
        // Only the label gives way to the pill, the hour's line stays. At 10:50 the distance to
        // 11:00 is 10 minutes, so that label is left out, while 10:00 at 50 minutes keeps its own.
        if (std::abs(minute - now) >= 14) {
            p.setPen(Palette::secondary());
            p.drawText(QRectF(0, y - 8, gutter - 10, 16), Qt::AlignLeft | Qt::AlignVCenter, clockText(minute));
        }
        p.fillRect(QRectF(gutter - 2, y, w - (gutter - 2), 1), Palette::hairline());
    }

    // The now marker: a pill with the time, then the line; not clamped to the area.
    const double my = t.y(now);
    QFont pillFont = Fonts::equalDigits(Fonts::sized(Fonts::callout().pixelSize(), QFont::DemiBold));
    const QFontMetricsF fm(pillFont);
    const QString time = clockText(now);
    const double pillW = fm.horizontalAdvance(time) + 12;
    const double pillH = fm.height() + 4;
    const QRectF pill(0, my - pillH / 2, pillW, pillH);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::nowMarker());
    p.drawRoundedRect(pill, pillH / 2, pillH / 2);
    // The line starts where the pill ends, and its width stops at 0 when the area is narrower than
    // the pill.
    p.fillRect(QRectF(pillW, my - 0.75, std::max(0.0, w - pillW), 1.5), Palette::danger());
    p.setFont(pillFont);
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, time);
}

// ---- DayTimeline

DayTimeline::DayTimeline(Model &model, const Platform::Services &services, double first, double last, double scale,
                         double gutter, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_services(services)
    , m_first(first)
    , m_last(last)
    , m_scale(scale)
    , m_gutter(gutter)
{
    setObjectName(QStringLiteral("dayTimeline"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    header->addSpacing(int(std::max(0.0, gutter - 10)));
    header->addWidget(columnTitle(QStringLiteral("Planned"), this), 1);
    header->addWidget(columnTitle(QStringLiteral("What happened"), this), 1);
    stack->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("timelineScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, and through it the area, whose resize event then
    // places the blocks.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_area = new TimelineArea(*this, content);
    column->addWidget(m_area);
    // Takes up the spare height when the viewport is taller than the area, which has a fixed
    // height.
    column->addStretch(1);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turned it on
    stack->addWidget(m_scroll, 1);

    // Keeps the marker and the blocks' started or finished state moving while the model has
    // nothing to report.
    m_clock.setInterval(markerMs);
    connect(&m_clock, &QTimer::timeout, this, &DayTimeline::refresh);
    m_clock.start();
    connect(&model, &Model::planChanged, this, &DayTimeline::refresh);
    connect(&model, &Model::liveChanged, this, &DayTimeline::refresh);
    connect(&model, &Model::sourcesChanged, this, &DayTimeline::refresh);
    connect(&Look::notifier(), &Look::Notifier::changed, this, [this] { update(); });
    // Builds the first views. It needs the area, so it has to come after the layout above.
    refresh();
}

DayTimeline::~DayTimeline()
{
    // The popover belongs to a block; let it go quietly with it.
    if (m_popover)
        m_popover->disconnect(this);
}

// Half of what the gutter and the gap of 10 between the columns leave over. An area 710 wide with
// a gutter of 60 gives 320 for each column, and the recorded one begins at 60 + 320 + 10 = 390. An
// area narrower than gutter and gap gives 0, not a negative width.
double DayTimeline::columnWidth() const
{
    return std::max(0.0, (m_area->width() - m_gutter - 10) / 2);
}

// Null when the plan has no view for the id, for instance after its block left the plan, so
// callers have to check.
PlanBlockView *DayTimeline::planView(const QUuid &id) const
{
    for (PlanBlockView *v : m_planViews)
        if (v->block().id == id)
            return v;
    return nullptr;
}

// The minute is taken first because the plan views receive it in the rebuild. Dimming comes last,
// once newly made recorded views, which start at full opacity, are in the list; it is set without
// animation.
void DayTimeline::refresh()
{
    m_now = m_model.nowMinute(m_model.clock().now());
    rebuildPlan();
    rebuildRecorded();
    refreshDimming(false);
    m_area->update();
}

void DayTimeline::rebuildPlan()
{
    // Views are matched by id so that hover and an open popover survive a change of the plan.
    QList<PlanBlockView *> old = m_planViews;
    QList<PlanBlockView *> views;
    for (const PlanBlock &b : m_model.plan()) {
        auto found = std::find_if(old.begin(), old.end(), [&](PlanBlockView *v) { return v->block().id == b.id; });
        PlanBlockView *view = nullptr;
        if (found != old.end()) {
            view = *found;
            // A matched view is taken out of the old list, so what remains there at the end
            // belongs to blocks that left the plan.
            old.erase(found);
        } else {
            view = new PlanBlockView(*this, b, m_area);
            view->show();
        }
        view->setState(b, m_now, m_model.apps(b));
        views << view;
    }
    // Both hashes are keyed by the view's address. Their entries go with the view, or a later view
    // created at the same address would inherit its position.
    for (PlanBlockView *v : old) {
        m_shownY.remove(v);
        m_glides.remove(v);
        delete v;
    }
    m_planViews = views;
    // A plan that changed under the views (a move) glides to its new place.
    for (PlanBlockView *v : m_planViews)
        place(v, moveSpring);
    restack();
}

// Matches by id as the plan does, but recorded blocks go straight to their places and never glide.
void DayTimeline::rebuildRecorded()
{
    QList<RecordedBlockView *> old = m_recordedViews;
    QList<RecordedBlockView *> views;
    for (const ActualBlock &b : m_model.actual()) {
        auto found =
            std::find_if(old.begin(), old.end(), [&](RecordedBlockView *v) { return v->block().id == b.id; });
        RecordedBlockView *view = nullptr;
        if (found != old.end()) {
            view = *found;
            old.erase(found);
            view->setBlock(b);
        } else {
            view = new RecordedBlockView(*this, b, m_area);
            view->show();
        }
        views << view;
    }
    qDeleteAll(old);
    m_recordedViews = views;
    placeRecorded();
    restack();
}

// Used when the width changes. A running glide carries the old column width with it and would put
// that back on its next step, so it is stopped, and the remembered top is dropped so that the
// block lands at once.
void DayTimeline::layoutBlocks()
{
    for (PlanBlockView *v : m_planViews) {
        if (auto glide = m_glides.value(v))
            glide->stop();
        m_shownY.remove(v);
        place(v, std::nullopt);
    }
    placeRecorded();
    restack();
    m_area->update();
}

void DayTimeline::placeRecorded()
{
    const double c = columnWidth();
    for (RecordedBlockView *v : m_recordedViews)
        v->setGeometry(QRectF(m_gutter + c + 10, inset + y(v->block().start), c, v->blockHeight()).toRect());
}

// Moves a view to the place its start and drag shift give, gliding if a motion is given and the
// view has been placed before. With first 540 and scale 1.2, a block at 600 shifted by 30 goes to
// 8 + (630 - 540) × 1.2 = 116.
void DayTimeline::place(PlanBlockView *view, std::optional<Spring> motion)
{
    const double c = columnWidth();
    const double h = view->blockHeight();
    // A block too short for its 4 points of gap still shows as a sliver.
    const double height = h <= 0 ? 6 : h;
    const double target = inset + y(view->block().start + view->shift());
    const int x = int(std::round(m_gutter));
    const int w = int(std::round(c));
    // The top is remembered unrounded, so that it can be compared exactly with a target; only the
    // widget's geometry is rounded. The area is repainted as well because a displaced block's
    // shadow is drawn there and has to follow.
    const auto put = [this, view, x, w, height](double top) {
        m_shownY.insert(view, top);
        view->setGeometry(x, int(std::round(top)), w, int(std::round(height)));
        m_area->update();
    };
    const auto shown = m_shownY.constFind(view);
    // Without a motion, on first placement or when already at the target there is nothing to
    // glide. The view is then put there directly, and only if its top or size differs.
    if (!motion || shown == m_shownY.constEnd() || *shown == target) {
        if (shown == m_shownY.constEnd() || *shown != target || view->width() != w ||
            view->height() != int(std::round(height)))
            put(target);
        return;
    }
    // A refresh can come in the middle of a glide. One that already heads for this target is left
    // running; any other is stopped, and the new one starts from the top shown at present, so the
    // block doesn't jump.
    if (auto glide = m_glides.value(view)) {
        if (glide->endValue().toDouble() == target)
            return;
        glide->stop();
    }
    // The size changes at once, only the top is animated.
    view->resize(w, int(std::round(height)));
    m_glides.insert(view, Motion::animate(view, *shown, target, *motion, put));
}

// New child widgets start on top of their siblings, so the order is set again after each rebuild.
// planViewAt() searches the plan views in the reverse of this order and has to stay in step with
// it.
void DayTimeline::restack()
{
    // Plan blocks in list order, the recorded ones above them, and a displaced block above all.
    for (PlanBlockView *v : m_planViews)
        v->raise();
    for (RecordedBlockView *v : m_recordedViews)
        v->raise();
    if (m_dragging && m_dragging->shift != 0)
        if (PlanBlockView *v = planView(m_dragging->id))
            v->raise();
}

// Hovering a planned block that has started fades the recorded stretches outside it. With 600 to
// 660 hovered, a stretch from 570 to 600 only touches it and gets 0.3, while one from 590 to 605
// overlaps and keeps 1. Nothing fades when no block is hovered, when the hovered one is still
// ahead or when it is no longer in the plan.
double DayTimeline::dimming(const ActualBlock &recorded) const
{
    if (!m_hovered)
        return 1;
    const double now = m_model.nowMinute(m_model.clock().now());
    for (const PlanBlock &b : m_model.plan()) {
        if (b.id != *m_hovered || !(b.start <= now))
            continue;
        return recorded.end <= b.start || recorded.start >= b.end ? 0.3 : 1;
    }
    return 1;
}

void DayTimeline::refreshDimming(bool animated)
{
    for (RecordedBlockView *v : m_recordedViews)
        v->setOpacity(dimming(v->block()), animated);
}

void DayTimeline::setHovered(const std::optional<QUuid> &id)
{
    if (id == m_hovered)
        return;
    const auto old = m_hovered;
    m_hovered = id;
    // The block that loses the hover and the one that gains it both need a repaint, and either may
    // be absent.
    for (const auto &changed : {old, id})
        if (changed)
            if (PlanBlockView *v = planView(*changed))
                v->update();
    refreshDimming(true);
    emit hoveredChanged();
}

void DayTimeline::setOpened(const std::optional<QUuid> &id)
{
    if (id == m_opened)
        return;
    m_opened = id;
    // The new id is already stored here. The old popover is forgotten and disconnected before it
    // closes, so that its closed handler can't clear that id or emit a second change.
    if (m_popover) {
        Popover *old = m_popover;
        m_popover = nullptr;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    if (id)
        if (PlanBlockView *v = planView(*id))
            showPopover(v);
    emit openedChanged();
}

void DayTimeline::showPopover(PlanBlockView *view)
{
    auto *popover = new Popover(view, Popover::Edge::trailing);
    popover->setObjectName(QStringLiteral("blockPopover"));
    popover->setContent(blockPopover(*view));
    // While it is open the popover has the pointer's moves, also over the blocks beside it.
    popover->setMouseTracking(true);
    popover->installEventFilter(this);
    const QUuid id = view->block().id;
    connect(popover, &Popover::closed, this, [this, popover, id] {
        // Only the popover still on record clears the state, and the opened id is reset only if it
        // is still this popover's block.
        if (m_popover == popover) {
            m_popover = nullptr;
            popover->deleteLater();
            if (m_opened == id) {
                m_opened.reset();
                emit openedChanged();
            }
        }
        // A press on another block closed it: that block's popover comes in the same click,
        // once this popup has let the pointer go.
        if (const auto next = std::exchange(m_reopen, std::nullopt))
            QTimer::singleShot(0, this, [this, next] {
                if (!m_opened && planView(*next))
                    setOpened(next);
            });
    });
    // Stored before it is shown, because eventFilter() and the closed handler recognise the
    // popover by this pointer.
    m_popover = popover;
    popover->popup();
}

// Tests run from the top layer down: the open popover hides what lies under it, then the viewport
// cuts off the parts scrolled out of sight, and only then are the blocks themselves tried.
PlanBlockView *DayTimeline::planViewAt(const QPoint &global) const
{
    if (m_popover && m_popover->isVisible() && m_popover->frameGeometry().contains(global))
        return nullptr;
    const QWidget *viewport = m_scroll->viewport();
    if (!viewport->rect().contains(viewport->mapFromGlobal(global)))
        return nullptr;
    // The block drawn on top: a displaced one, else the last in the plan.
    if (m_dragging)
        if (PlanBlockView *v = planView(m_dragging->id); v && v->rect().contains(v->mapFromGlobal(global)))
            return v;
    for (auto it = m_planViews.crbegin(); it != m_planViews.crend(); ++it)
        if ((*it)->isVisible() && (*it)->rect().contains((*it)->mapFromGlobal(global)))
            return *it;
    return nullptr;
}

// Watches the open popover without consuming its events: each one goes on to the base class, so
// the popover still handles the press itself.
bool DayTimeline::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_popover)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const PlanBlockView *under = planViewAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        setHovered(under ? std::optional<QUuid>(under->block().id) : std::nullopt);
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        // The position is relative to the popover, so a point outside its rectangle is a press
        // elsewhere that the popup received.
        if (press->button() != Qt::LeftButton || m_popover->rect().contains(press->position().toPoint()))
            break;
        // Outside: the popover closes. On another block, that block opens.
        if (const PlanBlockView *under = planViewAt(press->globalPosition().toPoint())) {
            setHovered(under->block().id);
            // A press on the block whose popover is open leaves no request behind, so that popover
            // closes and stays closed.
            if (under->block().id != m_opened)
                m_reopen = under->block().id;
        } else {
            setHovered(std::nullopt);
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Builds the content once from the view's present block and apps. An open popover isn't filled
// again by a later refresh.
QWidget *DayTimeline::blockPopover(const PlanBlockView &view) const
{
    const PlanBlock &b = view.block();
    auto *content = new QWidget;
    content->setFixedWidth(250);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);

    auto *head = new QVBoxLayout;
    head->setSpacing(2);
    auto *title = new TintLabel(b.title, [] { return Palette::primary(); }, content);
    title->setObjectName(QStringLiteral("popoverTitle"));
    title->setFont(Fonts::headline());
    title->setWordWrap(true);
    head->addWidget(title);
    auto *range = new TintLabel(clockText(b.start) + QStringLiteral(" to ") + clockText(b.end),
                                [] { return Palette::secondary(); }, content);
    range->setObjectName(QStringLiteral("popoverRange"));
    head->addWidget(range);
    stack->addLayout(head);

    // An empty app list has two readings: a block still ahead has had no time to record anything,
    // while one that has started, even at this very minute, counts as time away.
    if (view.apps().isEmpty()) {
        // Taken now, when the popover is drawn.
        const bool ahead = b.start > m_model.nowMinute(m_model.clock().now());
        auto *note = new TintLabel(ahead ? QStringLiteral("Not started yet. Drag the block to move it.")
                                         : QStringLiteral("You were away from your computer."),
                                   [] { return Palette::secondary(); }, content);
        note->setObjectName(QStringLiteral("popoverNote"));
        note->setWordWrap(true);
        stack->addWidget(note);
    }
    for (const auto &[app, minutes] : view.apps()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new AppIcon(iconApp(app), 22, m_services.desktopEntries, content));
        auto *name = new TintLabel(app.name, [] { return Palette::primary(); }, content);
        name->setObjectName(QStringLiteral("popoverApp"));
        row->addWidget(name, 1);
        auto *duration = new TintLabel(durationText(minutes), [] { return Palette::secondary(); }, content);
        duration->setObjectName(QStringLiteral("popoverMinutes"));
        duration->setFont(Fonts::equalDigits(duration->font()));
        row->addWidget(duration);
        stack->addLayout(row);
    }
    return content;
}

void DayTimeline::dragChanged(const PlanBlock &block, bool notStarted, double now, double dy)
{
    const DragStep step = dragStep(block, notStarted, now, m_scale, m_last, dy, m_dragging);
    // Pointer moves within the same quarter hour end here, so the haptic plays and the signal goes
    // out only when the block takes a new step.
    if (!step.changed)
        return;
    m_services.haptics.perform();
    const auto before = m_dragging;
    m_dragging = step.dragging;
    // When the drag passes from one block to another, the earlier one has to return to its stored
    // place. For the same block the second round finds the glide already heading for its target
    // and leaves it alone.
    for (const auto &d : {before, m_dragging})
        if (d)
            if (PlanBlockView *v = planView(d->id)) {
                place(v, dragSpring);
                v->update();
            }
    restack();
    m_area->update();
    emit draggingChanged();
}

// Also runs when no drag is held, in which case it changes nothing in the plan and emits nothing.
void DayTimeline::dragEnded()
{
    const auto held = m_dragging;
    // Cleared first, so that the block's drawn place (start + shift) is its stored start all along.
    m_dragging.reset();
    if (held) {
        const auto entry = [&](QList<PlanBlock> &plan) {
            return std::find_if(plan.begin(), plan.end(), [&](const PlanBlock &b) { return b.id == held->id; });
        };
        // The block may have left the plan during the drag. Without this check the lookup would
        // give the end of the list, which must not be written through.
        const bool present = std::any_of(m_model.plan().cbegin(), m_model.plan().cend(),
                                         [&](const PlanBlock &b) { return b.id == held->id; });
        if (present) {
            m_model.changePlan([&](QList<PlanBlock> &plan) { entry(plan)->start += held->shift; });
            m_model.changePlan([&](QList<PlanBlock> &plan) { entry(plan)->end += held->shift; });
        }
        if (PlanBlockView *v = planView(held->id))
            v->update();
    }
    restack();
    m_area->update();
    // Emitted last, when the plan, the stacking and the cleared drag state agree.
    if (held)
        emit draggingChanged();
}

} // namespace Plenwick
