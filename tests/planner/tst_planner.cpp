/*
 * Drives the planner widget against a seeded account whose clock is pinned, and checks the seven
 * day columns it builds: which days they cover, which cards they hold and in what order, and how
 * they are coloured. Each test slot makes its own rig and then a view on the rig's model, so
 * nothing carries over between tests. Actions go in through the view (toolbar, ticks, cards, add
 * buttons) and results are read back from the columns or from the model's editing and adding
 * state. Cards are replaced when the store publishes a change, so they are looked up again by day
 * and title after one.
 */
#include "rigs/SeededAccount.h"
#include "rigs/Shots.h"

#include "app/look/Palette.h"
#include "app/look/ScreenHeader.h"
#include "app/look/TintLabel.h"
#include "app/planner/PlannerView.h"
#include "app/state/AccountStore.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>

using namespace Plenwick;

namespace {

// The text must parse as a UUID, because the editor tests compare it, wrapped in QUuid, with the
// id of the task being edited.
QString id(int n) { return SeededAccount::id(n); }

// Builds one task row. An empty date or start, or a length of zero, leaves its key out of the row
// altogether, which is how the undated, untimed and lengthless cases come about.
QJsonObject task(int n, const QString &title, const QString &date, const QString &start = {}, int minutes = 0)
{
    QJsonObject row{{QStringLiteral("id"), id(n)}, {QStringLiteral("title"), title}, {QStringLiteral("category"), QStringLiteral("work")}};
    if (!date.isEmpty())
        row.insert(QStringLiteral("date"), date);
    if (!start.isEmpty())
        row.insert(QStringLiteral("start_time"), start);
    if (minutes > 0)
        row.insert(QStringLiteral("duration_min"), minutes);
    return row;
}

// The seeded user's week from Monday 28 December 2026, across the year's end.
struct Week : SeededAccount {
    // The clock stands at 10:00 UTC on Monday 28 December, which makes that day "today". All rows
    // are put in place before signIn().
    Week() : SeededAccount(false, QDateTime(QDate(2026, 12, 28), QTime(10, 0), QTimeZone::utc()))
    {
        put(QStringLiteral("tasks"), task(1, QStringLiteral("Write the report"), QStringLiteral("2026-12-28"), QStringLiteral("09:00"), 90));
        // Shares 09:00 with the report but is put in after it, so only sorting by title can bring
        // it first. It is also the one task that starts out completed.
        QJsonObject bank = task(2, QStringLiteral("Call the bank"), QStringLiteral("2026-12-28"), QStringLiteral("09:00"), 30);
        bank.insert(QStringLiteral("status"), QStringLiteral("completed"));
        put(QStringLiteral("tasks"), bank);
        put(QStringLiteral("tasks"), task(3, QStringLiteral("Water the plants"), QStringLiteral("2026-12-28")));
        // At 08:00 this would head Monday's column if subtasks were let in, and its 10 minutes
        // would turn the day's total into 2h 40m.
        QJsonObject sub = task(4, QStringLiteral("A subtask"), QStringLiteral("2026-12-28"), QStringLiteral("08:00"), 10);
        sub.insert(QStringLiteral("parent_id"), id(1));
        put(QStringLiteral("tasks"), sub);
        put(QStringLiteral("tasks"), task(5, QStringLiteral("Some day"), QString()));
        // One row that has to appear on two days: weekdays 2 and 4 give the 29th and the 31st in
        // this week.
        QJsonObject stretch = task(6, QStringLiteral("Stretch"), QStringLiteral("2026-12-29"), QStringLiteral("07:00"), 15);
        stretch.insert(QStringLiteral("recurrence"), QJsonObject{{QStringLiteral("freq"), QStringLiteral("weekly")},
                                                                 {QStringLiteral("byWeekday"), QJsonArray{2, 4}}});
        put(QStringLiteral("tasks"), stretch);
        put(QStringLiteral("tasks"), task(7, QStringLiteral("New year walk & <b>tea</b>"), QStringLiteral("2027-01-02"), QStringLiteral("11:30"), 60));
        // Two days past the last column of the first week (3 January), so it belongs to the page
        // after it.
        put(QStringLiteral("tasks"), task(8, QStringLiteral("Plan the year"), QStringLiteral("2027-01-05"), QStringLiteral("10:00"), 45));
        signIn();
    }
};

// Keeps the column's own card order, so comparing the result checks the sorting as well as the
// contents.
QStringList titles(const PlannerColumn *column)
{
    QStringList out;
    for (const PlannerCard *card : column->cards())
        out << card->title();
    return out;
}

// Finds a card by its day and exact title; null when that day is not on show or has no such card.
// The pointer is good only until the columns are next rebuilt.
PlannerCard *card(const PlannerView &view, const QString &day, const QString &title)
{
    for (PlannerColumn *column : view.columns()) {
        if (column->day() != day)
            continue;
        for (PlannerCard *c : column->cards()) {
            if (c->title() == title)
                return c;
        }
    }
    return nullptr;
}

// The colour a tinted label painted with last.
QColor painted(TintLabel *label) { return label->palette().color(QPalette::WindowText); }

} // namespace

