/*
 * Lays a symbol and a wrapping text side by side and gives both the same colour function, so they
 * are always set together through set().
 */
#include "app/look/SymbolLine.h"

#include "app/look/SymbolView.h"
#include "app/look/TintLabel.h"

#include <QHBoxLayout>

namespace Plenwick {

SymbolLine::SymbolLine(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // As tall as a line of the text beside it.
    m_symbol = new SymbolView(QString(), fontMetrics().height(), {}, this);
    m_label = new TintLabel({}, this);
    m_label->setWordWrap(true);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_label, 1);
}

void SymbolLine::set(const QString &symbol, const QString &text, std::function<QColor()> color)
{
    m_symbol->setSymbol(symbol);
    // The symbol gets a copy before the label takes the function by move; the other order would
    // hand on a moved-from function.
    m_symbol->setColor(color);
    m_label->setColor(std::move(color));
    m_label->setText(text);
    setAccessibleName(text);
}

QString SymbolLine::symbol() const { return m_symbol->symbol(); }
QString SymbolLine::text() const { return m_label->text(); }

} // namespace Plenwick
