/*
 * Draws a habit as a progress ring with its symbol inside and two centred text lines below, and
 * animates changes to it. New progress arrives through setProgress, which treats the detail text
 * and the value separately: a changed detail goes to the numeric transition, a changed value
 * starts a spring that moves m_shown step by step. paintEvent draws the arc from m_shown, not from
 * m_value. The size hints use the same fonts and spacing as the painter, so the height they ask
 * for matches what is drawn.
 */
#include "app/shared/HabitRing.h"

#include "app/look/Fonts.h"
#include "app/look/Motion.h"
#include "app/look/NumericText.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/shared/ViewSupport.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace Plenwick {

namespace {

constexpr int spacing = 6;

QFont nameFont()
{
    QFont f = Fonts::body();
    f.setWeight(QFont::DemiBold);
    return f;
}

// Digits of equal width keep the centred line steady while its figures change.
QFont detailFont() { return Fonts::equalDigits(Fonts::callout()); }

const Spring ringSpring{0.25, 1};

} // namespace

// m_shown starts equal to m_value, so a new ring appears at its progress at once and only later
// changes glide.
HabitRing::HabitRing(const QString &name, const QString &detail, const QString &icon, double value,
                     std::function<QColor()> color, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_name(name)
    , m_detail(detail)
    , m_icon(icon)
    , m_value(value)
    , m_shown(value)
    , m_color(std::move(color))
    , m_action(std::move(action))
    , m_detailText(new NumericTransition(this))
{
    m_detailText->setText(detail, NumericTransition::Count::up, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    refreshName();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

// The accessible name holds a copy of the detail, so this must run again each time m_detail
// changes.
void HabitRing::refreshName()
{
    setAccessibleName(m_name + QStringLiteral(", ") + m_detail);
}

void HabitRing::setProgress(const QString &detail, double value)
{
    if (detail != m_detail) {
        m_detail = detail;
        // The progress only grows: the new figures come up from below.
        m_detailText->setText(detail, NumericTransition::Count::up);
        refreshName();
        updateGeometry();
        update();
    }
    // m_value is the target of a running glide, not its position, so a repeated value leaves that
    // glide to finish undisturbed.
    if (value == m_value)
        return;
    m_value = value;
    // Two glides would both write m_shown, so the old one stops first. The new one starts from
    // wherever m_shown has got to, which avoids a jump when progress changes midway.
    if (m_glide)
        m_glide->stop();
    m_glide = Motion::animate(this, m_shown, value, ringSpring, [this](double v) {
        m_shown = v;
        update();
    });
}

QSize HabitRing::sizeHint() const
{
    const QFontMetrics name(nameFont());
    const QFontMetrics detail(detailFont());
    const int w = std::max({ringSize, name.horizontalAdvance(m_name), detail.horizontalAdvance(m_detail)});
    return QSize(w, ringSize + spacing + name.height() + spacing + detail.height());
}

// The width may shrink to the ring because paintEvent elides both texts; the height has no such
// fallback.
QSize HabitRing::minimumSizeHint() const { return QSize(ringSize, sizeHint().height()); }

void HabitRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color ? m_color() : Palette::accent();
    const QRectF ring((width() - ringSize) / 2.0, 0, ringSize, ringSize);
    // A pen is centred on its path, so the path is inset by half the line width: a 52 px ring
    // gives a 46 px circle, and the 6 px stroke stays inside the ring's box.
    const QRectF path = ring.adjusted(lineWidth / 2.0, lineWidth / 2.0, -lineWidth / 2.0, -lineWidth / 2.0);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(color, 0.2), lineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(path);
    // Qt measures arcs in sixteenths of a degree: a fraction of 0.25 becomes a span of -1440, a
    // quarter turn.
    const double fraction = std::clamp(m_shown, 0.0, 1.0);
    if (fraction > 0) {
        p.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // From twelve o'clock, clockwise (a negative span in Qt's angles).
        p.drawArc(path, 90 * 16, -qRound(fraction * 360 * 16));
    }
    Symbols::paint(p, QRectF(ring.center().x() - 8, ring.center().y() - 8, 16, 16), m_icon, color);

    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics detailMetrics(detailFont());
    QRectF line(0, ringSize + spacing, width(), nameMetrics.height());
    p.setFont(nameFont());
    p.setPen(Palette::primary());
    p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, nameMetrics.elidedText(m_name, Qt::ElideRight, width()));
    line = QRectF(0, line.bottom() + spacing, width(), detailMetrics.height());
    p.setFont(detailFont());
    // The transition gets the line only when the whole detail fits; a narrower widget shows plain
    // elided text, without the moving figures.
    if (detailMetrics.horizontalAdvance(m_detail) <= width()) {
        m_detailText->paint(p, line, Qt::AlignHCenter, Palette::secondary());
    } else {
        p.setPen(Palette::secondary());
        p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, detailMetrics.elidedText(m_detail, Qt::ElideRight, width()));
    }

    if (showsFocus(this)) {
        p.setPen(QPen(withOpacity(Palette::accent(), 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring.adjusted(-2, -2, 2, 2));
    }
}

} // namespace Plenwick
