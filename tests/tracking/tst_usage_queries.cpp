/*
 * Checks what UsageStore answers about recorded time, which it keeps by local date, then
 * application id, then a list of seconds per hour. Tests fill it through add(), which picks the
 * day and hour from an instant and a zone, or write into days directly where they need odd lengths
 * or extreme values. The queries must agree on two rules: sums stop at the largest qint64 instead
 * of wrapping, and a date without records counts as nothing.
 */
#include "TrackingFixture.h"

#include "tracking/UsageStore.h"

#include <limits>

using namespace Tracking;
using namespace TrackingFixture;

// Lets the data tables hold an HourList in a column; the macro belongs outside any class or
// namespace.
Q_DECLARE_METATYPE(Tracking::HourList)

class UsageQueriesTest : public QObject {
    Q_OBJECT

    static HourList hoursWith(std::initializer_list<std::pair<int, qint64>> entries)
    {
        // Parentheses matter: this is 24 zeros, while braces would make a list of two numbers.
        // Hours passed in must be 0 to 23, and a repeated hour keeps its last value.
        HourList list(24, 0);
        for (const auto &[hour, seconds] : entries)
            list[hour] = seconds;
        return list;
    }

    // The values 1 to n all differ, so an hour in the wrong place shows, and they add up to
    // n(n+1)/2: 55 for 10 and 325 for 25.
    static HourList ramp(int n)
    {
        HourList list;
        for (int i = 1; i <= n; ++i)
            list.append(i);
        return list;
    }

private slots:
    void secondsOfOneAppOnOneDay()
    {
        UsageStore store;
        const Instant late = at(2026, 3, 5, 23, 59, 59);
        // Two hours earlier is 21:59:59 on the same day, so 100 and 5 add up to 105; one second
        // later is midnight, and the 7 goes to 6 March.
        store.add(late - 7200, "a", "A", 100, berlin());
        store.add(late, "a", "A", 5, berlin());
        store.add(late + 1, "a", "A", 7, berlin());
        QCOMPARE(store.seconds("a", late, berlin()), 105);
        QCOMPARE(store.seconds("a", late + 1, berlin()), 7);
        QCOMPARE(store.seconds("b", late, berlin()), 0);
        QCOMPARE(store.seconds("a", late + 86400 * 3, berlin()), 0);
        // Berlin's midnight is still the day before in UTC.
        QCOMPARE(store.seconds("a", late + 1, QTimeZone::utc()), 105);
    }

    void listsOfOddLengths_data()
    {
        QTest::addColumn<HourList>("list");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<HourList>("hours");
        HourList first24 = ramp(24);
        HourList first10 = ramp(10);
        first10.resize(24, 0);
        // seconds() counts all 25 entries, 300 + 25 = 325, while hours() keeps the first 24, so
        // the total worked out below is 300.
        QTest::newRow("25 entries") << ramp(25) << qint64(325) << first24;
        QTest::newRow("10 entries") << ramp(10) << qint64(55) << first10;
        QTest::newRow("empty") << HourList{} << qint64(0) << HourList(24, 0);
        // The sum is held at the maximum, but the separate hours keep 5 and 7, padded with 21
        // zeros.
        QTest::newRow("saturating") << HourList{std::numeric_limits<qint64>::max(), 5, 7}
                                    << std::numeric_limits<qint64>::max()
                                    << HourList{std::numeric_limits<qint64>::max(), 5, 7} + HourList(21, 0);
    }

    void listsOfOddLengths()
    {
        QFETCH(HourList, list);
        QFETCH(qint64, seconds);
        QFETCH(HourList, hours);
        UsageStore store;
        const Instant noon = at(2026, 3, 5, 12, 0);
        store.days["2026-03-05"]["a"] = list;
        QCOMPARE(store.seconds("a", noon, berlin()), seconds);
        QCOMPARE(store.hours("2026-03-05"), hours);
        qint64 total = 0;
        // Compares with the room left before adding, because overflow of a signed number is
        // undefined; this holds for values of zero or more.
        for (const qint64 h : hours)
            total = (total > std::numeric_limits<qint64>::max() - h) ? std::numeric_limits<qint64>::max() : total + h;
        QCOMPARE(store.total("2026-03-05"), total);
    }

    void hoursAddUpApplications()
    {
        UsageStore store;
        // An unknown date still gives 24 zeros, not an empty list, so callers can index any hour.
        QCOMPARE(store.hours("2026-03-05"), HourList(24, 0));
        QCOMPARE(store.total("2026-03-05"), 0);
        const Instant nine = at(2026, 3, 5, 9, 30);
        store.add(nine, "a", "A", 600, berlin());
        store.add(nine, "b", "B", 600, berlin());
        store.add(nine + 3600, "b", "B", 50, berlin());
        QCOMPARE(store.hours("2026-03-05"), hoursWith({{9, 1200}, {10, 50}}));
        QCOMPARE(store.total("2026-03-05"), 1250);
        // Both extremes together saturate instead of wrapping.
        store.days["2026-03-06"]["a"] = HourList{std::numeric_limits<qint64>::max()};
        store.days["2026-03-06"]["b"] = HourList{std::numeric_limits<qint64>::max()};
        // The third application fills hour 1, so the total has to saturate across hours too, not
        // just within hour 0.
        store.days["2026-03-06"]["c"] = HourList{0, std::numeric_limits<qint64>::max()};
        QCOMPARE(store.hours("2026-03-06")[0], std::numeric_limits<qint64>::max());
        QCOMPARE(store.total("2026-03-06"), std::numeric_limits<qint64>::max());
    }

