/*
 * Turns the record's seconds per application and day into rows of hourly minutes, and derives
 * averages from those rows. The constructor from a record numbers and colours the applications
 * first, because each day's rows follow the order of that list, and then builds the days from
 * today backwards. The queries read these finished lists and not the record, so a later change in
 * the record needs a new object.
 */
#include "app/state/UsageSummaries.h"

namespace Plenwick {

const std::array<AppColours, 7> &appPalette()
{
    static const std::array<AppColours, 7> palette{{
        {0x0B5C8F, 0x3A93CC},
        {0xD9A72E, 0xE3B94F},
        {0x3E9E78, 0x57BB93},
        {0x7FBCE0, 0x9FD2F0},
        {0x8A63B8, 0xA983D6},
        {0xD06A45, 0xE5825C},
        {0x93A3B0, 0x7F909E},
    }};
    return palette;
}

Usage::Usage(const QList<Tracking::AppRecord> &records, const QMap<QString, Tracking::DayApps> &record,
             const QDateTime &now, const LocalCalendar &calendar)
    : apps(trackedApps(records)), m_calendar(calendar)
{
    const QDateTime today = calendar.startOfDay(now);
    // 29 days with today as day 0. A date missing from the record still gets an entry with zero
    // rows, so position and id stay equal.
    for (int i = 0; i <= 28; ++i) {
        const QDateTime date = calendar.addDays(today, -i);
        const QString key = Tracking::UsageStore::dayKey(Tracking::Instant::fromDateTime(date), calendar.zone());
        days.append(dayUsage(apps, record.value(key), i, date));
    }
}

Usage::Usage(QList<TrackedApp> trackedApps, QList<DayUsage> usageDays, const LocalCalendar &calendar)
    : apps(std::move(trackedApps)), days(std::move(usageDays)), m_calendar(calendar)
{
}

QList<TrackedApp> Usage::trackedApps(const QList<Tracking::AppRecord> &records)
{
    const auto &palette = appPalette();
    QList<TrackedApp> result;
    result.reserve(records.size());
    for (qsizetype k = 0; k < records.size(); ++k) {
        // The colours repeat after seven applications: k = 7 gives 7 % 7 = 0, the first pair
        // again.
        const AppColours &colours = palette[size_t(k) % palette.size()];
        result.append({k, records[k].name, records[k].id, QString(), colours.light, colours.dark});
    }
    return result;
}

DayUsage Usage::dayUsage(const QList<TrackedApp> &apps, const Tracking::DayApps &day, qint64 id, const QDateTime &date)
{
    QList<QList<double>> hours;
    hours.reserve(apps.size());
    for (const TrackedApp &app : apps) {
        const auto found = day.constFind(app.bundle);
        QList<double> row;
        if (found == day.constEnd()) {
            row = QList<double>(24, 0.0);
        } else {
            row.reserve(found->size());
            // Converting before dividing keeps fractions: 90 seconds become 1.5 minutes. The row
            // is as long as the recorded one, which need not be 24.
            for (qint64 seconds : *found)
                row.append(double(seconds) / 60);
        }
        hours.append(row);
    }
    return {id, date, hours};
}

QList<DayUsage> Usage::comparableDays(const DayUsage &day) const
{
    const bool weekend = m_calendar.isWeekend(day.date);
    QList<DayUsage> result;
    for (const DayUsage &d : days) {
        // Day 0 is left out because today is still filling up, and the day itself so that it is
        // not measured against itself.
        if (d.id >= 1 && d.id != day.id && d.total() > 0 && m_calendar.isWeekend(d.date) == weekend)
            result.append(d);
    }
    return result;
}

std::optional<QList<double>> Usage::typicalHours(const DayUsage &day, std::optional<qint64> app) const
{
    // A negative id has to be stopped here, as entry() below checks the upper bounds only.
    if (app && (*app < 0 || *app >= apps.size()))
        return std::nullopt;
    const QList<DayUsage> comparable = comparableDays(day);
    if (comparable.isEmpty())
        return std::nullopt;
    // Rows from a damaged record may be short or missing: an entry that is not there adds nothing.
    auto entry = [](const QList<QList<double>> &hours, qsizetype row, qsizetype hour) {
        if (row >= hours.size() || hour >= hours[row].size())
            return 0.0;
        return hours[row][hour];
    };
    QList<double> typical;
    for (int h = 0; h < 24; ++h) {
        double sum = 0;
        for (const DayUsage &d : comparable) {
            if (app) {
                sum += entry(d.hours, *app, h);
            } else {
                for (qsizetype row = 0; row < d.hours.size(); ++row)
                    sum += entry(d.hours, row, h);
            }
        }
        // Days without use in this hour count too: 30 minutes on one day and none on another
        // average 15. The early return above keeps the divisor from being zero.
        typical.append(sum / double(comparable.size()));
    }
    return typical;
}

qint64 Usage::oldestActiveDay() const
{
    // The list runs from today into the past, so the search from its end meets the oldest day
    // first. Use today alone also gives 0.
    for (auto it = days.crbegin(); it != days.crend(); ++it) {
        if (it->total() > 0)
            return it->id;
    }
    return 0;
}

} // namespace Plenwick
