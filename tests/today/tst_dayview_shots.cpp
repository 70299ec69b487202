/*
 * Opens the day view in a few fixed situations, checks the texts and geometry that make each one
 * worth showing, then takes named pictures through Shots. Each test builds its own rig, so no
 * plan, selection or window size carries over to the next test, while steps inside a test build on
 * each other. After a change of plan, selection or size, events are processed before the result is
 * read.
 */
#include "rigs/DayRig.h"
#include "rigs/Shots.h"

#include "app/state/AccountStore.h"
#include "app/today/DayInspector.h"
#include "app/today/DayStrip.h"
#include "app/today/NowBar.h"
#include "app/today/PlanRow.h"

#include <QAbstractButton>
#include <QSplitter>
#include <QTest>

using namespace Plenwick;

class TestDayViewShots : public QObject {
    Q_OBJECT
private slots:
    void sample()
    {
        DayAppOn<ViewRig> a;
        MainWindow &w = a.open();
        DayView *view = a.dayView();
        // QVERIFY leaves the test function on failure, so a null view is not dereferenced further
        // down.
        QVERIFY(view);
        QCOMPARE(view->nowBar()->headline(), QStringLiteral("Review pull requests"));
        QCOMPARE(view->nowBar()->detail(), QStringLiteral("14:00 to 15:30, 1h 10m left"));
        QCOMPARE(view->countText(), QStringLiteral("3 of 6 done"));
        QStringList statuses;
        // Seven rows against the 6 of the count: the fourth has an empty status, and the other six
        // are three done, one now and two later.
        for (const PlanRow *row : view->planRows())
            statuses << row->statusText();
        QCOMPARE(statuses, QStringList({"Done", "Done", "Done", "", "Now", "Later", "Later"}));
        QCOMPARE(view->unplacedRows().size(), 1);
        QCOMPARE(view->strip()->sentence(),
                 QStringLiteral("You've used this computer for 4h 20m. 4h 5m of it was during a planned task."));
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-sample")); });

        // The inspector on "Team call".
        view->select(view->planRows().at(1)->block().id);
        QCoreApplication::processEvents();
        QCOMPARE(view->inspector()->titleText(), QStringLiteral("Team call"));
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-inspector")); });
    }

    // The narrowest window with the inspector open, a block moved to 06:00 and an hour from 15:30
    // over the design call: hour labels apart, and no title over another.
    void narrowStrip()
    {
        DayAppOn<ViewRig> a;
        MainWindow &w = a.open();
        w.resize(MainWindow::minimum);
        DayView *view = a.dayView();
        QVERIFY(view);
        a.app->model().changePlan([](QList<PlanBlock> &plan) {
            for (PlanBlock &b : plan)
                if (b.title == QLatin1String("Draft the proposal")) {
                    // Minutes since midnight: 360 to 450 is 06:00 to 07:30, which becomes the left
                    // end of the scale checked below.
                    b.start = 360;
                    b.end = 450;
                }
            // 930 to 990 is 15:30 to 16:30, so its second half lies over the first half of the
            // 16:00 to 17:00 call.
            plan.append({QUuid::createUuid(), QStringLiteral("Write notes"), 930, 990, QString(), false});
        });
        view->select(view->planRows().first()->block().id);
        QCoreApplication::processEvents();
        StripLanes *lanes = view->strip()->lanes();
        QCOMPARE(lanes->scale().first, 360.0);
        const QList<HourLabel> labels = lanes->hourLabels();
        // Measured with the strip's own label font, so the bound follows whatever font the machine
        // supplies.
        const double labelWidth = QFontMetricsF(StripLanes::labelFont()).horizontalAdvance(QStringLiteral("00:00"));
        // Starts at 1 to compare each label with the one before it; centres a full label width
        // plus the gap apart mean the texts cannot touch.
        for (qsizetype i = 1; i < labels.size(); ++i)
            QVERIFY(labels.at(i).centre - labels.at(i - 1).centre >= labelWidth + labelGap);
        QCOMPARE(labels.first().text, QStringLiteral("06:00"));
        QCOMPARE(labels.last().text, QStringLiteral("18:00"));
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-narrow-strip")); });

        // Back at 09:00 and wide enough for titles: "Write notes" shows, the design call's beneath it
        // does not.
        a.app->model().changePlan([](QList<PlanBlock> &plan) {
            // Finds the block by position, not title, so it relies on the plan's order; 540 to 630
            // is 09:00 to 10:30, still 90 minutes long.
            plan.first().start = 540;
            plan.first().end = 630;
        });
        view->setDetails(false);
        w.resize(MainWindow::first);
        QCoreApplication::processEvents();
        const QList<QAbstractButton *> bars = lanes->plannedBars();
        QVERIFY(lanes->titleSpanOf(bars.last()));
        QCOMPARE(bars.at(5)->accessibleName(), QStringLiteral("Design review call, 16:00 to 17:00"));
        // Shows the bar has room for a title, so the missing span checked next is not down to a
        // narrow bar.
        QVERIFY(bars.at(5)->width() > StripLanes::minimumTitle);
        QCOMPARE(lanes->titleSpanOf(bars.at(5)), std::nullopt);
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-overlapping-bars")); });
    }

    void stacked()
    {
        DayOn<ViewRig> rig;
        rig.withCards = true;
        DayView &view = rig.show(QSize(860, 1700));
        // Guards the picture: at 860 wide the view must have left its wide layout.
        QVERIFY(!view.isWide());
        Shots::inBothLooks([&](bool) { Shots::take(view, QStringLiteral("dayview-stacked")); });
    }

    void signedInWaiting()
    {
        DayAppOn<SeededAccount> a;
        MainWindow &w = a.open();
        // The sign-in awaits its first load, which the server holds; do not wait for it.
        a.holdNext();
        a.store().signIn(a.email, a.password);
        // The logged request shows that loading has begun. holdNext() has to come before signIn(),
        // or the answer could arrive before the waiting state is pictured.
        QTRY_VERIFY(!a.server.log(StandIn::match("GET", QStringLiteral("/rest/v1/habits"))).isEmpty());
        // The pointer is tested first because this is polled, and the view may not exist on the
        // early tries.
        QTRY_VERIFY(a.dayView() && a.dayView()->isWaiting());
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-waiting")); });
        a.releaseHeld();
        QTRY_VERIFY(!a.dayView()->isWaiting());
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-signed-in")); });
    }
};

QTEST_MAIN(TestDayViewShots)
#include "tst_dayview_shots.moc"
