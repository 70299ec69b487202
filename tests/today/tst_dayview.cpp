/*
 * Checks the widgets of the day page, first one by one and then together in DayView, against a
 * model whose clock and data the tests control. Times are minutes since midnight, so 600 is 10:00
 * and the sample clock's 14:20 is 860. A typical test builds a rig, sets the plan and tasks on its
 * model, creates a widget on that model, and reads the widget's texts, tint or geometry back.
 * Later changes go through the model or through a click, and the widget is expected to follow
 * without being rebuilt. Methods ending in _data fill the table that the method of the same name
 * reads with QFETCH, one run for each row.
 */
#include "rigs/DayRig.h"

#include "app/look/Motion.h"
#include "app/look/ScreenHeader.h"
#include "app/shared/AppRow.h"
#include "app/shared/HabitRing.h"
#include "app/shared/SampleRings.h"
#include "app/shared/TaskRow.h"
#include "app/state/AccountStore.h"
#include "app/today/DayInspector.h"
#include "app/today/DayStrip.h"
#include "app/today/NowBar.h"
#include "app/today/PlanRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QCursor>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <set>

using namespace Plenwick;

// QFETCH and addColumn carry values inside a QVariant, which needs the type known to Qt's
// meta-type system. The macro has to stand at global scope, hence outside the unnamed namespace
// and with the full names.
Q_DECLARE_METATYPE(Plenwick::PlanBlock)
Q_DECLARE_METATYPE(Plenwick::ActualBlock)

namespace {

// Pads n with zeros to the twelve digits of the last group, so uuid(7) ends in 000000000007. Equal
// numbers give equal ids, which lets a test name a block again without keeping it, and different
// numbers give different ids.
QUuid uuid(int n) { return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// Start and end are minutes since midnight: block(1, "Write", 600, 660) runs from 10:00 to 11:00.
// The project stays empty and the block counts as work unless a caller says otherwise.
PlanBlock block(int n, const QString &title, double start, double end, const QString &project = {}, bool isBreak = false)
{
    return {uuid(n), title, start, end, project, isBreak};
}

// The fixed blocks are chosen in pairs. "Write" and "Lunch" cover the same hour and differ in
// being a break; "Call" and "Read" both start at 700, which makes a tie that only the order in the
// plan can settle.
const PlanBlock workBlock = block(1, QStringLiteral("Write"), 600, 660, QStringLiteral("Work"));
const PlanBlock callBlock = block(2, QStringLiteral("Call"), 700, 720);
const PlanBlock readBlock = block(3, QStringLiteral("Read"), 700, 730);
const PlanBlock lunchBlock = block(4, QStringLiteral("Lunch"), 600, 660, {}, true);

// Makes finished tasks whose ids start at 100, away from the blocks' small numbers. A block that
// shows as done in these tests can therefore be matched to its task by title alone, not by id.
QList<TaskItem> doneTasks(const QStringList &titles)
{
    QList<TaskItem> tasks;
    int n = 100;
    for (const QString &t : titles)
        tasks.append({uuid(n++), t, QString(), true});
    return tasks;
}

// Keeps the order in which the view hands out its rows, so a comparison with a list checks the
// sorting as well as the titles.
QStringList texts(const QList<PlanRow *> &rows)
{
    QStringList list;
    for (const PlanRow *r : rows)
        list << r->titleText();
    return list;
}

QStringList titles(const QList<TaskRow *> &rows)
{
    QStringList list;
    for (const TaskRow *r : rows)
        list << r->task().title;
    return list;
}

// Joins name and time into one string such as "Notes 1h 15m", so that one comparison covers both,
// the order, and the number of rows.
QStringList appTexts(const QList<AppRow *> &rows)
{
    QStringList list;
    for (const AppRow *r : rows)
        list << r->nameText() + QLatin1Char(' ') + r->minutesText();
    return list;
}

// Sends the enter or leave event straight to the widget. The real pointer does not move and the
// widget need not be on screen, which suits rows that are built alone; hoverFollowsThePointer()
// moves the real cursor instead.
void hover(QWidget *w, bool on)
{
    if (on) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    }
}

// Gives the first row with exactly this title, or null when there is none. Several tests rely on
// the null to show that a row has gone, so a caller that goes on to use the row must know that it
// is there.
PlanRow *rowTitled(DayView &view, const QString &title)
{
    for (PlanRow *r : view.planRows()) {
        if (r->titleText() == title)
            return r;
    }
    return nullptr;
}

// A signed-in account with a one-off task, a repeating one and no recorded use.
struct AccountDay : DayOn<SeededAccount> {
    // The repeating task is put in place before a test calls signIn(), so that the load which
    // follows already brings it. It runs from 12:00 for 15 minutes and takes number 4, the id by
    // which the tests look it up.
    AccountDay()
    {
        put(QStringLiteral("tasks"), {{QStringLiteral("id"), id(4)}, {QStringLiteral("title"), QStringLiteral("Stand-up")},
                                      {QStringLiteral("date"), QStringLiteral("2026-12-21")},
                                      {QStringLiteral("start_time"), QStringLiteral("12:00")},
                                      {QStringLiteral("duration_min"), 15},
                                      {QStringLiteral("recurrence"), QJsonObject{{QStringLiteral("freq"), QStringLiteral("daily")}}},
                                      {QStringLiteral("category"), QStringLiteral("work")}});
    }
    // Looks a block up by the account's own id(n), not by uuid(n) above. It reads the model's
    // plan, so it must come after signIn(). A missing block ends the whole run through qFatal,
    // which does not return, so no value is needed after the loop.
    PlanBlock planned(int n) const
    {
        for (const PlanBlock &b : model->plan()) {
            if (b.id == QUuid(id(n)))
                return b;
        }
        qFatal("no such block");
    }
};

// Collects the addresses of the descendants at every depth, without the root itself. Two sets
// taken at different moments are equal when no object was added or removed between them; the order
// of the children plays no part.
std::set<QObject *> everyObject(QObject *root)
{
    const QList<QObject *> all = root->findChildren<QObject *>();
    return std::set<QObject *>(all.cbegin(), all.cend());
}

} // namespace

// Qt Test calls the private slots one after another. Tests that need a model build a rig of their
// own as a local, so changes to the plan, the tasks or the clock end with the test that made them.
class TestDayView : public QObject {
    Q_OBJECT
private slots:
    // Now bar.

    void nowBar_data()
    {
        QTest::addColumn<QList<PlanBlock>>("plan");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<double>("now");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<double>("progress"); // -1: none
        QTest::addColumn<QString>("button");  // empty: none
        QTest::addColumn<bool>("struck");
        const QString doNow = QStringLiteral("Do this now");
        const QString nothing = QStringLiteral("Right now, nothing is planned");
        // A block's start belongs to it: at exactly 600 the block from 600 to 660 is already
        // running, with the full hour left and a progress of 0, which is different from having no
        // progress.
        QTest::newRow("at its start") << QList<PlanBlock>{workBlock, callBlock} << QStringList() << 600.0 << doNow << "Write"
                                      << "10:00 to 11:00, 1h left" << 0.0 << "Mark Done" << false;
        // The end does not belong to the block. At 660 "Write" is over, and the bar turns to
        // "Call" at 700, 40 minutes ahead, with neither progress nor button.
        QTest::newRow("at its end") << QList<PlanBlock>{workBlock, callBlock} << QStringList() << 660.0 << nothing << "Next: Call"
                                    << "At 11:40, in 40m" << -1.0 << "" << false;
        // A break is shown like any running block, with its progress of 30 / 60 = 0.5, but there
        // is nothing to tick and so no button.
        QTest::newRow("a break") << QList<PlanBlock>{lunchBlock} << QStringList() << 630.0 << doNow << "Lunch"
                                 << "10:00 to 11:00, 30m left" << 0.5 << "" << false;
        // Finishing a block early does not move the bar on to the next one. It stays until its
        // time is over, struck through, and its button then reads "Done".
        QTest::newRow("done") << QList<PlanBlock>{workBlock} << QStringList{"Write"} << 630.0 << doNow << "Write"
                              << "10:00 to 11:00, 30m left" << 0.5 << "Done" << true;
        QTest::newRow("nothing left") << QList<PlanBlock>{workBlock} << QStringList() << 700.0 << nothing
                                      << "You're free for the rest of the day" << "" << -1.0 << "" << false;
        // Both blocks start at 700, 50 minutes after 650. The one that stands first in the plan is
        // named, and the next row swaps the two to show that neither title nor id decides.
        QTest::newRow("tie, plan order") << QList<PlanBlock>{callBlock, readBlock} << QStringList() << 650.0 << nothing
                                         << "Next: Call" << "At 11:40, in 50m" << -1.0 << "" << false;
        QTest::newRow("tie, other order") << QList<PlanBlock>{readBlock, callBlock} << QStringList() << 650.0 << nothing
                                          << "Next: Read" << "At 11:40, in 50m" << -1.0 << "" << false;
        // A third of a minute is 20 seconds. The time left is cut down to "0m" and not rounded up,
        // while the progress keeps its fraction: 59.67 of 60 minutes, about 0.994.
        QTest::newRow("20 s left") << QList<PlanBlock>{workBlock} << QStringList() << 660 - 1 / 3.0 << doNow << "Write"
                                   << "10:00 to 11:00, 0m left" << (60 - 1 / 3.0) / 60 << "Mark Done" << false;
        QTest::newRow("no plan") << QList<PlanBlock>{} << QStringList() << 600.0 << nothing
                                 << "You're free for the rest of the day" << "" << -1.0 << "" << false;
    }
    void nowBar()
    {
        QFETCH(QList<PlanBlock>, plan);
        QFETCH(QStringList, done);
        QFETCH(double, now);
        QFETCH(QString, caption);
        QFETCH(QString, headline);
        QFETCH(QString, detail);
        QFETCH(double, progress);
        QFETCH(QString, button);
        QFETCH(bool, struck);
        // The plan and the tasks are set before the bar exists, so this covers what a new bar
        // reads from the model. How a bar follows later changes is the matter of
        // markDoneReadsTheClock().
        ViewRig rig;
        rig.model->setPlan(plan);
        rig.model->setTasks(doneTasks(done));
        NowBar bar(*rig.model);
        bar.setNow(now);
        QCOMPARE(bar.caption(), caption);
        QCOMPARE(bar.headline(), headline);
        QCOMPARE(bar.detail(), detail);
        QCOMPARE(bar.isStruck(), struck);
        // An absent progress becomes -1, a value no real progress between 0 and 1 can take, so
        // "none" and "just started" stay apart in the table.
        QCOMPARE(bar.progress().value_or(-1), progress);
        // The button is null when there is nothing to tick, so its text may only be read after
        // this test of the pointer.
        QCOMPARE(bar.button() ? bar.button()->text() : QString(), button);
    }

