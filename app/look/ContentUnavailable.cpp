/*
 * Draws the placeholder for a screen with nothing to show, and the filled button it can carry. The
 * constructor builds one column of symbol, title and description between two equal stretches,
 * which centre it vertically; setButton later slips a button in ahead of the closing stretch.
 * Colours are handed over as functions rather than values, and the button calls its own at each
 * paint.
 */
#include "app/look/ContentUnavailable.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/SymbolView.h"
#include "app/look/TintLabel.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Plenwick {

ProminentButton::ProminentButton(const QString &text, std::function<QColor()> fill, QWidget *parent)
    : QAbstractButton(parent), m_fill(std::move(fill))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Fonts::headline());
}

QSize ProminentButton::sizeHint() const
{
    // Leaves 16 pixels on either side of the text and 7 above and below: a text 80 wide in a font
    // 20 high gives 112 by 34.
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 32, fm.height() + 14};
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty function falls back to the deep accent. Being disabled is tested before being
    // pressed, so a disabled button is faded and not darkened.
    QColor fill = m_fill ? m_fill() : Palette::accentDeep();
    if (!isEnabled())
        fill = withOpacity(fill, 0.4);
    else if (isDown())
        fill = fill.darker(115);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 7, 7);
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(fill, 0.5), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

ContentUnavailable::ContentUnavailable(const QString &symbol, const QString &title, const QString &description,
                                       QWidget *parent)
    : QWidget(parent), m_symbol(symbol)
{
    setObjectName(QStringLiteral("contentUnavailable"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch(1);
    auto *mark = new SymbolView(symbol, 48, [] { return Palette::secondary(); }, this);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("unavailableTitle"));
    // Without this QLabel guesses the format, and a title holding markup could be rendered instead
    // of shown as typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Fonts::sized(20, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_description = new TintLabel(description, [] { return Palette::secondary(); }, this);
    m_description->setObjectName(QStringLiteral("unavailableDescription"));
    m_description->setFont(Fonts::body());
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    column->addStretch(1);
}

QString ContentUnavailable::title() const { return m_title->text(); }
QString ContentUnavailable::description() const { return m_description->text(); }

ProminentButton *ContentUnavailable::setButton(const QString &text, std::function<QColor()> fill)
{
    if (m_button) {
        m_button->setText(text);
        return m_button;
    }
    m_button = new ProminentButton(text, std::move(fill), this);
    // The cast relies on the constructor having installed a QVBoxLayout that ends in a stretch.
    // count() is read afresh for each insertion: with six items the gap goes in at 5, making
    // seven, so the button goes in at 6, after the gap and before the stretch.
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Below the description, above the closing stretch.
    column->insertSpacing(column->count() - 1, 8);
    column->insertWidget(column->count() - 1, m_button, 0, Qt::AlignHCenter);
    return m_button;
}

} // namespace Plenwick
