/*
 * Gathers tasks, app usage and limits in memory and turns them into a ReportModel with a fixed
 * date, clock and time zone. Tests fill it through task() and use() or by setting its fields, then
 * call model(), which computes the report from what is there at that moment.
 */
#pragma once

#include "app/reports/ReportModel.h"
#include "account/Reports.h"
#include "account/Rows.h"
#include "tracking/Instant.h"

#include <QTimeZone>

// A week's report built by hand: the week of Monday 21 December 2026, today Wednesday 23.
struct WeekFixture {
    QString monday = QStringLiteral("2026-12-21");
    // Separate from now: changing one does not move the other.
    QString today = QStringLiteral("2026-12-23");
    Account::AccountData data;
    Tracking::UsageStore usage;
    Tracking::LimitSettings limits;
    Plenwick::LocalCalendar calendar{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    QDateTime now{QDate(2026, 12, 23), QTime(14, 20), QTimeZone::utc()};
    int next = 1;

    // A task on a day, done or not, with a length (none: counted as 30) and a start time.
    Account::TaskRow &task(const QString &day, const QString &title, std::optional<qint64> minutes, bool done,
                           std::optional<QString> start = {})
    {
        Account::TaskRow row;
        // The counter is padded to twelve digits, so the first id ends in 000000000001 and ids
        // stay distinct within one fixture.
        row.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(next++, 12, 10, QLatin1Char('0')));
        row.title = title;
        row.date = day;
        row.duration_min = minutes;
        row.start_time = start;
        row.status = done ? QStringLiteral("completed") : QStringLiteral("not_started");
        data.tasks.append(row);
        // The reference holds only until the list next changes.
        return data.tasks.last();
    }
    void use(const QString &day, const QString &app, int hour, qint64 seconds, const QString &name = {})
    {
        bool known = false;
        for (const auto &a : usage.apps)
            known = known || a.id == app;
        if (!known)
            usage.apps.append({app, name.isEmpty() ? app : name});
        auto &hours = usage.days[day][app];
        if (hours.size() < 24)
            hours.resize(24, 0);
        // Replaces what the hour held and adds nothing to it. The hour must be 0 to 23.
        hours[hour] = seconds;
    }
    Plenwick::ReportModel model(const QString &from = {}) const
    {
        const QString start = from.isEmpty() ? monday : from;
        return Plenwick::ReportModel{Account::weekReport(data, start, today), today, usage, limits, calendar, now};
    }
};
