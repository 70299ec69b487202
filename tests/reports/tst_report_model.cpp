/*
 * Checks the figures and sentences of the weekly report on small weeks built by hand. A test fills
 * a WeekFixture, asks it for a model and compares the result; since model() computes afresh, data
 * added later needs another call. The last two pairs of slots cover the text helpers of
 * ReportPage, which need no fixture.
 */
#include "ReportFixture.h"

#include "app/look/Look.h"
#include "app/reports/ReportPage.h"

#include <QtTest>

using namespace Plenwick;

class TestReportModel : public QObject {
    Q_OBJECT
private slots:
    void daysSoFar()
    {
        WeekFixture f;
        // The current week stops at today, Wednesday, giving three days. The week before has
        // passed entirely, so all seven count.
        QCOMPARE(f.model().daysSoFar(), QStringList({"2026-12-21", "2026-12-22", "2026-12-23"}));
        QCOMPARE(f.model(QStringLiteral("2026-12-14")).daysSoFar().size(), 7);
    }

    void limitDays()
    {
        WeekFixture f;
        // The limit is in minutes and usage in seconds: 30 minutes are the 1800 seconds used on
        // Monday.
        f.limits.limits = {{QStringLiteral("game"), QStringLiteral("Game"), 30, true}};
        f.use(QStringLiteral("2026-12-21"), QStringLiteral("game"), 10, 1800); // exactly the limit: kept
        f.use(QStringLiteral("2026-12-22"), QStringLiteral("game"), 10, 1801); // over
        f.use(QStringLiteral("2026-12-23"), QStringLiteral("other"), 10, 600); // recorded, not in the app: kept
        f.use(QStringLiteral("2026-12-26"), QStringLiteral("game"), 10, 600);  // a later day with a record counts
        const auto days = f.model().limitDays();
        QCOMPARE(days.size(), 1);
        // Monday to Sunday. A day without any usage record has no value, which is not the same as
        // a kept day: Wednesday is kept because another app was recorded.
        const QList<std::optional<bool>> want{true, false, true, std::nullopt, std::nullopt, true, std::nullopt};
        QCOMPARE(days[0].days, want);
        const auto kept = f.model().limitsKept();
        // Monday, Wednesday and Saturday are kept and Tuesday is not. The three days without a
        // record enter neither number.
        QCOMPARE(kept.kept, 3);
        QCOMPARE(kept.counted, 4);
    }

    void twoLimitsOverFiveDays()
    {
        WeekFixture f;
        f.today = QStringLiteral("2026-12-27");
        f.limits.limits = {{QStringLiteral("a"), QStringLiteral("A"), 10, false}, {QStringLiteral("b"), QStringLiteral("B"), 10, false}};
        for (int d = 21; d <= 25; ++d)
            f.use(QStringLiteral("2026-12-%1").arg(d), QStringLiteral("a"), 9, 60);
        // Each limit counts on its own: two limits over five recorded days make ten, even for app
        // b, which has no usage at all.
        QCOMPARE(f.model().limitsKept().counted, 10);
    }

