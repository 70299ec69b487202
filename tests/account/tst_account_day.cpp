/*
 * Checks the rules that decide which day it is, when a repeating task or a habit falls due,
 * whether a habit is done, how long its streak is and what a day's task list holds. Days travel as
 * text such as 2025-03-09, and logs and occurrences are looked up by a key made from a row's id
 * and such a day. Most tests are table-driven: Qt Test calls the slot ending in _data first, then
 * the slot of the same name without the suffix once for each row. The tests share no state, so
 * their order does not matter.
 */
#include "AccountRowsFixture.h"

#include "account/Day.h"

#include <QTest>

#include <limits>

using namespace Account;
using AccountFixture::habit;
using AccountFixture::task;

namespace {

// Arguments follow the field order of Recurrence, so a row passes {} for a field it leaves absent.
// rule("daily", 3, {}, {}, 2) is every third day, twice, with no weekday set and no end day.
Recurrence rule(const char *freq, std::optional<qint64> interval = std::nullopt,
                std::optional<QList<qint64>> byWeekday = std::nullopt, std::optional<QString> until = std::nullopt,
                std::optional<qint64> count = std::nullopt)
{
    return Recurrence{QString::fromLatin1(freq), interval, std::move(byWeekday), std::move(until), count};
}

// Values logged "done" (1) for the given days back from today, keyed as the habit's logs.
QHash<QString, double> logged(const HabitRow &h, const QString &today, const QList<int> &daysBack)
{
    // Days that are not listed get no entry at all, rather than a 0. With today 2025-03-09, {0, 2}
    // gives keys for 9 March and 7 March only.
    QHash<QString, double> values;
    for (int k : daysBack)
        values.insert(logKey(h, Day::add(today, -k)), 1.0);
    return values;
}

} // namespace

// Makes the type known to Qt's meta-type system for the "rule" column below. The macro belongs
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(Account::Recurrence)

