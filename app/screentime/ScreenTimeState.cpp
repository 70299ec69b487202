/*
 * Turns recorded use into the figures, texts and chart data of the screen-time screen.
 * ScreenTimeDays keeps 29 rows, row 0 being today, with the totals and hour sums in lists of the
 * same order, and update() carries unchanged rows over. ScreenTimeState copies those rows, applies
 * the user's choice once in its constructor and answers the other questions from the result. When
 * an application is picked, most figures narrow to it, but whether a day counts as used still
 * depends on all applications together.
 */
#include "app/screentime/ScreenTimeState.h"

#include "app/look/DateTexts.h"
#include "app/look/Look.h"

#include <algorithm>
#include <cmath>

namespace Plenwick {

namespace {

ScreenTimeDays::HourSums hourSumsOf(const DayUsage &d)
{
    ScreenTimeDays::HourSums sums{};
    for (int h = 0; h < 24; ++h) {
        double m = 0;
        for (qint64 app = 0; app < d.hours.size(); ++app)
            m += d.minutes(app, h);
        sums[size_t(h)] = m;
    }
    return sums;
}

double appMinutes(const DayUsage &d, qint64 app)
{
    double sum = 0;
    for (int h = 0; h < 24; ++h)
        sum += d.minutes(app, h);
    return sum;
}

} // namespace

// The rows start out empty, which makes update() build each of them.
ScreenTimeDays::ScreenTimeDays(const Tracking::UsageStore &snapshot, const QDateTime &now, const LocalCalendar &calendar)
    : m_calendar(calendar), m_usage({}, {}, calendar)
{
    update(snapshot, now);
}

// The new lists are filled beside the old ones, because rows are still being looked up in the old
// ones while the loop runs.
bool ScreenTimeDays::update(const Tracking::UsageStore &snapshot, const QDateTime &now)
{
    // New applications give every day a row more: everything is made again.
    const bool sameApps = m_records == snapshot.apps && !m_keys.isEmpty();
    if (!sameApps)
        m_records = snapshot.apps;
    const QList<TrackedApp> apps = sameApps ? m_usage.apps : Usage::trackedApps(m_records);

    QList<Tracking::DayApps> sources;
    QList<QString> keys;
    QList<DayUsage> days;
    QList<double> totals;
    QList<HourSums> sums;
    bool changed = !sameApps;
    const QDateTime today = m_calendar.startOfDay(now);
    for (int i = 0; i <= 28; ++i) {
        const QDateTime date = m_calendar.addDays(today, -i);
        const QString key = Tracking::UsageStore::dayKey(Tracking::Instant::fromDateTime(date), m_calendar.zone());
        const auto found = snapshot.days.constFind(key);
        // A day without a record still gets a row, with an empty source, so that row numbers
        // remain days back from today.
        const Tracking::DayApps source = found == snapshot.days.cend() ? Tracking::DayApps() : *found;
        // The row that showed this day before: the same one, or one row nearer today after midnight.
        qsizetype old = -1;
        if (sameApps) {
            for (qsizetype j : {qsizetype(i), qsizetype(i) - 1}) {
                if (j >= 0 && j < m_keys.size() && m_keys[j] == key) {
                    old = j;
                    break;
                }
            }
            // Covers larger jumps. If three midnights passed since the last update, the day now in
            // row 5 was in row 2, which neither guess above tries. A day not found at all stays at
            // -1 and is built.
            if (old < 0)
                old = m_keys.indexOf(key);
        }
        // A row is reused only if both its start and its record are the same. Comparing shared
        // storage first spares the comparison of contents for days that were never touched.
        if (old >= 0 && m_usage.days[old].date == date
            && (m_sources[old].isSharedWith(source) || m_sources[old] == source)) {
            DayUsage day = m_usage.days[old];
            // The id is the number of days back, so a row that moved needs a new one: yesterday
            // goes from 0 to 1 at midnight. The move alone counts as a change, since labels depend
            // on it.
            changed |= day.id != i;
            day.id = i;
            days.append(day);
            totals.append(m_totals[old]);
            sums.append(m_hourSums[old]);
        } else {
            days.append(Usage::dayUsage(apps, source, i, date));
            totals.append(days.last().total());
            sums.append(hourSumsOf(days.last()));
            changed = true;
        }
        sources.append(source);
        keys.append(key);
    }
    // Replaced together, as the same index must mean the same day in all of these lists.
    m_sources = std::move(sources);
    m_keys = std::move(keys);
    m_usage = Usage(apps, std::move(days), m_calendar);
    m_totals = std::move(totals);
    m_hourSums = std::move(sums);
    return changed;
}

// Builds all 29 days for this one state. With a ScreenTimeDays kept between snapshots, the other
// constructor avoids that work.
ScreenTimeState::ScreenTimeState(const Tracking::UsageStore &snapshot, const QDateTime &now,
                                 const LocalCalendar &calendar, const ScreenTimeChoice &choice)
    : ScreenTimeState(ScreenTimeDays(snapshot, now, calendar), now, calendar, choice)
{
}

ScreenTimeState::ScreenTimeState(const ScreenTimeDays &days, const QDateTime &now, const LocalCalendar &calendar,
                                 const ScreenTimeChoice &choice)
    : m_usage(days.usage())
    , m_totals(days.totals())
    , m_hourSums(days.hourSums())
    , m_now(now)
    , m_calendar(calendar)
    , m_choice(choice)
{
    const qint64 last = m_usage.days.size() - 1;
    // A day beyond the list is brought back to the nearest row, so 40 becomes 28. This relies on
    // there being at least one row, which ScreenTimeDays provides.
    m_dayRow = int(std::clamp<qint64>(choice.dayID, 0, last));
    if (choice.week)
        m_range = m_usage.days.mid(0, 7);
    else
        m_range = {m_usage.days.at(m_dayRow)};
    // An id outside the application list is ignored, and the state then covers all applications.
    // Later code can therefore use m_shownApp as an index.
    if (choice.picked && *choice.picked >= 0 && *choice.picked < m_usage.apps.size())
        m_shownApp = choice.picked;
    // This has to follow the choice of m_shownApp, which both shownMinutes() and the usual hours
    // depend on.
    m_total = choice.week ? shownMinutes(0, 7) : shownMinutes(m_dayRow, 1);
    m_usual = m_usage.typicalHours(day(), m_shownApp);
}

double ScreenTimeState::minutes(qint64 app, const QList<DayUsage> &days)
{
    double sum = 0;
    for (const DayUsage &d : days)
        for (int h = 0; h < 24; ++h)
            sum += d.minutes(app, h);
    return sum;
}

// Rows past the end count as nothing, so asking for more days than exist gives a smaller sum.
// Without a picked application the stored totals are used instead of adding up the hours again.
double ScreenTimeState::shownMinutes(int first, int count) const
{
    const int end = int(std::min<qsizetype>(first + count, m_usage.days.size()));
    double sum = 0;
    for (int i = first; i < end; ++i) {
        if (m_shownApp) {
            for (int h = 0; h < 24; ++h)
                sum += m_usage.days[i].minutes(*m_shownApp, h);
        } else {
            sum += m_totals[i];
        }
    }
    return sum;
}

// Rows count backwards in time, so going back means a larger dayID, up to the oldest active day.
// In the week view both directions are off.
bool ScreenTimeState::canGoBack() const { return !m_choice.week && m_choice.dayID < m_usage.oldestActiveDay(); }
bool ScreenTimeState::canGoForward() const { return !m_choice.week && m_choice.dayID > 0; }

bool ScreenTimeState::showsStartNote() const
{
    // Each day is tested by itself and over all applications, so a picked application has no
    // influence here.
    return std::all_of(m_totals.begin(), m_totals.end(), [](double total) { return total < 1; });
}

QString ScreenTimeState::subtitle() const
{
    const QString when = m_choice.week ? QStringLiteral("Last 7 days")
                                       : DateTexts::weekdayDayMonth(m_calendar.locale(), m_calendar.date(day().date));
    return QStringLiteral("Measured on this computer \u00B7 ") + when;
}

QString ScreenTimeState::dayLabel(const DayUsage &d) const
{
    if (d.id == 0)
        return QStringLiteral("today");
    if (d.id == 1)
        return QStringLiteral("yesterday");
    return QStringLiteral("on ") + DateTexts::weekdayDayMonth(m_calendar.locale(), m_calendar.date(d.date));
}

// Returns an empty text when there is nothing to compare with. Otherwise the text begins with its
// own comma, so sentence() can append it either way.
QString ScreenTimeState::comparison() const
{
    double difference = 0;
    QString phrase;
    if (m_choice.week) {
        // Rows 7 to 13 are the seven days before the ones in m_total.
        const double before = shownMinutes(7, 7);
        if (!(before > 0))
            return {};
        difference = m_total - before;
        phrase = QStringLiteral("the week before");
    } else {
        if (!m_usual)
            return {};
        const QList<double> &u = *m_usual;
        double expected = 0;
        if (m_choice.dayID != 0) {
            for (double v : u)
                expected += v;
            phrase = QStringLiteral("usual");
        } else {
            // Today is measured only against what is usual up to this moment. At 14:30, with 10
            // usual minutes in each hour, hours 0 to 13 give 140 and half of hour 14 gives 5, so
            // 145 are expected; a total of 120 then reads as 25 minutes less.
            const QTime time = m_now.toTimeZone(m_calendar.zone()).time();
            const int hour = time.hour();
            for (int h = 0; h < hour && h < u.size(); ++h)
                expected += u[h];
            if (hour < u.size())
                expected += u[hour] * time.minute() / 60.0;
            phrase = QStringLiteral("usual by now");
        }
        difference = m_total - expected;
    }
    return QStringLiteral(", ") + durationText(std::abs(difference)) + QLatin1Char(' ')
           + (difference < 0 ? QStringLiteral("less") : QStringLiteral("more")) + QStringLiteral(" than ") + phrase;
}

QString ScreenTimeState::sentence() const
{
    const QString where = m_shownApp ? QStringLiteral("in ") + m_usage.apps.at(*m_shownApp).name
                                     : QStringLiteral("on this computer");
    const QString when = m_choice.week ? QStringLiteral("in the last 7 days") : dayLabel(day());
    return where + QLatin1Char(' ') + when + comparison();
}

// The picked application plays no part here, so the list stays complete while one is singled out.
// The stable sort leaves equal applications in their original order.
QList<ScreenTimeState::AppRow> ScreenTimeState::appRows() const
{
    QList<AppRow> rows;
    for (const TrackedApp &app : m_usage.apps) {
        const double m = minutes(app.id, m_range);
        if (m >= 1)
            rows.append({app, m});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const AppRow &a, const AppRow &b) { return a.minutes > b.minutes; });
    return rows;
}

