/*
 * Lays out an icon beside a wrapping label and keeps the two in step. set() replaces symbol, text
 * and colour together; the icon widget holds no state and asks its line for symbol and colour when
 * it paints, while the label has its own copy of the colour function.
 */
#include "app/shell/look/SymbolLine.h"

#include "app/shell/look/Symbols.h"
#include "app/shell/look/TintLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace Plenwick {

class SymbolLineIcon : public QWidget {
public:
    explicit SymbolLineIcon(SymbolLine *line) : QWidget(line), m_line(line) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int side = qMin(width(), height());
        // Centres the largest square that fits, so the symbol is not stretched.
        Symbols::paint(p, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), m_line->m_symbol,
                       m_line->color());
    }

private:
    SymbolLine *m_line;
};

SymbolLine::SymbolLine(std::function<QColor()> color, QWidget *parent) : QWidget(parent), m_color(std::move(color))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon = new SymbolLineIcon(this);
    fitIcon();
    m_label = new TintLabel(m_color, this);
    m_label->setWordWrap(true);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_label, 1);
}

void SymbolLine::set(const QString &symbol, const QString &text, std::function<QColor()> color)
{
    m_symbol = symbol;
    m_color = std::move(color);
    m_label->setColor(m_color);
    m_label->setText(text);
    setAccessibleName(text);
    // The icon does not notice a new symbol by itself, so it is told to repaint.
    m_icon->update();
}

// The symbol is as tall as a line of the text.
void SymbolLine::fitIcon()
{
    const int side = fontMetrics().height();
    m_icon->setFixedSize(side, side);
}

void SymbolLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitIcon();
}

QString SymbolLine::text() const { return m_label->text(); }

} // namespace Plenwick
