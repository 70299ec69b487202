/*
 * Checks the figures that Usage derives from the application list and the stored seconds per day,
 * application and hour. Each test fills a map keyed by date, builds a Usage for a fixed moment and
 * reads its days, comparable days and typical hours. Day 0 is the day of that moment and higher
 * numbers lie further back, up to 28. Stored values are seconds, while the results are minutes.
 */
#include "app/state/UsageSummaries.h"

#include <QTest>

using namespace Plenwick;
using Tracking::AppRecord;
using Tracking::DayApps;
using Tracking::HourList;

namespace {

const QTimeZone zone("Europe/Berlin");
// Zone and locale are both fixed, so the machine's own settings do not decide the results.
LocalCalendar calendar() { return LocalCalendar(zone, QLocale(QLocale::German, QLocale::Germany)); }

// Saturday 12 December 2026, mid-afternoon.
const QDateTime saturday(QDate(2026, 12, 12), QTime(15, 0), zone);

// Steps back by calendar date, not by 24 hours, so a clock change cannot shift a key. key(7) is
// "2026-12-05".
QString key(int daysAgo) { return saturday.date().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd")); }

// A full list of 24 hours, zero where no entry is given. Hours have to be 0 to 23, and a repeated
// hour keeps its last value.
HourList hours(std::initializer_list<std::pair<int, qint64>> entries)
{
    HourList list(24, 0);
    for (auto [hour, seconds] : entries)
        list[hour] = seconds;
    return list;
}

// The position in this list becomes the application's id in Usage, so "app.1" is row 1 in each
// day's hours.
QList<AppRecord> records(int count)
{
    QList<AppRecord> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("app.%1").arg(i), QStringLiteral("App %1").arg(i)});
    return list;
}

} // namespace

class TestUsageSummaries : public QObject {
    Q_OBJECT
private slots:
    void appsWrapThePalette()
    {
        const Usage usage(records(9), {}, saturday, calendar());
        QCOMPARE(usage.apps.size(), 9);
        for (int k = 0; k < 9; ++k) {
            QCOMPARE(usage.apps[k].id, k);
            QCOMPARE(usage.apps[k].bundle, QStringLiteral("app.%1").arg(k));
            QCOMPARE(usage.apps[k].name, QStringLiteral("App %1").arg(k));
            QVERIFY(usage.apps[k].kind.isEmpty());
        }
        // The palette has seven entries: application 7 gets the colours of 0, and 8 those of 1.
        QCOMPARE(usage.apps[7].light, usage.apps[0].light);
        QCOMPARE(usage.apps[8].dark, usage.apps[1].dark);
        QCOMPARE(usage.apps[4].light, 0x8A63B8u);
        QCOMPARE(usage.apps[6].dark, 0x7F909Eu);
    }

    void daysAndRows()
    {
        QMap<QString, DayApps> days;
        days[key(0)] = {{QStringLiteral("app.0"), hours({{10, 90}})}};
        days[key(2)] = {{QStringLiteral("app.1"), hours({{23, 3600}})}, {QStringLiteral("app.0"), {}}};
        days[key(29)] = {{QStringLiteral("app.0"), hours({{9, 600}})}}; // beyond the summary
        const Usage usage(records(2), days, saturday, calendar());

        QCOMPARE(usage.days.size(), 29);
        for (int i = 0; i < 29; ++i) {
            QCOMPARE(usage.days[i].id, i);
            QCOMPARE(usage.days[i].date, saturday.date().addDays(-i).startOfDay(zone));
            QCOMPARE(usage.days[i].hours.size(), 2);
        }
        QCOMPARE(usage.days[0].hours[0][10], 1.5);      // 90 seconds
        // An application missing from a day gets 24 zeros, unlike one stored with an empty list,
        // which is checked below.
        QCOMPARE(usage.days[0].hours[1], QList<double>(24, 0.0)); // no list that day
        QCOMPARE(usage.days[2].hours[1][23], 60.0);
        QVERIFY(usage.days[2].hours[0].isEmpty());       // a stored empty list stays empty
        // Day 29 has use but lies outside the 29 days, numbered 0 to 28, so day 2 is the oldest.
        QCOMPARE(usage.oldestActiveDay(), 2);
    }

    void acrossAClockChange()
    {
        // 25 October 2026: the clocks go back in Berlin; every day still starts at midnight.
        const QDateTime after(QDate(2026, 10, 27), QTime(0, 30), zone);
        const Usage usage({}, {}, after, calendar());
        for (int i = 0; i < 29; ++i) {
            // Day 2 is 25 October, which lasts 25 hours. Going back 48 hours from midnight on the
            // 27th would end at 01:00 on that day, not at its start.
            QCOMPARE(usage.days[i].date.toTimeZone(zone).time(), QTime(0, 0));
            QCOMPARE(usage.days[i].date.toTimeZone(zone).date(), after.date().addDays(-i));
        }
    }