double ScreenTimeState::appScale() const
{
    const QList<AppRow> rows = appRows();
    // The rows are sorted, so the first is the longest. The 1 for an empty list keeps the scale
    // usable as a divisor.
    return rows.isEmpty() ? 1 : rows.first().minutes;
}

// Unlike appRows(), this keeps applications with less than a minute, so the rows add up to the
// total.
ScreenTimeState::MostUsed ScreenTimeState::mostUsed() const
{
    MostUsed most;
    for (const TrackedApp &app : m_usage.apps) {
        const AppRow row{app, minutes(app.id, m_range)};
        most.rows.append(row);
        most.all += row.minutes;
        // Strictly greater, so the earlier application wins a tie.
        if (!most.top || row.minutes > most.top->minutes)
            most.top = row;
    }
    const double top = most.top ? most.top->minutes : 0;
    // The lower bound of 1 avoids dividing by 0 when nothing was used. With 45 of 120 minutes the
    // share is 37.5, rounded to 38.
    most.share = int(std::round(top / std::max(most.all, 1.0) * 100));
    most.sentence = most.top ? most.top->app.name + QStringLiteral(", ") + durationText(most.top->minutes)
                                   + QStringLiteral(" of ") + durationText(most.all) + QLatin1Char('.')
                             : QStringLiteral("Nothing counted yet.");
    return most;
}

