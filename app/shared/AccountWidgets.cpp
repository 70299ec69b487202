/*
 * Empties layouts for refilling and paints a few small widgets by hand: two symbol buttons, a
 * hairline and a progress capsule. The buttons leave clicks and keys to QAbstractButton and add
 * only their look. Palette colours are fetched during each paint instead of being stored, so a
 * repaint is enough to pick up new ones. The widgets share no state with each other.
 */
#include "app/shared/AccountWidgets.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/Widgets.h"
#include "app/shared/ViewSupport.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Plenwick {

void clearLayout(QLayout *layout)
{
    // takeAt() hands the item over to the caller and moves the rest up, so index 0 is taken until
    // nothing is left. Deleting a widget's item does not delete the widget, which is why that is
    // scheduled separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // A nested layout is its own item and is deleted below. It has to be emptied first,
            // because its widgets belong to the surrounding widget and would stay on screen
            // without a layout.
            clearLayout(inner);
        }
        delete item;
    }
}

// --- SymbolButton -----------------------------------------------------------------------------

SymbolButton::SymbolButton(const QString &symbol, int px, std::function<QColor()> color, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_px(px), m_color(std::move(color))
{
    // Reached with Tab but not focused by a click, so using the mouse does not move the focus
    // here.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Fixed from the symbol size, so a px of 16 makes a 22 by 22 button. setSymbol() keeps px and
    // therefore needs only a repaint.
    setFixedSize(sizeHint());
}

void SymbolButton::setSymbol(const QString &symbol, std::function<QColor()> color)
{
    m_symbol = symbol;
    m_color = std::move(color);
    update();
}

QSize SymbolButton::sizeHint() const { return {m_px + 6, m_px + 6}; }

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box((width() - m_px) / 2.0, (height() - m_px) / 2.0, m_px, m_px);
    // An empty colour function falls back to the secondary colour.
    QColor c = m_color ? m_color() : Palette::secondary();
    if (isDown())
        c = withOpacity(c, 0.6);
    Symbols::paint(p, box, m_symbol, c);
    if (showsFocus(this)) {
        p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// --- PlainSymbolButton ------------------------------------------------------------------------

namespace {
// sizeHint() and paintEvent() both build on these two numbers and have to stay in step.
constexpr int plainSymbol = 13;
constexpr int plainGap = 5;
} // namespace

PlainSymbolButton::PlainSymbolButton(const QString &symbol, const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlainSymbolButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The extra 4 are 2 before the symbol and 2 after the text. A text 60 wide gives 13 + 5 + 60 +
    // 4 = 82, and the text starts at 20.
    return {plainSymbol + plainGap + fm.horizontalAdvance(text()) + 4, std::max(fm.height(), plainSymbol) + 6};
}

void PlainSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = m_hover ? Palette::primary() : Palette::secondary();
    if (isDown())
        c = withOpacity(c, 0.6);
    const QRectF box(2, (height() - plainSymbol) / 2.0, plainSymbol, plainSymbol);
    Symbols::paint(p, box, m_symbol, c);
    p.setPen(c);
    p.drawText(QRectF(box.right() + plainGap, 0, width() - box.right() - plainGap, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
    if (showsFocus(this)) {
        p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

void PlainSymbolButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    // Hovering changes only the colour, so the repaint has to be asked for here.
    update();
    QAbstractButton::enterEvent(event);
}

void PlainSymbolButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- Hairline --------------------------------------------------------------------------------

Hairline::Hairline(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    // Only the thickness is fixed; the length is left to the layout.
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    hideFromAccessibility(this);
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::hairline());
}

// --- ProgressCapsule --------------------------------------------------------------------------

ProgressCapsule::ProgressCapsule(int height, qint64 done, qint64 total, QWidget *parent)
    : QWidget(parent), m_height(height), m_done(done), m_total(total)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hideFromAccessibility(this);
}

double ProgressCapsule::fraction() const
{
    // A total of 0 counts as 1, which avoids dividing by zero. The result is not limited: 3 of 2
    // gives 1.5, and paintEvent() clamps it.
    return double(m_done) / double(std::max<qint64>(m_total, 1));
}

void ProgressCapsule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double radius = r.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(r, radius, radius);
    // The clip matters for small fractions. A bar 2 wide in a capsule 8 high cannot keep the full
    // corner radius and would stick out past the rounded end.
    p.setClipPath(capsule);
    p.fillPath(capsule, Palette::hairline());
    // At a width of 120, 3 of 4 fills 90; anything at or below 0 leaves only the track.
    const double filled = std::clamp(fraction(), 0.0, 1.0) * r.width();
    if (filled > 0) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(r.left(), r.top(), filled, r.height()), radius, radius);
        p.fillPath(bar, Palette::accent());
    }
}

} // namespace Plenwick