    void focusCountsOnItsLocalStartDay()
    {
        WeekFixture f;
        f.calendar = LocalCalendar(QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates));
        // 23:50 on Sunday 27 December in New York is Monday 28 December in UTC.
        const QDateTime start(QDate(2026, 12, 27), QTime(23, 50), QTimeZone("America/New_York"));
        // The session lasts an hour, so it runs past midnight to 00:50 on Monday in New York. It
        // still belongs wholly to Sunday, where it began.
        f.limits.past = QList<Tracking::FocusRecord>{{Tracking::Instant::fromDateTime(start), 3600}};
        const auto m = f.model();
        const auto focus = m.focus(m.days());
        QCOMPARE(focus.count, 1);
        QCOMPARE(focus.seconds, 3600);
        // The following week must not count the same session again.
        const auto next = f.model(QStringLiteral("2026-12-28"));
        QCOMPARE(next.focus(next.days()).count, 0);
    }

    void biggestDay_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("text");
        QTest::newRow("a tie goes to the earlier day") << "tie" << "Monday was your biggest day.";
        QTest::newRow("planned, nothing done") << "undone" << "Nothing ticked yet this week.";
        QTest::newRow("nothing planned") << "empty" << "Nothing planned this week.";
        QTest::newRow("a later day is not reached") << "future" << "Tuesday was your biggest day.";
    }
    // The fixture name selects the tasks to add. "empty" matches no branch, which leaves the week
    // without any.
    void biggestDay()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, text);
        WeekFixture f;
        if (fixture == QLatin1String("tie")) {
            f.task(QStringLiteral("2026-12-21"), QStringLiteral("a"), 60, true);
            f.task(QStringLiteral("2026-12-22"), QStringLiteral("b"), 60, true);
        } else if (fixture == QLatin1String("undone")) {
            f.task(QStringLiteral("2026-12-21"), QStringLiteral("a"), 60, false);
        } else if (fixture == QLatin1String("future")) {
            f.task(QStringLiteral("2026-12-22"), QStringLiteral("b"), 30, true);
            // Thursday has 600 minutes done against Tuesday's 30, but it lies after today and so
            // cannot win.
            f.task(QStringLiteral("2026-12-24"), QStringLiteral("c"), 600, true);
        }
        QCOMPARE(f.model().biggestDay(), text);
    }

    void busiestHours()
    {
        WeekFixture f;
        QVERIFY(f.model().highlights().isEmpty()); // no screen time, nothing planned, no habits
        // The highlight spans two hours. With use only in the last hour of the day, the span has
        // to be the one that ends at midnight, not one that runs into the next day.
        f.use(QStringLiteral("2026-12-22"), QStringLiteral("a"), 23, 1200);
        const auto h = f.model().highlights();
        QCOMPARE(h.size(), 1);
        QCOMPARE(h[0].title, QStringLiteral("Busiest hours"));
        QCOMPARE(h[0].value, QStringLiteral("22:00 to 00:00"));
        QCOMPARE(h[0].note, QStringLiteral("When you were at this computer the most."));
    }

    void slippedMost()
    {
        WeekFixture f;
        f.task(QStringLiteral("2026-12-23"), QStringLiteral("today"), 600, false); // today never slips
        // Monday and Tuesday each plan 240 + 90 = 330 minutes and finish 90, which gives "1h 30m
        // done of 5h 30m planned" and a tie at 240 minutes slipped.
        f.task(QStringLiteral("2026-12-21"), QStringLiteral("mon"), 240, false);
        f.task(QStringLiteral("2026-12-21"), QStringLiteral("mon done"), 90, true);
        f.task(QStringLiteral("2026-12-22"), QStringLiteral("tue"), 240, false); // the same slip: Monday wins
        f.task(QStringLiteral("2026-12-22"), QStringLiteral("tue done"), 90, true);
        auto h = f.model().highlights();
        QCOMPARE(h.size(), 1);
        QCOMPARE(h[0].title, QStringLiteral("Slipped most"));
        QCOMPARE(h[0].value, QStringLiteral("Monday"));
        QCOMPARE(h[0].note, QStringLiteral("1h 30m done of 5h 30m planned."));

        WeekFixture all;
        all.task(QStringLiteral("2026-12-21"), QStringLiteral("a"), 30, true);
        QVERIFY(all.model().highlights().isEmpty()); // done is not below planned
    }

    void longestStreak_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("value");
        QTest::newRow("one day is no highlight") << 1 << "";
        QTest::newRow("five days") << 5 << "Read, 5 days";
    }
    void longestStreak()
    {
        QFETCH(int, days);
        QFETCH(QString, value);
        WeekFixture f;
        Account::HabitRow read(QUuid::createUuid(), QStringLiteral("Read"), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        f.data.habits.append(read);
        // Logs the habit on today and the days before it. Five days reach back to 19 December, so
        // the streak has to be followed past the Monday on which the week starts.
        for (int i = 0; i < days; ++i)
            f.data.habitValues.insert(Account::logKey(read, Account::Day::add(f.today, -i)), 1);
        const auto h = f.model().highlights();
        if (value.isEmpty()) {
            QVERIFY(h.isEmpty());
        } else {
            QCOMPARE(h.last().value, value);
            QCOMPARE(h.last().note, QStringLiteral("Keep it going."));
        }
    }

    void percentText_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        // The fraction is rounded to a whole percent and has no upper cap, so 1.25 stays 125%.
        QTest::newRow("0.456") << 0.456 << "46%";
        QTest::newRow("all") << 1.0 << "100%";
        QTest::newRow("more than planned") << 1.25 << "125%";
        QTest::newRow("a half percent rounds up") << 0.005 << "1%";
        QTest::newRow("nothing") << 0.0 << "0%";
    }
    void percentText()
    {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(ReportPage::percentText(fraction), text);
    }

    void compareNote_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("note");
        // A zero before means there is nothing to compare with, so no difference is given.
        QTest::newRow("no week before") << 90.0 << 0.0 << "No week before to compare";
        QTest::newRow("the same") << 90.0 << 90.0 << "Same as the week before";
        // 220 - 90 = 130 minutes, shown as 2h 10m. The arrow carries the direction, so the amount
        // going down, 30m, has no minus sign.
        QTest::newRow("up") << 220.0 << 90.0 << "\u25B2 2h 10m on the week before";
        QTest::newRow("down") << 90.0 << 120.0 << "\u25BC 30m on the week before";
    }
    void compareNote()
    {
        QFETCH(double, now);
        QFETCH(double, before);
        QFETCH(QString, note);
        // The caller supplies the formatting of the difference; here it is a length in minutes.
        QCOMPARE(ReportPage::compareNote(now, before, [](double m) { return durationText(m); }), note);
    }
};

// No window is made here: the ReportPage helpers are called without a page, so an application
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestReportModel)
#include "tst_report_model.moc"