// Qt Test runs each private slot as a test, except that weeks_data() supplies the rows for
// weeks().
class TestPlanner : public QObject {
    Q_OBJECT
private slots:
    void weeks_data()
    {
        // The names and types here must match what weeks() fetches; "subtitle" is the one read
        // through QTEST instead of QFETCH.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("tinted"); // the column of today, or -1
        QTest::newRow("this week") << 0
                                   << QStringList{"2026-12-28", "2026-12-29", "2026-12-30", "2026-12-31", "2027-01-01", "2027-01-02", "2027-01-03"}
                                   << "28 December to 3 January" << 0;
        QTest::newRow("a week earlier") << -1
                                        << QStringList{"2026-12-21", "2026-12-22", "2026-12-23", "2026-12-24", "2026-12-25", "2026-12-26", "2026-12-27"}
                                        << "21 December to 27 December" << -1;
        QTest::newRow("a week later") << 1
                                      << QStringList{"2027-01-04", "2027-01-05", "2027-01-06", "2027-01-07", "2027-01-08", "2027-01-09", "2027-01-10"}
                                      << "4 January to 10 January" << -1;
    }
    void weeks()
    {
        QFETCH(int, offset);
        QFETCH(QStringList, days);
        QFETCH(int, tinted);
        Week rig;
        PlannerView view(*rig.model);
        view.resize(1100, 700);
        // Paged there with the toolbar, as a user does.
        for (int i = 0; i < qAbs(offset); ++i)
            (offset < 0 ? view.earlierAction() : view.laterAction())->trigger();
        QCOMPARE(view.offset(), offset);
        QStringList shown;
        for (const PlannerColumn *column : view.columns())
            shown << column->day();
        QCOMPARE(shown, days);
        QTEST(view.header()->subtitle(), "subtitle");
        QCOMPARE(view.todayAction()->isEnabled(), offset != 0);
        // Rendering makes the labels paint although the view is never shown; painted() reads the
        // colour left by that painting.
        view.grab();
        for (int i = 0; i < 7; ++i) {
            PlannerColumn *column = view.columns().at(i);
            // With tinted at -1 no index from 0 to 6 matches, so the other weeks must show every
            // column in the plain colours.
            QCOMPARE(column->isToday(), i == tinted);
            QCOMPARE(painted(column->weekday()), i == tinted ? Palette::accent() : Palette::secondary());
            QCOMPARE(painted(column->number()), i == tinted ? Palette::accent() : Palette::primary());
        }
        QCOMPARE(view.columns().first()->weekday()->text(), offset == 0 ? QStringLiteral("Mon") : QStringLiteral("Mon"));
        // From another week, one trigger has to lead back to offset 0 and then disable the action
        // again.
        if (offset != 0) {
            view.todayAction()->trigger();
            QCOMPARE(view.offset(), 0);
            QCOMPARE(view.columns().first()->day(), QStringLiteral("2026-12-28"));
            QVERIFY(!view.todayAction()->isEnabled());
        }
    }

