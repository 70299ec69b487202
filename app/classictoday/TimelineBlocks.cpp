/*
 * Draws the planned and the recorded blocks of the day timeline and turns pointer input on planned
 * blocks into calls on it. State that concerns more than one block, such as the hovered id, the
 * opened id and the running drag, lives in the timeline; planned blocks report to it and read it
 * back when they paint. Small methods decide from a block's height and state which texts, bar,
 * handle or icon it has room for, and the paint methods lay out what those allow. A press, its
 * moves and its release form one gesture that ends either as a drag or as a click.
 */
#include "app/classictoday/DayTimeline.h"

#include "app/look/AppIcon.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/Widgets.h"
#include "app/shared/ViewSupport.h"
#include "app/state/Model.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace Plenwick {

namespace {

constexpr double dragDistance = 4; // points before a press becomes a drag
constexpr double handleSize = 14;

QColor appColor(const TrackedApp &app) { return adaptiveColor(app.dark, app.light); }

QFont semibold(QFont f)
{
    f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

// ---- PlanBlockView

PlanBlockView::PlanBlockView(DayTimeline &timeline, const PlanBlock &block, QWidget *parent)
    : QAbstractButton(parent), m_timeline(timeline), m_block(block)
{
    setObjectName(QStringLiteral("planBlock"));
    setMouseTracking(false);
    // Tab gives the block keyboard focus, a mouse click doesn't.
    setFocusPolicy(Qt::TabFocus);
    // The id is read when the click comes, so it follows the block last given to setState().
    connect(this, &QAbstractButton::clicked, this, [this] { m_timeline.setOpened(m_block.id); });
}

// Block and time are stored first, because notStarted() is asked for the tooltip further down.
void PlanBlockView::setState(const PlanBlock &block, double now, const QList<QPair<TrackedApp, double>> &apps)
{
    m_block = block;
    m_now = now;
    m_apps = apps;
    // The stored times, never the dragged ones.
    setAccessibleName(block.title + QStringLiteral(", ") + clockText(block.start) + QStringLiteral(" to ") +
                      clockText(block.end));
    setToolTip(notStarted() ? QStringLiteral("Drag to move") : QString());
    update();
}

// The timeline holds at most one drag, so a block whose id doesn't match it stays at 0. The shift
// is in the unit of the block's start and is added to it for display: start 540 with shift 15
// shows the clock text of 555.
double PlanBlockView::shift() const
{
    const auto &d = m_timeline.dragging();
    return d && d->id == m_block.id ? d->shift : 0;
}

// The 4 points taken off leave a gap before the next block: 30 planned at scale 1.2 gives 32. A
// very short block can come out below 0, which sizeHint() raises to 6.
double PlanBlockView::blockHeight() const { return planned() * m_timeline.scale() - 4; }

double PlanBlockView::actual() const
{
    double sum = 0;
    for (const auto &entry : m_apps)
        sum += entry.second;
    return sum;
}

// A block that isn't tall shows its start beside the title at all times. A tall one has
// rangeText() below the title, so the start appears up there just while a drag has moved it.
QString PlanBlockView::timeText() const
{
    if (tall() && shift() == 0)
        return {};
    return clockText(m_block.start + shift());
}

QString PlanBlockView::rangeText() const
{
    if (!tall())
        return {};
    return clockText(m_block.start + shift()) + QStringLiteral(" to ") + clockText(m_block.end + shift());
}

bool PlanBlockView::showsBar() const { return tall() && over() && !m_block.isBreak; }

// The usage line needs the bar above it and a height of more than 90; at exactly 90 it is left
// out.
QString PlanBlockView::usageText() const
{
    if (!showsBar() || !(blockHeight() > 90))
        return {};
    return durationText(actual()) + QStringLiteral(" of ") + durationText(planned()) + QStringLiteral(" at your computer");
}

bool PlanBlockView::showsHandle() const
{
    return notStarted() && m_timeline.hovered() == m_block.id;
}

// The break is tested first, so a break that is current keeps the plain surface and shows that it
// is current by its border alone.
QColor PlanBlockView::fillColor() const
{
    if (m_block.isBreak)
        return Palette::surface();
    if (current())
        return Palette::blockFill();
    return Palette::surfaceRaised();
}

// The order sets the precedence: current, then hovered, then break. The transparent result tells
// paintEvent() to draw no border.
QColor PlanBlockView::borderColor() const
{
    if (current())
        return Palette::accent();
    if (m_timeline.hovered() == m_block.id)
        return Palette::accent();
    if (m_block.isBreak)
        return Palette::hairline();
    return Qt::transparent;
}

double PlanBlockView::borderWidth() const { return current() ? 1.5 : 1; }

// Each application gets its share of the planned time, not of the time used, so the unfilled rest
// of the bar is planned time without recorded use. With 200 available and 60 planned, 30 and 15
// give 98 and 48. Use beyond the plan makes the bar longer than the space available.
QList<double> PlanBlockView::segmentWidths(double available) const
{
    QList<double> widths;
    for (const auto &entry : m_apps)
        widths << std::max(available * entry.second / planned() - 2, 3.0);
    return widths;
}

QSize PlanBlockView::sizeHint() const { return {200, int(std::max(6.0, blockHeight()))}; }

// The whole rectangle counts, including the corners outside the rounded shape.
bool PlanBlockView::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void PlanBlockView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // A block lower than 20 becomes a capsule: at height 12 the radius is 6.
    const double radius = std::min(10.0, r.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(r, radius, radius);

    // The border lies wholly inside the block.
    const QColor border = borderColor();
    if (border.alpha() > 0) {
        const double w = borderWidth();
        QPen pen(border, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        // QPen measures dashes in pen widths, so dividing by w keeps them 4 and 3 points long at
        // either border width.
        if (m_block.isBreak)
            pen.setDashPattern({4 / w, 3 / w});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path. Moving the path in by half the width, and taking the
        // same off the radius, puts the stroke's outer edge on the edge of the fill: width 1.5
        // gives inset 0.75 and radius 9.25 for 10.
        const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.drawRoundedRect(inner, std::max(0.0, radius - w / 2), std::max(0.0, radius - w / 2));
    }

    const double left = 12;
    const double contentWidth = std::max(0.0, r.width() - 24);
    const QFont titleFont = semibold(font());
    const QFont callout = Fonts::equalDigits(Fonts::callout());
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF cm(callout);

    // The title row, laid out from the trailing end: [title] ≥4 [start] 8 [handle].
    const bool handle = showsHandle();
    // In a block 200 wide with the handle shown, the handle starts at 174 and the time ends at
    // 166. A time 40 wide then starts at 126, which leaves the title 122 - 12 = 110.
    const double handleX = r.width() - 12 - handleSize;
    const double timeRight = handle ? handleX - 8 : r.width() - 12;
    const QString time = timeText();
    const double timeX = timeRight - (time.isEmpty() ? 0 : cm.horizontalAdvance(time));
    const double titleRoom = std::max(0.0, (time.isEmpty() ? timeRight : timeX - 4) - left);

    const double rowHeight = tm.height();
    // Title and time share one baseline although their fonts differ. A tall block keeps the row
    // near its top, another centres it.
    const double top = tall() ? 9 : (r.height() - rowHeight) / 2;
    const double baseline = top + tm.ascent();
    p.setClipRect(r);
    p.setFont(titleFont);
    p.setPen(Palette::primary());
    p.drawText(QPointF(left, baseline), tm.elidedText(m_block.title, Qt::ElideRight, titleRoom));
    if (!time.isEmpty()) {
        p.setFont(callout);
        p.setPen(Palette::secondary());
        p.drawText(QPointF(timeX, baseline), time);
    }
    if (handle)
        Symbols::paint(p, QRectF(handleX, top + (rowHeight - handleSize) / 2, handleSize, handleSize),
                       QStringLiteral("line.3.horizontal"), Palette::secondary());

    double y = top + rowHeight;
    if (tall()) {
        y += 3;
        p.setFont(callout);
        p.setPen(Palette::secondary());
        p.drawText(QPointF(left, y + cm.ascent()), cm.elidedText(rangeText(), Qt::ElideRight, contentWidth));
        y += cm.height();
    }
    // The bar is shown on tall blocks alone, so y already stands below the range line here.
    if (showsBar()) {
        y += 3;
        double x = left;
        p.setPen(Qt::NoPen);
        const QList<double> widths = segmentWidths(contentWidth);
        for (qsizetype i = 0; i < widths.size(); ++i) {
            p.setBrush(appColor(m_apps.at(i).first));
            p.drawRoundedRect(QRectF(x, y, widths.at(i), 5), 2.5, 2.5);
            // The 2 added here is the 2 that segmentWidths() took off, so segments start at their
            // true share: 98 + 2 = 100 for half the plan in a width of 200. Segments raised to the
            // minimum of 3 push later ones along.
            x += widths.at(i) + 2;
        }
        y += 5;
        const QString usage = usageText();
        if (!usage.isEmpty()) {
            y += 3;
            p.setFont(callout);
            p.setPen(Palette::secondary());
            p.drawText(QPointF(left, y + cm.ascent()), cm.elidedText(usage, Qt::ElideRight, contentWidth));
        }
    }
    if (showsFocus(this)) {
        p.setClipping(false);
        p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    }
}

void PlanBlockView::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_timeline.setHovered(m_block.id);
}

void PlanBlockView::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    // The popover that just opened took the pointer, which still stands on the block; while it
    // is open its moves say where the pointer is.
    if (m_timeline.popover() && QApplication::activePopupWidget() == m_timeline.popover())
        return;
    // The pointer may already be over another block, whose hover stays.
    if (m_timeline.hovered() == m_block.id)
        m_timeline.setHovered(std::nullopt);
}

// The base class isn't called in the three mouse handlers; the release calls click() itself.
// m_pressY also serves as the flag that a left press is under way.
void PlanBlockView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The gesture keeps what the block was when it was drawn.
    m_pressAt = event->globalPosition();
    m_pressY = event->globalPosition().y();
    m_dragging = false;
    m_pressNotStarted = notStarted();
    m_pressNow = m_now;
    m_pressBlock = m_block;
    event->accept();
}

