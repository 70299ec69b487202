// "Your week, hour by hour", "Habits, day by day", "Apps you used most" and "Limits kept".
#include "app/reports/ReportCards.h"

#include "app/look/DateTexts.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/InstalledApps.h"
#include "tracking/Verdict.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace Plenwick {

namespace {

QString shortWeekday(const ReportModel &m, const QString &day)
{
    return DateTexts::shortWeekday(m.calendar.locale(), m.localDate(day));
}

// Takes the dash and gap in pixels. QPen counts its pattern in pen widths, hence the division: a 3
// px dash with a pen 1.5 wide becomes 2. The width must not be 0.
QPen dashedInside(const QColor &color, double width, double on, double off)
{
    QPen pen(color, width, Qt::CustomDashLine);
    pen.setDashPattern({on / width, off / width});
    return pen;
}

} // namespace

// --- Hour by hour -------------------------------------------------------------------------------

HourRow::HourRow(ReportPage &page, int index, QWidget *parent) : QWidget(parent), m_page(page), m_index(index)
{
    setFixedHeight(24);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt send the HoverEnter and HoverLeave events that event() passes on to the page state.
    setAttribute(Qt::WA_Hover);
}

// Keeps this day's seconds per hour in m_hours, which the cells and their tips read until the next
// refresh. An index past the week's days gives an empty day name rather than an error.
void HourRow::refresh()
{
    const QStringList days = m_page.now().days();
    const QString day = days.value(m_index);
    m_hours = m_page.now().usage.hours(day);
    const QString name = m_page.now().weekdayName(day);
    setAccessibleName(name + QStringLiteral(", ") + durationText(m_page.now().usage.total(day) / 60.0) + QStringLiteral(" on the computer"));
    update();
}

// The cells start at 43: a 2 px margin, the 38 px weekday and a 3 px gap. What remains, less 23
// gaps and the right margin, is shared by 24. A row 594 wide gives cells of 20, with hour 1
// starting at 66. HourMap's axis repeats these numbers and has to change with them.
QRectF HourRow::cellRect(int hour) const
{
    const double left = 2 + 38 + 3;
    const double w = (width() - 2 - left - 23 * 3) / 24;
    return QRectF(left + hour * (w + 3), 2, std::max(w, 0.0), 20);
}

// No value means an hour without use, which gets the neutral fill. Otherwise the tint starts just
// above 0.2, so that a few seconds still show, and reaches 1 at a full hour: 1800 seconds give
// 0.6. Missing hours count as 0.
std::optional<double> HourRow::cellOpacity(int hour) const
{
    const qint64 s = m_hours.value(hour);
    if (s <= 0)
        return std::nullopt;
    return std::min(s / 3600.0, 1.0) * 0.8 + 0.2;
}

bool HourRow::isBedtime(int hour) const
{
    // The middle of the hour decides for the whole cell: hour 22 is tested at minute 1350, so a
    // bedtime that starts at 22:45 leaves that cell undashed.
    return Tracking::inBedtime(hour * 60 + 30, m_page.now().limits.sleep, m_page.now().limits.wake);
}

QString HourRow::cellTip(int hour) const
{
    const QString day = m_page.now().days().value(m_index);
    // Whole minutes, with the rest dropped: 119 seconds read as 1m.
    return shortWeekday(m_page.now(), day) + QLatin1Char(' ') + clockText(hour * 60.0) + QStringLiteral(": ")
           + QString::number(m_hours.value(hour) / 60) + QStringLiteral("m on the computer");
}

void HourRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Drawn first, so that the weekday and the cells lie on top of the day's tint.
    p.setBrush(m_page.state().dayHighlight(m_index));
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    p.setFont(Fonts::body());
    p.setPen(Palette::secondary());
    p.drawText(QRectF(2, 2, 38, 20), Qt::AlignLeft | Qt::AlignVCenter, shortWeekday(m_page.now(), m_page.now().days().value(m_index)));
    const double reveal = m_page.state().reveal();
    for (int h = 0; h < 24; ++h) {
        const QRectF r = cellRect(h);
        // Set only once the tint and the weekday are drawn, so those stand at full strength while
        // the cells fade in. It multiplies the opacity already in each cell's colour.
        p.setOpacity(reveal);
        p.setPen(Qt::NoPen);
        const auto opacity = cellOpacity(h);
        p.setBrush(opacity ? withOpacity(Palette::accent(), *opacity) : withOpacity(Palette::primary(), 0.06));
        p.drawRoundedRect(r, 5, 5);
        if (isBedtime(h)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(dashedInside(withOpacity(Palette::secondary(), 0.45), 1, 3, 3));
            // Half a pen width inwards, so the dashes stay within the cell; the corner radius
            // shrinks by the same 0.5.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
        }
    }
}