    void dayContents()
    {
        Week rig;
        PlannerView view(*rig.model);
        const QList<PlannerColumn *> c = view.columns();
        // Timed tasks by time, then title; untimed last; the subtask and the undated task never.
        QCOMPARE(titles(c[0]), (QStringList{"Call the bank", "Write the report", "Water the plants"}));
        QCOMPARE(c[0]->number()->text(), QStringLiteral("28"));
        // 30 + 90, and 30 for the task without a length.
        QCOMPARE(c[0]->planned()->text(), QStringLiteral("2h 30m planned"));
        const QList<PlannerCard *> first = c[0]->cards();
        QCOMPARE(first[0]->timeText(), QStringLiteral("09:00"));
        QCOMPARE(first[0]->lengthText(), QStringLiteral("30m"));
        QVERIFY(first[0]->done());
        QCOMPARE(first[1]->lengthText(), QStringLiteral("1h 30m"));
        QCOMPARE(first[2]->timeText(), QStringLiteral("Any time"));
        QCOMPARE(first[2]->lengthText(), QString());
        QVERIFY(!first[2]->findChild<QWidget *>(QStringLiteral("repeats")));
        QCOMPARE(first[0]->tick()->accessibleName(), QStringLiteral("Reopen Call the bank"));
        QCOMPARE(first[1]->tick()->accessibleName(), QStringLiteral("Complete Write the report"));

        // A free day holds only its header and the add button.
        QCOMPARE(c[2]->planned()->text(), QStringLiteral("Free"));
        QVERIFY(c[2]->cards().isEmpty());
        QCOMPARE(c[2]->addButton()->accessibleName(), QStringLiteral("Add a task on Wednesday 30"));

        // The repeating task on each of its days (Tuesday, Thursday), with its mark.
        QCOMPARE(titles(c[1]), QStringList{"Stretch"});
        QCOMPARE(titles(c[3]), QStringList{"Stretch"});
        QCOMPARE(titles(c[4]), QStringList());
        QVERIFY(c[1]->cards()[0]->repeats());
        QCOMPARE(c[1]->cards()[0]->findChild<QWidget *>(QStringLiteral("repeats"))->toolTip(), QStringLiteral("Repeats"));

        // A title from the data is text, in the tooltip too.
        PlannerCard *walk = c[5]->cards().value(0);
        // value(0) gives null for an empty list, so a missing card fails here instead of crashing
        // on the next line.
        QVERIFY(walk);
        QCOMPARE(walk->title(), QStringLiteral("New year walk & <b>tea</b>"));
        // Qt tooltips render text that looks like HTML, so the title has to be escaped there,
        // while title() keeps it as entered.
        QVERIFY(walk->toolTip().contains(QStringLiteral("&lt;b&gt;")));
    }

    void tickingOneDayOfARepeatingTask()
    {
        Week rig;
        PlannerView view(*rig.model);
        view.resize(1100, 700);
        view.show();
        // The simulated mouse click needs a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        PlannerCard *tuesday = card(view, QStringLiteral("2026-12-29"), QStringLiteral("Stretch"));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(tuesday);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Not done"));
        // Editing is the card's only accessible action; ticking belongs to the separate tick
        // button, which has its own name.
        QCOMPARE(a->actionInterface()->actionNames(), QStringList{"Edit"});

        QTest::mouseClick(tuesday->tick(), Qt::LeftButton);
        // The store republishes its data; the cards are made again.
        QTRY_VERIFY(card(view, QStringLiteral("2026-12-29"), QStringLiteral("Stretch"))->done());
        // The earlier pointer belongs to a card that the rebuild has replaced.
        tuesday = card(view, QStringLiteral("2026-12-29"), QStringLiteral("Stretch"));
        QCOMPARE(QAccessible::queryAccessibleInterface(tuesday)->text(QAccessible::Value), QStringLiteral("Done"));
        // Completion is kept per date: ticking Tuesday leaves Thursday's card of the same task
        // open.
        QVERIFY(!card(view, QStringLiteral("2026-12-31"), QStringLiteral("Stretch"))->done());
        // The tick never opened the editor.
        QVERIFY(!rig.model->editing());
    }