void PlanBlockView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressY) {
        event->ignore();
        return;
    }
    const QPointF moved = event->globalPosition() - m_pressAt;
    // A move of (3, 4) is 5 points and starts a drag, (2, 2) is about 2.8 and doesn't. Once
    // started, the drag goes on even when the pointer returns to where it was pressed. Sideways
    // movement counts towards the start, but the timeline is told the vertical distance alone.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) >= dragDistance)
        m_dragging = true;
    if (m_dragging)
        m_timeline.dragChanged(m_pressBlock, m_pressNotStarted, m_pressNow, event->globalPosition().y() - *m_pressY);
    event->accept();
}

void PlanBlockView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressY) {
        event->ignore();
        return;
    }
    // The gesture is copied out and cleared before the timeline or click() is called, so code they
    // set off finds no press still under way. Releasing outside the block without a drag does
    // nothing more.
    const bool dragged = m_dragging;
    m_pressY.reset();
    m_dragging = false;
    event->accept();
    if (dragged)
        m_timeline.dragEnded();
    else if (rect().contains(event->position().toPoint()))
        click();
}

// ---- RecordedBlockView

RecordedBlockView::RecordedBlockView(DayTimeline &timeline, const ActualBlock &block, QWidget *parent)
    : QWidget(parent), m_timeline(timeline)
{
    setObjectName(QStringLiteral("recordedBlock"));
    setBlock(block);
}