    void markDoneReadsTheClock()
    {
        ViewRig rig; // the sample clock reads 14:20: "Review pull requests" runs
        NowBar bar(*rig.model);
        bar.setNow(600); // drawn at 10:00, on a block that is done already
        // The label comes from the minute the bar was drawn for, 600, while the press below acts
        // on the block at the clock's minute, 860. A press that used the drawn minute would reopen
        // the block at 600, and the second isDone() check would fail.
        QCOMPARE(bar.button()->text(), QStringLiteral("Done"));
        bar.button()->click();
        QVERIFY(rig.model->isDone(rig.model->block(860)));
        QVERIFY(rig.model->isDone(rig.model->block(600)));

        // Now the drawn minute and the clock agree, and the block ticked by the earlier press
        // shows as done. The next press therefore undoes that tick, and the label and the strike
        // follow without another setNow().
        bar.setNow(860);
        QCOMPARE(bar.button()->text(), QStringLiteral("Done"));
        QVERIFY(bar.isStruck());
        bar.button()->click(); // reopens
        QCOMPARE(bar.button()->text(), QStringLiteral("Mark Done"));
        QVERIFY(!bar.isStruck());

        // Nothing runs at the clock's minute any more: the press changes nothing.
        rig.model->setPlan({workBlock});
        // Drawn at 10:30, inside the only block, the bar has a button to press. The clock still
        // reads 14:20, long after that block's end at 11:00, so the press finds no block to act
        // on.
        bar.setNow(630);
        // A copy taken before the press, so that the comparison below is with the old list and not
        // with the model's current one.
        const auto tasks = rig.model->tasks();
        bar.button()->click();
        QCOMPARE(rig.model->tasks(), tasks);
    }

    // Plan row and block menu.

    void planRow_data()
    {
        QTest::addColumn<PlanBlock>("block");
        QTest::addColumn<bool>("done");
        QTest::addColumn<double>("now");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("over");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("tint");
        // Start and end follow the same rule as in the now bar: 600 is inside the block, 660 is
        // outside. A block that has passed without a tick reads "Not ticked".
        QTest::newRow("at its start") << workBlock << false << 600.0 << false << false << "Now" << 0.1;
        QTest::newRow("at its end") << workBlock << false << 660.0 << false << false << "Not ticked" << 0.0;
        QTest::newRow("later") << workBlock << false << 500.0 << false << false << "Later" << 0.0;
        // "Done" takes the place of "Now" in the status, but the tint of the running block stays.
        // Status and tint are thus worked out separately, and a done block loses its tint only
        // when its time is over.
        QTest::newRow("done and current") << workBlock << true << 630.0 << false << false << "Done" << 0.1;
        QTest::newRow("done and past") << workBlock << true << 700.0 << false << false << "Done" << 0.0;
        // The tints do not add up; one of them wins. Selected (0.16) comes before current (0.1),
        // and current before hovered (0.06), as this row and the three after it show for the
        // pairs.
        QTest::newRow("selected and current") << workBlock << false << 630.0 << true << false << "Now" << 0.16;
        QTest::newRow("selected") << workBlock << false << 500.0 << true << true << "Later" << 0.16;
        QTest::newRow("hovered") << workBlock << false << 500.0 << false << true << "Later" << 0.06;
        QTest::newRow("hovered and current") << workBlock << false << 630.0 << false << true << "Now" << 0.1;
        // A break that is not running has an empty status both before and after its time, since
        // "Later" or "Not ticked" would ask for a tick it cannot get.
        QTest::newRow("break before") << lunchBlock << false << 500.0 << false << false << "" << 0.0;
        QTest::newRow("break current") << lunchBlock << false << 630.0 << false << false << "Now" << 0.1;
        QTest::newRow("break past") << lunchBlock << false << 700.0 << false << false << "" << 0.0;
        // A finished task with the break's title still makes the break read "Done", even though
        // its row offers no tick.
        QTest::newRow("break done") << lunchBlock << true << 700.0 << false << false << "Done" << 0.0;
    }
    void planRow()
    {
        QFETCH(PlanBlock, block);
        QFETCH(bool, done);
        QFETCH(double, now);
        QFETCH(bool, selected);
        QFETCH(bool, over);
        QFETCH(QString, status);
        QFETCH(double, tint);
        ViewRig rig;
        rig.model->setPlan({block});
        // A task with the block's title is what makes the block done. With an empty task list the
        // block is simply open; it needs no task of its own to be shown.
        rig.model->setTasks(done ? doneTasks({block.title}) : QList<TaskItem>{});
        PlanRow row(*rig.model, block);
        row.setNow(now);
        row.setSelected(selected);
        hover(&row, over);
        QCOMPARE(row.statusText(), status);
        QCOMPARE(row.tint(), tint);
        // The tick is null for a break and only for a break, so code that uses tick() has to check
        // for it first.
        QCOMPARE(row.tick() == nullptr, block.isBreak);
    }

    void planRowTexts()
    {
        ViewRig rig;
        rig.model->setPlan({workBlock, callBlock});
        PlanRow row(*rig.model, workBlock);
        // The project follows the times after a comma, and a block without one ends at the times,
        // with no comma left hanging.
        QCOMPARE(row.timeText(), QStringLiteral("10:00 to 11:00, Work"));
        PlanRow plain(*rig.model, callBlock);
        QCOMPARE(plain.timeText(), QStringLiteral("11:40 to 12:00"));

        // The tick speaks for the task and ticks it; the row's action shows the details.
        QCOMPARE(row.tick()->accessibleName(), QStringLiteral("Complete Write"));
        // The spy must be connected before the tick is clicked. It proves that the click stays
        // with the tick: the count is still 0 after it, and only the row's own action raises it to
        // 1.
        QSignalSpy open(&row, &PlanRow::open);
        row.tick()->click();
        QVERIFY(rig.model->isDone(workBlock));
        QCOMPARE(row.tick()->accessibleName(), QStringLiteral("Reopen Write"));
        QCOMPARE(row.statusText(), QStringLiteral("Done"));
        QCOMPARE(open.count(), 0);
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(&row);
        // Checked first because the next lines go through both pointers; the test stops here
        // instead of crashing if the row offers no actions to assistive tools.
        QVERIFY(access && access->actionInterface());
        QVERIFY(access->actionInterface()->actionNames().contains(QStringLiteral("Show details")));
        access->actionInterface()->doAction(QStringLiteral("Show details"));
        QCOMPARE(open.count(), 1);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Write"));
    }

    void blockMenuWithSampleData_data()
    {
        QTest::addColumn<PlanBlock>("block");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("items");
        const QStringList moves{QStringLiteral("Move 15 Minutes Earlier"), QStringLiteral("Move 15 Minutes Later")};
        const QStringList remove{QString(), QStringLiteral("Remove from Plan")};
        // The first entry depends on the task's state, "Mark Done" or "Reopen". A break drops that
        // entry and keeps the others in the same order.
        QTest::newRow("task") << workBlock << false << QStringList{"Mark Done"} + moves + remove;
        QTest::newRow("done") << workBlock << true << QStringList{"Reopen"} + moves + remove;
        QTest::newRow("break") << lunchBlock << false << moves + remove;
    }
    void blockMenuWithSampleData()
    {
        QFETCH(PlanBlock, block);
        QFETCH(bool, done);
        QFETCH(QStringList, items);
        ViewRig rig;
        // A second block stays in the plan, so the checks on first() also show that the moved
        // block keeps its place in the list.
        rig.model->setPlan({block, callBlock});
        rig.model->setTasks(done ? doneTasks({block.title}) : QList<TaskItem>{});
        BlockMenu menu(*rig.model, block);
        QCOMPARE(menu.itemTexts(), items);

        // Both ends shift by the same 15 minutes, so the length is kept: 600 to 660 becomes 585 to
        // 645.
        menu.item(QStringLiteral("Move 15 Minutes Earlier"))->trigger();
        QCOMPARE(rig.model->plan().first().start, block.start - 15);
        QCOMPARE(rig.model->plan().first().end, block.end - 15);
    }