QList<ScreenTimeState::Piece> ScreenTimeState::pieces() const
{
    QList<Piece> result;
    const DayUsage &d = day();
    for (int h = 0; h < 24; ++h) {
        // Each hour is stacked from 0. Amounts of 20, 0.4 and 10 give pieces from 0 to 20 and from
        // 20.4 to 30.4. A picked application is the only one added, so its piece starts at 0.
        double base = 0;
        for (const TrackedApp &app : m_usage.apps) {
            if (m_shownApp && app.id != *m_shownApp)
                continue;
            const double m = d.minutes(app.id, h);
            // Half a minute or less is not drawn, but still lifts what stands above it.
            if (m > 0.5)
                result.append({app, h, base, base + m});
            base += m;
        }
    }
    return result;
}

QString ScreenTimeState::hourCaption() const
{
    if (!m_usual)
        return {};
    return QStringLiteral("Dashed line: your usual ")
           + (m_calendar.isWeekend(day().date) ? QStringLiteral("weekend day") : QStringLiteral("weekday"));
}

// The hour has to be from 0 to 23, as hourAt() returns it.
QList<ScreenTimeState::AppRow> ScreenTimeState::hourLines(int hour) const
{
    QList<AppRow> lines;
    for (const TrackedApp &app : m_usage.apps) {
        if (m_shownApp && app.id != *m_shownApp)
            continue;
        const double m = day().minutes(app.id, hour);
        if (m >= 0.5)
            lines.append({app, m});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const AppRow &a, const AppRow &b) { return a.minutes > b.minutes; });
    return lines;
}

