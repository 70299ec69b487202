/*
 * Draws a label in a colour asked for at paint time, by writing that colour into the label's own
 * palette before QLabel paints.
 */
#include "app/shell/look/TintLabel.h"

namespace Plenwick {

TintLabel::TintLabel(std::function<QColor()> color, QWidget *parent) : QLabel(parent), m_color(std::move(color))
{
    setTextFormat(Qt::PlainText);
}

TintLabel::TintLabel(const QString &text, std::function<QColor()> color, QWidget *parent)
    : TintLabel(std::move(color), parent)
{
    setText(text);
}

void TintLabel::setColor(std::function<QColor()> color)
{
    m_color = std::move(color);
    // Nothing is resolved yet; the repaint asks the new function.
    update();
}

void TintLabel::paintEvent(QPaintEvent *event)
{
    if (m_color) {
        const QColor c = m_color();
        // Inside a button the label draws in the button's text role.
        if (palette().color(QPalette::WindowText) != c || palette().color(foregroundRole()) != c) {
            QPalette p = palette();
            p.setColor(QPalette::WindowText, c);
            p.setColor(QPalette::Text, c);
            p.setColor(foregroundRole(), c);
            // A new palette triggers another paint; the comparison above then finds equal colours,
            // which ends the cycle.
            setPalette(p);
        }
    }
    QLabel::paintEvent(event);
}

} // namespace Plenwick
