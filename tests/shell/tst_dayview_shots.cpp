/*
 * Checks what the real day view says in several states, then takes pictures of it in both looks.
 * The sample day and the signed-in day run in the whole application, while the stacked layout uses
 * a view of its own so that its size can be chosen. The checks come before the pictures, so a
 * picture is taken only of a state known to be right.
 */
#include "DayRig.h"
#include "Shots.h"

#include "app/shell/DayInspector.h"
#include "app/shell/DayStrip.h"
#include "app/shell/NowBar.h"
#include "app/shell/PlanRow.h"
#include "app/state/AccountStore.h"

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
        QVERIFY(view);
        QCOMPARE(view->nowBar()->headline(), QStringLiteral("Review pull requests"));
        // The sample clock reads 14:20, and from there to 15:30 is 70 minutes.
        QCOMPARE(view->nowBar()->detail(), QStringLiteral("14:00 to 15:30, 1h 10m left"));
        QCOMPARE(view->countText(), QStringLiteral("3 of 6 done"));
        QStringList statuses;
        for (const PlanRow *row : view->planRows())
            statuses << row->statusText();
        QCOMPARE(statuses, QStringList({"Done", "Done", "Done", "", "Now", "Later", "Later"}));
        QCOMPARE(view->unplacedRows().size(), 1);
        QCOMPARE(view->strip()->sentence(),
                 QStringLiteral("You've used this computer for 4h 20m. 4h 5m of it was during a planned task."));
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-sample")); });

        // The inspector on "Team call".
        view->select(view->planRows().at(1)->block().id);
        // Lets events queued by the selection run before the inspector is read.
        QCoreApplication::processEvents();
        QCOMPARE(view->inspector()->titleText(), QStringLiteral("Team call"));
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-inspector")); });
    }

    void stacked()
    {
        DayOn<ViewRig> rig;
        rig.withCards = true;
        DayView &view = rig.show(QSize(860, 1700));
        // Guards the picture: 860 pixels must be too narrow for the wide layout.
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
        // The request in the server's log shows that the load has begun, so the waiting state seen
        // next belongs to it.
        QTRY_VERIFY(!a.server.log(StandIn::match("GET", QStringLiteral("/rest/v1/habits"))).isEmpty());
        QTRY_VERIFY(a.dayView() && a.dayView()->isWaiting());
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-waiting")); });
        // Until the held answer goes out the view keeps waiting, which gives the first picture all
        // the time it needs.
        a.releaseHeld();
        QTRY_VERIFY(!a.dayView()->isWaiting());
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("dayview-signed-in")); });
    }
};

QTEST_MAIN(TestDayViewShots)
#include "tst_dayview_shots.moc"