void RecordedBlockView::setBlock(const ActualBlock &block)
{
    m_block = block;
    const QString label = (block.app ? block.app->name : QStringLiteral("Away")) + QStringLiteral(", ") +
                          clockText(block.start) + QStringLiteral(" to ") + clockText(block.end);
    setAccessibleName(label);
    setToolTip(plainTip(label));
    update();
}

double RecordedBlockView::blockHeight() const
{
    return std::max((m_block.end - m_block.start) * m_timeline.scale() - 3, 6.0);
}

void RecordedBlockView::setOpacity(double opacity, bool animated)
{
    // A fade already heading for this value is left to finish, so repeated calls don't restart it.
    // Another fade is stopped where it stands, and the new one starts from the opacity shown:
    // stopped at 0.7 and asked for 1, it runs from 0.7 to 1.
    if (m_fade) {
        if (m_fade->endValue().toDouble() == opacity)
            return;
        m_fade->stop();
    }
    if (opacity == m_opacity)
        return;
    const auto apply = [this](double v) {
        m_opacity = v;
        update();
    };
    if (!animated) {
        apply(opacity);
        return;
    }
    m_fade = Motion::animate(this, m_opacity, opacity, 150, QEasingCurve::OutQuad, apply);
}

// At a height of 14 or less there is neither icon nor name, and the stronger tint is what tells
// the application.
double RecordedBlockView::tintOpacity() const
{
    if (!m_block.app)
        return 0;
    return blockHeight() > 14 ? 0.24 : 0.8;
}

