// "Planned and done", "Where your done time went" and the open day's panel.
#include "app/reports/ReportCards.h"

#include "app/look/DateTexts.h"
#include "app/look/Fonts.h"
#include "app/look/Look.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/look/TintLabel.h"
#include "app/look/Widgets.h"
#include "app/shared/InstalledApps.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Plenwick {

namespace {

// Returns null for an index outside the week, so a column or panel may hold an index the current
// report has no day for. Callers look the day up anew at each use, as the pointer refers to the
// model's own list.
const Account::DayReport *dayOf(const ReportModel &m, int i)
{
    return i >= 0 && i < m.week.days.size() ? &m.week.days.at(i) : nullptr;
}

} // namespace

// Draws a faint track over the whole rectangle and the accent fill on top. The fill's width is
// fraction times reveal: half of a 200 pixel bar at reveal 0.5 is 50 pixels.
void paintFillBar(QPainter &p, const QRectF &r, double fraction, double reveal)
{
    // Saving and restoring leaves the caller's pen and brush as they were, which ProjectList needs
    // between its rows.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Palette::primary(), 0.08));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Clamping would let a NaN through, so it is caught first. An infinite fraction also counts as
    // 0 and not as a full bar.
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const double w = f * r.width() * reveal;
    if (w > 0) {
        p.setBrush(Palette::accent());
        p.drawRoundedRect(QRectF(r.left(), r.top(), w, r.height()), r.height() / 2, r.height() / 2);
    }
    p.restore();
}

// --- Day columns --------------------------------------------------------------------------------

DayColumn::DayColumn(ReportPage &page, int index, QWidget *parent) : QAbstractButton(parent), m_page(page), m_index(index)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The column keeps no open or closed state; it reports its index to the page's state, which
    // DayPanel reads back in refresh().
    connect(this, &QAbstractButton::clicked, this, [this] { m_page.state().pick(m_index); });
}

void DayColumn::refresh(double scale)
{
    // The scale divides in both height methods, so it must be above zero; PlannedColumns passes at
    // least 60. It is stored even when this column has no day.
    m_scale = scale;
    const Account::DayReport *day = dayOf(m_page.now(), m_index);
    if (!day)
        return;
    const QString name = m_page.now().weekdayName(day->date);
    const QString done = durationText(double(day->done()));
    const QString planned = durationText(double(day->planned()));
    setToolTip(plainTip(name + QStringLiteral(": ") + done + QStringLiteral(" done of ") + planned + QStringLiteral(" planned")));
    // The column paints only the done time as text, so the planned length can be read in words
    // only here and in the tooltip.
    setAccessibleName(name + QStringLiteral(", ") + done + QStringLiteral(" done of ") + planned);
    update();
}

// 170 pixels stand for m_scale minutes: 240 planned minutes at a scale of 480 give 85 pixels, or
// 42.5 while reveal is at 0.5.
double DayColumn::plannedHeight() const
{
    const Account::DayReport *day = dayOf(m_page.now(), m_index);
    // A negative length from the server draws nothing rather than a bar going down.
    return day ? std::max(0.0, double(day->planned()) * 170 / m_scale) * m_page.state().reveal() : 0;
}

// The scale comes from planned time alone, so this can exceed 170: 600 done minutes at a scale of
// 480 give 212.5. paintEvent() caps it when drawing.
double DayColumn::doneHeight() const
{
    const Account::DayReport *day = dayOf(m_page.now(), m_index);
    return day ? std::max(0.0, double(day->done()) * 170 / m_scale) * m_page.state().reveal() : 0;
}

QString DayColumn::doneLabel() const
{
    const Account::DayReport *day = dayOf(m_page.now(), m_index);
    // Less than one minute shows the same dash as a missing day.
    return day && day->done() >= 1 ? durationText(double(day->done())) : QStringLiteral("–");
}