    void emptyRecord()
    {
        const Usage usage({}, {}, saturday, calendar());
        QCOMPARE(usage.days.size(), 29);
        for (const auto &day : usage.days)
            QVERIFY(day.hours.isEmpty());
        QVERIFY(usage.comparableDays(usage.days[0]).isEmpty());
        QVERIFY(!usage.typicalHours(usage.days[0], std::nullopt));
        // Without any use the answer is 0, the same as when only today has use.
        QCOMPARE(usage.oldestActiveDay(), 0);
    }

    void comparableAndTypical()
    {
        // Today is a Saturday: days 7, 13 and 14 are weekend days, 1 and 8 working days.
        QMap<QString, DayApps> days;
        const QString a = QStringLiteral("app.0");
        const QString b = QStringLiteral("app.1");
        days[key(0)] = {{a, hours({{9, 600}})}};                        // today: never comparable
        days[key(1)] = {{a, hours({{9, 3600}})}};                       // Friday: a working day
        days[key(7)] = {{a, hours({{9, 1800}})}, {b, hours({{9, 600}})}}; // Saturday
        days[key(8)] = {{a, hours({{9, 600}})}};                         // Friday
        days[key(13)] = {{a, hours({{9, 600}})}, {b, hours({{12, 1200}})}}; // Sunday
        // The day is stored but its 24 hours are all zero, so it counts as unused: it is left out
        // of the comparable days and of the oldest active day.
        days[key(14)] = {{a, hours({})}};                               // Saturday without use
        const Usage usage(records(2), days, saturday, calendar());

        const auto weekend = usage.comparableDays(usage.days[0]);
        QCOMPARE(weekend.size(), 2);
        QCOMPARE(weekend[0].id, 7);
        QCOMPARE(weekend[1].id, 13);
        // The day itself is never comparable with itself.
        const auto fromSeven = usage.comparableDays(usage.days[7]);
        QCOMPARE(fromSeven.size(), 1);
        QCOMPARE(fromSeven[0].id, 13);
        const auto working = usage.comparableDays(usage.days[1]);
        QCOMPARE(working.size(), 1);
        QCOMPARE(working[0].id, 8);

        const auto typicalA = usage.typicalHours(usage.days[0], 0);
        QVERIFY(typicalA);
        QCOMPARE(typicalA->size(), 24);
        // Hour 9 holds 1800 and 600 seconds on days 7 and 13, so the mean is (30 + 10) / 2.
        QCOMPARE(typicalA->at(9), 20.0); // 30 and 10 minutes
        QCOMPARE(typicalA->at(12), 0.0);
        const auto typicalAll = usage.typicalHours(usage.days[0], std::nullopt);
        QCOMPARE(typicalAll->at(9), 25.0); // (40 + 10) / 2
        // Only day 13 has use at noon, 20 minutes. Day 7 enters the mean as zero, which gives 10.
        QCOMPARE(typicalAll->at(12), 10.0);
        QCOMPARE(usage.oldestActiveDay(), 13);
    }

    void damagedRows()
    {
        // Short lists and out-of-range ids never read past the end.
        QMap<QString, DayApps> days;
        // Day 7 is the only comparable day, so the typical hours are its own: 120 seconds at hour
        // 2 make 2 minutes, and the 21 hours missing from the list read as zero.
        days[key(7)] = {{QStringLiteral("app.0"), HourList{0, 0, 120}}, {QStringLiteral("app.1"), {}}};
        const Usage usage(records(2), days, saturday, calendar());
        const auto typical = usage.typicalHours(usage.days[0], 0);
        QVERIFY(typical);
        QCOMPARE(typical->size(), 24);
        QCOMPARE(typical->at(2), 2.0);
        QCOMPARE(typical->at(20), 0.0);
        QCOMPARE(usage.typicalHours(usage.days[0], std::nullopt)->at(2), 2.0);
        // Two applications have the ids 0 and 1, so 2 is the first one past the end. Both it and
        // -1 give no value instead of a row of zeros.
        QVERIFY(!usage.typicalHours(usage.days[0], 2));
        QVERIFY(!usage.typicalHours(usage.days[0], -1));
    }

    void oldestDayOfTheSummary()
    {
        QMap<QString, DayApps> days;
        days[key(0)] = {{QStringLiteral("app.0"), hours({{9, 60}})}};
        QCOMPARE(Usage(records(1), days, saturday, calendar()).oldestActiveDay(), 0);
        // Day 28 is the last one in the summary, and a single second is enough to make it active.
        days[key(28)] = {{QStringLiteral("app.0"), hours({{9, 1}})}};
        QCOMPARE(Usage(records(1), days, saturday, calendar()).oldestActiveDay(), 28);
    }
};

QTEST_GUILESS_MAIN(TestUsageSummaries)
#include "tst_usagesummaries.moc"
