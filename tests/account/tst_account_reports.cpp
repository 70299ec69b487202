/*
 * Builds small sets of tasks, projects and habits in memory and compares the week report computed
 * from them, and the timer's minutes and JSON, with figures worked out by hand. The day taken as
 * today is passed in as text and timer instants are fixed in UTC, so results do not depend on the
 * clock of the machine. Slots ending in _data fill a table, and Qt Test runs the slot of the same
 * name once per row. Each test makes its own data, so the order of the tests does not matter.
 */
#include "AccountRowsFixture.h"

#include "account/HabitTimer.h"
#include "account/Reports.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace Account;
using AccountFixture::habit;
using AccountFixture::task;
using Cell = HabitWeek::Cell;

namespace {

// Week of Monday 3 March 2025; Wednesday the 5th is "today" in the current-week cases.
const QString monday3 = QStringLiteral("2025-03-03");

// An empty minutes value is kept as absent rather than 0, which lets the report's default of 30
// apply. When done is false the status stays as the fixture set it.
TaskRow dated(int n, const QString &date, std::optional<qint64> minutes, bool done,
              std::optional<QUuid> project = std::nullopt)
{
    TaskRow t = task(n, QStringLiteral("Task %1").arg(n), date);
    t.duration_min = minutes;
    t.project_id = project;
    if (done)
        t.status = QStringLiteral("completed");
    return t;
}

// The same n gives the same id whatever the name; projects() uses this to make two projects that
// share an id.
ProjectRow project(int n, const QString &name)
{
    ProjectRow p;
    p.id = AccountFixture::uuid(100 + n);
    p.name = name;
    return p;
}

// Planned minutes add up to 60 + 30 + 45 + 90 = 225 for the week of 3 March. The 15 minutes on 10
// March must stay out of each total, and would show as 240 if the week ran one day too long.
AccountData weekData()
{
    AccountData data;
    data.tasks = {
        dated(1, QStringLiteral("2025-03-03"), 60, true),   // Monday, done, 60
        dated(2, QStringLiteral("2025-03-04"), std::nullopt, true), // Tuesday, done, 30 by default
        dated(3, QStringLiteral("2025-03-05"), 45, false),  // Wednesday, open
        dated(4, QStringLiteral("2025-03-06"), 90, true),   // Thursday, done ahead of time
        dated(5, QStringLiteral("2025-03-10"), 15, true),   // next week
    };
    return data;
}

} // namespace

// Lets QVariant hold a Cell, which the QList<Cell> column of habitCells needs. The macro has to
// stand outside any namespace and before that first use.
Q_DECLARE_METATYPE(Account::HabitWeek::Cell)

