/*
 * Paints and drives small controls: an on/off switch, a segmented picker, a progress bar and a
 * divider line. Geometry comes from helpers shared between sizing, hit testing and painting, so a
 * click lands on the segment that was drawn and a progress change repaints just the pixels it
 * moves. Positions are worked out left to right and then mirrored for right-to-left layouts. In
 * the picker, user input goes through choose(), which emits picked, while setValue() changes the
 * choice silently.
 */
#include "app/look/Controls.h"

#include "app/look/Palette.h"
#include "app/look/Widgets.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {

constexpr int controlHeight = 28;
constexpr int switchWidth = 36;
constexpr int switchHeight = 20;
constexpr int switchGap = 10;

// Pulls the outline in by one pixel because a pen 2 wide straddles its path; the ring then stays
// inside `r` and is not clipped when `r` is the whole widget. The painter's state is put back
// afterwards.
void paintFocusRing(QPainter &p, const QRectF &r, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 2));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    p.restore();
}

} // namespace

// ---- Switch

Switch::Switch(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

QSize Switch::sizeHint() const
{
    const QFontMetricsF m(font());
    // Rounded up with a pixel to spare, so the label is never cut at its own width.
    const int label = text().isEmpty() ? 0 : int(std::ceil(m.horizontalAdvance(text()))) + 1 + switchGap;
    // The 4 extra pixels are a margin of 2 on each side of the switch, filled by the focus ring. A
    // label 60.3 wide counts as 61 + 1 + 10 = 72, giving a width of 112; painting then takes off
    // 50 and leaves the label 62.
    return {label + switchWidth + 4, std::max(switchHeight + 4, int(std::ceil(m.height())))};
}

QSize Switch::minimumSizeHint() const { return sizeHint(); }

bool Switch::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void Switch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? 2 : width() - switchWidth - 2;
    const QRectF track(x, (height() - switchHeight) / 2.0, switchWidth, switchHeight);
    if (!text().isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        // Keeps the label clear of the switch, its gap and its margins. In a widget narrower than
        // the hint the text ends in an ellipsis instead of running under the track.
        const QRect label = rtl ? rect().adjusted(switchWidth + switchGap + 4, 0, 0, 0)
                                : rect().adjusted(0, 0, -(switchWidth + switchGap + 4), 0);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextHideMnemonic,
                   fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? Palette::accent() : withOpacity(Palette::primary(), 0.2));
    p.drawRoundedRect(track, switchHeight / 2.0, switchHeight / 2.0);
    const double knob = switchHeight - 4;
    // The knob rests at the right when exactly one of "checked" and "right to left" holds, so "on"
    // is the trailing end in both directions.
    const double kx = isChecked() != rtl ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(kx, track.top() + 2.5, knob, knob));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(kx, track.top() + 2, knob, knob));
    // Undoes the fading set for a disabled switch, so the ring is drawn at its own strength.
    p.setOpacity(1);
    if (hasFocus())
        paintFocusRing(p, track.adjusted(-2, -2, 2, 2), switchHeight / 2.0 + 2);
}

// ---- SegmentedPicker

SegmentedPicker::SegmentedPicker(QList<Option> options, qint64 value, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setValue(value);
}

qint64 SegmentedPicker::value() const
{
    // With no options there is nothing to index, and the result is 0.
    return m_current >= 0 && m_current < m_options.size() ? m_options.at(m_current).value : 0;
}

// Does not emit picked, so it can be called from code that reacts to that signal without looping.
// A value that matches no option leaves the choice as it was.
void SegmentedPicker::setValue(qint64 value)
{
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options.at(i).value == value && i != m_current) {
            m_current = i;
            setAccessibleDescription(m_options.at(i).label);
            update();
        }
}

// Each label is measured in the heavier weight whether chosen or not, so segments keep their place
// when the choice moves. The 28 added is 14 pixels of room on either side.
QList<int> SegmentedPicker::widths() const
{
    QFont bold = font();
    bold.setWeight(QFont::DemiBold); // the chosen segment's weight, so no label is cut when chosen
    const QFontMetricsF m(bold);
    QList<int> out;
    for (const Option &o : m_options)
        out << int(std::ceil(m.horizontalAdvance(o.label))) + 28;
    return out;
}

// Sums the widths before `index`, starting after a 2 pixel inset. Widths of 60 and 80 put the
// segments at 2 and 62 in a picker 144 wide; mirrored, the first moves to 82. An index past the
// end gives a rectangle of no width.
QRect SegmentedPicker::segmentRect(int index) const
{
    const QList<int> w = widths();
    int x = 2;
    for (int i = 0; i < index && i < w.size(); ++i)
        x += w.at(i);
    const QRect r(x, 2, index < w.size() ? w.at(index) : 0, height() - 4);
    return QStyle::visualRect(layoutDirection(), rect(), r);
}

QSize SegmentedPicker::sizeHint() const
{
    int total = 4;
    for (int w : widths())
        total += w;
    return {total, std::max(controlHeight, fontMetrics().height() + 10)};
}