// Height 18 gives an icon of 16, 40 gives 20 and 60 gives 28. The limits 14 and 50 return in the
// methods below and in paintEvent(), and must change together.
double RecordedBlockView::iconSize() const
{
    const double h = blockHeight();
    if (!m_block.app || h <= 14)
        return 0;
    return h > 50 ? 28 : std::min(h - 2, 20.0);
}

bool RecordedBlockView::showsName() const { return m_block.app && blockHeight() > 14; }

bool RecordedBlockView::showsDurationBelow() const { return m_block.app && blockHeight() > 50; }

bool RecordedBlockView::showsDurationTrailing() const
{
    const double h = blockHeight();
    return h > 14 && h <= 50;
}

QString RecordedBlockView::awayText() const
{
    if (m_block.app)
        return {};
    return QStringLiteral("Away, ") + durationText(m_block.end - m_block.start);
}

void RecordedBlockView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF r = rect();
    // Positions come from the widget's real height, while the helper methods use blockHeight();
    // the two agree as long as the widget is given that height.
    const double h = r.height();
    const double radius = std::min(h / 2, 10.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::surface());
    p.drawRoundedRect(r, radius, radius);
    if (m_block.app) {
        p.setBrush(withOpacity(appColor(*m_block.app), tintOpacity()));
        p.drawRoundedRect(r, radius, radius);
    }
    p.setClipRect(r);

    const bool tallBlock = h > 50;
    const double left = 10;
    const double right = r.width() - 10;
    const QFont nameFont = semibold(font());
    const QFont callout = Fonts::callout();
    const QFontMetricsF nm(nameFont);
    const QFontMetricsF cm(callout);
    const QString duration = durationText(m_block.end - m_block.start);
    double x = left;

    // The trailing duration first, so that the name knows its room.
    double room = right;
    if (showsDurationTrailing()) {
        const double w = cm.horizontalAdvance(duration);
        p.setFont(callout);
        p.setPen(Palette::secondary());
        p.drawText(QRectF(right - w, 0, w, h), Qt::AlignRight | Qt::AlignVCenter, duration);
        // In a block 200 wide, a duration 30 wide starts at 160 and the name must end by 152.
        // Without a trailing duration the room reaches to 190.
        room = right - w - 8;
    }

    if (m_block.app) {
        if (!showsName())
            return;
        // The icon is centred in a column of fixed width, so names start at the same x for icons
        // of 16 and 20: 10 + 20 + 9 = 39, or 47 in a tall block.
        const double frame = tallBlock ? 28 : 20;
        const double size = iconSize();
        const double iconTop = tallBlock ? 9 : (h - size) / 2;
        paintAppIcon(p, QRectF(x + (frame - size) / 2, iconTop, size, size), iconApp(*m_block.app), m_timeline.services().desktopEntries);
        x += frame + 9;
        p.setFont(nameFont);
        p.setPen(Palette::primary());
        const QString name = nm.elidedText(m_block.app->name, Qt::ElideRight, std::max(0.0, room - x));
        if (tallBlock) {
            p.drawText(QPointF(x, 9 + nm.ascent()), name);
            p.setFont(callout);
            p.setPen(Palette::secondary());
            p.drawText(QPointF(x, 9 + nm.height() + 1 + cm.ascent()),
                       cm.elidedText(duration, Qt::ElideRight, std::max(0.0, right - x)));
        } else {
            p.drawText(QRectF(x, 0, std::max(0.0, room - x), h), Qt::AlignLeft | Qt::AlignVCenter, name);
        }
        return;
    }

    // Time away: the cup and "Away, 55m".
    const QFont awayFont = font();
    const QFontMetricsF am(awayFont);
    const double symbol = 14;
    // In a block lower than its line of text the top turns negative: the row stays centred and the
    // clip cuts it above and below.
    const double rowTop = tallBlock ? 9 : (h - am.height()) / 2;
    Symbols::paint(p, QRectF(x, rowTop + (am.height() - symbol) / 2, symbol, symbol), QStringLiteral("cup.and.saucer"),
                   Palette::secondary());
    x += symbol + 6;
    p.setFont(awayFont);
    p.setPen(Palette::secondary());
    p.drawText(QPointF(x, rowTop + am.ascent()), am.elidedText(awayText(), Qt::ElideRight, std::max(0.0, room - x)));
}

} // namespace Plenwick