// The hover cases break out of the switch and still reach QWidget::event(), while a tooltip
// request is answered here, since each of the 24 cells has its own text and none is a widget.
bool HourRow::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::HoverEnter: m_page.state().hover(true, m_index); break;
    case QEvent::HoverLeave: m_page.state().hover(false, m_index); break;
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(e);
        for (int h = 0; h < 24; ++h) {
            if (cellRect(h).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), plainTip(cellTip(h)), this, cellRect(h).toRect());
                return true;
            }
        }
        // Between cells or over the weekday there is nothing to tell, so a tip left from another
        // cell is taken down.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    default: break;
    }
    return QWidget::event(e);
}

void HourRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release and only inside the row, so a press can be called off by dragging away
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_page.state().pick(m_index);
}

HourMap::HourMap(ReportPage &page, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(3);
    // The rows are made once, Monday first, and each keeps its index. A refresh changes what they
    // show, not which widgets exist.
    for (int i = 0; i < 7; ++i) {
        auto *row = new HourRow(page, i, this);
        m_rows.append(row);
        rows->addWidget(row);
    }
    // The hour axis: 00:00, 03:00 … 21:00 under the cells.
    auto *axis = new QHBoxLayout;
    // The same left edge, right margin and gap as HourRow::cellRect(). With those, each of the
    // eight equal labels covers three cells and the two gaps between them, 66 px when a cell is
    // 20, and so starts exactly at its hour.
    axis->setContentsMargins(2 + 38 + 3, 0, 2, 0);
    axis->setSpacing(3);
    for (int i = 0; i < 8; ++i) {
        // clockText() is given minutes since midnight: label 7 is at 1260, which is 21:00.
        auto *label = new TintLabel(clockText(i * 180.0), [] { return Palette::secondary(); }, this);
        label->setFont(Fonts::caption());
        axis->addWidget(label, 1);
    }
    rows->addLayout(axis);
    column->addLayout(rows);
    auto *note = new TintLabel(QStringLiteral("Darker means more time at this computer. Dashed hours are bedtime."),
                               [] { return Palette::secondary(); }, this);
    note->setFont(Fonts::callout());
    note->setWordWrap(true);
    column->addWidget(note);
}

void HourMap::refresh()
{
    for (HourRow *row : m_rows)
        row->refresh();
}

// --- Habits -------------------------------------------------------------------------------------

HabitCell::HabitCell(ReportPage &page, int index, QWidget *parent) : QWidget(parent), m_page(page), m_index(index)
{
    setFixedSize(34, 30);
    setCursor(Qt::PointingHandCursor);
}

void HabitCell::show(const Account::HabitWeek &habit, Account::HabitWeek::Cell cell)
{
    m_cell = cell;
    const QString day = m_page.now().days().value(m_index);
    const QString weekday = m_page.now().weekdayName(day);
    setToolTip(plainTip(habit.name + QStringLiteral(", ") + weekday));
    // Looked up by the number of the enum value, so these words must stay in the order of
    // HabitWeek::Cell and cover each of its values.
    static const char *words[] = {"done", "missed", "day off", "still open"};
    setAccessibleName(habit.name + QStringLiteral(", ") + weekday + QStringLiteral(", ") + QString::fromLatin1(words[int(cell)]));
    update();
}

void HabitCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_page.state().dayHighlight(m_index));
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    // The marks are placed from the middle of the cell, so they stay centred if its fixed size
    // changes.
    const QPointF c = QRectF(rect()).center();
    using Cell = Account::HabitWeek::Cell;
    switch (m_cell) {
    case Cell::done:
        Symbols::paint(p, QRectF(c.x() - 10.5, c.y() - 10.5, 21, 21), QStringLiteral("checkmark.circle.fill"), Palette::accent());
        break;
    case Cell::missed:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::danger(), 1.5));
        // The path is 17.5 across and the 1.5 px stroke adds half its width on either side, which
        // makes a ring of 19. The open mark uses the same numbers, so the two differ only in
        // colour.
        p.drawEllipse(QRectF(c.x() - 9.5 + 0.75, c.y() - 9.5 + 0.75, 17.5, 17.5));
        break;
    case Cell::off:
        p.setBrush(withOpacity(Palette::secondary(), 0.3));
        p.drawEllipse(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        break;
    case Cell::open:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(Palette::secondary(), 0.45), 1.5));
        p.drawEllipse(QRectF(c.x() - 9.5 + 0.75, c.y() - 9.5 + 0.75, 17.5, 17.5));
        break;
    }
}

