/*
 * Checks the figures, labels and sentences of the screen time screen without opening a window. A
 * typical test fills a UsageFixture by days back from its clock, makes a ScreenTimeState from it
 * for a choice of week, day and picked application, and compares the results with numbers worked
 * out by hand. The clock stands at Monday 21 December 2026, 14:20 UTC, unless a test moves it, and
 * expected words such as "Tue" or "yesterday" rest on that. Other tests give PlotFrame plain
 * numbers, or carry one ScreenTimeDays through changes and hold it against one built afresh.
 */
#include "ScreenTimeFixture.h"

#include "app/look/Look.h"
#include "app/screentime/PlotFrame.h"
#include "app/screentime/ScreenTimeState.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Plenwick;

// Test data columns travel as QVariant, so their types have to be known to the meta-type system.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
// The choice is written in braces as week, day, picked: {false, 5, {}} is the day five days back
// with all applications, {true, 0, 1} the week with the second application of the record picked.
ScreenTimeState stateOf(const UsageFixture &f, ScreenTimeChoice choice = {})
{
    return ScreenTimeState(f.store, f.now, f.calendar, choice);
}

// Five weeks of two applications, a third one now and then, late in the evening.
void fiveWeeks(UsageFixture &f)
{
    // Set before the loop, because use() counts its days back from now. Two minutes before
    // midnight, a step of 180 seconds lands at 00:01 on the next day.
    f.now = QDateTime(QDate(2026, 12, 21), QTime(23, 58), QTimeZone::utc());
    // 35 days reach past day 28, the oldest one a state shows, so a clock set back a day still
    // finds use on the day that comes into range.
    for (int day = 0; day < 35; ++day) {
        // Hours and minutes vary so that a day put in the wrong place shows: day 0 gets 10 minutes
        // at 9, day 6 gets 16 minutes at 10. The record's order becomes editor, browser, mail,
        // which makes browser number 1.
        f.use(day, QStringLiteral("editor"), 9 + day % 5, 10 + day % 7);
        f.use(day, QStringLiteral("browser"), 14, 20.5 + day);
        // Days 1, 5, 9 and so on up to 33 have mail.
        if (day % 4 == 1)
            f.use(day, QStringLiteral("mail"), 8, 3);
    }
}

// A change between two snapshots, made to the record and the clock as the tracker and time would.
using Step = std::function<void(UsageFixture &)>;
} // namespace

Q_DECLARE_METATYPE(Step)

class TestScreenTimeState : public QObject {
    Q_OBJECT
private slots:
    void nothingRecorded()
    {
        UsageFixture f;
        const auto s = stateOf(f);
        QVERIFY(s.showsStartNote());
        QCOMPARE(durationText(s.total()), QStringLiteral("0m"));
        QVERIFY(!s.canGoBack());
        QVERIFY(!s.canGoForward());
        QCOMPARE(s.subtitle(), QStringLiteral("Measured on this computer \u00B7 Monday, 21 December"));
        QCOMPARE(s.sentence(), QStringLiteral("on this computer today"));
        QCOMPARE(s.mostUsed().sentence, QStringLiteral("Nothing counted yet."));
        // No use at all must give a share of 0, not a division of zero by zero.
        QCOMPARE(s.mostUsed().share, 0);
    }

    void steppingStopsAtTheOldestDayWithUse()
    {
        UsageFixture f;
        f.use(5, QStringLiteral("notes"), 10, 1);
        for (qint64 day = 0; day <= 5; ++day) {
            // With the one used day five days back, days 0 to 4 can step back and days 1 to 5 can
            // step forward. Day 5 has nothing older to go to, though older days are in range.
            const auto s = stateOf(f, {false, day, {}});
            QVERIFY(!s.showsStartNote()); // on every day, once any day has a minute
            QCOMPARE(s.canGoBack(), day < 5);
            QCOMPARE(s.canGoForward(), day > 0);
        }
    }

    void weekMode()
    {
        UsageFixture f;
        f.use(5, QStringLiteral("notes"), 10, 1);
        // Day 3 is chosen along with the week. Stepping is off in week mode, yet the day must
        // survive in the choice.
        const auto s = stateOf(f, {true, 3, {}});
        QVERIFY(!s.canGoBack());
        QVERIFY(!s.canGoForward());
        QCOMPARE(s.range().size(), 7);
        // range() runs from today back to six days ago, the opposite direction of weekDays().
        QCOMPARE(s.range().first().id, 0);
        QCOMPARE(s.range().last().id, 6);
        QCOMPARE(s.subtitle(), QStringLiteral("Measured on this computer \u00B7 Last 7 days"));
        QCOMPARE(s.day().id, 3); // the day comes back when the week is left
        QCOMPARE(s.sentence(), QStringLiteral("on this computer in the last 7 days"));
    }