    void blockMenuSignedIn_data()
    {
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("asBreak");
        QTest::addColumn<QStringList>("items");
        const QString edit = QStringLiteral("Edit\u2026");
        // With an account the menu gains "Edit…" and has no "Remove from Plan". A repeating task
        // also loses the two moves, and a repeating break is left with the edit alone.
        QTest::newRow("one-off") << 1 << false
                                 << QStringList{"Mark Done", edit, "Move 15 Minutes Earlier", "Move 15 Minutes Later"};
        QTest::newRow("done") << 2 << false
                              << QStringList{"Reopen", edit, "Move 15 Minutes Earlier", "Move 15 Minutes Later"};
        QTest::newRow("repeating") << 4 << false << QStringList{"Mark Done", edit};
        QTest::newRow("repeating break") << 4 << true << QStringList{edit};
    }
    void blockMenuSignedIn()
    {
        QFETCH(int, task);
        QFETCH(bool, asBreak);
        QFETCH(QStringList, items);
        AccountDay rig;
        rig.signIn();
        // The block can only be found after the sign-in has filled the plan. It is a copy: setting
        // isBreak on it changes what the menu is told, not the block in the model.
        PlanBlock b = rig.planned(task);
        b.isBreak = asBreak;
        BlockMenu menu(*rig.model, b);
        QCOMPARE(menu.itemTexts(), items);
        menu.item(QStringLiteral("Edit\u2026"))->trigger();
        // Choosing the item only sets the model's editing task. It is checked for a value before
        // the id is read from it.
        QVERIFY(rig.model->editing());
        QCOMPARE(rig.model->editing()->id, b.id);
    }

    void removeTakesEveryBlockWithTheId()
    {
        ViewRig rig;
        // Same id, other times: 800 to 820 beside 600 to 660. The menu is made for the first of
        // the two, yet its removal has to take both, because it goes by id and not by position or
        // time.
        PlanBlock again = workBlock;
        again.start = 800;
        again.end = 820;
        rig.model->setPlan({workBlock, callBlock, again});
        BlockMenu menu(*rig.model, workBlock);
        // Two blocks go but the signal comes once, so views rebuild once and do not see a plan
        // with only one of the pair removed.
        QSignalSpy plan(rig.model.get(), &Model::planChanged);
        menu.item(QStringLiteral("Remove from Plan"))->trigger();
        QCOMPARE(rig.model->plan(), QList<PlanBlock>{callBlock});
        QCOMPARE(plan.count(), 1);
        // A block that is gone already removes nothing.
        BlockMenu late(*rig.model, workBlock);
        // The menu can be made for a block the plan no longer holds, and still offers the item.
        // Triggering it has to leave the remaining block alone.
        late.item(QStringLiteral("Remove from Plan"))->trigger();
        QCOMPARE(rig.model->plan(), QList<PlanBlock>{callBlock});
    }

    // Day strip.

    void mergedActual_data()
    {
        const TrackedApp a{0, QStringLiteral("A"), QStringLiteral("a"), {}, 1, 1};
        const TrackedApp b{1, QStringLiteral("B"), QStringLiteral("b"), {}, 2, 2};
        QTest::addColumn<QList<ActualBlock>>("actual");
        QTest::addColumn<QList<ActualBlock>>("merged");
        QTest::addColumn<double>("total");
        const ActualBlock first{uuid(1), 600, 630, a};
        // The gap from 630 to 632 is 2 minutes and is closed, giving one bar from 600 to 650 that
        // keeps the first block's id and app. The total leaves the gap out: 30 + 18 = 48, not 50.
        QTest::newRow("gap of 2 joins") << QList<ActualBlock>{first, {uuid(2), 632, 650, b}}
                                        << QList<ActualBlock>{{uuid(1), 600, 650, a}} << 48.0;
        // At 3 minutes the gap is kept and both blocks come back unchanged; the total is 30 + 17 =
        // 47. The limit for joining therefore lies between 2 and 3.
        QTest::newRow("gap of 3 stays") << QList<ActualBlock>{first, {uuid(2), 633, 650, b}}
                                        << QList<ActualBlock>{first, {uuid(2), 633, 650, b}} << 47.0;
        // The second block lies inside the first, so the bar does not grow, and its end must not
        // be pulled back to 620. The total adds the blocks' lengths one by one, 30 + 10 = 40, so
        // shared minutes count twice there.
        QTest::newRow("overlap") << QList<ActualBlock>{first, {uuid(2), 610, 620, b}} << QList<ActualBlock>{first} << 40.0;
        // The bar is stretched to the later end, 640. The total is again the plain sum, 30 + 20 =
        // 50, although the bar is only 40 minutes long.
        QTest::newRow("overlap beyond") << QList<ActualBlock>{first, {uuid(2), 620, 640, b}}
                                        << QList<ActualBlock>{{uuid(1), 600, 640, a}} << 50.0;
        // A block without an app is time away. It makes no bar, adds nothing to the total, and
        // does not lengthen the neighbour it touches.
        QTest::newRow("away dropped") << QList<ActualBlock>{{uuid(9), 500, 600, std::nullopt}, first, {uuid(8), 630, 700, std::nullopt}}
                                      << QList<ActualBlock>{first} << 30.0;
        // Time away does not split the bar by itself. Only the distance between the two used
        // blocks matters, 630 to 632, so they join as in the first row; the total is 30 + 8 = 38.
        QTest::newRow("across away") << QList<ActualBlock>{first, {uuid(8), 630, 631, std::nullopt}, {uuid(2), 632, 640, b}}
                                     << QList<ActualBlock>{{uuid(1), 600, 640, a}} << 38.0;
        QTest::newRow("nothing") << QList<ActualBlock>{} << QList<ActualBlock>{} << 0.0;
    }
    void mergedActual()
    {
        QFETCH(QList<ActualBlock>, actual);
        QFETCH(QList<ActualBlock>, merged);
        QFETCH(double, total);
        // The namespace is spelled out because this method has the same name as the free function
        // and would hide it inside the class. usageSentence() and hourLabels() below need the
        // same.
        QCOMPARE(Plenwick::mergedActual(actual), merged);
        QCOMPARE(totalUsed(actual), total);
    }

