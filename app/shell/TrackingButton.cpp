/*
 * Shows whether tracking is paused and offers the opposite action in its tooltip. setState is the
 * one place that changes the state: it stores the flag and caption, derives the tooltip and
 * accessible texts from them, and asks for a repaint. paintEvent and sizeHint then read the same
 * two fields and share the spacing constants, so a change to the layout has to be made in both.
 */
#include "app/shell/TrackingButton.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace Plenwick {

namespace {
constexpr int pad = 14;
constexpr int symbolSize = 18;
constexpr int gap = 8;
} // namespace

TrackingButton::TrackingButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("trackingButton"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not take the keyboard focus from another widget.
    setFocusPolicy(Qt::TabFocus);
    setState(false, QString());
}

QString TrackingButton::headline() const
{
    return m_paused ? QStringLiteral("Tracking paused") : QStringLiteral("Tracking is on");
}

void TrackingButton::setState(bool paused, const QString &caption)
{
    // Set before the calls below, because headline() reads this flag.
    m_paused = paused;
    m_caption = caption;
    const QString help = paused ? QStringLiteral("Resume tracking") : QStringLiteral("Pause tracking");
    setToolTip(help);
    setAccessibleName(headline());
    setAccessibleDescription(caption);
    setText(headline());
    update();
}

QSize TrackingButton::sizeHint() const
{
    const QFontMetrics body(Fonts::body());
    const QFontMetrics small(Fonts::caption());
    // The wider text decides: with a headline of 110 px and a caption of 90 px the width is 14 +
    // 18 + 8 + 110 + 14 = 164.
    const int w = pad + symbolSize + gap + qMax(body.horizontalAdvance(headline()), small.horizontalAdvance(m_caption)) + pad;
    return QSize(w, pad + body.height() + 1 + small.height() + pad);
}

// Room for the padded symbol only, 46 px across; the texts give way first by eliding.
QSize TrackingButton::minimumSizeHint() const { return QSize(pad * 2 + symbolSize, sizeHint().height()); }

void TrackingButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.fillRect(rect(), Palette::hairline());
    const QFont bodyFont = Fonts::body();
    const QFont captionFont = Fonts::caption();
    const QFontMetrics body(bodyFont);
    const QFontMetrics small(captionFont);
    const int textHeight = body.height() + 1 + small.height();
    // Centres both lines as one block: lines of 16 and 13 px make 30 with the gap, so a height of
    // 58 gives 14.
    const int top = (height() - textHeight) / 2;
    const QRectF symbolRect(pad, (height() - symbolSize) / 2.0, symbolSize, symbolSize);
    if (m_paused)
        Symbols::paint(p, symbolRect, QStringLiteral("pause.circle.fill"), Palette::secondary());
    else
        Symbols::paint(p, symbolRect, QStringLiteral("record.circle"), Palette::accent());
    const int x = pad + symbolSize + gap;
    const int w = width() - x - pad;
    p.setFont(bodyFont);
    p.setPen(Palette::primary());
    p.drawText(QRect(x, top, w, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
               body.elidedText(headline(), Qt::ElideRight, w));
    p.setFont(captionFont);
    p.setPen(Palette::secondary());
    p.drawText(QRect(x, top + body.height() + 1, w, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
               small.elidedText(m_caption, Qt::ElideRight, w));
}

} // namespace Plenwick