    void pickedAndDayOutOfRange()
    {
        UsageFixture f;
        f.use(0, QStringLiteral("a"), 9, 10);
        f.use(0, QStringLiteral("b"), 9, 5);
        // Both values are out of range: day 40 is held at 28, the oldest day, and application 7 of
        // a record with two is dropped, which leaves all of them shown.
        const auto s = stateOf(f, {false, 40, 7});
        QCOMPARE(s.day().id, 28);
        QCOMPARE(s.shownApp(), std::nullopt);
        const auto all = stateOf(f, {false, 0, 7});
        QCOMPARE(all.total(), 15.0);
        QCOMPARE(all.sentence().left(16), QStringLiteral("on this computer"));
        // Numbers follow the order of first use, so 1 is b, with 5 of the day's 15 minutes.
        const auto one = stateOf(f, {false, 0, 1});
        QCOMPARE(one.total(), 5.0);
        QCOMPARE(one.sentence(), QStringLiteral("in b today"));
    }

    void dayLabels_data()
    {
        QTest::addColumn<qint64>("day");
        QTest::addColumn<QString>("label");
        QTest::newRow("today") << qint64(0) << "today";
        QTest::newRow("yesterday") << qint64(1) << "yesterday";
        QTest::newRow("two days back") << qint64(2) << "on Saturday, 19 December";
        QTest::newRow("28 days back") << qint64(28) << "on Monday, 23 November";
    }
    void dayLabels()
    {
        QFETCH(qint64, day);
        QFETCH(QString, label);
        UsageFixture f;
        const auto s = stateOf(f);
        // The position in days equals the number of days back, so at(28) is 23 November, four
        // weeks before the fixture's Monday.
        QCOMPARE(s.dayLabel(s.usage().days.at(day)), label);
    }

