// The report page works both weeks out again on every published snapshot (each ten seconds).
#include "app/reports/ReportModel.h"
#include "app/reports/ReportPage.h"

#include "account/Day.h"

#include <benchmark/benchmark.h>

using namespace Plenwick;

namespace {

// All input is generated once, outside the timing. Each pass then builds the models of the current
// and the previous week afresh and asks them for their figures, so both construction and
// derivation are measured.
void BM_ReportModels(benchmark::State &state)
{
    const LocalCalendar calendar(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QDateTime now(QDate(2026, 12, 23), QTime(14, 20), QTimeZone::utc());
    const QString today = QStringLiteral("2026-12-23");
    Account::AccountData data;
    for (int i = 0; i < 500; ++i) {
        Account::TaskRow t;
        t.id = QUuid::createUuid();
        t.title = QStringLiteral("Task %1").arg(i);
        // The tasks spread over the 60 days ending today, eight or nine a day; task 61 falls on
        // 2026-12-22.
        t.date = Account::Day::add(today, -(i % 60));
        // Start hours run from 08:00 to 17:00, padded to two digits so that they keep the HH:MM
        // form.
        t.start_time = QStringLiteral("%1:00").arg(8 + i % 10, 2, 10, QLatin1Char('0'));
        t.duration_min = 15 + i % 90;
        // Multiples of 3 stay not started, which leaves 333 of the 500 tasks completed.
        t.status = i % 3 ? QStringLiteral("completed") : QStringLiteral("not_started");
        data.tasks.append(t);
    }
    for (int h = 0; h < 8; ++h)
        data.habits.append(Account::HabitRow(QUuid::createUuid(), QStringLiteral("Habit %1").arg(h), std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt));
    Tracking::UsageStore usage;
    for (int a = 0; a < 40; ++a)
        usage.apps.append({QStringLiteral("app.number%1").arg(a), QStringLiteral("App %1").arg(a)});
    for (int d = 0; d < 365; ++d) {
        auto &day = usage.days[Account::Day::add(today, -d)];
        for (int a = 0; a < 40; ++a) {
            Tracking::HourList hours(24, 0);
            // Each value stays below 240; for example d = 1, a = 2, h = 10 gives 13 + 14 + 30 =
            // 57.
            for (int h = 8; h < 20; ++h)
                hours[h] = (d * 13 + a * 7 + h * 3) % 240;
            day.insert(usage.apps[a].id, hours);
        }
    }
    Tracking::LimitSettings limits;
    // The first ten applications get limits from 30 to 120 in steps of 10.
    for (int l = 0; l < 10; ++l)
        limits.limits.append({usage.apps[l].id, usage.apps[l].name, 30 + l * 10, true});
    const QString monday = Account::monday(today);
    for (auto _ : state) {
        const ReportModel week{Account::weekReport(data, monday, today), today, usage, limits, calendar, now};
        // Shares usage, limits and time with the model above; just the week report differs,
        // starting seven days earlier.
        const ReportModel before{Account::weekReport(data, Account::Day::add(monday, -7), today), today, usage, limits, calendar, now};
        const QStringList days = week.days();
        // DoNotOptimize keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(week.screenSeconds(days));
        benchmark::DoNotOptimize(week.bedtimeSeconds(days));
        benchmark::DoNotOptimize(before.screenSeconds(before.days()));
        benchmark::DoNotOptimize(before.bedtimeSeconds(before.days()));
        benchmark::DoNotOptimize(week.focus(days));
        benchmark::DoNotOptimize(week.limitsKept());
        benchmark::DoNotOptimize(week.biggestDay());
        benchmark::DoNotOptimize(week.highlights());
        benchmark::DoNotOptimize(week.usage.topApps(days));
        // These calls ask for each day by itself, on top of the whole-week ranking above.
        for (const QString &d : days) {
            benchmark::DoNotOptimize(week.usage.hours(d));
            benchmark::DoNotOptimize(week.usage.topApps({d}));
        }
    }
}
BENCHMARK(BM_ReportModels)->Unit(benchmark::kMillisecond);

} // namespace
