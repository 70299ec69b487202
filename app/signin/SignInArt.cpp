#include "app/signin/SignInArt.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace Plenwick {

namespace {

// The ring: 180 px across, centred at (165, 255), stroked 22 px wide; the arc covers 0.83 of
// the circle from twelve o'clock clockwise, and the dot sits at ten o'clock on the stroke's centre.
constexpr QPointF ringCentre(165, 255);
constexpr double ringSize = 180;
constexpr double stroke = 22;
constexpr double arcFraction = 0.83;
constexpr QPointF dotOffset(-77.94, -45);
constexpr double dotSize = 40;
constexpr int captionPadding = 20;

} // namespace

SignInArt::SignInArt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signInArt"));
    setAccessibleName(tagline + QLatin1Char('\n') + product);
    setFocusPolicy(Qt::NoFocus);
}

const QList<QColor> &SignInArt::warmColors()
{
    // The warm colours are the same in both looks, so one list serves the life of the process.
    static const QList<QColor> colors{Palette::glowYellow(), Palette::glowOrange(), Palette::glowPink()};
    return colors;
}

void SignInArt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The panel clips its ring at its own edge (not antialiased), so nothing spills onto the form.
    p.setClipRect(rect());

    QLinearGradient back(QPointF(0, 0), QPointF(width(), height()));
    back.setColorAt(0, Palette::artViolet());
    back.setColorAt(0.5, Palette::artIndigo());
    back.setColorAt(1, Palette::artBlue());
    p.fillRect(rect(), back);

    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(ringCentre.x() - ringSize / 2, ringCentre.y() - ringSize / 2, ringSize, ringSize);
    QColor faint(Qt::white);
    faint.setAlphaF(0.18f);
    p.setPen(QPen(faint, stroke, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(frame);

    const QList<QColor> &warm = warmColors();
    QLinearGradient arc(frame.topLeft(), frame.bottomRight());
    for (qsizetype i = 0; i < warm.size(); ++i)
        arc.setColorAt(double(i) / double(warm.size() - 1), warm.at(i));
    // From twelve o'clock, clockwise (Qt counts angles against the clock, in 1/16 degree).
    p.setPen(QPen(QBrush(arc), stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(frame, 90 * 16, -qRound(arcFraction * 360 * 16));

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF dot = ringCentre + dotOffset;
    p.drawEllipse(QRectF(dot.x() - dotSize / 2, dot.y() - dotSize / 2, dotSize, dotSize));

    // The caption: the tagline at the top, the product name at the bottom, both in white.
    const QRectF caption = QRectF(rect()).adjusted(captionPadding, captionPadding, -captionPadding, -captionPadding);
    p.setPen(Qt::white);
    // Two lines, as written: the tagline takes a smaller size where 17 px would wrap.
    p.setFont(Fonts::fitting(Fonts::sized(17, QFont::Bold), tagline, caption.width(), 12));
    p.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tagline);
    QColor name(Qt::white);
    name.setAlphaF(0.8f);
    p.setPen(name);
    p.setFont(Fonts::callout());
    p.drawText(caption, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, product);
}

} // namespace Plenwick