void HabitCell::enterEvent(QEnterEvent *) { m_page.state().hover(true, m_index); }
void HabitCell::leaveEvent(QEvent *) { m_page.state().hover(false, m_index); }

void HabitCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_page.state().pick(m_index);
}

HabitGrid::HabitGrid(ReportPage &page, QWidget *parent) : QWidget(parent), m_page(page), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
}

QString HabitGrid::streakText(qint64 streak)
{
    return QString::number(streak) + (streak == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

void HabitGrid::refresh()
{
    // Rebuilt only when the habits or the days changed (not for each new screen-time snapshot);
    // hover and pick repaint the cells in place.
    const ReportModel &m = m_page.now();
    const QStringList days = m.days();
    // Compares the habits and days by value with those last built from. Anything else the cells or
    // the header come to show, such as the locale, would have to be part of this check to cause a
    // rebuild.
    if (m_shown && m_shown->first == m.week.habits && m_shown->second == days)
        return;
    m_shown.emplace(m.week.habits, days);
    // takeAt() only takes an item out of the layout; its widget stays a child of the grid, so both
    // have to be deleted. Deleting the widgets at once, not later, also means that cells() and
    // streaks() find no old ones after the rebuild.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *l = item->layout()) {
            while (QLayoutItem *inner = l->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item;
    }
    const auto secondary = [] { return Palette::secondary(); };
    if (m.week.habits.isEmpty()) {
        m_layout->addWidget(new TintLabel(QStringLiteral("No habits yet."), secondary, this));
        return;
    }
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(2);
    // Stands in for the name column. The day labels are as wide as a HabitCell, 34, the last
    // column is 80 and the spacing is 2, as in the lines below, so the columns meet from the right
    // edge.
    headerRow->addStretch(1);
    for (const QString &day : days) {
        auto *label = new TintLabel(DateTexts::narrowWeekday(m.calendar.locale(), m.localDate(day)), secondary, header);
        label->setFixedWidth(34);
        label->setAlignment(Qt::AlignCenter);
        headerRow->addWidget(label);
    }
    auto *inARow = new TintLabel(QStringLiteral("In a row"), secondary, header);
    inARow->setFixedWidth(80);
    inARow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerRow->addWidget(inARow);
    m_layout->addWidget(header);

    for (const Account::HabitWeek &habit : m.week.habits) {
        auto *line = new QWidget(this);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        auto *name = new QLabel(line);
        name->setTextFormat(Qt::PlainText);
        name->setFont(Fonts::sized(13, QFont::DemiBold));
        name->setText(habit.name);
        name->setMinimumWidth(40);
        // With the width hint ignored, a long habit name gets only the room that is left over and
        // cannot push the cells out of line with the header. The minimum of 40 keeps some of it in
        // view.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        // Stops at seven even if a habit has more cells, because the index is also the day that a
        // cell hovers and picks, and the header has labels for the week's days only.
        for (int i = 0; i < habit.cells.size() && i < 7; ++i) {
            auto *cell = new HabitCell(m_page, i, line);
            cell->show(habit, habit.cells[i]);
            row->addWidget(cell);
        }
        auto *streak = new QLabel(streakText(habit.streak), line);
        // The name by which streaks() tells these labels from the habit names, which are also
        // QLabels.
        streak->setObjectName(QStringLiteral("streak"));
        streak->setFont(Fonts::equalDigits(Fonts::body()));
        streak->setFixedWidth(80);
        streak->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(streak);
        m_layout->addWidget(line);
    }
}

// Searches all descendants, since the cells are children of their line and not of the grid itself.
QList<HabitCell *> HabitGrid::cells() const { return findChildren<HabitCell *>(); }

QStringList HabitGrid::streaks() const
{
    QStringList list;
    for (QLabel *l : findChildren<QLabel *>(QStringLiteral("streak")))
        list << l->text();
    return list;
}

// --- Apps ---------------------------------------------------------------------------------------

TopAppList::TopAppList(ReportPage &page, QWidget *parent) : QWidget(parent), m_page(page) {}

// The first six at most. Both heightForWidth() and paintEvent() call this, so the height asked for
// matches the rows drawn, as long as updateGeometry() follows a change in their number.
QList<Tracking::TopApp> TopAppList::apps() const
{
    return m_page.now().usage.topApps(m_page.now().days()).mid(0, 6);
}

int TopAppList::heightForWidth(int) const
{
    const qsizetype n = apps().size();
    const double line = QFontMetricsF(Fonts::body()).height();
    if (n == 0)
        return int(line);
    // A row holds the text line, a 4 px gap and the 8 px bar, but is at least as high as the 24 px
    // icon. With a text line of 16, a row is 28, and six rows with five gaps of 10 take 218. An
    // empty list needs only the one line of its message.
    return int(n * std::max(24.0, line + 4 + 8) + (n - 1) * 10);
}

void TopAppList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const auto list = apps();
    const QFont body = Fonts::body();
    const QFont digits = Fonts::equalDigits(body);
    const double line = QFontMetricsF(body).height();
    if (list.isEmpty()) {
        p.setFont(body);
        p.setPen(Palette::secondary());
        p.drawText(QRectF(0, 0, width(), line), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("No screen time this week."));
        return;
    }
    // Bars are measured against the first app in the list, which fills its own: beside 3600
    // seconds, 900 fill a quarter. The 1 avoids a division by zero when the first has no time.
    const double scale = list.first().seconds > 0 ? double(list.first().seconds) : 1;
    // Must stay the same sum as in heightForWidth(), as must the 10 between rows, or the last rows
    // would be cut off.
    const double rowHeight = std::max(24.0, line + 4 + 8);
    double y = 0;
    for (const auto &app : list) {
        paintInstalledIcon(p, QRectF(0, y + (rowHeight - 24) / 2, 24, 24), app.id, m_page.entries());
        const double x = 34;
        const QString time = durationText(app.seconds / 60.0);
        const double tw = QFontMetricsF(digits).horizontalAdvance(time);
        // Centres text and bar in the row. This moves them only when the icon is what sets the
        // height; otherwise the result is y.
        const double top = y + (rowHeight - line - 4 - 8) / 2;
        p.setFont(body);
        p.setPen(Palette::primary());
        // The name ends 8 px before the time, which is measured first, so a long name is elided
        // and the time stays whole.
        p.drawText(QRectF(x, top, width() - x - tw - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(body).elidedText(app.name, Qt::ElideRight, width() - x - tw - 8));
        p.setFont(digits);
        p.setPen(Palette::secondary());
        p.drawText(QRectF(x, top, width() - x, line), Qt::AlignRight | Qt::AlignVCenter, time);
        paintFillBar(p, QRectF(x, top + line + 4, width() - x, 8), double(app.seconds) / scale, m_page.state().reveal());
        y += rowHeight + 10;
    }
}

// --- Limits kept --------------------------------------------------------------------------------

LimitLine::LimitLine(ReportPage &page, QWidget *parent) : QWidget(parent), m_page(page)
{
    setFixedHeight(24);
    // Without tracking, move events arrive only while a button is held, and hovering over a mark
    // would go unnoticed.
    setMouseTracking(true);
}

void LimitLine::show(const ReportModel::LimitDays &entry)
{
    m_entry = entry;
    qint64 kept = 0, counted = 0;
    // A day without a value is left out of both numbers. With two days kept, one over and four
    // empty, the name reads "kept 2 of 3 days".
    for (const auto &d : entry.days) {
        counted += d ? 1 : 0;
        kept += d && *d ? 1 : 0;
    }
    setAccessibleName(entry.limit.name + QStringLiteral(", kept ") + QString::number(kept) + QStringLiteral(" of ")
                      + QString::number(counted) + QStringLiteral(" days"));
    update();
}

QRectF LimitLine::markRect(int day) const
{
    const double left = 130 + 4 + 90 + 4;
    const qsizetype n = std::max<qsizetype>(m_entry.days.size(), 1);
    const double w = (width() - left - (n - 1) * 4) / n;
    return QRectF(left + day * (w + 4), 1, std::max(w, 0.0), 22);
}

QString LimitLine::markTip(int day) const
{
    // Has three states: no value, true for kept and false for over. A day past the end of the list
    // reads as no value.
    const auto v = m_entry.days.value(day);
    const QString name = m_page.now().weekdayName(m_page.now().days().value(day));
    return name + QStringLiteral(": ")
           + (!v ? QStringLiteral("nothing counted") : *v ? QStringLiteral("within the limit") : QStringLiteral("went over"));
}

void LimitLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont name = Fonts::sized(13, QFont::DemiBold);
    p.setFont(name);
    p.setPen(Palette::primary());
    p.drawText(QRectF(0, 0, 130, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(name).elidedText(m_entry.limit.name, Qt::ElideRight, 130));
    p.setFont(Fonts::body());
    p.setPen(Palette::secondary());
    p.drawText(QRectF(134, 0, 90, height()), Qt::AlignLeft | Qt::AlignVCenter,
               durationText(double(m_entry.limit.minutes)) + QStringLiteral(" a day"));
    for (int i = 0; i < m_entry.days.size(); ++i) {
        const QRectF r = markRect(i);
        // The day's tint goes under the mark, where it shows through the days that are only
        // outlined.
        p.fillRect(r, m_page.state().dayHighlight(i));
        const auto v = m_entry.days[i];
        // Inwards by half of the 1.5 px pen, so an outlined mark takes up no more room than a
        // filled one; the radius goes from 6 to 5.25 with it.
        const QRectF inside = r.adjusted(0.75, 0.75, -0.75, -0.75);
        if (v && *v) {
            p.setPen(Qt::NoPen);
            p.setBrush(Palette::accent());
            p.drawRoundedRect(r, 6, 6);
            Symbols::paint(p, QRectF(r.center().x() - 6, r.center().y() - 6, 12, 12), QStringLiteral("checkmark"), Palette::onAccent());
        } else {
            p.setBrush(Qt::NoBrush);
            // Here v can only be false or empty: a day over the limit gets the danger colour and a
            // cross, a day with nothing counted just a faint outline.
            p.setPen(QPen(v ? Palette::danger() : withOpacity(Palette::secondary(), 0.25), 1.5));
            p.drawRoundedRect(inside, 5.25, 5.25);
            if (v)
                Symbols::paint(p, QRectF(r.center().x() - 6, r.center().y() - 6, 12, 12), QStringLiteral("xmark"), Palette::danger());
        }
    }
}

bool LimitLine::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        for (int i = 0; i < m_entry.days.size(); ++i) {
            if (markRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), plainTip(markTip(i)), this, markRect(i).toRect());
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// The marks are not widgets, so the line works out which one is under the pointer and turns a
// change into the enter and leave calls that a HabitCell makes from its own events. In the 4 px
// gaps, over the name or over the limit no mark is hit and the hover ends.
void LimitLine::mouseMoveEvent(QMouseEvent *event)
{
    std::optional<int> over;
    for (int i = 0; i < m_entry.days.size(); ++i)
        if (markRect(i).contains(event->position()))
            over = i;
    // Moves within one mark stop here, so the shared state hears only of changes.
    if (over == m_over)
        return;
    // The old day is left before the new one is entered, so the state passes through no hover on
    // the way.
    if (m_over)
        m_page.state().hover(false, *m_over);
    m_over = over;
    if (over)
        m_page.state().hover(true, *over);
}

void LimitLine::leaveEvent(QEvent *)
{
    // Leaving the line sends no further move, so the last mark's hover has to be ended here.
    if (m_over)
        m_page.state().hover(false, *m_over);
    m_over.reset();
}

LimitsKept::LimitsKept(ReportPage &page, QWidget *parent) : QWidget(parent), m_page(page), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    auto *note = new TintLabel(QStringLiteral("Checked against today's limit."), [] { return Palette::secondary(); }, this);
    note->setFont(Fonts::callout());
    m_layout->addWidget(note);
}

void LimitsKept::refresh()
{
    const auto entries = m_page.now().limitDays();
    // Lines are kept and filled again, and only the difference in number is removed or added at
    // the end. Deleting a line also takes it out of the layout.
    while (m_lines.size() > entries.size())
        delete m_lines.takeLast();
    while (m_lines.size() < entries.size()) {
        auto *line = new LimitLine(m_page, this);
        // The note is the layout's last item. Inserting at the number of lines puts a new one
        // after the others and before the note.
        m_layout->insertWidget(int(m_lines.size()), line);
        m_lines.append(line);
    }
    // Both lists are equally long by now, so each entry has its line. All are filled again, as an
    // entry may have changed or moved.
    for (int i = 0; i < entries.size(); ++i)
        m_lines[i]->show(entries[i]);
}

} // namespace Plenwick
