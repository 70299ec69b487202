/*
 * Works out the figures of one week's report from the account's week, the usage record, the limit
 * settings and the calendar. Nothing is cached: a call walks the lists again and reflects what the
 * fields hold at that moment. days() and daysSoFar() supply the day lists, which callers hand to
 * the summing functions and which the limit and highlight functions walk themselves. Day texts are
 * compared as plain strings, so the code relies on a form whose text order is also date order.
 */
#include "app/reports/ReportModel.h"

#include "account/Day.h"
#include "app/look/DateTexts.h"
#include "app/look/Look.h"
#include "tracking/Checked.h"

#include <QSet>

namespace Plenwick {

QStringList ReportModel::days() const
{
    QStringList list;
    for (const Account::DayReport &d : week.days)
        list.append(d.date);
    return list;
}

QStringList ReportModel::daysSoFar() const
{
    QStringList list;
    // Today itself is included. A week that is over gives all its days, and one that has not begun
    // gives an empty list.
    for (const QString &d : days())
        if (d <= today)
            list.append(d);
    return list;
}

qint64 ReportModel::screenSeconds(const QStringList &list) const
{
    qint64 sum = 0;
    for (const QString &d : list)
        sum = Tracking::Checked::add(sum, usage.total(d));
    return sum;
}

qint64 ReportModel::bedtimeSeconds(const QStringList &list) const
{
    qint64 sum = 0;
    for (const QString &d : list)
        sum = Tracking::Checked::add(sum, usage.bedtimeSeconds(d, limits.sleep, limits.wake));
    return sum;
}

ReportModel::Focus ReportModel::focus(const QStringList &list) const
{
    Focus f;
    // Without a list of past sessions the result is zero sessions and zero seconds, the same as
    // for a week in which none started.
    if (!limits.past)
        return f;
    // As a set, a day repeated in the list still counts its sessions once.
    const QSet<QString> wanted(list.begin(), list.end());
    for (const Tracking::FocusRecord &record : *limits.past) {
        // A session counts on the local day it started, however long it ran.
        if (wanted.contains(Account::Day::today(record.start.toDateTime(), calendar.zone()))) {
            ++f.count;
            f.seconds = Tracking::Checked::add(f.seconds, record.seconds);
        }
    }
    return f;
}

QList<ReportModel::LimitDays> ReportModel::limitDays() const
{
    QList<LimitDays> result;
    const QStringList all = days();
    for (const Tracking::AppLimit &limit : limits.limits) {
        LimitDays entry{limit, {}};
        const qint64 allowance = Tracking::Checked::mul(limit.minutes, 60);
        for (const QString &d : all) {
            // A day missing from the usage record gets an empty entry, not a verdict, so
            // entry.days stays in step with days(), index by index.
            if (!usage.days.contains(d))
                entry.days.append(std::nullopt);
            else
                entry.days.append(allowance >= usage.daySeconds(limit.id, d));
        }
        result.append(entry);
    }
    return result;
}

ReportModel::Kept ReportModel::limitsKept() const
{
    Kept k;
    for (const LimitDays &entry : limitDays()) {
        for (const auto &day : entry.days) {
            // Days without a verdict count neither way: two limits in a week with three recorded
            // days give counted = 6, not 14.
            if (!day)
                continue;
            ++k.counted;
            k.kept += *day ? 1 : 0;
        }
    }
    return k;
}

QString ReportModel::weekdayName(const QString &day) const
{
    return DateTexts::weekday(calendar.locale(), localDate(day));
}

QString ReportModel::biggestDay() const
{
    const Account::DayReport *best = nullptr;
    for (const Account::DayReport &d : week.days) {
        // The strict comparison keeps the earlier day on a tie: done times of 120, 180 and 180
        // pick the second day.
        if (d.date <= today && d.done() > 0 && (!best || d.done() > best->done()))
            best = &d;
    }
    if (best)
        return weekdayName(best->date) + QStringLiteral(" was your biggest day.");
    return week.planned != 0 ? QStringLiteral("Nothing ticked yet this week.") : QStringLiteral("Nothing planned this week.");
}

QList<ReportModel::Highlight> ReportModel::highlights() const
{
    QList<Highlight> list;

    Tracking::HourList hourly(24, 0);
    for (const QString &d : daysSoFar()) {
        const Tracking::HourList hours = usage.hours(d);
        // value() reads a missing hour as 0, so a list shorter than 24 entries adds nothing for
        // the rest.
        for (int h = 0; h < 24; ++h)
            hourly[h] = Tracking::Checked::add(hourly[h], hours.value(h));
    }
    int bestStart = 0;
    qint64 bestSum = -1;
    // Each window covers hours s and s + 1, so 22 is the last start that stays inside the list.
    // With 600, 1800 and 1200 seconds in hours 9, 10 and 11, the sums are 2400 and 3000, and the
    // window from 10 to 12 wins. On a tie the earliest window stays.
    for (int s = 0; s <= 22; ++s) {
        const qint64 sum = Tracking::Checked::add(hourly[s], hourly[s + 1]);
        if (sum > bestSum) {
            bestSum = sum;
            bestStart = s;
        }
    }
    if (bestSum > 0)
        list.append({QStringLiteral("Busiest hours"),
                     clockText(bestStart * 60.0) + QStringLiteral(" to ") + clockText(bestStart * 60.0 + 120),
                     QStringLiteral("When you were at this computer the most.")});

    const Account::DayReport *slipped = nullptr;
    for (const Account::DayReport &d : week.days) {
        // Today is not over, so it never slips.
        if (d.date < today && (!slipped || d.planned() - d.done() > slipped->planned() - slipped->done()))
            slipped = &d;
    }
    // The day with the largest shortfall may still have met or beaten its plan, so a real
    // shortfall is required here. 60 planned with 0 done (60 short) beats 120 planned with 90 done
    // (30 short).
    if (slipped && slipped->done() < slipped->planned())
        list.append({QStringLiteral("Slipped most"), weekdayName(slipped->date),
                     durationText(double(slipped->done())) + QStringLiteral(" done of ")
                         + durationText(double(slipped->planned())) + QStringLiteral(" planned.")});

    const Account::HabitWeek *streak = nullptr;
    for (const Account::HabitWeek &h : week.habits)
        if (!streak || h.streak > streak->streak)
            streak = &h;
    if (streak && streak->streak > 1)
        list.append({QStringLiteral("Longest streak"),
                     streak->name + QStringLiteral(", ") + QString::number(streak->streak) + QStringLiteral(" days"),
                     QStringLiteral("Keep it going.")});
    return list;
}

} // namespace Plenwick
