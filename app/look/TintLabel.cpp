#include "app/look/TintLabel.h"

#include "app/look/Fonts.h"

#include <QResizeEvent>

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
    update();
}

int TintLabel::heightForWidth(int width) const
{
    // A page lays itself out again when any of its texts changes, and then asks each wrapped
    // label for its height at the widths it has: shaping the text again for an answer that
    // nothing has changed is most of that layout.
    Measured now{width, text(), font(), contentsMargins(), indent(), margin(), alignment(), wordWrap(), textFormat()};
    for (const Measured &m : m_measured) {
        if (m == now)
            return m.height;
    }
    now.height = QLabel::heightForWidth(width);
    m_measured[m_nextMeasured] = now;
    m_nextMeasured = (m_nextMeasured + 1) % m_measured.size();
    return now.height;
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
            setPalette(p);
        }
    }
    QLabel::paintEvent(event);
}

FitLabel::FitLabel(const QString &text, const QFont &font, int minPx, std::function<QColor()> color, QWidget *parent)
    : TintLabel(text, std::move(color), parent), m_font(font), m_minPx(minPx)
{
    setFont(font);
    setWordWrap(true);
}

QFont FitLabel::fitted(int width) const { return Fonts::fitting(m_font, text(), width, m_minPx); }

int FitLabel::heightForWidth(int width) const
{
    const QFont f = fitted(width);
    return QFontMetrics(f).boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), Qt::TextWordWrap, text()).height();
}

QSize FitLabel::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    return {metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, text()).width(), metrics.height()};
}

QSize FitLabel::minimumSizeHint() const { return {0, QFontMetrics(m_font).height()}; }

void FitLabel::resizeEvent(QResizeEvent *event)
{
    const QFont f = fitted(event->size().width());
    if (f != font())
        setFont(f);
    TintLabel::resizeEvent(event);
}

} // namespace Plenwick