class TestAccountReports : public QObject {
    Q_OBJECT

private slots:
    // Weeks run from Monday to Sunday, so a Sunday goes back six days and a Monday maps to itself.
    void mondays_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("monday");
        QTest::newRow("Sunday") << "2025-03-09" << "2025-03-03";
        QTest::newRow("Monday") << "2025-03-03" << "2025-03-03";
        QTest::newRow("Saturday across a year") << "2025-01-04" << "2024-12-30";
        // The month and day lack their leading zeros, so the text comes back unchanged instead of
        // being read as 9 March.
        QTest::newRow("not a day") << "2025-3-9" << "2025-3-9";
    }

    void mondays()
    {
        QFETCH(QString, day);
        QFETCH(QString, monday);
        QCOMPARE(Account::monday(day), monday);
    }

    // Week totals count days up to and including today. The qint64 casts are needed because a
    // value streamed into a row must have exactly its column's type; a plain int would stop the
    // run.
    void daysSoFar_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<qint64>("planned");
        QTest::addColumn<qint64>("done");
        // Today is the Sunday before the week, so both totals are 0 even though three tasks in it
        // are already completed.
        QTest::newRow("week in the future") << "2025-03-02" << qint64(0) << qint64(0);
        // Wednesday's open 45 counts as planned but not done, and Thursday's completed 90 counts
        // in neither because it lies after today.
        QTest::newRow("current week") << "2025-03-05" << qint64(60 + 30 + 45) << qint64(60 + 30);
        QTest::newRow("week in the past") << "2025-04-01" << qint64(60 + 30 + 45 + 90) << qint64(60 + 30 + 90);
    }

    void daysSoFar()
    {
        QFETCH(QString, today);
        QFETCH(qint64, planned);
        QFETCH(qint64, done);
        const WeekReport report = weekReport(weekData(), monday3, today);
        QCOMPARE(report.days.size(), 7);
        QCOMPARE(report.days.first().id(), monday3);
        QCOMPARE(report.days.last().date, QStringLiteral("2025-03-09"));
        QCOMPARE(report.days[3].tasks.size(), 1); // days after today keep their tasks
        // A day's own sum ignores today: it is 90 here even in the row where report.planned stops
        // at 135.
        QCOMPARE(report.days[3].planned(), 90);
        QCOMPARE(report.planned, planned);
        QCOMPARE(report.done, done);
        // Each done minute must land in exactly one project entry, the one for tasks without a
        // project included. The sum would differ from report.done if the two applied different day
        // limits.
        qint64 projectMinutes = 0;
        for (const ProjectMinutes &p : report.projects)
            projectMinutes += p.minutes;
        QCOMPARE(projectMinutes, done);
    }

    // Entries come out by minutes, largest first, and tasks whose project is absent or unknown
    // share one entry.
    void projects()
    {
        AccountData data;
        const ProjectRow site = project(1, QStringLiteral("Site"));
        const ProjectRow app = project(2, QStringLiteral("App"));
        const ProjectRow big = project(3, QStringLiteral("Big"));
        ProjectRow shadow = project(1, QStringLiteral("Shadow")); // same id: the first name keeps it
        const ProjectRow empty = project(4, QStringLiteral("Empty"));
        data.projects = {site, app, big, shadow, empty};
        data.tasks = {
            dated(1, QStringLiteral("2025-03-03"), 90, true, site.id),
            dated(2, QStringLiteral("2025-03-03"), 90, true, app.id),
            dated(3, QStringLiteral("2025-03-04"), 200, true, big.id),
            dated(4, QStringLiteral("2025-03-04"), 10, true),                          // no project
            dated(5, QStringLiteral("2025-03-04"), 20, true, AccountFixture::uuid(999)), // unknown project
            dated(6, QStringLiteral("2025-03-04"), 0, true, empty.id),                // 0 minutes still listed
            dated(7, QStringLiteral("2025-03-04"), 500, false, big.id),               // not done
        };
        // The repeating task starts before the week and is not completed itself; what counts is
        // the state stored for each occurrence. Two completed days of 5 minutes lift Site from 90
        // to 100, which puts it ahead of App.
        TaskRow daily = dated(8, QStringLiteral("2025-03-01"), 5, false, site.id);
        daily.recurrence = Recurrence{QStringLiteral("daily"), {}, {}, {}, {}};
        data.tasks.append(daily);
        data.occurrences.insert(occurrenceKey(daily, QStringLiteral("2025-03-03")), QStringLiteral("completed"));
        data.occurrences.insert(occurrenceKey(daily, QStringLiteral("2025-03-05")), QStringLiteral("completed"));

        const WeekReport report = weekReport(data, monday3, QStringLiteral("2025-03-09"));
        // No project gets 10 + 20 = 30, and Big stays at 200 because its 500-minute task is still
        // open.
        QCOMPARE(report.projects, (QList<ProjectMinutes>{{"Big", 200}, {"Site", 100}, {"App", 90}, {"No project", 30}, {"Empty", 0}}));
    }

    // Sums stop at the largest 64-bit value. Adding 10 to it in plain signed arithmetic would be
    // undefined behaviour, so both the week total and the day's sum have to be capped.
    void bigLengthsDoNotWrap()
    {
        AccountData data;
        data.tasks = {dated(1, monday3, std::numeric_limits<qint64>::max(), true), dated(2, monday3, 10, true)};
        const WeekReport report = weekReport(data, monday3, monday3);
        QCOMPARE(report.done, std::numeric_limits<qint64>::max());
        QCOMPARE(report.days[0].planned(), std::numeric_limits<qint64>::max());
    }

    // Cells run from Monday to Sunday. Due is the number of done plus missed cells, so open days
    // do not count yet, and a log on a day off adds to both kept and due.
    void habitCells_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<qint64>("due");
        const Cell d = Cell::done, m = Cell::missed, f = Cell::off, o = Cell::open;
        // Weekdays only, from Tuesday; logged Wednesday and Saturday (a day off).
        QTest::newRow("current week") << "2025-03-06" << QList<Cell>{f, m, d, o, o, d, f} << qint64(2) << qint64(3);
        // Logged days show as done even when they lie after today, which gives 2 kept of 2 due.
        QTest::newRow("future week") << "2025-03-01" << QList<Cell>{f, o, d, o, o, d, f} << qint64(2) << qint64(2);
        QTest::newRow("past week") << "2025-03-20" << QList<Cell>{f, m, d, m, m, d, f} << qint64(2) << qint64(5);
    }

    void habitCells()
    {
        QFETCH(QString, today);
        QFETCH(QList<Cell>, cells);
        QFETCH(qint64, kept);
        QFETCH(qint64, due);
        AccountData data;
        HabitRow h = habit(1, {}, QList<qint64>{1, 2, 3, 4, 5}, QStringLiteral("2025-03-04"));
        h.archived = true; // still reported
        data.habits = {h};
        // Values are stored per habit and day, and a value of 1 is enough here for a done cell.
        data.habitValues.insert(logKey(h, QStringLiteral("2025-03-05")), 1);
        data.habitValues.insert(logKey(h, QStringLiteral("2025-03-08")), 1);
        const WeekReport report = weekReport(data, monday3, today);
        QCOMPARE(report.habits.size(), 1);
        QCOMPARE(report.habits[0].id, h.id);
        QCOMPARE(report.habits[0].name, h.name);
        QCOMPARE(report.habits[0].cells, cells);
        QCOMPARE(report.habitsKept(), kept);
        QCOMPARE(report.habitsDue(), due);
    }

    // The streak is counted back from today, not from the end of the week shown. The ten logs
    // cover 6 to 15 June, far outside the March week, and still give 10.
    void streakIsAsOfToday()
    {
        AccountData data;
        const HabitRow never = habit(1, {}, {}, QStringLiteral("2024-01-01"));
        const HabitRow always = habit(2);
        data.habits = {never, always};
        const QString today = QStringLiteral("2025-06-15");
        for (int k = 0; k < 10; ++k)
            data.habitValues.insert(logKey(always, Day::add(today, -k)), 1);
        const WeekReport old = weekReport(data, monday3, today); // a week months back
        QCOMPARE(old.habits[0].streak, 0);
        // With a start in 2024 and no weekday list, all seven days are due, so none is off.
        QCOMPARE(old.habits[0].cells, QList<Cell>(7, Cell::missed));
        QCOMPARE(old.habits[1].streak, 10);
    }

    // Seconds are cut down to whole minutes and never go below 0. The question comes above 240
    // whole minutes, so 240 min 59 s still passes without it and 241 min does not.
    void timerMinutes_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("ask");
        QTest::newRow("59 s") << qint64(59) << qint64(0) << false;
        QTest::newRow("60 s") << qint64(60) << qint64(1) << false;
        QTest::newRow("150 s") << qint64(150) << qint64(2) << false;
        QTest::newRow("clock set back") << qint64(-300) << qint64(0) << false;
        QTest::newRow("240 min") << qint64(240 * 60) << qint64(240) << false;
        QTest::newRow("240 min 59 s") << qint64(240 * 60 + 59) << qint64(240) << false;
        QTest::newRow("241 min") << qint64(241 * 60) << qint64(241) << true;
    }

    void timerMinutes()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, minutes);
        QFETCH(bool, ask);
        // Starting at 08:00 keeps even the longest row, ending at 12:01, on the same day, so
        // length alone decides whether to ask.
        const QDateTime start(QDate(2025, 3, 9), QTime(8, 0), QTimeZone::utc());
        const HabitTimer timer(AccountFixture::uuid(1), QStringLiteral("2025-03-09"), start);
        const QDateTime at = start.addSecs(seconds);
        QCOMPARE(timer.minutes(at), minutes);
        QCOMPARE(timer.needsAsking(at, QStringLiteral("2025-03-09")), ask);
    }

    // Ten minutes is far below the length limit; the question comes from the day having changed
    // since the timer's date. The minutes are still counted across midnight.
    void timerOverMidnight()
    {
        const QDateTime start(QDate(2025, 3, 9), QTime(23, 50), QTimeZone::utc());
        const HabitTimer timer(AccountFixture::uuid(1), QStringLiteral("2025-03-09"), start);
        QCOMPARE(timer.minutes(start.addSecs(600)), 10);
        QVERIFY(timer.needsAsking(start.addSecs(600), QStringLiteral("2025-03-10")));
    }

    void timerJson()
    {
        const QUuid id = QUuid::fromString(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"));
        // 978307200000 is 1 January 2001 UTC in Unix milliseconds, and the JSON counts seconds
        // from that instant. The remaining 757000123456 ms must therefore be written as
        // 757000123.456, with the fraction kept.
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(Q_INT64_C(978307200000) + 757000123456, QTimeZone::utc());
        const HabitTimer timer(id, QStringLiteral("2024-12-27"), start);

        const QJsonObject json = timer.toJson();
        QCOMPARE(json.value("habit").toString(), QStringLiteral("0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B"));
        QCOMPARE(json.value("date").toString(), QStringLiteral("2024-12-27"));
        QCOMPARE(json.value("started").toDouble(), 757000123.456);
        // Equality after the round trip needs the milliseconds to survive the conversion to a
        // double and back.
        QCOMPARE(HabitTimer::fromJsonText(timer.toJsonText()), std::optional<HabitTimer>(timer));

        // Written elsewhere: lower-case id, extra keys, whole seconds.
        const std::optional<HabitTimer> read = HabitTimer::fromJsonText(
            R"({"habit":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b","date":"2025-03-09","started":0,"extra":true})");
        // QVERIFY leaves the test on failure, so the lines below never dereference an empty
        // optional.
        QVERIFY(read);
        QCOMPARE(read->habit, id);
        QCOMPARE(read->started, QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    }

    // Each of the first six rows breaks one rule and keeps the other fields valid, so a refusal
    // can be traced to that rule. Text is not converted to a number, even when it holds one.
    void timerJsonRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no started") << QByteArray(R"({"habit":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b","date":"2025-03-09"})");
        QTest::newRow("no habit") << QByteArray(R"({"date":"2025-03-09","started":1})");
        QTest::newRow("no date") << QByteArray(R"({"habit":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b","started":1})");
        QTest::newRow("started as text") << QByteArray(R"({"habit":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b","date":"2025-03-09","started":"1"})");
        QTest::newRow("habit not a UUID") << QByteArray(R"({"habit":"h1","date":"2025-03-09","started":1})");
        // 1e300 is a valid JSON number, but its milliseconds do not fit in 64 bits, so the range
        // has to be checked before converting.
        QTest::newRow("started beyond dates") << QByteArray(R"({"habit":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b","date":"2025-03-09","started":1e300})");
        QTest::newRow("a list") << QByteArray("[1]");
        QTest::newRow("not JSON") << QByteArray("habit");
    }

    void timerJsonRefused()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!HabitTimer::fromJsonText(json));
    }
};

// Starts a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAccountReports)
#include "tst_account_reports.moc"