    void clicksOpenTheEditor()
    {
        Week rig;
        PlannerView view(*rig.model);
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        PlannerCard *report = card(view, QStringLiteral("2026-12-28"), QStringLiteral("Write the report"));
        // Aimed near the lower left corner, since a click without a position lands in the centre.
        QTest::mouseClick(report, Qt::LeftButton, {}, QPoint(20, report->height() - 8));
        QVERIFY(rig.model->editing());
        QCOMPARE(rig.model->editing()->id, QUuid(id(1)));

        // Cleared before each further way of opening the editor; otherwise the id left by the
        // previous one would satisfy the check.
        rig.model->setEditing(std::nullopt);
        // The caller owns the menu. Its action is triggered directly, without popping the menu up.
        std::unique_ptr<QMenu> menu(report->makeMenu());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Edit\u2026"));
        menu->actions().first()->trigger();
        QCOMPARE(rig.model->editing()->id, QUuid(id(1)));

        rig.model->setEditing(std::nullopt);
        QAccessible::queryAccessibleInterface(report)->actionInterface()->doAction(QStringLiteral("Edit"));
        QCOMPARE(rig.model->editing()->id, QUuid(id(1)));
    }

    // The date has to be announced before the adding flag, so that whatever reacts to the flag
    // already finds the right day. Both signals write to one list to make their order visible.
    void adding()
    {
        Week rig;
        PlannerView view(*rig.model);
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList order;
        connect(rig.model.get(), &Model::addingDateChanged, this, [&] { order << "addingDate:" + rig.model->addingDate().value_or("none"); });
        connect(rig.model.get(), &Model::addingChanged, this, [&] { order << QStringLiteral("adding:%1").arg(rig.model->adding()); });

        QTest::mouseClick(view.columns().at(2)->addButton(), Qt::LeftButton);
        QCOMPARE(order, (QStringList{"addingDate:2026-12-30", "adding:1"}));

        rig.model->setAdding(false);
        // Emptied after adding is switched off, so that signals from the reset do not count
        // towards the next check.
        order.clear();
        QCOMPARE(view.addTaskAction()->toolTip(), QStringLiteral("Add a task (Ctrl+N)"));
        view.addTaskAction()->trigger();
        // The toolbar's action belongs to no column, so it must clear the date left by the
        // Wednesday button, reported here as "none".
        QCOMPARE(order, (QStringList{"addingDate:none", "adding:1"}));
    }

    void todayMovesOnTheNextRebuild()
    {
        Week rig;
        PlannerView view(*rig.model);
        rig.fakes.clock.setNow(QDateTime(QDate(2026, 12, 29), QTime(0, 5), QTimeZone::utc()));
        // Passing midnight alone changes nothing in the view; the columns stay as built until the
        // store publishes a change.
        QCOMPARE(view.columns().first()->day(), QStringLiteral("2026-12-28"));
        // Any change to the data would do. The rebuilt week then starts on the 29th, which shows
        // that the columns run from today and not from Monday.
        rig.store().toggleDone(QUuid(id(1)), QStringLiteral("2026-12-28"));
        QTRY_COMPARE(view.columns().first()->day(), QStringLiteral("2026-12-29"));
        QVERIFY(view.columns().first()->isToday());
    }

    void pictures()
    {
        Week rig;
        PlannerView view(*rig.model);
        view.resize(1100, 640);
        Shots::inBothLooks([&](bool) {
            const QImage shot = Shots::take(view, QStringLiteral("today-planner"));
            // Today's column is tinted below its cards; the next one is not.
            const auto below = [&](int i) {
                // Samples a column at its horizontal centre, 10 pixels above its bottom edge, to
                // read the background and not a card.
                const PlannerColumn *c = view.columns().at(i);
                return shot.pixelColor(c->geometry().center().x(), c->height() - 10);
            };
            QVERIFY(below(0) != below(1));
            // Two ordinary days must match, which ties the difference found above to today's tint
            // and not to columns varying among themselves.
            QCOMPARE(below(1), below(2));
        });
    }
};

// Supplies main() with the application object that widgets need.
QTEST_MAIN(TestPlanner)
#include "tst_planner.moc"
