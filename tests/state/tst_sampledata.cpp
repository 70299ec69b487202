/*
 * Pins down the built-in sample data and the mapping between screens and their texts, so that a
 * change in either shows up as a failed comparison. The day figures come from a deterministic
 * generator, so they are compared with fixed numbers as well as with structural rules such as the
 * hours that must stay empty. The sample lists are checked by size and a few chosen entries, and
 * the screens by a round trip from text to value and back.
 */
#include "app/state/SampleData.h"
#include "app/state/Screen.h"

#include <QTest>

#include <cmath>

using namespace Plenwick;

namespace {

// Lets the expected figures be written with two decimals: 62.2791 and 62.2834 both become 62.28.
double round2(double x) { return std::round(x * 100) / 100; }

// Monday 21 December 2026 in a zone with a Saturday-Sunday weekend.
LocalCalendar berlin()
{
    return LocalCalendar(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany));
}

} // namespace

// Qt Test finds the private slots through the meta-object, so a new test only needs to be declared
// here; Q_OBJECT in a .cpp file is also why the .moc include at the end is needed.
class TestSampleData : public QObject {
    Q_OBJECT
private slots:
    void generatorFirstState()
    {
        SampleGenerator generator;
        const double u = generator.next();
        // This is the state after exactly one step, so it must be read after next() and before any
        // further draw.
        QCOMPARE(generator.state(), 10481999410520546993ULL);
        // Shifting 64 bits right by 33 leaves 31 bits, and dividing by 2^31 maps them into 0 up to
        // but not including 1.
        QCOMPARE(u, double(10481999410520546993ULL >> 33) / 2147483648.0);
        QVERIFY(u >= 0 && u < 1);
    }

    void sampleDaysFigures()
    {
        const auto days = makeSampleDays(berlin());
        QCOMPARE(days.size(), 29);
        for (int i = 0; i < days.size(); ++i) {
            QCOMPARE(days[i].id, i);
            QCOMPARE(days[i].hours.size(), 5);
            // Index 0 is the calendar's Monday and higher indexes go back in time, so 1 is Sunday,
            // 2 is Saturday and 3 is Friday 18 December.
            QCOMPARE(days[i].date, QDate(2026, 12, 21).addDays(-i).startOfDay(QTimeZone("Europe/Berlin")));
        }
        QCOMPARE(days[0].total(), 0.0);
        QCOMPARE(round2(days[1].total()), 62.28);
        QCOMPARE(round2(days[2].total()), 69.04);
        QCOMPARE(round2(days[3].total()), 475.06);
        const QList<double> hour9{23.14, 16.82, 2.33, 3.52, 0.92};
        for (int j = 0; j < 5; ++j)
            QCOMPARE(round2(days[3].hours[j][9]), hour9[j]);
        // Weekend days are used only in hours 10 to 12.
        for (int day : {1, 2})
            for (int h = 0; h < 24; ++h)
                for (int j = 0; j < 5; ++j)
                    QVERIFY((h >= 10 && h <= 12) || days[day].hours[j][h] == 0);
    }

    void everyHourFillsItsTarget()
    {
        const auto days = makeSampleDays(berlin());
        for (const auto &day : days) {
            for (int h = 0; h < 24; ++h) {
                double sum = 0;
                for (const auto &row : day.hours) {
                    QCOMPARE(row.size(), 24);
                    sum += row[h];
                }
                // The five rows of one hour share its 60 minutes; the small margin absorbs
                // rounding in the floating-point sum.
                QVERIFY2(sum <= 60 + 1e-9, qPrintable(QString::number(sum)));
                if (h < 8 || h > 21)
                    QCOMPARE(sum, 0.0);
            }
        }
    }

    void figuresDoNotDependOnTheDraw()
    {
        // The same calendar always gives the same figures; the ids of the day lists are fresh.
        QCOMPARE(makeSampleDays(berlin()), makeSampleDays(berlin()));
        QVERIFY(makeSamplePlan().first().id != makeSamplePlan().first().id);
        QVERIFY(makeSampleTasks().first().id != makeSampleTasks().first().id);
        QVERIFY(makeSampleRecorded().first().id != makeSampleRecorded().first().id);
    }

    void sampleLists()
    {
        const auto plan = makeSamplePlan();
        QCOMPARE(plan.size(), 7);
        QCOMPARE(plan[3].title, QStringLiteral("Lunch"));
        QVERIFY(plan[3].isBreak);
        QVERIFY(plan[3].project.isEmpty());
        QCOMPARE(plan[6].end, 1080.0);
        const auto recorded = makeSampleRecorded();
        QCOMPARE(recorded.size(), 7);
        QVERIFY(!recorded[4].app);
        QCOMPARE(recorded[6].app->name, QStringLiteral("Xcode"));
        QCOMPARE(makeSampleTasks().size(), 6);
        QCOMPARE(sampleApps().size(), 5);
        QCOMPARE(sampleApps()[4].bundle, QStringLiteral("com.apple.MobileSMS"));
    }

    void dayTotal()
    {
        QCOMPARE(DayUsage{}.total(), 0.0);
        DayUsage day;
        // Rows of unequal length, one of them empty, show that total() adds whatever is there: 1.5
        // + 2 + 0.25 = 3.75.
        day.hours = {{1.5, 2}, {}, {0.25}};
        QCOMPARE(day.total(), 3.75);
    }

    void screenRawValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("screen"); // -1: none
        QTest::newRow("today") << "Today" << int(Screen::today);
        QTest::newRow("planner") << "Planner" << int(Screen::planner);
        QTest::newRow("screenTime") << "Screen time" << int(Screen::screenTime);
        QTest::newRow("limits") << "Limits and focus" << int(Screen::limits);
        QTest::newRow("habits") << "Habits" << int(Screen::habits);
        QTest::newRow("projects") << "Projects" << int(Screen::projects);
        QTest::newRow("reports") << "Reports" << int(Screen::reports);
        // Matching is exact: case, inner capitals and trailing blanks all count.
        QTest::newRow("lower case") << "limits" << -1;
        QTest::newRow("capitalised") << "Screen Time" << -1;
        QTest::newRow("trailing blank") << "Today " << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void screenRawValues()
    {
        QFETCH(QString, text);
        QFETCH(int, screen);
        const auto found = screenFromRaw(text);
        if (screen < 0) {
            QVERIFY(!found);
            // Leaves before the checks below, which dereference the result.
            return;
        }
        QVERIFY(found);
        QCOMPARE(int(*found), screen);
        QCOMPARE(rawValue(*found), text);
        // A screen must hash like its text, so changing a text also changes the hash.
        QCOMPARE(qHash(*found), qHash(text));
    }

    void screenOrder()
    {
        QCOMPARE(allScreens().size(), 7);
        // Each enum value equals its position in the list, 0 to 6, so reordering one without the
        // other fails here.
        for (int i = 0; i < allScreens().size(); ++i)
            QCOMPARE(int(allScreens()[i]), i);
    }
};

QTEST_GUILESS_MAIN(TestSampleData)
#include "tst_sampledata.moc"
