/*
 * Draws a week's use as a grid of seven rows by 24 cells, with a heading, a line of text and hour
 * labels around it. setState() copies the average grid and its peak from the state, and painting
 * and pointer lookup both work from those copies and the same cellRect() geometry, so what is
 * drawn and what is hit agree. Moving over a cell stores its description, which line() returns in
 * place of the default text until the pointer leaves the cell.
 */
#include "app/screentime/PatternMap.h"

#include "app/look/Fonts.h"
#include "app/look/Palette.h"
#include "app/screentime/PlotFrame.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace Plenwick {

namespace {
constexpr double namesWidth = 30;
constexpr double columnGap = 2;
constexpr double rowGap = 3;
constexpr double cellHeight = 18;
constexpr double spacing = 8;
} // namespace

const QStringList &PatternMap::names()
{
    static const QStringList list{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return list;
}

PatternMap::PatternMap(QWidget *parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PatternMap::setState(std::shared_ptr<const ScreenTimeState> state)
{
    // The old values are read before m_state is replaced, because color() depends on it and the
    // loop below compares against the old grid and peak.
    const QColor before = color();
    const ScreenTimeState::Grid grid = m_grid;
    const double peak = m_peak;
    const bool first = !m_state;
    m_state = std::move(state);
    m_grid = m_state ? m_state->pattern() : ScreenTimeState::Grid{};
    m_peak = ScreenTimeState::peak(m_grid);
    if (first || color() != before) {
        update();
        return;
    }
    // Only the cells whose strength changed: today's hour at hand, or with a new peak every cell
    // in use (an empty cell keeps its faint fill whatever the peak).
    const double top = gridTop();
    // The right-hand side is cellOpacity() for the old data with the operations in the same order,
    // so a cell with the same minutes and peak compares equal and is skipped. Change both formulas
    // together.
    for (int r = 0; r < 7; ++r)
        for (int h = 0; h < 24; ++h)
            if (cellOpacity(r, h) != grid[size_t(r)][size_t(h)] * 0.92 / peak + 0.08)
                update(cellRect(r, h, top).toAlignedRect().adjusted(-1, -1, 1, 1));
}

QColor PatternMap::color() const
{
    // The shown application's id is also its index in the list. ScreenTimeState accepts a picked
    // id only within that range.
    return m_state && m_state->shownApp() ? appColor(m_state->usage().apps.at(*m_state->shownApp())) : Palette::accent();
}

QString PatternMap::line() const { return m_over.value_or(QStringLiteral("Average of the days counted so far")); }

double PatternMap::gridTop() const
{
    return QFontMetricsF(Fonts::headline()).height() + spacing + QFontMetricsF(Fonts::body()).height() + spacing;
}

int PatternMap::heightForWidth(int) const
{
    // The cast cuts off the fraction, so 1 is added to keep the hour labels from losing their last
    // pixel row.
    return int(gridTop() + 7 * (cellHeight + rowGap) + QFontMetricsF(Fonts::callout()).height() + 1);
}

QSize PatternMap::sizeHint() const { return QSize(340, heightForWidth(340)); }

QRectF PatternMap::cellRect(int row, int hour) const { return cellRect(row, hour, gridTop()); }

QRectF PatternMap::cellRect(int row, int hour, double top) const
{
    // The 24 gaps are the one after the names and the 23 between cells, so the last cell ends at
    // the widget's right edge. At a width of 340 a cell is (340 - 30 - 48) / 24, about 10.9 wide.
    const double w = (width() - namesWidth - 24 * columnGap) / 24;
    const double x = namesWidth + columnGap + hour * (w + columnGap);
    const double y = top + row * (cellHeight + rowGap);
    return QRectF(x, y, std::max(w, 0.0), cellHeight);
}

double PatternMap::cellOpacity(int row, int hour) const
{
    // Maps 0 minutes to 0.08 and the peak to 1: 30 minutes with a peak of 60 give 0.54. The peak
    // is at least 1, so the division is defined for an empty grid too.
    return m_grid[size_t(row)][size_t(hour)] * 0.92 / m_peak + 0.08;
}

void PatternMap::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // What lies outside the part to repaint is left out.
    const QRegion &region = event->region();
    // Grown by the same pixel as the rectangles setState() asks to repaint, so antialiased edges
    // are redrawn along with their cell.
    const auto touches = [&region](const QRectF &r) { return region.intersects(r.toAlignedRect().adjusted(-1, -1, 1, 1)); };
    const QFont headline = Fonts::headline();
    p.setFont(headline);
    p.setPen(Palette::primary());
    const double h1 = QFontMetricsF(headline).height();
    const QRectF title(0, 0, width(), h1);
    if (touches(title))
        p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("When you use your computer"));
    p.setFont(Fonts::body());
    p.setPen(Palette::secondary());
    const QRectF second(0, h1 + spacing, width(), QFontMetricsF(Fonts::body()).height());
    if (touches(second))
        p.drawText(second, Qt::AlignLeft | Qt::AlignVCenter, line());

    const QColor fill = color();
    const QFont callout = Fonts::callout();
    p.setFont(callout);
    const double top = gridTop();
    for (int r = 0; r < 7; ++r) {
        const QRectF first = cellRect(r, 0, top);
        const QRectF name(0, first.top(), namesWidth, cellHeight);
        if (touches(name)) {
            p.setPen(Palette::secondary());
            p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, names().at(r));
        }
        p.setPen(Qt::NoPen);
        for (int h = 0; h < 24; ++h) {
            const QRectF cell = cellRect(r, h, top);
            if (!touches(cell))
                continue;
            p.setBrush(withOpacity(fill, cellOpacity(r, h)));
            p.drawRoundedRect(cell, 3, 3);
        }
    }
    p.setPen(Palette::secondary());
    const double labels = cellRect(6, 0, top).bottom() + rowGap;
    // The box is 80 wide because the text is broader than the narrow cell it starts at.
    for (int h : {0, 6, 12, 18})
        p.drawText(QRectF(cellRect(0, h, top).left(), labels, 80, QFontMetricsF(callout).height()), Qt::AlignLeft | Qt::AlignTop,
                   QString::number(h) + QStringLiteral(":00"));
}

void PatternMap::mouseMoveEvent(QMouseEvent *event)
{
    std::optional<QString> over;
    const QPointF at = event->position();
    // The search stops at the first hit. In a gap between cells nothing is found, so the default
    // line comes back.
    for (int r = 0; r < 7 && !over; ++r)
        for (int h = 0; h < 24 && !over; ++h)
            if (cellRect(r, h).contains(at))
                over = ScreenTimeState::cellText(names().at(r), h, m_grid[size_t(r)][size_t(h)]);
    if (over != m_over) {
        m_over = over;
        update();
    }
}

void PatternMap::leaveEvent(QEvent *)
{
    if (m_over) {
        m_over.reset();
        update();
    }
}

} // namespace Plenwick