    void usageSentence_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("during");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("nothing") << 0.0 << 0.0 << "No computer time counted yet today.";
        // Less than a full minute reads as nothing, so the sentence does not speak of "0m".
        QTest::newRow("59 s") << 59 / 60.0 << 59 / 60.0 << "No computer time counted yet today.";
        QTest::newRow("1 min outside") << 1.0 << 0.0 << "You've used this computer for 1m. None of it was during a planned task.";
        // The same limit holds for the planned part on its own: 59 seconds inside a task become
        // "None of it", while the total of 2 minutes is still given.
        QTest::newRow("59 s inside") << 2.0 << 59 / 60.0 << "You've used this computer for 2m. None of it was during a planned task.";
        QTest::newRow("sample") << 260.0 << 245.0 << "You've used this computer for 4h 20m. 4h 5m of it was during a planned task.";
    }
    void usageSentence()
    {
        QFETCH(double, total);
        QFETCH(double, during);
        QFETCH(QString, sentence);
        QCOMPARE(Plenwick::usageSentence(total, during), sentence);
    }

    void plannedUseCountsEachMinuteOnce_data()
    {
        QTest::addColumn<QList<PlanBlock>>("plan");
        QTest::addColumn<QString>("sentence");
        const QString once = QStringLiteral("You've used this computer for 1h. 1h of it was during a planned task.");
        // The use runs from 600 to 660. Added up block by block, A would give 60 minutes and B
        // another 30, more than the hour there is; counted once, it stays at 1h.
        QTest::newRow("overlapping blocks")
            << QList<PlanBlock>{block(1, "A", 600, 660), block(2, "B", 630, 690)} << once;
        QTest::newRow("one inside another")
            << QList<PlanBlock>{block(1, "A", 540, 720), block(2, "B", 610, 620)} << once;
        QTest::newRow("touching") << QList<PlanBlock>{block(1, "A", 600, 630), block(2, "B", 630, 660)} << once;
        // A break neither adds nor takes away. It covers the full hour, but only the half hour of
        // A from 600 to 630 counts as planned.
        QTest::newRow("a break over it")
            << QList<PlanBlock>{block(1, "A", 600, 630), block(2, "Lunch", 600, 660, {}, true)}
            << QStringLiteral("You've used this computer for 1h. 30m of it was during a planned task.");
        // A covers 600 to 610. B reaches past the use and is cut at 660, which leaves 650 to 660.
        // Together that is 20 minutes, not the 60 that the two blocks last.
        QTest::newRow("apart") << QList<PlanBlock>{block(1, "A", 600, 610), block(2, "B", 650, 700)}
                               << QStringLiteral("You've used this computer for 1h. 20m of it was during a planned task.");
    }
    void plannedUseCountsEachMinuteOnce()
    {
        QFETCH(QList<PlanBlock>, plan);
        QFETCH(QString, sentence);
        // Signed in, so that use is the tracker's: 10:00 to 11:00 of one application.
        SeededAccount rig(false);
        rig.signIn();
        Tracking::UsageStore store;
        store.apps = {{QStringLiteral("org.example.Editor"), QStringLiteral("Editor")}};
        // The instants are made in UTC on the day the rig lives in. The expected sentences hold
        // only if the model places them at 10:00 and 11:00, minutes 600 and 660 of that day.
        const auto at = [](int h, int m) {
            return Tracking::Instant::fromDateTime(QDateTime(QDate(2026, 12, 21), QTime(h, m), QTimeZone::utc()));
        };
        // The span names its app by the same id that store.apps lists, which ties the recorded
        // time to an application.
        store.spans = QList<Tracking::Span>{{QStringLiteral("org.example.Editor"), at(10, 0), at(11, 0)}};
        rig.tracker->setSnapshot(store);
        // Replaces the plan that came with the account, and comes after the sign-in so that the
        // load cannot put the old one back over it.
        rig.model->setPlan(plan);
        DayStrip strip(*rig.model, 92);
        QCOMPARE(strip.sentence(), sentence);
    }

    void hourLabels_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<double>("firstCentre");
        QTest::addColumn<double>("lastCentre");
        const auto hours = [](int from, int to, int step) {
            QStringList list;
            for (int h = from; h <= to; h += step)
                list << QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
            return list;
        };
        // The lanes run from 92 to 632, a pixel a minute. The first label would be centred on 92
        // and the last on 632, but both are held 16 px inside: 108 and 616.
        QTest::newRow("default day") << 540.0 << 1080.0 << 632.0 << hours(9, 18, 1) << 108.0 << 616.0;
        QTest::newRow("from six, hourly") << 360.0 << 1080.0 << 812.0 << hours(6, 18, 1) << 108.0 << 796.0;
        // 840 minutes over 840 pixels leave 60 px an hour, as much as in the rows above, yet only
        // every second hour is shown. Room alone does not decide; the number of hours does as
        // well.
        QTest::newRow("fourteen hours, every second") << 360.0 << 1200.0 << 932.0 << hours(6, 20, 2) << 108.0 << 916.0;
        // 45 px an hour: the first and last, held 16 px inside, would touch 07:00 and 17:00.
        QTest::newRow("from six, ends held in")
            << 360.0 << 1080.0 << 632.0 << (QStringList{"06:00"} + hours(8, 16, 1) + QStringList{"18:00"}) << 108.0
            << 616.0;
        // 30 px an hour, narrower than a label: every second one, and the last.
        QTest::newRow("from six, narrow")
            << 360.0 << 1080.0 << 450.0 << (hours(6, 16, 2) + QStringList{"18:00"}) << 108.0 << 434.0;
        // Only 8 px remain beside the gutter of 92, too few to hold a label 16 px in from both
        // sides. One label is left, so the first and the last centre are the same one at 108.
        QTest::newRow("narrower than gutter and 32") << 540.0 << 1080.0 << 100.0 << QStringList{"09:00"} << 108.0 << 108.0;
    }
    void hourLabels()
    {
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(double, width);
        QFETCH(QStringList, texts);
        QFETCH(double, firstCentre);
        QFETCH(double, lastCentre);
        // A fixed width stands in for measured text, so the expected labels do not depend on the
        // fonts of the machine.
        constexpr double labelWidth = 33;
        const StripScale scale{first, last, 92, width};
        const QList<HourLabel> labels = Plenwick::hourLabels(scale, labelWidth);
        QStringList shown;
        for (const HourLabel &l : labels)
            shown << l.text;
        // Comes before first() and last() are read: every row of the table expects at least one
        // label, so a list that passes here is not empty.
        QCOMPARE(shown, texts);
        QCOMPARE(labels.first().centre, firstCentre);
        QCOMPARE(labels.last().centre, lastCentre);
        for (qsizetype i = 1; i < labels.size(); ++i) {
            // No two labels touch, and each one between the ends stands at its hour.
            QVERIFY2(labels.at(i).centre - labels.at(i - 1).centre >= labelWidth + labelGap, qPrintable(labels.at(i).text));
            // The last label is left out because it may have been pushed inwards from its hour.
            // The first is left out too, since the loop starts at 1 and only uses it as a
            // neighbour.
            if (i + 1 < labels.size())
                QCOMPARE(labels.at(i).centre, scale.x(labels.at(i).minute));
        }
    }

    void titleSpans_data()
    {
        using Span = QPair<double, double>;
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<QList<Span>>("above");
        QTest::addColumn<std::optional<Span>>("span");
        // The result is measured from the bar's own left edge, not from the strip's. A bar from
        // 100 to 300 with nothing over it gives 0 to 200.
        QTest::newRow("nothing above") << 0.0 << 200.0 << QList<Span>{} << std::optional<Span>(Span(0, 200));
        QTest::newRow("bars elsewhere") << 100.0 << 300.0 << QList<Span>{{0, 100}, {300, 400}}
                                        << std::optional<Span>(Span(0, 200));
        // The cover begins at 220, which is 120 px into the bar, and runs on past its right edge.
        // What lies beyond the bar is ignored.
        QTest::newRow("right part covered") << 100.0 << 300.0 << QList<Span>{{220, 400}} << std::optional<Span>(Span(0, 120));
        QTest::newRow("left part covered") << 100.0 << 300.0 << QList<Span>{{50, 150}} << std::optional<Span>(Span(50, 200));
        // The first free piece, 0 to 50, is too short for a title, so the search goes on behind
        // the cover and finds 100 to 300.
        QTest::newRow("a short gap before a cover")
            << 0.0 << 300.0 << QList<Span>{{50, 100}} << std::optional<Span>(Span(100, 300));
        // The covers come unsorted and overlap; together they hide 100 to 300. Two free pieces of
        // 100 px are left, 0 to 100 and 300 to 400, and the first one is taken.
        QTest::newRow("covers that overlap") << 0.0 << 400.0 << QList<Span>{{150, 300}, {100, 200}}
                                             << std::optional<Span>(Span(0, 100)) ;
        // The free piece is exactly 90 px wide. It has to be wider than the minimum, so the bar
        // goes without a title.
        QTest::newRow("90 is not enough") << 0.0 << 200.0 << QList<Span>{{90, 200}} << std::optional<Span>();
        QTest::newRow("wholly covered") << 100.0 << 200.0 << QList<Span>{{80, 260}} << std::optional<Span>();
    }
    void titleSpans()
    {
        using Span = QPair<double, double>;
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(QList<Span>, above);
        QFETCH(std::optional<Span>, span);
        QCOMPARE(titleSpan(left, right, above, StripLanes::minimumTitle), span);
    }

    void overlappingBarTitles()
    {
        ViewRig rig;
        DayStrip strip(*rig.model, 92);
        // Two pixels a minute over 09:00 to 18:00.
        strip.resize(92 + 1080 + 40, strip.sizeHint().height());
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // An hour from 15:30 over "Design review call" (16:00 to 17:00), drawn above it.
        rig.model->changePlan([](QList<PlanBlock> &plan) { plan.append(block(60, QStringLiteral("Write notes"), 930, 990)); });
        // Read after the new block was added, so its bar is in the list. The pointers are used
        // again after the second change of the plan, which holds because a block that stays in the
        // plan keeps its bar.
        const QList<QAbstractButton *> bars = strip.lanes()->plannedBars();
        const auto bar = [&](const QString &title) {
            // The accessible name is the title, a comma and the times. Including the comma keeps a
            // title from matching a longer one that begins with the same words.
            for (QAbstractButton *b : bars)
                if (b->accessibleName().startsWith(title + QLatin1Char(',')))
                    return b;
            qFatal("no bar %s", qPrintable(title));
        };
        QAbstractButton *notes = bar(QStringLiteral("Write notes"));
        // At two pixels a minute, the design call's 960 to 1020 is hidden up to 990. The 30
        // minutes that are left give at most 60 px, short of the 90 a title needs.
        QAbstractButton *design = bar(QStringLiteral("Design review call"));
        QCOMPARE(strip.lanes()->titleSpanOf(notes), (std::optional<QPair<double, double>>({0, double(notes->width())})));
        // Only its last half hour is uncovered: too little for a title.
        QCOMPARE(strip.lanes()->titleSpanOf(design), std::nullopt);
        // "Review pull requests" (14:00 to 15:30) meets the new block's left edge, and keeps its title.
        QAbstractButton *review = bar(QStringLiteral("Review pull requests"));
        QVERIFY(review->geometry().right() < notes->geometry().left());
        QCOMPARE(strip.lanes()->titleSpanOf(review), (std::optional<QPair<double, double>>({0, double(review->width())})));

        // Moved to 17:00, the new block covers the design call no more.
        rig.model->changePlan([](QList<PlanBlock> &plan) {
            // The new block was appended, so it is the last in the plan whatever its time. At 1020
            // it starts just where the design call ends, and meeting at an edge does not count as
            // covering.
            plan.last().start = 1020;
            plan.last().end = 1080;
        });
        QCOMPARE(strip.lanes()->titleSpanOf(design), (std::optional<QPair<double, double>>({0, double(design->width())})));
    }

    void barWidths()
    {
        // 108 px for 540 minutes are 0.2 px a minute. Five planned minutes would be a single pixel
        // and are raised to 6; one minute of use is raised to 3, so that short blocks can still be
        // seen and clicked.
        const StripScale narrow{540, 1080, 92, 200};
        QCOMPARE(narrow.plannedWidth(600, 605), 6.0);
        QCOMPARE(narrow.useWidth(600, 601), 3.0);
        const StripScale wide{540, 1080, 92, 632}; // a pixel a minute
        // An hour is 60 px here. A planned bar gives up 2 px and a bar of use 1 px, which leaves a
        // thin gap between blocks that follow each other directly.
        QCOMPARE(wide.plannedWidth(600, 660), 58.0);
        QCOMPARE(wide.useWidth(600, 660), 59.0);
    }

    void stripOfTheSampleDay()
    {
        ViewRig rig;
        DayStrip strip(*rig.model, 92);
        strip.resize(720, strip.sizeHint().height());
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        strip.setNow(860);
        StripLanes *lanes = strip.lanes();
        // This is a copy of the scale for the axis from 9:00 to 18:00. It does not follow when the
        // axis widens further down, so the last check asks the lanes for a new one.
        const StripScale scale = lanes->scale();
        QCOMPARE(scale.first, 540.0);
        QCOMPARE(scale.last, 1080.0);

        const QList<QAbstractButton *> bars = lanes->plannedBars();
        QCOMPARE(bars.size(), 7);
        QCOMPARE(bars.at(1)->accessibleName(), QStringLiteral("Team call, 10:30 to 11:00"));
        QVERIFY(bars.at(1)->toolTip().contains(QStringLiteral("Team call, 10:30 to 11:00")));
        // Bars are widgets and sit on whole pixels, so x and width are rounded. The bars of use
        // below are plain rectangles and keep their fractions.
        QCOMPARE(bars.at(1)->x(), qRound(scale.x(630)));
        QCOMPARE(bars.at(1)->width(), qRound(scale.plannedWidth(630, 660)));

        const QList<QRectF> use = lanes->useBars();
        // The recorded use merges into two bars. The first starts at 545, which is 09:05, and the
        // second ends at 14:20, the minute of the sample clock.
        QCOMPARE(use.size(), 2);
        QCOMPARE(use.at(0).left(), scale.x(545));
        // The rectangles are measured from the top of the lanes, while useTipAt() takes a point in
        // the widget, so StripLanes::above has to be added to y.
        QCOMPARE(lanes->useTipAt(use.at(0).center() + QPointF(0, StripLanes::above)),
                 QStringLiteral("Computer in use, 09:05 to 12:50"));
        QCOMPARE(lanes->useTipAt(use.at(1).center() + QPointF(0, StripLanes::above)),
                 QStringLiteral("Computer in use, 13:45 to 14:20"));
        QVERIFY(lanes->useTipAt(QPointF(scale.x(1000), StripLanes::above + 50)).isEmpty());
        QCOMPARE(lanes->nowX(), scale.x(860));

        // A click on a bar asks to open its block.
        QSignalSpy open(&strip, &DayStrip::open);
        QTest::mouseClick(bars.at(1), Qt::LeftButton);
        QCOMPARE(open.count(), 1);
        // The signal carries the id of the block, not its index, so it stays right if the plan
        // changes before it is handled.
        QCOMPARE(open.first().first().toUuid(), rig.model->plan().at(1).id);

        // An early block widens the axis; the bars follow.
        rig.model->changePlan([](QList<PlanBlock> &plan) { plan.append(block(50, QStringLiteral("Run"), 390, 420)); });
        // The block starts at 390, which is 06:30, and the axis goes down to the full hour before
        // it, 360.
        QCOMPARE(lanes->scale().first, 360.0);
        QCOMPARE(lanes->plannedBars().size(), 8);
        // The same widget still stands at index 1 although the new block is earlier in the day:
        // the bars follow the order of the plan, where the new block was appended. Only its x
        // changes, by the wider scale.
        QCOMPARE(lanes->plannedBars().at(1), bars.at(1));
        QCOMPARE(bars.at(1)->x(), qRound(lanes->scale().x(630)));
    }

    void barTitleOnlyAboveNinety()
    {
        ViewRig rig;
        DayStrip strip(*rig.model, 92);
        // 630 px of lanes for 540 minutes: a 77-minute block is 88 px, a 80-minute one 91.
        strip.resize(92 + 630 + 40, strip.sizeHint().height());
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // Finds out whether the title is painted by comparing two pictures of the bar that differ
        // in nothing but the title. If they are equal, no title was drawn. The block keeps its id,
        // so the bar found first is still the one shown after the second setPlan().
        const auto titleShows = [&](double minutes) {
            rig.model->setPlan({block(1, QStringLiteral("Long enough title"), 600, 600 + minutes)});
            QAbstractButton *bar = strip.lanes()->plannedBars().first();
            const QImage with = bar->grab().toImage();
            rig.model->setPlan({block(1, QStringLiteral("Another title here"), 600, 600 + minutes)});
            return bar->grab().toImage() != with;
        };
        // The lanes give 630 / 540 = 1.167 px a minute, and a planned bar loses 2 px. So 77
        // minutes make 89.8 - 2, about 88, and 80 minutes make 93.3 - 2, about 91, one on either
        // side of 90.
        QVERIFY(!titleShows(77));
        QVERIFY(titleShows(80));
    }

    void emptyStrip()
    {
        SeededAccount rig(false);
        rig.signIn();
        DayStrip strip(*rig.model, 92);
        QCOMPARE(strip.sentence(), QStringLiteral("No computer time counted yet today."));
        QVERIFY(strip.lanes()->plannedBars().isEmpty());
        QVERIFY(strip.lanes()->useBars().isEmpty());
        // With no blocks and no use to measure, the axis falls back to 9:00 to 18:00 and does not
        // shrink to an empty range, which would leave nothing to divide the width by.
        QCOMPARE(strip.lanes()->scale().first, 540.0);
        QCOMPARE(strip.lanes()->scale().last, 1080.0);
    }

    // Day view.

    void wideAbove860_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("860") << 860 << false;
        QTest::newRow("861") << 861 << true;
    }
    void wideAbove860()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        DayOn<ViewRig> rig;
        DayView &view = rig.show(QSize(width, 900));
        // Created without a parent. setCards() places it inside a container of the view, as the
        // checks on parentWidget() below show, and a Qt parent deletes its children, so the test
        // does not delete it.
        auto *cards = new QWidget;
        cards->setMinimumHeight(40);
        view.setCards(cards);
        // Layout work waits in the event queue, so the geometry below is only right once the
        // events have been handled.
        QCoreApplication::processEvents();
        QCOMPARE(view.page()->width(), width);
        QCOMPARE(view.isWide(), wide);
        QWidget *tasks = view.tasksCard();
        if (wide) {
            QCOMPARE(cards->width(), 320);
            QCOMPARE(cards->y(), 0);
            // QRect::right() is the last pixel inside the card, one less than its edge. Adding 1
            // gives the edge, and 18 is the gap to the cards; bottom() is treated the same way in
            // the narrow case.
            QCOMPARE(tasks->geometry().right() + 18 + 1, cards->parentWidget()->x());
        } else {
            QCOMPARE(cards->parentWidget()->width(), tasks->width());
            QCOMPARE(cards->parentWidget()->y(), tasks->geometry().bottom() + 1 + 18);
        }
        // Narrower again puts them back below.
        view.resize(700, 900);
        QCoreApplication::processEvents();
        QVERIFY(!view.isWide());
    }

    void columnIsCentredAndCapped()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show(QSize(1700, 900));
        QCoreApplication::processEvents();
        QWidget *column = view.findChild<QWidget *>(QStringLiteral("dayColumn"));
        QCOMPARE(column->width(), 1240);
        // The viewport is measured rather than the page, because a vertical scroll bar may take
        // some of the width and the column is centred in what remains.
        const int viewport = static_cast<QScrollArea *>(view.page())->viewport()->width();
        // Compares the left margin with the right one. When the width left over is odd, they
        // cannot be equal, hence the one pixel allowed.
        QVERIFY(qAbs(column->x() - (viewport - 1240 - column->x())) <= 1);
    }

    void sampleList()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        QCOMPARE(texts(view.planRows()), QStringList({"Draft the proposal", "Team call", "Build the sync screen", "Lunch",
                                                       "Review pull requests", "Design review call", "Plan tomorrow"}));
        QCOMPARE(titles(view.unplacedRows()), QStringList{QStringLiteral("Send proposal to client")});
        // The count is of tasks, not of rows: the plan shows seven blocks, the break among them,
        // while the model holds six tasks. Adding two below makes it eight, although only one of
        // them appears as a new row.
        QCOMPARE(view.countText(), QStringLiteral("3 of 6 done"));
        QVERIFY(!view.showsEmptyText());

        // A task with a planned block's title is placed, whatever its id.
        rig.model->addTask(QStringLiteral("Team call"), {});
        rig.model->addTask(QStringLiteral("Team Call"), {});
        // Titles are compared with their case. "Team call" counts as placed because a block has
        // that title, while "Team Call" does not match and is listed without a time.
        QCOMPARE(titles(view.unplacedRows()), QStringList({"Send proposal to client", "Team Call"}));
        QCOMPARE(view.countText(), QStringLiteral("3 of 8 done"));

        // Equal starts keep the plan's order.
        rig.model->setPlan({block(1, "Second", 600, 630), block(2, "First", 600, 660), block(3, "Early", 500, 560)});
        QCOMPARE(texts(view.planRows()), QStringList({"Early", "Second", "First"}));
        // The same two blocks in the other order, to show that neither their ids nor their titles
        // settle the tie.
        rig.model->setPlan({block(2, "First", 600, 660), block(1, "Second", 600, 630)});
        QCOMPARE(texts(view.planRows()), QStringList({"First", "Second"}));

        // Tasks but no plan: every task without a set time, no empty text.
        rig.model->setPlan({});
        QVERIFY(view.planRows().isEmpty());
        // Without blocks no task is placed any more, so all eight are listed, the finished ones
        // too.
        QCOMPARE(view.unplacedRows().size(), 8);
        QVERIFY(view.showsNoSetTime());
        QVERIFY(!view.showsEmptyText());
        // The empty text needs both lists to be empty. The count then disappears altogether
        // instead of reading "0 of 0 done".
        rig.model->setTasks({});
        QVERIFY(view.showsEmptyText());
        QVERIFY(!view.showsNoSetTime());
        QVERIFY(view.countText().isEmpty());
    }

    void signedInList()
    {
        AccountDay rig;
        rig.signIn();
        DayView &view = rig.show();
        QCOMPARE(texts(view.planRows()), QStringList({"Write the report", "Stand-up", "Call the bank"}));
        // The one task without a block. The repeating task counts among the four, like the others,
        // once it is planned for the day.
        QCOMPARE(titles(view.unplacedRows()), QStringList{QStringLiteral("Water the plants")});
        QCOMPARE(view.countText(), QStringLiteral("1 of 4 done"));
    }

    void header_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("sample") << false;
        QTest::newRow("signed in, before the first load") << true;
    }
    void header()
    {
        QFETCH(bool, signedIn);
        DayOn<SeededAccount> rig;
        DayView &view = rig.show();
        if (signedIn) {
            // The reply has to be held before the sign-in starts, or the load could be over before
            // the header is looked at in its waiting state.
            rig.holdNext();
            rig.store().signIn(rig.email, rig.password);
            // Signing in goes through the event loop, so the check is repeated until the account
            // is there. The view must still be waiting at that moment, because its first load has
            // not arrived.
            QTRY_VERIFY(rig.store().email());
            QVERIFY(view.isWaiting());
        }
        ScreenHeader *header = view.header();
        QCOMPARE(header->title(), QStringLiteral("Monday, 21 December"));
        QCOMPARE(header->subtitle(), signedIn ? QStringLiteral("Your account") : QStringLiteral("Sample data"));
        QStringList items;
        QStringList help;
        for (const QAction *a : header->actions()) {
            items << a->text();
            help << a->toolTip();
        }
        if (signedIn) {
            QCOMPARE(items, QStringList({"Search", "Refresh", "Add Task", "Details"}));
            QCOMPARE(help, QStringList({"Search and commands (Ctrl+K)", "Load the latest from your account",
                                        "Add a task (Ctrl+N)", "Show or hide details"}));
            rig.releaseHeld();
            QTRY_VERIFY(!view.isWaiting());
            // Refresh starts a load.
            rig.server.clearLog();
            // Index 1 is "Refresh" by the list compared above. Sample data has no such action,
            // there being nothing to load. The log was cleared first, so a request found in it
            // comes from this press and not from the first load.
            header->actions().at(1)->trigger();
            QTRY_VERIFY(!rig.server.log(StandIn::match("GET", QStringLiteral("/rest/v1/habits"))).isEmpty());
        } else {
            QCOMPARE(items, QStringList({"Search", "Add Task", "Details"}));
            QVERIFY(!view.isWaiting());
        }
    }

    void toolbarActions()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        Model &m = *rig.model;
        // Looks the action up by its text at each use, and ends the run if it is missing, so
        // callers may use the result without a check.
        const auto action = [&](const QString &text) {
            for (QAction *a : view.header()->actions()) {
                if (a->text() == text)
                    return a;
            }
            qFatal("no action");
        };
        action(QStringLiteral("Search"))->trigger();
        QVERIFY(m.searching());

        // "Add Task" forgets a day chosen earlier before it asks for the sheet.
        m.setAddingDate(QStringLiteral("2026-12-24"));
        // Both signals write into one list, which records their order. The day has to be cleared
        // first; otherwise whoever opens the sheet on addingChanged would still read the 24th.
        QStringList order;
        connect(&m, &Model::addingDateChanged, this, [&] { order << QStringLiteral("day"); });
        connect(&m, &Model::addingChanged, this, [&] { order << QStringLiteral("adding"); });
        action(QStringLiteral("Add Task"))->trigger();
        QCOMPARE(order, QStringList({"day", "adding"}));
        QVERIFY(!m.addingDate());
        QVERIFY(m.adding());

        // "Details" shows and hides the pane; the selection stays.
        QVERIFY(view.inspectorPane()->isHidden());
        action(QStringLiteral("Details"))->trigger();
        QVERIFY(!view.inspectorPane()->isHidden());
        QCOMPARE(view.inspectorPane()->width(), 280);
        view.select(m.plan().at(1).id);
        action(QStringLiteral("Details"))->trigger();
        QVERIFY(view.inspectorPane()->isHidden());
        // Hiding the pane is no deselection: the block chosen while it was open is still the
        // selected one, so the pane can come back to it.
        QCOMPARE(view.selected(), std::optional<QUuid>(m.plan().at(1).id));
    }

    void idleTickMakesNoWidget()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        // One tick before the first picture, so that anything made by the very first one is not
        // mistaken for something an idle tick makes.
        view.tick();
        const std::set<QObject *> before = everyObject(&view);
        const QList<PlanRow *> rows = view.planRows();
        for (int i = 0; i < 5; ++i) {
            rig.fakes.clock.setNow(rig.fakes.clock.now().addSecs(1));
            view.tick();
        }
        // Addresses are compared, so a widget that was deleted and made again would normally show
        // up here, even with the same text. The next line checks the rows once more, in their
        // order.
        QCOMPARE(everyObject(&view), before);
        QCOMPARE(view.planRows(), rows);
    }

    // The closed pane follows no change of the model; opened, it shows what a pane made now
    // shows.
    void closedInspectorCatchesUpWhenOpened()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        QVERIFY(view.inspectorPane()->isHidden());
        const QStringList before = appTexts(view.inspector()->appRows());
        // Two kinds of change at once, the live use and the plan, while the pane is closed. The
        // list read after them is still the old one, which shows that a closed pane does no work
        // for them.
        rig.model->setLive(rig.model->live() + 45);
        BlockMenu(*rig.model, rig.model->plan().at(5)).item(QStringLiteral("Remove from Plan"))->trigger();
        QCOMPARE(appTexts(view.inspector()->appRows()), before);

        view.setDetails(true);
        // A pane made from the model as it is now gives the expected list, so the test does not
        // have to spell it out.
        const DayInspector fresh(*rig.model, rig.fakes.desktopEntries);
        // Without this check the next one would prove little: if the changes had not affected the
        // list, a pane that never caught up would pass as well.
        QVERIFY(appTexts(view.inspector()->appRows()) != before);
        QCOMPARE(appTexts(view.inspector()->appRows()), appTexts(fresh.appRows()));
        view.select(rig.model->plan().at(1).id);
        QCOMPARE(view.inspector()->titleText(), rig.model->plan().at(1).title);
    }

    // The page's clock is the tracker's tick: each one hands the minute of its moment on.
    void tickOfTheTrackerMovesThePage()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        const double before = view.now();
        rig.fakes.clock.setNow(rig.fakes.clock.now().addSecs(90));
        // Only the tracker is ticked; the view is not told directly. The new minute must reach the
        // page through the tracker and from there the bar and the strip, or the three values below
        // would differ.
        rig.tracker->tick();
        QCOMPARE(view.now(), rig.model->nowMinute(rig.fakes.clock.now()));
        QCOMPARE(view.nowBar()->now(), view.now());
        QCOMPARE(view.strip()->now(), view.now());
        QVERIFY(view.now() > before);
    }

    // The clock and the recorded use move parts of the page by fractions of a pixel; what is
    // drawn again for them is always what a painting of the whole page shows.
    void partRepaintsLeaveNothingStale()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        // Checked before anything has moved, so that a difference found later comes from the part
        // repaints and not from the first painting.
        QVERIFY(drawnAsAWhole(&view));
        for (int step = 0; step < 40; ++step) {
            // Seconds, then a jump of a few minutes now and then; the use grows with the sample clock.
            rig.fakes.clock.setNow(rig.fakes.clock.now().addSecs(step % 10 == 9 ? 150 : 7));
            // The model goes first, so the view's tick already draws the use that belongs to the
            // new moment.
            rig.model->tick(rig.fakes.clock.now());
            view.tick();
            // Compared after each jump, at steps 9, 19, 29 and 39. Anything left behind by the
            // nine small steps before it would still be on the page and show up.
            if (step % 10 == 9)
                QVERIFY(drawnAsAWhole(&view));
        }
    }

    void clockMovesEveryCard()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        QCOMPARE(view.now(), 860.0);
        PlanRow *review = rowTitled(view, QStringLiteral("Review pull requests"));
        hover(review, true);
        rig.fakes.clock.setNow(rig.fakes.clock.now().addSecs(71 * 60)); // 15:31
        view.tick();
        // 14:20 plus 71 minutes is 931, one minute after the review's end at 930. The bar now
        // looks ahead to the next block, and the row turns to "Not ticked".
        QCOMPARE(view.now(), 931.0);
        QCOMPARE(view.nowBar()->headline(), QStringLiteral("Next: Design review call"));
        QCOMPARE(review->statusText(), QStringLiteral("Not ticked"));
        // The row found before the tick is still in use and still knows that the pointer is over
        // it. With the current tint gone, the weaker hover tint of 0.06 comes through.
        QVERIFY(review->isOver());
        QCOMPARE(review->tint(), 0.06);
        QCOMPARE(view.strip()->lanes()->nowX(), view.strip()->lanes()->scale().x(931));
    }

    void selectionThatLeftThePlan()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        // A copy, because the block is about to be removed and its title and id are needed after
        // that.
        const PlanBlock team = rig.model->plan().at(1);
        view.select(team.id);
        QVERIFY(rowTitled(view, team.title)->isSelected());
        QVERIFY(!view.inspector()->showsOverview());
        BlockMenu(*rig.model, team).item(QStringLiteral("Remove from Plan"))->trigger();
        // The view keeps the id although no block has it any more. Row, bar and inspector each
        // have to cope with an id that finds nothing: no row is marked, no bar is returned, and
        // the inspector shows the overview.
        QCOMPARE(view.selected(), std::optional<QUuid>(team.id));
        QVERIFY(!rowTitled(view, team.title));
        QVERIFY(!view.strip()->lanes()->barFor(team.id));
        QVERIFY(view.inspector()->showsOverview());
        for (const PlanRow *r : view.planRows())
            QVERIFY(!r->isSelected());
    }

    // Inspector.

    void inspectorOfTheSampleDay()
    {
        ViewRig rig;
        DayInspector inspector(*rig.model, rig.fakes.desktopEntries);
        QVERIFY(inspector.showsOverview());
        QVERIFY(inspector.showsRings());
        // Sorted by time, longest first. The sum, 125 + 75 + 35 + 15 + 10, is 260 minutes.
        QCOMPARE(appTexts(inspector.appRows()),
                 QStringList({"Xcode 2h 5m", "Notes 1h 15m", "FaceTime 35m", "Safari 15m", "Messages 10m"}));
        // An id that no block has is treated like no selection at all.
        inspector.setSelected(uuid(77));
        QVERIFY(inspector.showsOverview());

        const PlanBlock team = rig.model->plan().at(1);
        inspector.setSelected(team.id);
        QVERIFY(!inspector.showsOverview());
        QCOMPARE(inspector.titleText(), QStringLiteral("Team call"));
        QCOMPARE(inspector.timeText(), QStringLiteral("10:30 to 11:00 \u00B7 Meetings"));
        // The day's 35 minutes shrink to 30, since only use within the block's own time, 10:30 to
        // 11:00, is listed.
        QCOMPARE(appTexts(inspector.appRows()), QStringList{QStringLiteral("FaceTime 30m")});
        QVERIFY(inspector.sentence().isEmpty());
        // The call is already ticked in the sample, so the third button offers to reopen it. The
        // labels are read again after the press, since they follow the task's state.
        QCOMPARE(inspector.buttonTexts(), QStringList({"Earlier", "Later", "Reopen"}));

        // Its buttons act on the block and the inspector follows.
        inspector.button(QStringLiteral("Reopen"))->click();
        QCOMPARE(inspector.buttonTexts(), QStringList({"Earlier", "Later", "Mark Done"}));
        inspector.button(QStringLiteral("Later"))->click();
        // The text is built from the moved block, 630 + 15 = 645 or 10:45, with the length kept.
        // The inspector holds on to the block by its id, so a move does not lose it.
        QCOMPARE(inspector.timeText(), QStringLiteral("10:45 to 11:15 \u00B7 Meetings"));
        QCOMPARE(rig.model->plan().at(1).start, 645.0);

        // A break has no tick; a block still to come has no use.
        inspector.setSelected(rig.model->plan().at(3).id);
        // Lunch has no project, so the dot and the name after the times are missing.
        QCOMPARE(inspector.timeText(), QStringLiteral("13:00 to 14:00"));
        QCOMPARE(inspector.buttonTexts(), QStringList({"Earlier", "Later"}));
        inspector.setSelected(rig.model->plan().at(5).id);
        QCOMPARE(inspector.sentence(), QStringLiteral("Not started yet."));
        QVERIFY(inspector.appRows().isEmpty());

        // Removed: the overview again.
        BlockMenu(*rig.model, rig.model->plan().at(5)).item(QStringLiteral("Remove from Plan"))->trigger();
        QVERIFY(inspector.showsOverview());

        // The rings change the sample habits, up to their targets.
        for (int i = 0; i < 7; ++i)
            inspector.rings()->read()->click();
        // Seven presses ask for more than is needed. The value stops at the target of 20, both in
        // the ring's text and in the model.
        QCOMPARE(inspector.rings()->read()->detail(), QStringLiteral("20 of 20"));
        QCOMPARE(rig.model->read(), 20.0);
    }

    // Pressing "Earlier" again and again at one spot: the list of apps changes above no button,
    // so every press lands on "Earlier" and none on "Reopen".
    void inspectorButtonsStayPut()
    {
        ViewRig rig;
        DayInspector inspector(*rig.model, rig.fakes.desktopEntries);
        inspector.resize(280, 640);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        const PlanBlock team = rig.model->plan().at(1);
        inspector.setSelected(team.id);
        QCoreApplication::processEvents();
        QWidget *page = inspector.widget();
        // Positions are taken in the coordinates of the scrolled page, because the buttons may sit
        // in a nested widget and pos() alone is relative to that.
        const auto at = [&](const QString &text) { return inspector.button(text)->mapTo(page, QPoint(0, 0)); };
        const QPoint earlier = at(QStringLiteral("Earlier"));
        const QPoint reopen = at(QStringLiteral("Reopen"));
        // The centre of the button within itself, moved to where the button lies on the page. It
        // is worked out once and not again in the loop: a later press must land on this spot
        // wherever the button has gone.
        const QPoint press = inspector.button(QStringLiteral("Earlier"))->geometry().center() -
                             inspector.button(QStringLiteral("Earlier"))->pos() + earlier;
        // A set keeps each different list once, so its size at the end tells how often the list
        // really took a new form.
        std::set<QStringList> lists{appTexts(inspector.appRows())};
        for (int i = 1; i <= 8; ++i) {
            // Asks what lies under the fixed spot before pressing it. The press goes to that
            // widget and not to the button by name, as it would with a real pointer.
            QCOMPARE(page->childAt(press), static_cast<QWidget *>(inspector.button(QStringLiteral("Earlier"))));
            QTest::mouseClick(page->childAt(press), Qt::LeftButton);
            QTest::qWait(20); // the layouts settle
            // Each press moves the block 15 minutes: from 630 to 615 after the first, and to 510,
            // or 08:30, after the eighth.
            QCOMPARE(rig.model->plan().at(1).start, team.start - 15 * i);
            QCOMPARE(at(QStringLiteral("Earlier")), earlier);
            QCOMPARE(at(QStringLiteral("Reopen")), reopen);
            lists.insert(appTexts(inspector.appRows()));
        }
        // The list did change meanwhile (rows came and went).
        QVERIFY(lists.size() >= 3);
        // The call was ticked at the start. One press on "Reopen" by mistake would have undone
        // that.
        QVERIFY(rig.model->isDone(rig.model->plan().at(1)));
    }

    void inspectorSignedIn()
    {
        AccountDay rig;
        rig.signIn();
        // Write the report (09:00-10:30) has passed, the stand-up (12:00) too; a block running now.
        rig.model->changePlan([](QList<PlanBlock> &plan) { plan.append(block(60, QStringLiteral("Now"), 850, 900)); });
        DayInspector inspector(*rig.model, rig.fakes.desktopEntries);
        QVERIFY(inspector.showsOverview());
        // An account with no recorded use has no rings and no apps in the overview, unlike the
        // sample day.
        QVERIFY(!inspector.showsRings());
        QVERIFY(inspector.appRows().isEmpty());

        inspector.setSelected(QUuid(SeededAccount::id(1)));
        // A block that has begun but has no use in it says that the user was away. The same goes
        // for the one from 850 to 900, which is still running at 860; "Not started yet." is kept
        // for blocks still to come.
        QCOMPARE(inspector.sentence(), QStringLiteral("You were away from your computer."));
        QCOMPARE(inspector.buttonTexts(), QStringList({"Earlier", "Later", "Mark Done", "Edit Task"}));
        inspector.setSelected(uuid(60));
        QCOMPARE(inspector.sentence(), QStringLiteral("You were away from your computer."));
        inspector.setSelected(QUuid(SeededAccount::id(2)));
        QCOMPARE(inspector.sentence(), QStringLiteral("Not started yet."));
        // The tick does not depend on the time: this block lies ahead and is done already, so it
        // offers "Reopen".
        QCOMPARE(inspector.buttonTexts(), QStringList({"Earlier", "Later", "Reopen", "Edit Task"}));
        inspector.setSelected(QUuid(SeededAccount::id(4)));
        // A repeating task cannot be moved from here either, in line with its menu. Ticking and
        // editing remain.
        QCOMPARE(inspector.buttonTexts(), QStringList({"Mark Done", "Edit Task"}));
        inspector.button(QStringLiteral("Edit Task"))->click();
        QVERIFY(rig.model->editing());
        QCOMPARE(rig.model->editing()->title, QStringLiteral("Stand-up"));
    }

    // Interaction.

    void clicksAndMenus()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show(QSize(1200, 900));
        PlanRow *team = rowTitled(view, QStringLiteral("Team call"));
        QVERIFY(team);
        QTest::mouseClick(team, Qt::LeftButton, {}, QPoint(team->width() / 2, team->height() / 2));
        // The pane was closed until now. Clicking a row does two things: it selects the block and
        // opens the details.
        QVERIFY(!view.inspectorPane()->isHidden());
        QCOMPARE(view.selected(), std::optional<QUuid>(team->block().id));
        QCOMPARE(team->tint(), 0.16);
        QCOMPARE(appTexts(view.inspector()->appRows()), QStringList{QStringLiteral("FaceTime 30m")});
        QAbstractButton *bar = view.strip()->lanes()->barFor(team->block().id);
        // A picture of the bar while selected. It must differ from the bar after the selection is
        // cleared, and match it again once the bar itself is clicked.
        const QImage selectedBar = bar->grab().toImage();

        // Close: the overview, the pane stays, the tint and the border go.
        view.inspector()->closeButton()->click();
        // Closing clears the selection but leaves the pane open, the reverse of the "Details"
        // action, which hides the pane and keeps the selection.
        QVERIFY(!view.selected());
        QVERIFY(view.inspector()->showsOverview());
        QVERIFY(!view.inspectorPane()->isHidden());
        QCOMPARE(team->tint(), 0.0);
        QVERIFY(bar->grab().toImage() != selectedBar);

        // A bar click selects its block.
        QTest::mouseClick(bar, Qt::LeftButton);
        QCOMPARE(view.selected(), std::optional<QUuid>(team->block().id));
        QCOMPARE(bar->grab().toImage(), selectedBar);
        QCOMPARE(view.inspector()->titleText(), QStringLiteral("Team call"));

        // A click on the tick ticks, and selects nothing else.
        PlanRow *review = rowTitled(view, QStringLiteral("Review pull requests"));
        QTest::mouseClick(review->tick(), Qt::LeftButton);
        QCOMPARE(review->statusText(), QStringLiteral("Done"));
        // The tick takes the click for itself. If it went through to the row as well, the review
        // would now be selected in place of the call.
        QCOMPARE(view.selected(), std::optional<QUuid>(team->block().id));

        // A right click opens the block's menu.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), review->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(review, &menuEvent);
        // The menu is a child of its row, so it can be found there, and it goes when the row goes.
        auto *menu = review->findChild<BlockMenu *>();
        QVERIFY(menu);
        QCOMPARE(menu->itemTexts().first(), QStringLiteral("Reopen"));
        menu->close();

        // Removing a block from its own row's menu takes the row (and the menu) once the
        // menu's signal has returned.
        PlanRow *lunch = rowTitled(view, QStringLiteral("Lunch"));
        // QPointer turns null when its object is deleted, which lets the checks below look at the
        // row and the menu after their end without touching freed memory.
        QPointer<BlockMenu> own = lunch->popUpMenu(lunch->mapToGlobal(QPoint(5, 5)));
        QPointer<PlanRow> gone = lunch;
        // Clicks the place of the item instead of calling trigger(), so the menu is still in the
        // middle of handling the mouse when the plan changes. Deleting the row at that point would
        // delete the menu while its own code is running.
        QTest::mouseClick(own, Qt::LeftButton, {}, own->actionGeometry(own->item(QStringLiteral("Remove from Plan"))).center());
        // The row leaves the view's list at once, but the object lives a little longer, which is
        // why the next check waits for it. The menu is its child and is gone by then.
        QVERIFY(!rowTitled(view, QStringLiteral("Lunch")));
        QTRY_VERIFY(!gone);
        QVERIFY(!own);
    }

    // The tint follows the pointer when rows move under a pointer that stands still: after a
    // menu's move, and after a scroll; never two rows at once.
    void hoverFollowsThePointer()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show(QSize(1100, 700));
        const auto hovered = [&] { return hoveredRows(view); };
        const auto pointAt = [](QWidget *w) {
            // Moves the real cursor, unlike hover() above, because the rows have to find out for
            // themselves what lies under it. The enter and leave events arrive through the event
            // loop.
            QCursor::setPos(w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)));
            QCoreApplication::processEvents();
        };
        PlanRow *team = rowTitled(view, QStringLiteral("Team call"));
        PlanRow *build = rowTitled(view, QStringLiteral("Build the sync screen"));
        pointAt(team);
        QCOMPARE(hovered(), QStringList{QStringLiteral("Team call")});

        // The menu opens at the pointer; its item lies over the next row, where the pointer goes
        // while the menu holds it. The third move (to 11:15, past the sync screen's start) swaps
        // the two rows, and the team call's row comes under the pointer.
        const QPoint below = build->mapToGlobal(QPoint(build->width() / 2, build->height() / 2));
        // The call starts at 630 and goes to 645, 660 and then 675. The pointer is put back over
        // the same spot each time, while the menu is open and holds the mouse.
        for (int i = 0; i < 3; ++i) {
            BlockMenu *menu = team->popUpMenu(QCursor::pos());
            QCursor::setPos(below);
            QCoreApplication::processEvents();
            menu->item(QStringLiteral("Move 15 Minutes Later"))->trigger();
            // trigger() runs the action without closing the menu, and an open menu would keep the
            // rows from getting the pointer back.
            menu->close();
            QTest::qWait(20);
            // Each time, only the row under the pointer is tinted.
            QWidget *under = QApplication::widgetAt(below);
            for (const PlanRow *r : view.planRows())
                QCOMPARE(r->isOver(), r == under || r->isAncestorOf(under));
        }
        QCOMPARE(team->block().start, 675.0);
        QCOMPARE(hovered(), QStringList{QStringLiteral("Team call")});

        // A scroll of the page under the still pointer: the row now under it, alone.
        auto *page = static_cast<QScrollArea *>(view.page());
        // Scrolling by a row's height and 4 px more brings another row to the pointer, which
        // itself does not move. No mouse event comes from the user here, so the tint must be
        // worked out anew.
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->value() + build->height() + 4);
        QTest::qWait(20);
        QWidget *under = QApplication::widgetAt(below);
        QVERIFY(under != team && !team->isAncestorOf(under));
        QCOMPARE(hovered().size(), 1);
        // The row's title is expected only if the pointer is on the row itself. Over any other
        // widget the expected text is empty, and the comparison fails.
        QCOMPARE(hovered(), QStringList{qobject_cast<PlanRow *>(under) ? qobject_cast<PlanRow *>(under)->titleText()
                                                                        : QString()});
    }

    void viewsGlideToTheNewPlace()
    {
        DayOn<ViewRig> rig;
        DayView &view = rig.show();
        // Movement is switched on just for this test and off again at its end. With it off, as
        // elsewhere, geometry can be read straight after a change.
        Motion::setEnabled(true);
        const PlanBlock last = rig.model->plan().at(6);
        QAbstractButton *bar = view.strip()->lanes()->barFor(last.id);
        const int barFrom = bar->x();
        PlanRow *row = rowTitled(view, last.title);
        const int rowFrom = row->y();

        // The model lands at once; the bar and the row start from where they were shown.
        rig.model->changePlan([](QList<PlanBlock> &plan) {
            plan[6].start = 540;
            plan[6].end = 570;
        });
        // The row object is the same and has moved to second place at once. It ties or follows the
        // first block, and as the last of the plan it comes after a block with an equal start.
        QCOMPARE(view.planRows().at(1), row);
        // No events have been handled since the change, so the bar must still be where it was. A
        // jump to the new place would show here.
        QCOMPARE(bar->x(), barFrom);
        QCOMPARE(row->y(), rowFrom);
        // Taken after the change, so the target is computed with the scale that the bar is moving
        // in.
        const StripScale scale = view.strip()->lanes()->scale();
        QTRY_COMPARE(bar->x(), qRound(scale.x(540)));
        // targetY() gives the place where the row will end up, while y() is still on the way
        // there. Checking that it lies above the start makes sure that there is a distance to
        // glide.
        const int target = static_cast<PlanList *>(row->parentWidget())->targetY(row);
        QVERIFY(target < rowFrom);
        QTRY_COMPARE(row->y(), target);
        Motion::setEnabled(false);
    }
};

// Builds a main() that creates the application object and runs the slots. The include after it
// pulls in the code moc generates for a Q_OBJECT class that is defined in a .cpp file; without it
// the class would not link.
QTEST_MAIN(TestDayView)
#include "tst_dayview.moc"