void DayColumn::paintEvent(QPaintEvent *)
{
    const Account::DayReport *day = dayOf(m_page.now(), m_index);
    if (!day)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_page.state().dayHighlight(m_index));
    p.drawRoundedRect(QRectF(rect()), 10, 10);

    const double cx = width() / 2.0;
    // The bars stand on this line, 170 pixels of bar space below a margin of 6. The weekday then
    // takes 182 to 200 and the done time 206 to 222, so a shorter widget would cut off the text.
    const double bottom = 6 + 170;
    const double planned = std::min(plannedHeight(), 170.0);
    const double done = std::min(doneHeight(), 170.0);
    p.setBrush(withOpacity(Palette::primary(), 0.08));
    // Half the bar's height limits the corner radius: a bar 4 pixels high is rounded by 2 and not
    // by 6.
    if (planned > 0)
        p.drawRoundedRect(QRectF(cx - 23, bottom - planned, 46, planned), std::min(6.0, planned / 2), std::min(6.0, planned / 2));
    p.setBrush(Palette::accent());
    // Drawn after the planned bar and narrower, 30 against 46, so 8 pixels of the planned bar stay
    // visible on each side even when the done bar is as high.
    if (done > 0)
        p.drawRoundedRect(QRectF(cx - 15, bottom - done, 30, done), std::min(5.0, done / 2), std::min(5.0, done / 2));

    const bool today = day->date == m_page.now().today;
    QFont weekday = Fonts::body();
    weekday.setWeight(today ? QFont::DemiBold : QFont::Normal);
    p.setFont(weekday);
    p.setPen(today ? Palette::accent() : Palette::secondary());
    const QString shortName = DateTexts::shortWeekday(m_page.now().calendar.locale(), m_page.now().localDate(day->date));
    p.drawText(QRectF(0, bottom + 6, width(), 18), Qt::AlignCenter, shortName);
    p.setFont(Fonts::equalDigits(Fonts::callout()));
    p.setPen(Palette::primary());
    p.drawText(QRectF(0, bottom + 6 + 18 + 6, width(), 16), Qt::AlignCenter, doneLabel());
}

void DayColumn::enterEvent(QEnterEvent *event)
{
    // The base class keeps its own hover handling. The hover itself is held by the page's state,
    // which also supplies the highlight colour in paintEvent().
    QAbstractButton::enterEvent(event);
    m_page.state().hover(true, m_index);
}

void DayColumn::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_page.state().hover(false, m_index);
}

PlannedColumns::PlannedColumns(ReportPage &page, QWidget *parent) : QWidget(parent), m_page(page)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *hint = new TintLabel(QStringLiteral("Click a day to see what was in it."), [] { return Palette::secondary(); }, this);
    hint->setFont(Fonts::callout());
    column->addWidget(hint);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    // Seven columns are made once and stay. If the report has fewer days, the columns beyond them
    // paint nothing, because dayOf() finds no day.
    for (int i = 0; i < 7; ++i) {
        auto *c = new DayColumn(page, i, this);
        m_columns.append(c);
        row->addWidget(c, 1, Qt::AlignBottom);
    }
    column->addLayout(row);
}

// The longest planned day fills the full height. The floor of 60 rules out a division by zero and
// keeps a light week looking light: if 30 minutes is the longest plan, its bar is 85 pixels high,
// half of the space.
double PlannedColumns::scaleOf(const ReportModel &model)
{
    double top = 60;
    for (const Account::DayReport &d : model.week.days)
        top = std::max(top, double(d.planned()));
    return top;
}

void PlannedColumns::refresh()
{
    // All columns share one scale, worked out once per refresh, so their heights can be compared.
    const double scale = scaleOf(m_page.now());
    for (DayColumn *c : m_columns)
        c->refresh(scale);
}

// --- Projects -----------------------------------------------------------------------------------

ProjectList::ProjectList(ReportPage &page, QWidget *parent) : QWidget(parent), m_page(page) {}

// The first project sets the length of a full bar, so the bars compare properly when the list
// starts with the longest. An empty list gives 1, which keeps the scale above zero.
double ProjectList::scaleOf(const ReportModel &model)
{
    return model.week.projects.isEmpty() ? 1 : double(model.week.projects.first().minutes);
}

// With a scale of 120, a project of 90 minutes gives 0.75. One that is longer than the first is
// held at 1.
double ProjectList::fraction(qint64 minutes, double scale)
{
    // A first project of no minutes (or fewer) gives no scale: every bar is then empty.
    if (!(scale > 0) || minutes <= 0)
        return 0;
    return std::min(double(minutes) / scale, 1.0);
}

// The width plays no part because names are shortened and never wrap. The sum has to match the
// steps in paintEvent(): with a line of 16, three projects need 3 * 29 + 2 * 10 = 107 pixels.
int ProjectList::heightForWidth(int) const
{
    const qsizetype n = std::min<qsizetype>(m_page.now().week.projects.size(), 6);
    const double line = QFontMetricsF(Fonts::body()).height();
    // An empty list still needs one line for the hint, and the formula below would give -10 for
    // it.
    if (n == 0)
        return int(line);
    return int(n * (line + 5 + 8) + (n - 1) * 10);
}