QSize SegmentedPicker::minimumSizeHint() const { return sizeHint(); }

// Ignores an index out of range, which lets the arrow keys pass the current index plus or minus
// one unchecked: they stop at the ends rather than wrap. Choosing the current segment again emits
// nothing.
void SegmentedPicker::choose(int index)
{
    if (index < 0 || index >= m_options.size() || index == m_current)
        return;
    m_current = index;
    setAccessibleDescription(m_options.at(index).label);
    update();
    emit picked(m_options.at(index).value);
}

void SegmentedPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    for (int i = 0; i < m_options.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint()))
            choose(i);
}

void SegmentedPicker::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The keys follow what is seen: in a right-to-left layout the next option lies to the left, so
    // Left adds one.
    if (event->key() == Qt::Key_Left)
        choose(m_current + (rtl ? 1 : -1));
    else if (event->key() == Qt::Key_Right)
        choose(m_current + (rtl ? -1 : 1));
    else
        QWidget::keyPressEvent(event);
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Palette::primary(), 0.08));
    p.drawRoundedRect(track, 7, 7);
    const QColor text = palette().color(QPalette::WindowText);
    for (int i = 0; i < m_options.size(); ++i) {
        const QRect r = segmentRect(i);
        if (i == m_current) {
            p.setPen(QPen(Palette::hairline(), 1));
            p.setBrush(Look::isDark() ? withOpacity(Palette::primary(), 0.22) : Palette::surface());
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        } else if (i + 1 != m_current && i + 1 < m_options.size()) {
            // A thin separator between two segments that are not chosen.
            const QRect next = segmentRect(i + 1);
            // QRect::right() is the last pixel inside, hence the + 1 to reach the edge. Taking off
            // half a pixel centres the line on one pixel column: a segment at 2, 60 wide, gets its
            // separator at 61.5. Mirrored, the next segment lies to the left, so the left edge is
            // used.
            const double sx = (r.center().x() < next.center().x() ? r.right() + 1 : r.left()) - 0.5;
            p.setPen(QPen(Palette::hairline(), 1));
            p.drawLine(QPointF(sx, r.top() + 6), QPointF(sx, r.bottom() - 6));
        }
        QFont f = font();
        if (i == m_current)
            f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, m_options.at(i).label);
    }
    p.setOpacity(1);
    if (hasFocus())
        paintFocusRing(p, QRectF(rect()), 7);
}

// ---- ProgressLine

ProgressLine::ProgressLine(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hideFromAccessibility(this);
}

void ProgressLine::setValue(double value)
{
    // NaN and both infinities count as 0, so even positive infinity shows an empty bar; finite
    // values are clamped to 0 to 1.
    const double v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (v == m_value)
        return;
    // Must be taken before m_value changes, to know what is on screen. In a bar 100 wide, 0.501
    // and 0.509 both fill 51 pixels, so that step stores the value but repaints nothing.
    const QRect before = fillRect(m_value);
    m_value = v;
    // The fill is drawn in whole pixels: a value that moves it by less than one draws nothing
    // new. Where it moves, only the pixels about its end change.
    const QRect after = fillRect(v);
    if (before == after)
        return;
    if (before.isEmpty() || after.isEmpty() || before.left() != after.left() || before.right() != after.right()) {
        // The two fills differ only in the strip between their ends, but the rounded cap reaches
        // beyond it, so the strip is widened by the bar's height both ways. Going from 0.5 to 0.6
        // at 100 by 6 changes pixels 50 to 59 and repaints 44 to 65.
        const QRect changed = (QRegion(before) ^ QRegion(after)).boundingRect();
        update(changed.isEmpty() ? rect() : changed.adjusted(-height(), 0, height(), 0));
    } else {
        update();
    }
}

QRect ProgressLine::fillRect(double value) const
{
    if (value <= 0)
        return {};
    const QRectF track = QRectF(rect()).adjusted(0, 0.5, 0, -0.5);
    QRectF fill = track;
    // Never narrower than the track is high, so a tiny value still shows as a round dot: at 100 by
    // 6 the track is 5 high, and 0.01 fills 5 pixels rather than 1.
    fill.setWidth(std::max(track.height(), track.width() * value));
    return QStyle::visualRect(layoutDirection(), rect(), fill.toAlignedRect());
}

QSize ProgressLine::sizeHint() const { return {100, 6}; }

void ProgressLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0, 0.5, 0, -0.5);
    const double radius = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Palette::primary(), 0.1));
    p.drawRoundedRect(track, radius, radius);
    if (m_value <= 0)
        return;
    p.setBrush(Palette::accent());
    // Uses the same rectangle that setValue compares; if the two differed, a partial update could
    // leave stale pixels behind.
    p.drawRoundedRect(QRectF(fillRect(m_value)), radius, radius);
}

// ---- Divider

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Holds the line at one pixel whatever height a layout has to give; only its width stretches.
    setFixedHeight(1);
    hideFromAccessibility(this);
}

QSize Divider::sizeHint() const { return {10, 1}; }

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::hairline());
}

} // namespace Plenwick
