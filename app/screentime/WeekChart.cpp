/*
 * Draws one stacked bar for each day of the state it is given and turns pointer positions back
 * into days. setState() keeps the state and its list of days; painting and hit testing both take
 * their geometry from frame(), so a click meets the band that was painted. Pointer moves go
 * through labelAt() to setOver(), which dims the other days' bars. A left click released inside
 * the chart passes the day's id to the callback given at construction.
 */
#include "app/screentime/WeekChart.h"

#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"
#include "app/look/Palette.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace Plenwick {

namespace {
constexpr int trailing = 40; // room for the hour labels
constexpr int below = 22;    // room for the day labels
constexpr int above = 40;    // room for the caption and the totals above the bars
// The part of a day's band its bar fills: a band 100 wide holds a bar of 62 with 19 free on either
// side.
constexpr double barShare = 0.62;
} // namespace

WeekChart::WeekChart(std::function<void(qint64)> open, QWidget *parent) : QWidget(parent), m_open(std::move(open))
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would do
    // nothing.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Hours used on each of the last seven days"));
}

void WeekChart::setState(std::shared_ptr<const ScreenTimeState> state)
{
    // A null state is allowed: the days become empty and paintEvent() draws nothing.
    m_state = std::move(state);
    m_days = m_state ? m_state->weekDays() : QList<ScreenTimeState::WeekDay>();
    update();
}

QList<double> WeekChart::ticks() const
{
    // Works in hours while the days hold minutes: days of 90 and 150 minutes give a top of 2.5.
    // The average counts too, so its dashed rule stays on the scale.
    double top = 0;
    for (const auto &d : m_days)
        top = std::max(top, d.minutes / 60);
    if (const auto average = m_state ? m_state->weekAverage() : std::nullopt)
        top = std::max(top, *average / 60);
    return PlotFrame::niceTicks(top);
}

PlotFrame WeekChart::frame() const
{
    PlotFrame f;
    // Never negative, even in a widget smaller than its margins. At 400 by 250 the plot is 360 by
    // 188 and starts 40 from the top.
    f.plot = QRectF(0, above, std::max(0, width() - trailing), std::max(0, height() - above - below));
    f.xMin = 0;
    f.xMax = m_days.size();
    f.yMin = 0;
    // The last tick ends the axis, so ticks() must hold at least one value even when nothing was
    // used.
    f.yMax = ticks().last();
    return f;
}

void WeekChart::paintEvent(QPaintEvent *)
{
    if (!m_state)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PlotFrame f = frame();
    const double fade = m_fade;
    p.setOpacity(fade);
    const QFont callout = Fonts::callout();
    const QFontMetricsF fm(callout);
    p.setFont(callout);
    const QLocale &locale = m_state->calendar().locale();

    paintValueLines(p, f, ticks(), [&locale](double v) {
        return locale.toString(v, 'g', QLocale::FloatingPointShortest) + QLatin1Char('h');
    });

    const int n = int(m_days.size());
    const QFont total = Fonts::equalDigits(Fonts::sized(12, QFont::DemiBold));
    for (int i = 0; i < n; ++i) {
        const auto &day = m_days[i];
        const QRectF band = f.band(i, n);
        const double w = band.width() * barShare;
        const double left = band.center().x() - w / 2;
        double base = 0;
        // While a day is hovered, the other bars fall towards 0.4 of the chart's opacity: m_dim at
        // 0.5 gives 0.7, at 1 gives 0.4.
        p.setOpacity(fade * (m_over && *m_over != day.label ? 1 - 0.6 * m_dim : 1));
        // Bars are stacked upwards from base, in hours: parts of 30 and 60 minutes cover 0 to 0.5
        // and 0.5 to 1.5.
        for (const auto &bar : day.bars) {
            const double hours = bar.minutes / 60;
            if (hours > 0) {
                const QRectF r(QPointF(left, f.yPos(base + hours)), QPointF(left + w, f.yPos(base)));
                p.setPen(Qt::NoPen);
                p.setBrush(appFill(bar.app, r));
                p.drawRect(r);
            }
            base += hours;
        }
        // Back to the chart's own opacity, so the total and the day label are not dimmed with the
        // bar.
        p.setOpacity(fade);
        p.setFont(total);
        p.setPen(Palette::primary());
        const double top = f.yPos(day.minutes / 60);
        p.drawText(QRectF(band.left(), top - fm.height() - 4, band.width(), fm.height()), Qt::AlignHCenter | Qt::AlignBottom,
                   durationText(day.minutes));
        p.setFont(callout);
        p.setPen(Palette::secondary());
        p.drawText(QRectF(band.left(), f.plot.bottom() + 4, band.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   day.label);
    }

    // Drawn after the bars so that the rule stays visible across them; without an average there is
    // no rule.
    if (const auto average = m_state->weekAverage()) {
        p.setPen(dashedGuidePen());
        const double y = f.yPos(*average / 60);
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
    }
    p.setPen(Palette::secondary());
    p.drawText(QRectF(0, 0, width(), fm.height()), Qt::AlignLeft | Qt::AlignTop, m_state->weekCaption());
}

std::optional<QString> WeekChart::labelAt(double x) const
{
    // Only x counts, so pointing above a short bar or at its label below still finds the day.
    const auto i = frame().bandAt(x, int(m_days.size()));
    if (!i)
        return std::nullopt;
    return m_days.at(*i).label;
}

void WeekChart::mouseMoveEvent(QMouseEvent *event) { setOver(labelAt(event->position().x())); }

void WeekChart::leaveEvent(QEvent *) { setOver(std::nullopt); }

void WeekChart::mouseReleaseEvent(QMouseEvent *event)
{
    // Acting on release lets the user call off a click by dragging out of the chart before letting
    // go.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const auto label = labelAt(event->position().x());
    if (!label)
        return;
    for (const auto &day : m_days) {
        if (day.label == *label) {
            if (m_open)
                m_open(day.id);
            // Must leave the loop at once: the callback can lead back to setState(), which
            // replaces the list being walked here.
            return;
        }
    }
}

void WeekChart::setOver(std::optional<QString> over)
{
    if (over == m_over)
        return;
    const bool wasSet = m_over.has_value();
    m_over = over;
    // Only going from no day to a day is animated. Moving from one day to another, or leaving,
    // sets the dimming directly, so the bars do not flicker along the way.
    if (!over || wasSet) {
        m_dim = over ? 1 : 0;
        update();
        return;
    }
    Motion::animate(this, 0, 1, 150, QEasingCurve::OutCubic, [this](double t) {
        m_dim = t;
        update();
    });
}

} // namespace Plenwick

namespace Plenwick {

void WeekChart::fadeIn()
{
    // paintEvent() multiplies its opacities by m_fade, which starts at 1, so a chart that was
    // never faded in is fully opaque.
    Motion::animate(this, 0, 1, 200, QEasingCurve::InOutQuad, [this](double t) {
        m_fade = t;
        update();
    });
}

} // namespace Plenwick