void ProjectList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const auto &projects = m_page.now().week.projects;
    const QFont name = Fonts::sized(13, QFont::Medium);
    const QFont time = Fonts::equalDigits(Fonts::body());
    const double line = QFontMetricsF(Fonts::body()).height();
    if (projects.isEmpty()) {
        p.setFont(Fonts::body());
        p.setPen(Palette::secondary());
        p.drawText(QRectF(0, 0, width(), line), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tick tasks to fill this in."));
        return;
    }
    const double scale = scaleOf(m_page.now());
    double y = 0;
    for (qsizetype i = 0; i < projects.size() && i < 6; ++i) {
        const auto &project = projects[i];
        const QString minutes = durationText(double(project.minutes));
        // The time is measured first and kept whole; the name gets what is left after a gap of 8
        // and is shortened to fit.
        const double tw = QFontMetricsF(time).horizontalAdvance(minutes);
        p.setFont(name);
        p.setPen(Palette::primary());
        p.drawText(QRectF(0, y, width() - tw - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(name).elidedText(project.name, Qt::ElideRight, width() - tw - 8));
        p.setFont(time);
        p.setPen(Palette::secondary());
        p.drawText(QRectF(0, y, width(), line), Qt::AlignRight | Qt::AlignVCenter, minutes);
        paintFillBar(p, QRectF(0, y + line + 5, width(), 8), fraction(project.minutes, scale), m_page.state().reveal());
        // Text line, gap of 5, bar of 8, then 10 before the next project. Change these together
        // with heightForWidth(), or the last rows are cut off.
        y += line + 5 + 8 + 10;
    }
}

// --- The open day -------------------------------------------------------------------------------

DayPanel::DayPanel(ReportPage &page, QWidget *parent) : QWidget(parent), m_page(page), m_close(new QToolButton(this))
{
    m_close->setAutoRaise(true);
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setIconSize(QSize(14, 14));
    m_close->setIcon(Symbols::icon(QStringLiteral("xmark"), &Palette::secondary));
    // Closing makes the same pick() call as a click on the open day's column, so both go through
    // one path. With no day open the button does nothing.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_day)
            m_page.state().pick(*m_day);
    });
}

// The opacity applies to what paintEvent() draws. The close button is a child widget that paints
// itself, so it does not fade along.
void DayPanel::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void DayPanel::refresh()
{
    // The picked day is copied here and not followed live, so the panel changes only when
    // refresh() is called. It must be set before updateGeometry(), as the height depends on that
    // day's tasks and apps.
    m_day = m_page.state().picked();
    updateGeometry();
    update();
}

QString DayPanel::title() const
{
    const Account::DayReport *day = m_day ? dayOf(m_page.now(), *m_day) : nullptr;
    // No open day and an index outside the week both give an empty title.
    return day ? DateTexts::weekdayDayMonth(m_page.now().calendar.locale(), m_page.now().localDate(day->date)) : QString();
}

QStringList DayPanel::taskLines() const
{
    QStringList lines;
    const Account::DayReport *day = m_day ? dayOf(m_page.now(), *m_day) : nullptr;
    if (!day)
        return lines;
    // The same rows that paintEvent() draws, as text, with the symbol put into words. Any status
    // other than "completed" reads as "Not done".
    for (const Account::DayTask &t : day->tasks)
        lines << (t.status == QLatin1String("completed") ? QStringLiteral("Done ") : QStringLiteral("Not done "))
                     + t.task.title + QLatin1Char(' ') + durationText(double(Account::minutes(t)));
    return lines;
}

QStringList DayPanel::appLines() const
{
    QStringList lines;
    const Account::DayReport *day = m_day ? dayOf(m_page.now(), *m_day) : nullptr;
    if (!day)
        return lines;
    const auto apps = m_page.now().usage.topApps({day->date});
    // At most five apps, the same limit as in paintEvent(). The usage is in seconds and
    // durationText() is given minutes, so 90 seconds are passed as 1.5; dividing by 60.0 keeps the
    // fraction.
    for (qsizetype i = 0; i < apps.size() && i < 5; ++i)
        lines << apps[i].name + QLatin1Char(' ') + durationText(apps[i].seconds / 60.0);
    return lines;
}

int DayPanel::heightForWidth(int) const
{
    const double line = QFontMetricsF(Fonts::body()).height() + 4;
    const Account::DayReport *day = m_day ? dayOf(m_page.now(), *m_day) : nullptr;
    // At least one row is reserved on each side, for "Nothing planned." or "Nothing counted.".
    // Tasks have no upper limit, while the apps stop at five.
    const qsizetype tasks = day ? std::max<qsizetype>(day->tasks.size(), 1) : 1;
    const qsizetype apps = std::max<qsizetype>(appLines().size(), 1);
    // The longer column decides. With a title of 22, a line of 20, three tasks and five apps this
    // is 22 + 10 + 20 * 6 + 6 * 5 = 182, just where paintEvent() ends its fifth app row.
    return int(QFontMetricsF(Fonts::sized(17, QFont::DemiBold)).height() + 10 + line * (1 + std::max(tasks, apps)) + 6 * std::max(tasks, apps));
}