QList<ScreenTimeState::WeekDay> ScreenTimeState::weekDays() const
{
    QList<WeekDay> result;
    // Runs backwards because row 0 is today, which puts the oldest day first and today last.
    for (int i = int(std::min<qsizetype>(7, m_usage.days.size())) - 1; i >= 0; --i) {
        const DayUsage &d = m_usage.days.at(i);
        WeekDay w;
        w.id = d.id;
        w.label = d.id == 0 ? QStringLiteral("Today")
                            : m_calendar.locale().dayName(m_calendar.date(d.date).dayOfWeek(), QLocale::ShortFormat);
        w.minutes = shownMinutes(i, 1);
        for (const TrackedApp &app : m_usage.apps) {
            if (m_shownApp && app.id != *m_shownApp)
                continue;
            // Applications without use get an entry of 0 too, so the bars of each day match in
            // number and order.
            w.bars.append({app, appMinutes(d, app.id)});
        }
        result.append(w);
    }
    return result;
}

// Today is left out because it is still running. If a picked application had 30, 0 and 60 minutes
// on the three days with any use, the average is 90 / 3 = 30.
std::optional<double> ScreenTimeState::weekAverage() const
{
    double sum = 0;
    int counted = 0;
    for (int i = 1; i <= 6 && i < m_usage.days.size(); ++i) {
        // Days count by the use of all applications, also when one is picked.
        if (m_totals[i] > 0) {
            sum += shownMinutes(i, 1);
            ++counted;
        }
    }
    if (counted == 0)
        return std::nullopt;
    return sum / counted;
}

QString ScreenTimeState::weekCaption() const
{
    return weekAverage() ? QStringLiteral("Dashed line: average before today. Click a day to open it.")
                         : QStringLiteral("Click a day to open it.");
}

// Averages over the days that had any use, so unused days don't weaken the pattern. If two Mondays
// have 30 and 50 minutes at nine and the other Mondays were unused, the cell is 80 / 2 = 40.
ScreenTimeState::Grid ScreenTimeState::pattern() const
{
    Grid grid{};
    std::array<int, 7> counted{};
    for (qsizetype i = 0; i < m_usage.days.size(); ++i) {
        const DayUsage &d = m_usage.days[i];
        if (!(m_totals[i] > 0))
            continue;
        // An invalid date has weekday 0 and would give row -1, which the next check skips.
        const int row = m_calendar.date(d.date).dayOfWeek() - 1; // Monday first
        if (row < 0 || row > 6)
            continue;
        ++counted[size_t(row)];
        for (int h = 0; h < 24; ++h)
            grid[size_t(row)][size_t(h)] += m_shownApp ? d.minutes(*m_shownApp, h) : m_hourSums[i][size_t(h)];
    }
    for (size_t r = 0; r < 7; ++r)
        for (double &v : grid[r])
            v /= std::max(counted[r], 1);
    return grid;
}

double ScreenTimeState::peak(const Grid &grid)
{
    // Starting from 1 gives PatternMap a divisor that is never 0, and keeps a few seconds of use
    // from showing at full strength.
    double top = 1;
    for (const auto &row : grid)
        for (double v : row)
            top = std::max(top, v);
    return top;
}

QString ScreenTimeState::cellText(const QString &weekdayName, int hour, double minutes)
{
    return weekdayName + QLatin1Char(' ') + clockText(hour * 60.0) + QStringLiteral(", usually ") + durationText(minutes);
}

// An hour runs up to but not including the next one: 13.7 gives 13, and 24 gives none.
std::optional<int> ScreenTimeState::hourAt(double hours)
{
    // Checked in floating point first: a pointer far off the plot, or a plot of no width, gives no hour.
    if (!std::isfinite(hours))
        return std::nullopt;
    const double whole = std::trunc(hours);
    if (!(whole >= 0 && whole <= 23))
        return std::nullopt;
    return int(whole);
}

} // namespace Plenwick