    void topAppsOrder()
    {
        UsageStore store;
        // "mail" is listed twice and its first name must win; "unnamed", used below, is not listed
        // at all and must appear under its id.
        store.apps = {{"mail", "Mail"}, {"safari", "Safari"}, {"zoom", "Zoom"}, {"cal", "calendar"},
                      {"idle", "Idle"}, {"mail", "Second Mail"}, {"f", "f"}, {"e", QString::fromUtf8("e\u0301")}};
        store.days["2026-03-05"] = DayApps{{"safari", {100}}, {"mail", {60, 40}}, {"cal", {50}}, {"zoom", {50}},
                                          {"idle", HourList(24, 0)}, {"unnamed", {500}}, {"f", {7}}, {"e", {7}}};
        store.days["2026-03-06"] = DayApps{{"cal", {10}}, {"zoom", {10}}};

        const QList<TopApp> top = store.topApps({"2026-03-05", "2026-03-06", "2026-01-01"});
        // Most seconds first, ties by name with capitals before small letters, so "Zoom" precedes
        // "calendar" at 60 each. The accented e is stored as U+0065 plus an accent, yet follows
        // "f", where its composed form U+00E9 belongs. An application with zero seconds is still
        // listed.
        QCOMPARE(top, (QList<TopApp>{{"unnamed", "unnamed", 500},
                                     {"mail", "Mail", 100},
                                     {"safari", "Safari", 100},
                                     {"zoom", "Zoom", 60},
                                     {"cal", "calendar", 60},
                                     {"f", "f", 7},
                                     {"e", QString::fromUtf8("e\u0301"), 7},
                                     {"idle", "Idle", 0}}));

        // A day given twice counts twice.
        const QList<TopApp> twice = store.topApps({"2026-03-06", "2026-03-06"});
        QCOMPARE(twice, (QList<TopApp>{{"zoom", "Zoom", 20}, {"cal", "calendar", 20}}));

        // Code points, not UTF-16 units: U+FF21 comes before U+1F600.
        UsageStore wide;
        wide.apps = {{"emoji", QString::fromUtf8("\U0001F600")}, {"wide", QString::fromUtf8("\uFF21")}};
        wide.days["2026-03-05"] = DayApps{{"emoji", {5}}, {"wide", {5}}};
        // In UTF-16 the emoji starts with the surrogate U+D83D, which is below U+FF21, so
        // comparing units would put it first.
        QCOMPARE(wide.topApps({"2026-03-05"}).first().id, QStringLiteral("wide"));

        QVERIFY(store.topApps({}).isEmpty());
        QVERIFY(store.topApps({"1999-01-01"}).isEmpty());
    }

    void bedtimeSeconds_data()
    {
        QTest::addColumn<QString>("sleep");
        QTest::addColumn<QString>("wake");
        QTest::addColumn<HourList>("hours");
        QTest::addColumn<qint64>("seconds");
        // Half of hour 22 lies in the window, 1200 / 2 = 600, hour 6 counts whole with 3600, and
        // hour 7 is outside: 4200. Evening and morning both come from the same date.
        QTest::newRow("evening to morning") << "22:30" << "07:00" << hoursWith({{22, 1200}, {6, 3600}, {7, 100}}) << qint64(4200);
        // Half of 59 is 29.5, cut to 29 in each hour, so 58; rounding only the sum would give 59.
        QTest::newRow("fraction cut off per hour") << "10:30" << "11:30" << hoursWith({{10, 59}, {11, 59}}) << qint64(58);
        // Here sleep comes before wake, so the window does not wrap: hour 6 is out, and 3600 + 600
        // = 4200.
        QTest::newRow("window inside the day") << "07:00" << "22:30" << hoursWith({{6, 100}, {12, 3600}, {22, 1200}}) << qint64(4200);
        // Equal times mean an empty window, not a full day.
        QTest::newRow("equal times") << "22:30" << "22:30" << hoursWith({{22, 3600}}) << qint64(0);
        QTest::newRow("empty sleep text") << "" << "07:00" << hoursWith({{3, 3600}}) << qint64(0);
        QTest::newRow("saturating") << "00:00" << "23:59" << hoursWith({{1, std::numeric_limits<qint64>::max()}, {2, 3600}})
                                    << std::numeric_limits<qint64>::max();
    }

    void bedtimeSeconds()
    {
        QFETCH(QString, sleep);
        QFETCH(QString, wake);
        QFETCH(HourList, hours);
        QFETCH(qint64, seconds);
        UsageStore store;
        store.days["2026-03-05"]["a"] = hours;
        QCOMPARE(store.bedtimeSeconds("2026-03-05", sleep, wake), seconds);
        QCOMPARE(store.bedtimeSeconds("2026-03-04", sleep, wake), 0);
    }
};

QTEST_GUILESS_MAIN(UsageQueriesTest)
#include "tst_usage_queries.moc"