// The button sits in the top right corner, 24 pixels wide; the title stops 30 short of the edge
// and so stays 6 clear of it.
void DayPanel::resizeEvent(QResizeEvent *) { m_close->setGeometry(width() - 24, 0, 24, 24); }

void DayPanel::paintEvent(QPaintEvent *)
{
    const Account::DayReport *day = m_day ? dayOf(m_page.now(), *m_day) : nullptr;
    if (!day)
        return;
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont head = Fonts::sized(17, QFont::DemiBold);
    const double hh = QFontMetricsF(head).height();
    p.setFont(head);
    p.setPen(Palette::primary());
    p.drawText(QRectF(0, 0, width() - 30, hh), Qt::AlignLeft | Qt::AlignVCenter, title());

    const QFont body = Fonts::body();
    const QFont digits = Fonts::equalDigits(body);
    const double line = QFontMetricsF(body).height() + 4;
    // The apps take half the width up to 300, and the tasks the rest after a gap of 28: a panel of
    // 800 gives 300 and 472, one of 500 gives 250 and 222.
    const double appsWidth = std::min(300.0, width() / 2.0);
    const double tasksWidth = width() - appsWidth - 28;
    double y = hh + 10;
    p.setFont(body);
    p.setPen(Palette::secondary());
    p.drawText(QRectF(0, y, tasksWidth, line), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Planned tasks"));
    p.drawText(QRectF(tasksWidth + 28, y, appsWidth, line), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Apps on this computer"));
    y += line + 6;

    // Tasks and apps start at the same height but move down on counters of their own, so neither
    // list pushes the other.
    double ty = y;
    if (day->tasks.isEmpty()) {
        p.setPen(Palette::secondary());
        p.drawText(QRectF(0, ty, tasksWidth, line), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Nothing planned."));
    }
    for (const Account::DayTask &t : day->tasks) {
        const bool done = t.status == QLatin1String("completed");
        // The symbol is 16 pixels high and centred on the line; the title starts at 24, which
        // leaves 8 between them.
        Symbols::paint(p, QRectF(0, ty + (line - 16) / 2, 16, 16), done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                       done ? Palette::accent() : Palette::secondary());
        const QString length = durationText(double(Account::minutes(t)));
        const double lw = QFontMetricsF(digits).horizontalAdvance(length);
        // Font and pen are set again for each task, because the previous turn ended with those for
        // the time.
        p.setFont(body);
        p.setPen(Palette::primary());
        // The title gives way to the length: icon space, measured length and a gap of 8 come off
        // before it is shortened.
        p.drawText(QRectF(24, ty, tasksWidth - 24 - lw - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(body).elidedText(t.task.title, Qt::ElideRight, tasksWidth - 24 - lw - 8));
        p.setFont(digits);
        p.setPen(Palette::secondary());
        p.drawText(QRectF(0, ty, tasksWidth, line), Qt::AlignRight | Qt::AlignVCenter, length);
        ty += line + 6;
    }

    const double ax = tasksWidth + 28;
    double ay = y;
    // Asks for the open day alone, with the same call as appLines(), so the text lines and the
    // painted rows agree.
    const auto apps = m_page.now().usage.topApps({day->date});
    if (apps.isEmpty()) {
        p.setFont(body);
        p.setPen(Palette::secondary());
        p.drawText(QRectF(ax, ay, appsWidth, line), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Nothing counted."));
    }
    for (qsizetype i = 0; i < apps.size() && i < 5; ++i) {
        // The icon is found by the app's id among the page's entries, while the name beside it
        // comes from the usage data.
        paintInstalledIcon(p, QRectF(ax, ay + (line - 18) / 2, 18, 18), apps[i].id, m_page.entries());
        const QString time = durationText(apps[i].seconds / 60.0);
        const double tw = QFontMetricsF(digits).horizontalAdvance(time);
        p.setFont(body);
        p.setPen(Palette::primary());
        // Laid out like a task row, with 26 pixels set aside for the 18 pixel icon and its gap.
        p.drawText(QRectF(ax + 26, ay, appsWidth - 26 - tw - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(body).elidedText(apps[i].name, Qt::ElideRight, appsWidth - 26 - tw - 8));
        p.setFont(digits);
        p.setPen(Palette::secondary());
        p.drawText(QRectF(ax, ay, appsWidth, line), Qt::AlignRight | Qt::AlignVCenter, time);
        ay += line + 6;
    }
}

} // namespace Plenwick
