/*
 * Paints one symbol centred in a fixed square, with a scale that bounce() animates. Setters and
 * animation steps only change fields and call update(); the colour function is asked in
 * paintEvent().
 */
#include "app/look/SymbolView.h"

#include "app/look/Motion.h"
#include "app/look/Symbols.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Plenwick {

SymbolView::SymbolView(const QString &symbol, int px, std::function<QColor()> color, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_px(px), m_color(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void SymbolView::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setColor(std::function<QColor()> color)
{
    m_color = std::move(color);
    update();
}

void SymbolView::bounce()
{
    // The earlier run is stopped so that two animations never write m_scale at once.
    if (m_bounce)
        m_bounce->stop();
    // Up to a sixth larger and back, over a third of a second.
    m_bounce = Motion::animate(this, 0, 1, 330, QEasingCurve::Linear, [this](double t) {
        // Half a sine wave: the scale is 1 at t = 0, 1.16 at t = 0.5 and 1 again at t = 1, so a 50
        // px symbol peaks at 58 px.
        m_scale = 1 + 0.16 * std::sin(std::numbers::pi * std::clamp(t, 0.0, 1.0));
        update();
    });
    // Null means motion is off and the end value was applied at once; this sets the scale to
    // exactly 1, free of the sine's rounding.
    if (!m_bounce)
        m_scale = 1;
}

QSize SymbolView::sizeHint() const { return QSize(m_px, m_px); }

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double side = m_px * m_scale;
    const QRectF r(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    Symbols::paint(p, r, m_symbol, m_color ? m_color() : palette().color(QPalette::WindowText));
}

} // namespace Plenwick