    // Each row names a record that comparisons() builds and the ending it expects. An empty ending
    // means that there was nothing to compare with. The word more or less follows the unrounded
    // difference, so 29.6 against 30 minutes reads "0m less" while an exact tie reads "0m more".
    void comparisons_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("comparison");
        QTest::newRow("week with nothing before") << "weekNothingBefore" << "";
        QTest::newRow("week against the week before") << "weekBefore" << ", 30m more than the week before";
        QTest::newRow("today at 00:30") << "halfPastMidnight" << ", 3m more than usual by now";
        QTest::newRow("past day, the same") << "pastSame" << ", 0m more than usual";
        QTest::newRow("past day, 0.4 less") << "pastLess" << ", 0m less than usual";
        QTest::newRow("past day, 90.5 more") << "pastMore" << ", 1h 31m more than usual";
        QTest::newRow("no comparable day") << "noComparable" << "";
        QTest::newRow("an app against its own usual") << "picked" << ", 10m less than usual";
    }
    void comparisons()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, comparison);
        UsageFixture f;
        ScreenTimeChoice choice;
        const QString a = QStringLiteral("a"), b = QStringLiteral("b");
        if (fixture == QLatin1String("weekNothingBefore")) {
            f.use(2, a, 9, 30);
            choice.week = true;
        } else if (fixture == QLatin1String("weekBefore")) {
            f.use(2, a, 9, 40);
            // Nine days back falls in the week before, days 7 to 13: 40 - 10 gives the 30 minutes
            // more.
            f.use(9, a, 9, 10);
            choice.week = true;
        } else if (fixture == QLatin1String("halfPastMidnight")) {
            // Only half of hour 0 has passed, so half of last Monday's 4 minutes counts as usual
            // by now: 5 - 2 = 3 minutes more.
            f.now = QDateTime(QDate(2026, 12, 21), QTime(0, 30), QTimeZone::utc());
            f.use(0, a, 0, 5);
            f.use(7, a, 0, 4); // the Monday before: a comparable weekday
        } else if (fixture.startsWith(QLatin1String("past"))) {
            // Tuesday 15 December shown, Wednesday 16 December the one comparable day (30 minutes).
            f.use(5, a, 9, 30);
            // Against the 30 minutes of the comparable day these give differences of 0, -0.4 and
            // 90.5 minutes. The last one rounds up to 91, which reads 1h 31m.
            const double shown = fixture == QLatin1String("pastSame") ? 30 : fixture == QLatin1String("pastLess") ? 29.6 : 120.5;
            // The comparable day, five days back, is later than the one shown. A usual figure for
            // a past day therefore draws on days after it as well as before it.
            f.use(6, a, 9, shown);
            choice.dayID = 6;
        } else if (fixture == QLatin1String("noComparable")) {
            f.use(2, a, 9, 30); // Saturday, and no other weekend day has use
            choice.dayID = 2;
        } else if (fixture == QLatin1String("picked")) {
            // Friday 18 December shown; Thursday and Wednesday are the comparable weekdays.
            f.use(3, a, 9, 10);
            // This is the other application on the day shown. Its 30 minutes must stay out of both
            // sides while a is picked.
            f.use(3, b, 9, 30);
            f.use(4, b, 9, 30); // a comparable day on which a was not used
            f.use(5, a, 9, 40);
            choice.dayID = 3;
            // The day without a counts as zero, because b was used on it. Leaving it out would
            // make the usual 40 and the answer 30m less.
            choice.picked = 0; // a: 10 against (0 + 40) / 2 = 20
        }
        const auto s = stateOf(f, choice);
        QCOMPARE(s.comparison(), comparison);
    }

    void appsAndMostUsed()
    {
        UsageFixture f;
        f.use(0, QStringLiteral("one"), 9, 30);
        f.use(0, QStringLiteral("two"), 9, 59.6);
        f.use(0, QStringLiteral("three"), 9, 30);
        f.use(0, QStringLiteral("four"), 9, 0.9);
        const auto s = stateOf(f);
        const auto rows = s.appRows();
        // The 0.9 minutes of the fourth application get no row in the list, though they do get one
        // in mostUsed().
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].app.name, QStringLiteral("two"));
        // 59.6 minutes round to 60 and must then read as an hour, not as 60m.
        QCOMPARE(durationText(rows[0].minutes), QStringLiteral("1h"));
        QCOMPARE(rows[1].app.name, QStringLiteral("one")); // equal minutes keep the record's order
        QCOMPARE(rows[2].app.name, QStringLiteral("three"));
        // The longest row sets the scale against which the others are drawn.
        QCOMPARE(s.appScale(), rows[0].minutes);
        const auto most = s.mostUsed();
        QCOMPARE(most.rows.size(), 4); // the 0.9 minutes have a sector
        QCOMPARE(most.top->app.name, QStringLiteral("two"));
    }

    // Shares are rounded to whole percent: 50 of 150 is 33.3 and gives 33, 1 of 8 is 12.5 and
    // gives 13. In the last row the applications are in the record with zero seconds, so the
    // sentence still names the first one instead of saying that nothing was counted.
    void shares_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("others"); // further applications, each with as much as the top one
        QTest::addColumn<int>("share");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("a third") << 50.0 << 2 << 33 << "top, 50m of 2h 30m.";
        QTest::newRow("an eighth rounds up") << 1.0 << 7 << 13 << "top, 1m of 8m.";
        QTest::newRow("nothing used") << 0.0 << 2 << 0 << "top, 0m of 0m.";
    }
    void shares()
    {
        QFETCH(double, top);
        QFETCH(int, others);
        QFETCH(int, share);
        QFETCH(QString, sentence);
        UsageFixture f;
        // Equal minutes leave the first application the top one.
        f.use(0, QStringLiteral("top"), 9, top);
        // The others share hour 10, so two of them put 100 minutes into it. The expected total of
        // 2h 30m is the plain sum, not cut at 60 minutes an hour.
        for (int i = 0; i < others; ++i)
            f.use(0, QStringLiteral("other%1").arg(i), 10, top);
        const auto most = stateOf(f).mostUsed();
        QCOMPARE(most.share, share);
        QCOMPARE(most.sentence, sentence);
    }

    void pieces()
    {
        UsageFixture f;
        // The order of these calls is the order of the stack: low at the bottom, half on it, big
        // on top.
        f.use(0, QStringLiteral("low"), 9, 0.4);
        f.use(0, QStringLiteral("half"), 9, 0.5);
        f.use(0, QStringLiteral("big"), 9, 20);
        const auto s = stateOf(f);
        const auto pieces = s.pieces();
        QCOMPARE(pieces.size(), 1); // 0.4 and 0.5 are not drawn
        QCOMPARE(pieces[0].app.name, QStringLiteral("big"));
        // 0.4 + 0.5 = 0.9 is where the visible piece begins, so its top at 20.9 still stands for
        // the whole hour's use.
        QCOMPARE(pieces[0].from, 0.9); // but they lift what stands above them
        QCOMPARE(pieces[0].to, 20.9);
        const auto lines = s.hourLines(9);
        QCOMPARE(lines.size(), 2); // 0.5 has a line in the box, 0.4 none
        QCOMPARE(lines[1].app.name, QStringLiteral("half"));
        QCOMPARE(durationText(lines[1].minutes), QStringLiteral("1m"));

        // With the half minute picked, the hour has no piece to draw but keeps its line in the
        // box: the two limits stay different here too.
        const auto picked = stateOf(f, {false, 0, 1});
        QCOMPARE(picked.pieces().size(), 0);
        QCOMPARE(picked.hourLines(9).size(), 1);
    }

    void damagedRowsReadAsZero()
    {
        UsageFixture f;
        f.use(0, QStringLiteral("a"), 9, 10);
        f.store.days[f.key(0)][QStringLiteral("a")].resize(5);  // short: hour 9 is gone
        f.use(0, QStringLiteral("b"), 9, 10);
        // Growing the list to 30 entries puts 60 seconds in each of hours 24 to 29. If they were
        // counted, b would have 16 minutes instead of 10.
        f.store.days[f.key(0)][QStringLiteral("b")].resize(30, 60); // long: hours past 23 ignored
        const auto s = stateOf(f);
        QCOMPARE(s.pieces().size(), 1);
        QCOMPARE(ScreenTimeState::minutes(0, s.range()), 0.0);
        QCOMPARE(ScreenTimeState::minutes(1, s.range()), 10.0);
        // Hour 23 is zero in b's list and absent from a's, so neither gets a line.
        QCOMPARE(s.hourLines(23).size(), 0);
    }

    // Values above -1 and below 24 give an hour, so a pointer slightly left of the plot still
    // finds hour 0. The end of the day, 24, belongs to no hour.
    void hourAt_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<std::optional<int>>("hour");
        QTest::newRow("just left of the plot") << -0.5 << std::optional<int>(0);
        QTest::newRow("start") << 0.0 << std::optional<int>(0);
        QTest::newRow("nine") << 9.7 << std::optional<int>(9);
        QTest::newRow("last hour") << 23.99 << std::optional<int>(23);
        QTest::newRow("the end") << 24.0 << std::optional<int>();
        QTest::newRow("far left") << -1.0 << std::optional<int>();
        QTest::newRow("NaN") << std::nan("") << std::optional<int>();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::optional<int>();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << std::optional<int>();
        QTest::newRow("huge") << 1e300 << std::optional<int>();
    }
    void hourAt()
    {
        QFETCH(double, x);
        QFETCH(std::optional<int>, hour);
        // NaN, the infinities and 1e300 have no int value, and converting them is undefined in
        // C++. The range has to be settled on the double before the conversion.
        QCOMPARE(ScreenTimeState::hourAt(x), hour);
    }

    void aPlotOfNoWidthHasNoValue()
    {
        PlotFrame f;
        f.plot = QRectF(10, 0, 0, 100);
        f.xMax = 24;
        // At the left edge of a plot without width, the position would be zero divided by zero.
        QCOMPARE(f.xValue(10), std::nullopt);
        f.plot.setWidth(240);
        // Position 100 is 90 into a width of 240, and 90 / 240 * 24 = 9.
        QCOMPARE(f.xValue(100), std::optional<double>(9.0));
    }

    void monotoneLineStaysWithinItsNeighbours()
    {
        // A spike between flat stretches: the curve may not swing below the flat parts or above the spike.
        const QList<QPointF> points{{0, 50}, {10, 50}, {20, 0}, {30, 50}, {40, 50}};
        const QPainterPath path = PlotFrame::monotoneLine(points);
        // pointAtPercent() goes by length along the path, so the steps also fall between the given
        // points, where a curve could overshoot. The small slack in the check is for floating
        // point error.
        for (double t = 0; t <= 1; t += 0.01) {
            const QPointF at = path.pointAtPercent(t);
            QVERIFY2(at.y() >= -1e-9 && at.y() <= 50 + 1e-9, qPrintable(QString::number(at.y())));
        }
    }

    void weekDays()
    {
        UsageFixture f;
        // The ten hours would swamp the average if today were counted. This call also makes a
        // number 0 in the record.
        f.use(0, QStringLiteral("a"), 9, 600); // today never enters the average
        f.use(2, QStringLiteral("b"), 9, 60);
        f.use(4, QStringLiteral("b"), 9, 30);
        f.use(4, QStringLiteral("a"), 10, 30);
        const auto s = stateOf(f);
        const auto days = s.weekDays();
        QCOMPARE(days.size(), 7);
        QCOMPARE(days.first().id, 6);
        QCOMPARE(days.first().label, QStringLiteral("Tue"));
        QCOMPARE(days.last().label, QStringLiteral("Today"));
        // Days 2 and 4 have 60 minutes each, and (60 + 60) / 2 = 60. The days without use are left
        // out; over all six days before today the average would be 20.
        QCOMPARE(s.weekAverage(), std::optional<double>(60.0));
        QCOMPARE(s.weekCaption(), QStringLiteral("Dashed line: average before today. Click a day to open it."));
        // Picked: a's minutes, over the days on which anything was used.
        const auto a = stateOf(f, {true, 0, 0});
        // a has 0 minutes on day 2 and 30 on day 4, so the average is 15. Day 2 still counts,
        // since b was used then.
        QCOMPARE(a.weekAverage(), std::optional<double>(15.0));
        QCOMPARE(a.weekDays().last().bars.size(), 1);

        UsageFixture empty;
        empty.use(0, QStringLiteral("a"), 9, 10);
        // Use on today alone leaves no earlier day to average, and the caption then drops its
        // words about the dashed line.
        QCOMPARE(stateOf(empty).weekAverage(), std::nullopt);
        QCOMPARE(stateOf(empty).weekCaption(), QStringLiteral("Click a day to open it."));
    }

    // In these rows the step is 1, 2 or 2.5 times a power of ten, the smallest that reaches the
    // top in four steps or fewer. For 4.5 a step of 1 would need five, so it is 2 and the axis
    // ends at 6. A top of 0 gets an axis up to 1.
    void ticks_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<QList<double>>("ticks");
        QTest::newRow("nothing") << 0.0 << QList<double>{0, 0.25, 0.5, 0.75, 1};
        QTest::newRow("three hours") << 3.0 << QList<double>{0, 1, 2, 3};
        QTest::newRow("4.5 hours") << 4.5 << QList<double>{0, 2, 4, 6};
        QTest::newRow("ten hours") << 10.0 << QList<double>{0, 2.5, 5, 7.5, 10};
        QTest::newRow("half an hour") << 0.5 << QList<double>{0, 0.2, 0.4, 0.6};
    }
    void ticks()
    {
        QFETCH(double, top);
        QFETCH(QList<double>, ticks);
        const QList<double> got = PlotFrame::niceTicks(top);
        // A failed QCOMPARE leaves the function, so the loop below can index both lists safely.
        QCOMPARE(got.size(), ticks.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got[i] - ticks[i]) < 1e-9, qPrintable(QString::number(got[i])));
    }

    // Each step alters the record, the clock or both after the kept days were built; the second
    // column says whether update() must report a change.
    void keptDaysMatchAFreshBuild_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("changes");
        QTest::newRow("nothing new") << Step([](UsageFixture &) {}) << false;
        // A round trip through JSON gives equal figures in containers that share no memory with
        // the old ones. Whether they are shared is thus no sign of a change; the figures
        // themselves decide.
        QTest::newRow("the same figures, not shared") << Step([](UsageFixture &f) {
            f.store = *Tracking::UsageStore::fromJson(*f.store.toJson());
        }) << false;
        // Ten seconds of use and ten seconds of clock, still within 21 December.
        QTest::newRow("today grows") << Step([](UsageFixture &f) {
            f.store.days[f.key(0)][QStringLiteral("browser")][23] += 10;
            f.now = f.now.addSecs(10);
        }) << true;
        // Day 12 had no mail before, so this adds an entry to a past day instead of altering one.
        QTest::newRow("a past day changes") << Step([](UsageFixture &f) { f.use(12, QStringLiteral("mail"), 20, 7); }) << true;
        QTest::newRow("a past day goes") << Step([](UsageFixture &f) { f.store.days.remove(f.key(3)); }) << true;
        QTest::newRow("a new application") << Step([](UsageFixture &f) { f.use(0, QStringLiteral("player"), 23, 1); }) << true;
        // The record stays as it is, but today is now 22 December and every older day moves one
        // place back.
        QTest::newRow("midnight") << Step([](UsageFixture &f) { f.now = f.now.addSecs(180); }) << true;
        // The clock moves first. use() would otherwise put the half minute into hour 0 of the old
        // day.
        QTest::newRow("midnight, with use of the new day") << Step([](UsageFixture &f) {
            f.now = f.now.addSecs(180);
            f.use(0, QStringLiteral("editor"), 0, 0.5);
        }) << true;
        QTest::newRow("two days later") << Step([](UsageFixture &f) { f.now = f.now.addDays(2); }) << true;
        QTest::newRow("clock set back a day") << Step([](UsageFixture &f) { f.now = f.now.addDays(-1); }) << true;
    }

    void keptDaysMatchAFreshBuild()
    {
        QFETCH(Step, step);
        QFETCH(bool, changes);
        UsageFixture f;
        fiveWeeks(f);
        // Built before the step, so it holds the old figures when update() sees the new ones.
        ScreenTimeDays kept(f.store, f.now, f.calendar);
        step(f);
        QCOMPARE(kept.update(f.store, f.now), changes);
        const ScreenTimeDays fresh(f.store, f.now, f.calendar);
        QCOMPARE(kept.usage().apps, fresh.usage().apps);
        QCOMPARE(kept.usage().days, fresh.usage().days);
        QCOMPARE(kept.totals(), fresh.totals());
        QCOMPARE(kept.hourSums(), fresh.hourSums());
        // And again, as the next snapshot finds them.
        f.use(0, QStringLiteral("browser"), 22, 2);
        // This update starts from days that were themselves carried over, so something left stale
        // by the first one shows up here. Hour 22 of browser was empty in each row, which makes
        // the two minutes a change whatever the step was.
        QVERIFY(kept.update(f.store, f.now));
        const ScreenTimeDays next(f.store, f.now, f.calendar);
        QCOMPARE(kept.usage().days, next.usage().days);
        QCOMPARE(kept.totals(), next.totals());
        QCOMPARE(kept.hourSums(), next.hourSums());
        // What the screen shows follows from them alike.
        for (const ScreenTimeChoice &choice : {ScreenTimeChoice{}, ScreenTimeChoice{true, 0, {}}, ScreenTimeChoice{false, 2, 1}}) {
            // One state takes the kept days and the other builds its own from the store; both must
            // read the same on screen.
            const ScreenTimeState a(kept, f.now, f.calendar, choice);
            const ScreenTimeState b(f.store, f.now, f.calendar, choice);
            QCOMPARE(a.sentence(), b.sentence());
            QCOMPARE(a.total(), b.total());
            QCOMPARE(a.pattern(), b.pattern());
            QCOMPARE(a.mostUsed().sentence, b.mostUsed().sentence);
            QCOMPARE(a.weekAverage(), b.weekAverage());
            QCOMPARE(a.showsStartNote(), b.showsStartNote());
        }
    }

    void pattern()
    {
        UsageFixture f;
        f.use(0, QStringLiteral("a"), 9, 12);  // Monday 21 December
        f.use(7, QStringLiteral("a"), 9, 12);  // Monday 14 December
        f.use(1, QStringLiteral("b"), 20, 30); // Sunday
        f.use(6, QStringLiteral("b"), 9, 12);  // Tuesday 15 December
        const auto s = stateOf(f);
        const auto grid = s.pattern();
        // The first index is the weekday from Monday as 0, the second the hour. Two Mondays of 12
        // minutes give 12, a mean and not the sum of 24, and the Mondays without use do not pull
        // it down.
        QCOMPARE(grid[0][9], 12.0);
        QCOMPARE(grid[6][20], 30.0);
        QCOMPARE(grid[1][9], 12.0);
        QCOMPARE(ScreenTimeState::peak(grid), 30.0);
        QCOMPARE(ScreenTimeState::cellText(QStringLiteral("Tue"), 9, grid[1][9]), QStringLiteral("Tue 09:00, usually 12m"));
        // With a picked, days without any use stay out; days with other use count as zero.
        const auto a = stateOf(f, {false, 0, 0}).pattern();
        QCOMPARE(a[0][9], 12.0);
        QCOMPARE(a[1][9], 0.0);
        UsageFixture small;
        small.use(0, QStringLiteral("a"), 9, 0.5);
        // The peak has a floor of one minute, so a grid whose largest value is 0.5 still gives 1.
        QCOMPARE(ScreenTimeState::peak(stateOf(small).pattern()), 1.0);
    }
};

// Runs on a QCoreApplication, without a display. Code that needs a widget or a pixmap cannot be
// tested here.
QTEST_GUILESS_MAIN(TestScreenTimeState)
#include "tst_screentime_state.moc"