class TestAccountDay : public QObject {
    Q_OBJECT

private slots:
    // A day is valid only in its exact padded form and only if the calendar has it; nothing is
    // trimmed, padded or rolled over to the next month.
    void validity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("leap day 2024") << "2024-02-29" << true;
        QTest::newRow("no leap day 2025") << "2025-02-29" << false;
        QTest::newRow("no leap day 2023") << "2023-02-29" << false;
        QTest::newRow("30 February") << "2024-02-30" << false;
        QTest::newRow("month not padded") << "2025-3-09" << false;
        QTest::newRow("both not padded") << "2024-2-5" << false;
        QTest::newRow("trailing blank") << "2024-02-05 " << false;
        QTest::newRow("leading plus") << "+2024-02-05" << false;
        QTest::newRow("double hyphen") << "2024--02-05" << false;
        QTest::newRow("month 13") << "2024-13-01" << false;
        // Qt's calendar has no year 0, so the earliest of these days that counts is in year 1.
        QTest::newRow("year 0") << "0000-01-01" << false;
        QTest::newRow("year 1") << "0001-01-01" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "today" << false;
        // The year is beyond a 32-bit int (at most 2147483647) and must be refused, not cut down
        // to some smaller year.
        QTest::newRow("huge year") << "99999999999-01-01" << false;
    }

    // A valid text must survive the trip to a moment and back unchanged. An invalid one must be
    // harmless to the other functions, which take the text without reporting an error.
    void validity()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<QDateTime> midnight = Day::date(text);
        QCOMPARE(midnight.has_value(), valid);
        if (valid) {
            // The remainder is 0 for whole days before 1970 too, where the count of milliseconds
            // is negative, as it is for 0001-01-01.
            QCOMPARE(midnight->toMSecsSinceEpoch() % 86400000, 0); // UTC midnight
            QCOMPARE(Day::key(*midnight), text);
        } else {
            // 0 is also the number of Sunday, so a caller cannot tell an invalid day from a Sunday
            // by weekday alone; Day::date tells them apart.
            QCOMPARE(Day::weekday(text), 0);
            QCOMPARE(Day::add(text, 1), text);
        }
    }

    // Each row is used three ways: the move itself, and the distance measured forwards and
    // backwards.
    void arithmetic_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("result");
        QTest::newRow("year end") << "2024-12-31" << qint64(1) << "2025-01-01";
        QTest::newRow("into leap day") << "2024-02-28" << qint64(1) << "2024-02-29";
        // February 2025 has 28 days, so two days before 1 March is the 27th.
        QTest::newRow("back over March") << "2025-03-01" << qint64(-2) << "2025-02-27";
        QTest::newRow("a leap year") << "2024-01-01" << qint64(366) << "2025-01-01";
        QTest::newRow("zero") << "2025-03-09" << qint64(0) << "2025-03-09";
    }

    void arithmetic()
    {
        QFETCH(QString, day);
        QFETCH(qint64, days);
        QFETCH(QString, result);
        QCOMPARE(Day::add(day, days), result);
        // The distance is signed, from the first day to the second: 2025-03-01 to 2025-02-27 is
        // -2.
        QCOMPARE(Day::between(day, result), days);
        QCOMPARE(Day::between(result, day), -days);
    }

    void farMovesKeepTheDay()
    {
        // A move past what a date can hold leaves the text as it was instead of wrapping.
        QCOMPARE(Day::add(QStringLiteral("2025-03-09"), std::numeric_limits<qint64>::max()), QStringLiteral("2025-03-09"));
        // The smallest qint64 has no positive counterpart, so code that negates or takes the
        // absolute value of the move would overflow here and not in the case above.
        QCOMPARE(Day::add(QStringLiteral("2025-03-09"), std::numeric_limits<qint64>::min()), QStringLiteral("2025-03-09"));
    }

    // Sunday is 0 and Saturday 6, the numbering that weekday sets use in the rules and habits
    // below. QDate::dayOfWeek differs: it gives Sunday as 7.
    void weekdays()
    {
        QCOMPARE(Day::weekday(QStringLiteral("2025-03-09")), 0);
        QCOMPARE(Day::weekday(QStringLiteral("2025-03-10")), 1);
        QCOMPARE(Day::weekday(QStringLiteral("2025-03-15")), 6);
    }

    void todayIsLocal()
    {
        // 21:30 in Los Angeles on 9 March is already 10 March in UTC.
        const QDateTime instant(QDate(2025, 3, 10), QTime(4, 30), QTimeZone::utc());
        // Summer time began in Los Angeles that very morning, so the offset is -7 hours and 04:30
        // UTC is 21:30 the evening before.
        QCOMPARE(Day::today(instant, QTimeZone("America/Los_Angeles")), QStringLiteral("2025-03-09"));
        // A fixed offset of -8 hours gives 20:30, still 9 March.
        QCOMPARE(Day::today(instant, QTimeZone(-8 * 3600)), QStringLiteral("2025-03-09"));
        QCOMPARE(Day::key(instant), QStringLiteral("2025-03-10"));
        // Day::key reads the moment in UTC whatever zone the QDateTime carries, so converting the
        // zone does not change the key. Only Day::today asks what day it is somewhere.
        QCOMPARE(Day::key(instant.toTimeZone(QTimeZone("America/Los_Angeles"))), QStringLiteral("2025-03-10"));

        // A system zone Qt cannot read (TZ set to an unknown name) still gives a real day: the local one.
        const QTimeZone unreadable("Nowhere/Unknown");
        QVERIFY(!unreadable.isValid());
        const QString fallback = Day::today(instant, unreadable);
        QVERIFY(Day::date(fallback));
        // The local date is rebuilt as a UTC midnight before it goes to Day::key. Passing the
        // local time itself would read it in UTC and could give the neighbouring day, as the 21:30
        // example shows.
        QCOMPARE(fallback, Day::key(QDateTime(instant.toLocalTime().date(), QTime(0, 0), QTimeZone::utc())));
    }

    // Both keys are the id in lower case without braces, an underscore and the day. Stored rows
    // are found by this exact text, so an id read in capitals must still give small letters.
    void keys()
    {
        const HabitRow h = habit(7);
        QCOMPARE(logKey(h, QStringLiteral("2025-03-09")), QStringLiteral("00000000-0000-4000-8000-000000000007_2025-03-09"));
        TaskRow t = task(1, QStringLiteral("T"), std::nullopt);
        t.id = QUuid::fromString(QStringLiteral("ABCDEF00-0000-4000-8000-00000000000A"));
        QCOMPARE(occurrenceKey(t, QStringLiteral("2025-03-09")), QStringLiteral("abcdef00-0000-4000-8000-00000000000a_2025-03-09"));
    }

    // Rows are grouped by frequency: daily with the rules on interval, count, until and bad input,
    // then weekly, monthly and yearly, and last the extreme numbers.
    void occurrence_data()
    {
        QTest::addColumn<Recurrence>("rule");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("occurs");

        const Recurrence daily3 = rule("daily", 3);
        QTest::newRow("daily on the start") << daily3 << "2025-01-01" << "2025-01-01" << true;
        QTest::newRow("daily +3") << daily3 << "2025-01-01" << "2025-01-04" << true;
        QTest::newRow("daily +6") << daily3 << "2025-01-01" << "2025-01-07" << true;
        QTest::newRow("daily +4") << daily3 << "2025-01-01" << "2025-01-05" << false;
        // 29 December is exactly three days before the start, so it fits the interval; only the
        // check against the start rules it out.
        QTest::newRow("daily before start") << daily3 << "2025-01-01" << "2024-12-29" << false;
        QTest::newRow("daily count 2 first") << rule("daily", 3, {}, {}, 2) << "2025-01-01" << "2025-01-01" << true;
        QTest::newRow("daily count 2 second") << rule("daily", 3, {}, {}, 2) << "2025-01-01" << "2025-01-04" << true;
        // The start day is the first of the count: 1 January and 4 January use up the two, and 7
        // January would be the third.
        QTest::newRow("daily count 2 third") << rule("daily", 3, {}, {}, 2) << "2025-01-01" << "2025-01-07" << false;
        // A count of 0 or less means no occurrence, not even the start day. Only an absent count
        // means without limit.
        QTest::newRow("count 0") << rule("daily", {}, {}, {}, 0) << "2025-01-01" << "2025-01-01" << false;
        QTest::newRow("count negative") << rule("daily", {}, {}, {}, -1) << "2025-01-01" << "2025-01-01" << false;
        // An interval below 1 is read as 1, which also keeps a 0 from being used as a divisor.
        QTest::newRow("interval 0 is 1") << rule("daily", 0) << "2025-01-01" << "2025-01-02" << true;
        QTest::newRow("interval -2 is 1") << rule("daily", -2) << "2025-01-01" << "2025-01-02" << true;
        // The until day itself still belongs to the series.
        QTest::newRow("until day kept") << rule("daily", {}, {}, QStringLiteral("2025-01-10")) << "2025-01-01" << "2025-01-10" << true;
        QTest::newRow("after until") << rule("daily", {}, {}, QStringLiteral("2025-01-10")) << "2025-01-01" << "2025-01-11" << false;
        // The frequency is matched exactly, capitals included. One that is not known gives no
        // occurrence, not even on the start day.
        QTest::newRow("capital freq") << rule("Daily") << "2025-01-01" << "2025-01-01" << false;
        QTest::newRow("unknown freq") << rule("hourly") << "2025-01-01" << "2025-01-01" << false;
        QTest::newRow("invalid start") << rule("daily") << "2025-1-01" << "2025-01-02" << false;

        // The start, 1 January 2025, is a Wednesday, so it is itself in this set.
        const QList<qint64> monWed{1, 3};
        // This Monday is in the set and only two days before the start, but nothing occurs before
        // the start.
        QTest::newRow("weekly before start") << rule("weekly", {}, monWed) << "2025-01-01" << "2024-12-30" << false;
        QTest::newRow("weekly start") << rule("weekly", {}, monWed) << "2025-01-01" << "2025-01-01" << true;
        QTest::newRow("weekly next Monday") << rule("weekly", {}, monWed) << "2025-01-01" << "2025-01-06" << true;
        QTest::newRow("weekly Tuesday") << rule("weekly", {}, monWed) << "2025-01-01" << "2025-01-07" << false;
        QTest::newRow("weekly/2 Monday wk1") << rule("weekly", 2, monWed) << "2025-01-01" << "2025-01-06" << false;
        QTest::newRow("weekly/2 Wednesday wk1") << rule("weekly", 2, monWed) << "2025-01-01" << "2025-01-08" << false;
        // The interval counts calendar weeks, not spans of seven days from the start. 13 January
        // is only 12 days after the Wednesday start, yet it lies two calendar weeks on and so
        // occurs.
        QTest::newRow("weekly/2 Monday wk2") << rule("weekly", 2, monWed) << "2025-01-01" << "2025-01-13" << true;
        QTest::newRow("weekly/2 Wednesday wk2") << rule("weekly", 2, monWed) << "2025-01-01" << "2025-01-15" << true;
        // An empty set matches no weekday, while an absent one, in the next two rows, falls back
        // to the weekday of the start.
        QTest::newRow("weekly empty set") << rule("weekly", {}, QList<qint64>{}) << "2025-01-01" << "2025-01-01" << false;
        QTest::newRow("weekly start weekday") << rule("weekly") << "2025-01-01" << "2025-01-08" << true;
        QTest::newRow("weekly other weekday") << rule("weekly") << "2025-01-01" << "2025-01-09" << false;
        // 7 and -1 are not weekday numbers; they must not keep the 3 beside them from matching
        // Wednesday.
        QTest::newRow("weekly odd numbers ignored") << rule("weekly", {}, QList<qint64>{7, -1, 3}) << "2025-01-01" << "2025-01-08" << true;
        // Count 3 on Mon/Wed from Wednesday 1 Jan: 1 Jan, 6 Jan, 8 Jan; not 13 Jan.
        QTest::newRow("weekly count 3rd") << rule("weekly", {}, monWed, {}, 3) << "2025-01-01" << "2025-01-08" << true;
        QTest::newRow("weekly count 4th") << rule("weekly", {}, monWed, {}, 3) << "2025-01-01" << "2025-01-13" << false;
        // With interval 2: 1 Jan, 13 Jan, 15 Jan, 27 Jan.
        QTest::newRow("weekly/2 count 3rd") << rule("weekly", 2, monWed, {}, 3) << "2025-01-01" << "2025-01-15" << true;
        QTest::newRow("weekly/2 count 4th") << rule("weekly", 2, monWed, {}, 3) << "2025-01-01" << "2025-01-27" << false;
        QTest::newRow("weekly/2 count 4 4th") << rule("weekly", 2, monWed, {}, 4) << "2025-01-01" << "2025-01-27" << true;
        // Start on Sunday with Sat in the set: Saturday of the start's week counts.
        QTest::newRow("weekly Sat same week count 2") << rule("weekly", {}, QList<qint64>{0, 6}, {}, 2) << "2025-03-09" << "2025-03-15" << true;
        // Sunday 9 March and Saturday 15 March use up the count, so the 16th is one too many.
        QTest::newRow("weekly Sun next week count 2") << rule("weekly", {}, QList<qint64>{0, 6}, {}, 2) << "2025-03-09" << "2025-03-16" << false;

        // A month without the start's day is skipped; the occurrence does not move to the month's
        // last day, as the February and April rows show.
        QTest::newRow("monthly 31st March") << rule("monthly") << "2025-01-31" << "2025-03-31" << true;
        QTest::newRow("monthly 31st February end") << rule("monthly") << "2025-01-31" << "2025-02-28" << false;
        QTest::newRow("monthly 31st April 30") << rule("monthly") << "2025-01-31" << "2025-04-30" << false;
        // Skipped months do not use up the count. From 31 January the second occurrence is 31
        // March, since February has none, and 31 May is the third.
        QTest::newRow("monthly 31st count 2 March") << rule("monthly", {}, {}, {}, 2) << "2025-01-31" << "2025-03-31" << true;
        QTest::newRow("monthly 31st count 2 May") << rule("monthly", {}, {}, {}, 2) << "2025-01-31" << "2025-05-31" << false;
        QTest::newRow("monthly/2 March") << rule("monthly", 2) << "2025-01-15" << "2025-03-15" << true;
        QTest::newRow("monthly/2 February") << rule("monthly", 2) << "2025-01-15" << "2025-02-15" << false;
        // The count runs on across the year end: 15 November, 15 December, 15 January.
        QTest::newRow("monthly count 3 third") << rule("monthly", {}, {}, {}, 3) << "2025-11-15" << "2026-01-15" << true;
        QTest::newRow("monthly count 3 fourth") << rule("monthly", {}, {}, {}, 3) << "2025-11-15" << "2026-02-15" << false;
        QTest::newRow("yearly leap day 2028") << rule("yearly") << "2024-02-29" << "2028-02-29" << true;
        QTest::newRow("yearly leap day 2025-02-28") << rule("yearly") << "2024-02-29" << "2025-02-28" << false;
        QTest::newRow("yearly leap day 2025-03-01") << rule("yearly") << "2024-02-29" << "2025-03-01" << false;
        // 2025 to 2027 have no such day and do not count, so 2028 is the second occurrence and
        // 2032 the third.
        QTest::newRow("yearly leap day count 2") << rule("yearly", {}, {}, {}, 2) << "2024-02-29" << "2028-02-29" << true;
        QTest::newRow("yearly leap day count 2 2032") << rule("yearly", {}, {}, {}, 2) << "2024-02-29" << "2032-02-29" << false;
        QTest::newRow("yearly/2 leap day 2028") << rule("yearly", 2) << "2024-02-29" << "2028-02-29" << true;
        // 2028 is four years on, which is not a multiple of three; with an interval of two, in the
        // row above, it is.
        QTest::newRow("yearly/3 leap day 2028") << rule("yearly", 3) << "2024-02-29" << "2028-02-29" << false;
        // Twelve times this interval does not fit in a qint64, and such a yearly rule is expected
        // to give no occurrence, not even on its start day. The monthly and weekly rules below
        // keep their start day with the same interval, since a distance of 0 is a multiple of any
        // interval.
        QTest::newRow("yearly interval overflowing") << rule("yearly", std::numeric_limits<qint64>::max())
                                                     << "2024-02-29" << "2024-02-29" << false;
        QTest::newRow("monthly huge interval") << rule("monthly", std::numeric_limits<qint64>::max())
                                               << "2024-02-29" << "2024-02-29" << true;
        QTest::newRow("weekly huge interval with count") << rule("weekly", std::numeric_limits<qint64>::max(), {}, {}, 5)
                                                         << "2025-01-01" << "2025-01-01" << true;
        // The last day is occurrence number 3,652,059 of a daily series from year 1, far below the
        // count. A limit computed as start plus count would overflow instead.
        QTest::newRow("daily huge count") << rule("daily", {}, {}, {}, std::numeric_limits<qint64>::max())
                                          << "0001-01-01" << "9999-12-31" << true;
    }

    void occurrence()
    {
        QFETCH(Recurrence, rule);
        QFETCH(QString, start);
        QFETCH(QString, day);
        QFETCH(bool, occurs);
        // The call is qualified because the fetched variable named occurs hides the function in
        // this scope.
        QCOMPARE(Account::occurs(rule, start, day), occurs);
    }

    // The closed-form weekly count must agree with walking the days one by one.
    void weeklyCountMatchesWalk()
    {
        // For each series the loop finds the days without a count, then asks again with one. The
        // occurrence that comes after seen others must be allowed by a count of seen + 1 and
        // refused by a count of seen. For the first one that is 1 and 0.
        const QString start = QStringLiteral("2025-01-01");
        for (qint64 interval : {1, 2, 3}) {
            // The start is a Wednesday, so it is missing from {0, 6}. There the first occurrence
            // is Saturday 4 January, and the start must not be counted.
            for (const QList<qint64> &set : {QList<qint64>{3}, QList<qint64>{0, 6}, QList<qint64>{1, 2, 3, 4, 5}}) {
                const Recurrence open = rule("weekly", interval, set);
                qint64 seen = 0;
                for (int i = 0; i < 120; ++i) {
                    const QString day = Day::add(start, i);
                    if (!occurs(open, start, day))
                        continue;
                    QVERIFY(occurs(rule("weekly", interval, set, {}, seen + 1), start, day));
                    QVERIFY(!occurs(rule("weekly", interval, set, {}, seen), start, day));
                    ++seen;
                }
                // Without this, a rule that never occurs would pass, because the checks in the
                // loop would never run.
                QVERIFY(seen > 0);
            }
        }
    }

    void schedule_data()
    {
        QTest::addColumn<std::optional<QList<qint64>>>("days");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("due");
        const QList<qint64> weekdays{1, 2, 3, 4, 5};
        // For a habit an empty set of days means every day, the opposite of an empty weekday set
        // in a recurrence, which matches nothing.
        QTest::newRow("empty days, Sunday") << std::optional<QList<qint64>>(QList<qint64>{}) << "2025-03-09" << true;
        QTest::newRow("absent days") << std::optional<QList<qint64>>() << "2025-03-09" << true;
        QTest::newRow("weekdays, Sunday") << std::optional<QList<qint64>>(weekdays) << "2025-03-09" << false;
        QTest::newRow("weekdays, Saturday") << std::optional<QList<qint64>>(weekdays) << "2025-03-08" << false;
        QTest::newRow("weekdays, Monday") << std::optional<QList<qint64>>(weekdays) << "2025-03-10" << true;
        QTest::newRow("before start") << std::optional<QList<qint64>>() << "2025-01-31" << false;
        QTest::newRow("start day") << std::optional<QList<qint64>>() << "2025-02-01" << true;
    }

    // The habit starts on 2025-02-01 in each row, and that day is itself due.
    void schedule()
    {
        QFETCH(std::optional<QList<qint64>>, days);
        QFETCH(QString, day);
        QFETCH(bool, due);
        QCOMPARE(isScheduled(habit(1, {}, days, QStringLiteral("2025-02-01")), day), due);
    }

    // The value needed depends on the kind and the target. Zero, a negative value, an absent log
    // and NaN are not done under the kinds and targets tried here.
    void done_data()
    {
        QTest::addColumn<std::optional<QString>>("kind");
        QTest::addColumn<std::optional<qint64>>("target");
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<bool>("done");
        using K = std::optional<QString>;
        using T = std::optional<qint64>;
        using V = std::optional<double>;
        // Without a target, progress is done by any amount above zero, whereas count needs more
        // than 0.5, as a later row shows.
        QTest::newRow("progress no target") << K("progress") << T() << V(0.1) << true;
        QTest::newRow("progress target 10, 9") << K("progress") << T(10) << V(9) << false;
        QTest::newRow("progress target 10, 10") << K("progress") << T(10) << V(10) << true;
        QTest::newRow("count 8, 7.5") << K("count") << T(8) << V(7.5) << false;
        QTest::newRow("count 8, 8") << K("count") << T(8) << V(8) << true;
        QTest::newRow("count no target, 0.5") << K("count") << T() << V(0.5) << false;
        QTest::newRow("timer no target, 1") << K("timer") << T() << V(1) << true;
        // A plain check ignores its target: 1 is enough although the target says 5.
        QTest::newRow("check, 1") << K() << T(5) << V(1) << true;
        QTest::newRow("check, 0.9") << K("check") << T() << V(0.9) << false;
        // Kinds are matched with their capitals, so "Count" is not a count. Its target of 8 is
        // ignored and it is judged like a check.
        QTest::newRow("other kind, 1") << K("Count") << T(8) << V(1) << true;
        QTest::newRow("zero") << K("progress") << T() << V(0) << false;
        // -1 is above the target of -5, so comparing with the target alone would call this done.
        QTest::newRow("negative") << K("count") << T(-5) << V(-1) << false;
        QTest::newRow("absent") << K() << T() << V() << false;
        // Any ordered comparison with NaN is false, so a test written as "not below the target"
        // would wrongly let it through.
        QTest::newRow("not a number") << K("progress") << T() << V(qQNaN()) << false;
    }

    void done()
    {
        QFETCH(std::optional<QString>, kind);
        QFETCH(std::optional<qint64>, target);
        QFETCH(std::optional<double>, value);
        QFETCH(bool, done);
        QCOMPARE(isDone(habit(1, kind, {}, {}, target), value), done);
    }

    // The walk goes back from today over the due days. A single missed day is stepped over without
    // being counted, two in a row end the streak, and missedLast tells whether the last due day
    // before today was missed.
    void streaks_data()
    {
        QTest::addColumn<QList<int>>("doneDaysBack");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<bool>("missedLast");
        QTest::newRow("one miss stepped over") << QList<int>{0, 2, 3, 4, 5} << qint64(5) << true;
        // Today is still open, so leaving it undone is neither a miss nor a break: yesterday and
        // the day before give 2.
        QTest::newRow("today not yet done") << QList<int>{1, 2} << qint64(2) << false;
        // Today counts 1, then days 1 and 2 are both missed, so the done days 3 and 4 are not
        // reached.
        QTest::newRow("two misses, today done") << QList<int>{0, 3, 4} << qint64(1) << true;
        QTest::newRow("two misses") << QList<int>{3, 4} << qint64(0) << true;
        QTest::newRow("nothing") << QList<int>{} << qint64(0) << true;
    }

    void streaks()
    {
        QFETCH(QList<int>, doneDaysBack);
        QFETCH(qint64, current);
        QFETCH(bool, missedLast);
        const QString today = QStringLiteral("2025-03-09");
        const HabitRow h = habit(1);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(streak(h, logged(h, today, doneDaysBack), today), (Streak{current, missedLast}));
    }

    // Misses are counted in due days, not calendar days: the six days between two Mondays neither
    // break the streak nor add to it.
    void streakAcrossDaysOff()
    {
        // Due on Mondays only; today is Sunday 9 March.
        const QString today = QStringLiteral("2025-03-09");
        const HabitRow mondays = habit(1, {}, QList<qint64>{1});
        // Missed the last two Mondays (3 Mar, 24 Feb), done the two before: the streak ends at the misses.
        QHash<QString, double> values;
        values.insert(logKey(mondays, QStringLiteral("2025-02-17")), 1);
        values.insert(logKey(mondays, QStringLiteral("2025-02-10")), 1);
        QCOMPARE(streak(mondays, values, today), (Streak{0, true}));
        // One missed Monday between done ones is stepped over.
        values.insert(logKey(mondays, QStringLiteral("2025-02-24")), 1);
        // 3 March is the single miss, then 24, 17 and 10 February count 3. The two empty Mondays
        // before those end the walk.
        QCOMPARE(streak(mondays, values, today), (Streak{3, true}));
    }

    void streakWindow()
    {
        const QString today = QStringLiteral("2025-03-09");
        const HabitRow h = habit(1);
        QList<int> all;
        for (int k = 0; k < 800; ++k)
            all.append(k);
        // All 800 days are logged, but the walk covers only 730 days, today included, so a streak
        // is never reported as longer here.
        QCOMPARE(streak(h, logged(h, today, all), today), (Streak{730, false}));

        // The start day stops the walk; days before it do not count.
        const HabitRow late = habit(2, {}, {}, Day::add(today, -3));
        // The habit starts on 6 March, so the 6th to the 9th give 4, although older days are
        // logged as well.
        QCOMPARE(streak(late, logged(late, today, all), today), (Streak{4, false}));
        // No scheduled day in the window.
        const HabitRow future = habit(3, {}, {}, QStringLiteral("2025-04-01"));
        // With no due day there is nothing to miss, so missedLast is false. It is true in the
        // "nothing" row of streaks_data, where days were due and left undone.
        QCOMPARE(streak(future, {}, today), (Streak{0, false}));
    }

    // The list holds the top-level tasks that fall on the day, timed ones first by start, then the
    // untimed, with ties settled by title. A repeating task gets its status from the occurrences
    // for that day.
    void dayTasks()
    {
        const QString day = QStringLiteral("2025-03-09");
        AccountData data;
        data.tasks = {
            task(1, QStringLiteral("Call"), day),                                 // untimed, C
            task(2, QStringLiteral("Late"), day, QStringLiteral("10:00")),
            task(3, QStringLiteral("Buy"), day),                                  // untimed, B
            task(4, QStringLiteral("Early"), day, QStringLiteral("09:30")),
            task(5, QStringLiteral("Other day"), QStringLiteral("2025-03-10")),
            task(6, QStringLiteral("No date"), std::nullopt),
            task(7, QStringLiteral("Sub-task"), day, QStringLiteral("08:00")),
            task(8, QStringLiteral("Repeats"), QStringLiteral("2025-03-01"), QStringLiteral("09:30")),
            task(9, QStringLiteral("Repeats done"), QStringLiteral("2025-03-01"), QStringLiteral("09:30")),
            task(10, QStringLiteral("Buy"), day),                                 // same keys as 3: stays after it
        };
        // The list index is one less than the number in the id: tasks[6] is the row built as
        // number 7, the sub-task. Having a parent keeps it out although its day matches.
        data.tasks[6].parent_id = AccountFixture::uuid(1);
        data.tasks[3].status = QStringLiteral("completed");
        data.tasks[7].recurrence = rule("daily");
        data.tasks[7].status = QStringLiteral("completed"); // a repeating task's own status is not used
        data.tasks[8].recurrence = rule("weekly");          // Saturdays: not on this Sunday
        // This completes the day before. It must not show on 9 March, where the status stays
        // not_started.
        data.occurrences.insert(occurrenceKey(data.tasks[7], QStringLiteral("2025-03-08")), QStringLiteral("completed"));

        const QList<DayTask> list = tasks(day, data);
        QStringList titles;
        QStringList statuses;
        for (const DayTask &t : list) {
            titles << t.task.title;
            statuses << t.status;
        }
        // Early and Repeats both start at 09:30 and are ordered by title. Repeats is listed
        // although its own date is 1 March, because its daily rule reaches this day.
        QCOMPARE(titles, (QStringList{"Early", "Repeats", "Late", "Buy", "Buy", "Call"}));
        QCOMPARE(statuses, (QStringList{"completed", "not_started", "not_started", "not_started", "not_started", "not_started"}));
        // Rows 3 and 10 have the same title and no time, so only a stable sort keeps them in the
        // order they were given.
        QCOMPARE(list[3].id(), AccountFixture::uuid(3));
        QCOMPARE(list[4].id(), AccountFixture::uuid(10));
        QVERIFY(list[0].done());

        // Once the occurrence for this very day exists, the status follows it without any change
        // to the task.
        data.occurrences.insert(occurrenceKey(data.tasks[7], day), QStringLiteral("completed"));
        QCOMPARE(tasks(day, data)[1].status, QStringLiteral("completed"));
    }

    void titlesSortByCodePoint()
    {
        const QString day = QStringLiteral("2025-03-09");
        AccountData data;
        // U+1F600 sorts after U+FF01 by code point, though its UTF-16 units come first.
        data.tasks = {task(1, QString::fromUtf8("\xF0\x9F\x98\x80"), day), task(2, QString::fromUtf8("\xEF\xBC\x81"), day),
                      task(3, QStringLiteral("b"), day), task(4, QStringLiteral("B"), day)};
        QStringList titles;
        for (const DayTask &t : tasks(day, data))
            titles << t.task.title;
        // By UTF-16 units the emoji would come before U+FF01, since its first unit is 0xD83D.
        // Capital B (0x42) comes before b (0x62): the order ignores neither case nor follows a
        // locale.
        QCOMPARE(titles, (QStringList{"B", "b", QString::fromUtf8("\xEF\xBC\x81"), QString::fromUtf8("\xF0\x9F\x98\x80")}));
    }
};

// Runs without a GUI application. The moc file is included after the class because Q_OBJECT is
// used in a .cpp file.
QTEST_GUILESS_MAIN(TestAccountDay)
#include "tst_account_day.moc"
