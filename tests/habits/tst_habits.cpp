/*
 * Drives the habit button, the habits table and the Today cards with clicks, menu items and keys,
 * on top of a seeded account whose clock is a fake one. A test lists its logs first, the rig signs
 * in, and only then are widgets built on the rig's model and their texts, marks and colours
 * compared with the store. A click travels from the widget to the store and on to the server rig
 * and the rows, partly through the event loop, so later results are awaited with the QTRY macros.
 * The expected texts rest on two fixed things: the date of today and the seeded habits.
 */
#include "rigs/SeededAccount.h"
#include "rigs/Shots.h"

#include "app/habits/HabitsView.h"
#include "app/look/Card.h"
#include "app/look/ContentUnavailable.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/shared/AppRow.h"
#include "app/shared/HabitButton.h"
#include "app/state/AccountStore.h"
#include "app/today/DayView.h"
#include "app/today/TodayCards.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace Plenwick;

namespace {

// The table's seven columns and the log keys are counted from this date, so it has to be the day
// the rig's clock shows. With another day the logs would fall into other columns, and the walk,
// which is for weekends only, could turn up as due.
const QString today = QStringLiteral("2026-12-21"); // a Monday
// The numbers the seeded habits go by. id() turns one into the text of its id, which QUuid parses
// for the store and which opens the key of a log. They have to match what seedHabitKinds() puts
// in, or habit() ends the run.
constexpr int readId = 11, stretch = 12, piano = 13, writeId = 14, breathe = 15, water = 16, tea = 17, walk = 18;

QString id(int n) { return SeededAccount::id(n); }

// The seeded account with a habit of every kind; logs are put before signing in.
struct Habits : SeededAccount {
    explicit Habits(const QList<std::tuple<int, QString, double>> &logs = {}, bool kinds = true)
    {
        if (kinds)
            seedHabitKinds();
        for (const auto &[habit, day, value] : logs)
            putLog(habit, day, value);
        // Signing in comes last so that the habits and logs are already in the store when the test
        // builds its widgets, which it does straight after this constructor.
        signIn();
    }
    const Account::HabitRow &habit(int n) const
    {
        // The cast only gets at store() from a const method; the list is read and not changed. The
        // reference handed back is to a row in the store's own list, so use it at once and ask
        // again after a change or a reload.
        for (const Account::HabitRow &h : const_cast<Habits *>(this)->store().data().habits) {
            if (h.id == QUuid(id(n)))
                return h;
        }
        // qFatal() ends the program, which is why no return follows it.
        qFatal("no such habit");
    }
    std::optional<double> value(int n, const QString &day = today)
    {
        const auto &values = store().data().habitValues;
        // A log is found by habit and day together, as the id, an underscore and the date. Nothing
        // logged gives nullopt, which is not the same as a logged 0: clearing a day leaves 0
        // behind, and the tests below expect exactly that.
        const auto it = values.constFind(id(n) + QLatin1Char('_') + day);
        return it == values.cend() ? std::nullopt : std::optional<double>(*it);
    }
    HabitButton *button(int n, int size = 44)
    {
        // The value is looked up at this moment, so logs must be in place before the call. The
        // button has no parent and belongs to the caller; the tests put it in a unique_ptr.
        return new HabitButton(*model, habit(n), value(n), size);
    }
};

// "Take 1 Off:on,Clear Today:off"; "" for no menu.
QString menuOf(HabitButton &button)
{
    // makeMenu() hands over a menu that the caller has to delete, hence the unique_ptr. A null
    // result means that this kind of habit has no menu, and gives the same text as a row of the
    // test table with no menu expected.
    std::unique_ptr<QMenu> menu(button.makeMenu());
    if (!menu)
        return {};
    QStringList items;
    for (const QAction *a : menu->actions())
        items << a->text() + (a->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off"));
    return items.join(QLatin1Char(','));
}

HabitTableRow *rowOf(const HabitsView &view, const QString &name)
{
    // Gives the first row of that name, or null. A change in the store can replace the rows, so
    // the tests call this again after each change instead of holding on to a row; inside a QTRY
    // macro it is looked up anew on every try.
    for (HabitTableRow *row : view.rows()) {
        if (row->name() == name)
            return row;
    }
    return nullptr;
}

QString marks(const HabitTableRow *row)
{
    QString out;
    // One character a day, in the order of the cells, with today last: x for done, o for due and
    // not done, a dot for the rest. A habit for weekends that was done only on this Monday reads
    // "....oox".
    for (const HabitDayCell *cell : row->cells())
        out += cell->mark() == HabitDayCell::Mark::done ? QLatin1Char('x') : cell->mark() == HabitDayCell::Mark::due ? QLatin1Char('o') : QLatin1Char('.');
    return out;
}

// Widgets of an earlier rendering go at the next turn of the event loop; let them go now.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void useFor(Tracking::UsageStore &store, int hour, const QString &app, double seconds)
{
    // The store is given the end of a stretch and its length, so the end is worked out from the
    // start: hour 6 with 50 * 60 seconds ends at 06:50. QTime wraps at midnight, so hour and
    // seconds together must stay within the day.
    const QDateTime end(QDate(2026, 12, 21), QTime(hour, 0).addSecs(qint64(seconds)), QTimeZone::utc());
    store.add(Tracking::Instant::fromDateTime(end), app, app, qint64(seconds), QTimeZone::utc());
}

} // namespace

class TestHabits : public QObject {
    Q_OBJECT
private slots:
    void controls_data()
    {
        QTest::addColumn<int>("habit");
        // Each row sets up a state and names what the button shows for it. The menu column holds
        // what menuOf() gives: "Take … Off" is there for counts only and is enabled above 0, and
        // "Clear Today" is enabled when something above 0 is logged.
        QTest::addColumn<double>("value"); // below 0: nothing logged
        QTest::addColumn<QString>("timer"); // "", "here" or "other"
        QTest::addColumn<HabitButton::Control>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("menu");

        using C = HabitButton::Control;
        QTest::newRow("check, not done") << stretch << -1.0 << "" << C::step << "Tick Stretch" << true << "Clear Today:off";
        QTest::newRow("check, done") << stretch << 1.0 << "" << C::step << "Untick Stretch" << true << "Clear Today:on";
        QTest::newRow("count") << readId << 3.0 << "" << C::step << "Add 1 to Read" << true << "Take 1 Off:on,Clear Today:on";
        QTest::newRow("count, logged 0") << readId << 0.0 << "" << C::step << "Add 1 to Read" << true << "Take 1 Off:off,Clear Today:off";
        // The unit decides the step: water and tea, counted in millilitres, go by 250, while the
        // count in pages goes by 1. The tea row checks that capitals and spaces around the unit
        // make no difference.
        QTest::newRow("count in ml") << water << -1.0 << "" << C::step << "Add 250 to Water" << true << "Take 250 Off:off,Clear Today:off";
        QTest::newRow("count in ' ML '") << tea << 100.0 << "" << C::step << "Add 250 to Tea" << true << "Take 250 Off:on,Clear Today:on";
        QTest::newRow("amount") << writeId << 40.0 << "" << C::amount << "Add to Write" << true << "";
        QTest::newRow("unknown kind") << breathe << 1.0 << "" << C::bare << "" << false << "";
        QTest::newRow("timer, none runs") << piano << -1.0 << "" << C::timer << "Start the Practise piano timer" << true << "Clear Today:off";
        QTest::newRow("timer, its own runs") << piano << 5.0 << "here" << C::timer << "Stop the Practise piano timer" << true
                                             << "Clear Today:on";
        QTest::newRow("timer, another runs") << piano << 5.0 << "other" << C::timer << "Another timer is running" << false
                                             << "Clear Today:on";
        QTest::newRow("timer, another runs, nothing logged") << piano << -1.0 << "other" << C::timer << "Another timer is running"
                                                             << false << "Clear Today:off";
    }
    void controls()
    {
        QFETCH(int, habit);
        QFETCH(double, value);
        QFETCH(QString, timer);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QList<std::tuple<int, QString, double>> logs;
        // A value of 0 is put as a log of 0 and a value below 0 as no log at all, so that both
        // states are tried.
        if (value >= 0)
            logs.append({habit, today, value});
        Habits rig(logs);
        if (timer == QLatin1String("here"))
            rig.store().startTimer(QUuid(id(habit)));
        else if (timer == QLatin1String("other"))
            rig.store().startTimer(QUuid(id(readId)));
        std::unique_ptr<HabitButton> button(rig.button(habit));
        QTEST(button->control(), "control");
        QCOMPARE(button->text(), text);
        QTEST(menuOf(*button), "menu");
        // A habit of unknown kind has a badge and nothing to press: button() is null there, so the
        // test must leave before the lines that use it.
        if (button->control() == HabitButton::Control::bare) {
            QVERIFY(!button->button());
            QVERIFY(button->toolTip().isEmpty());
            return;
        }
        QCOMPARE(button->button()->isEnabled(), enabled);
        QCOMPARE(button->button()->accessibleName(), text);
        QVERIFY(button->button()->toolTip().contains(text));

        // What a click does.
        const std::optional<Account::HabitTimer> before = rig.store().timer();
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(button.get()));
        // A real click needs a window on the screen, hence the wait before it. The point 22, 22 is
        // the middle of a button of the default size 44.
        QTest::mouseClick(button->button(), Qt::LeftButton, {}, QPoint(22, 22));
        switch (button->control()) {
        case HabitButton::Control::step: {
            const double step = habit == water || habit == tea ? 250 : 1;
            const double was = std::max(value, 0.0);
            // A check that is done goes back to 0; any other click adds the step to what was
            // there, with no log counted as 0. Tea at 100 goes to 350, Read at 3 to 4, and Stretch
            // from nothing to 1.
            const double want = habit == stretch && value >= 1 ? 0 : was + step;
            QTRY_COMPARE(rig.value(habit), std::optional<double>(want));
            break;
        }
        case HabitButton::Control::amount:
            QVERIFY(button->entering());
            QVERIFY(button->popover()->isVisible());
            break;
        case HabitButton::Control::timer:
            if (timer == QLatin1String("here"))
                QVERIFY(!rig.store().timer());
            else if (timer == QLatin1String("other"))
                QCOMPARE(rig.store().timer(), before);
            else
                QCOMPARE(rig.store().timer()->habit, QUuid(id(habit)));
            break;
        case HabitButton::Control::bare:
            break;
        }
        // The menu is the wrapper's, so a disabled button still has it.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(22, 22), button->button()->mapToGlobal(QPoint(22, 22)));
        QApplication::sendEvent(button->button(), &menu);
        // Of the kinds that come this far only the amount has no menu of its own; the bare kind
        // has already returned. The event is sent to the inner button, also when that one is
        // disabled.
        QCOMPARE(button->shownMenu() != nullptr, button->control() != HabitButton::Control::amount);
        if (button->shownMenu())
            button->shownMenu()->close();
    }

    void logging_data()
    {
        QTest::addColumn<int>("habit");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("item"); // a menu item, or "click"
        QTest::addColumn<double>("after");
        // Taking off stops at 0: 250 off 100 gives 0 and not -150.
        QTest::newRow("take 250 off 100") << water << 100.0 << "Take 250 Off" << 0.0;
        QTest::newRow("take 1 off 3") << readId << 3.0 << "Take 1 Off" << 2.0;
        QTest::newRow("clear today") << readId << 3.0 << "Clear Today" << 0.0;
        QTest::newRow("clear today from two million") << readId << 2000000.0 << "Clear Today" << 0.0;
        QTest::newRow("clear a timer's minutes") << piano << 25.0 << "Clear Today" << 0.0;
        QTest::newRow("tick a check") << stretch << 0.0 << "click" << 1.0;
        QTest::newRow("untick a check") << stretch << 1.0 << "click" << 0.0;
        QTest::newRow("add 250 ml") << water << 500.0 << "click" << 750.0;
    }
    void logging()
    {
        QFETCH(int, habit);
        QFETCH(double, value);
        QFETCH(QString, item);
        QFETCH(double, after);
        // The value is logged even when it is 0, so each row begins from an existing log that the
        // action changes.
        Habits rig({{habit, today, value}});
        std::unique_ptr<HabitButton> button(rig.button(habit));
        if (item == QLatin1String("click")) {
            button->activate();
        } else {
            std::unique_ptr<QMenu> menu(button->makeMenu());
            QAction *found = nullptr;
            // No break on a match, so the last action with that text wins; null is left when the
            // menu has none, and the check after the loop then fails the row.
            for (QAction *a : menu->actions())
                found = a->text() == item ? a : found;
            QVERIFY(found);
            found->trigger();
        }
        // Two waits, one after the other: first the store's own value, then the row on the server,
        // which is found by the same id and date joined with an underscore.
        QTRY_COMPARE(rig.value(habit), std::optional<double>(after));
        // Sent as one row of the day, the same row the log always uses.
        QTRY_COMPARE(rig.server.row(QStringLiteral("habit_logs"), id(habit) + QLatin1Char('_') + today)->value(QStringLiteral("value")).toDouble(),
                     after);
    }

    void badge()
    {
        Habits rig({{readId, today, 5}, {stretch, today, 1}, {breathe, today, 0.5}});
        std::unique_ptr<HabitButton> count(rig.button(readId));
        // Five pages of the 20 that are the goal make 0.25. The habit of unknown kind, logged at
        // 0.5, still shows its progress, though it has no button to press.
        QCOMPARE(count->badge()->progress(), 0.25);
        QVERIFY(!count->badge()->done());
        QCOMPARE(count->badge()->symbol(), QStringLiteral("book.fill"));
        std::unique_ptr<HabitButton> check(rig.button(stretch));
        QVERIFY(check->badge()->done());
        QCOMPARE(check->badge()->progress(), 1.0);
        std::unique_ptr<HabitButton> bare(rig.button(breathe));
        QCOMPARE(bare->badge()->progress(), 0.5);
        QCOMPARE(bare->badge()->symbol(), QStringLiteral("checkmark"));
        // The button speaks for the badge.
        QVERIFY(QAccessible::queryAccessibleInterface(count->badge())->state().invisible);
    }

    void timerShowsItsTime()
    {
        Habits rig({{readId, today, 12}, {readId, QStringLiteral("2026-12-20"), 20}, {readId, QStringLiteral("2026-12-19"), 25},
                    {stretch, QStringLiteral("2026-12-18"), 1}, {stretch, QStringLiteral("2026-12-20"), 1}, {water, today, 1250},
                    {walk, QStringLiteral("2026-12-19"), 1}, {tea, today, 1000}});
        HabitsView view(*rig.model);
        view.resize(1100, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        HabitButton *button = rowOf(view, QStringLiteral("Practise piano"))->button();
        QTest::mouseClick(button->button(), Qt::LeftButton, {}, QPoint(22, 22));
        QCOMPARE(rig.store().timer()->habit, QUuid(id(piano)));
        QCOMPARE(button->text(), QStringLiteral("Stop the Practise piano timer"));
        QCOMPARE(button->elapsedText(), QStringLiteral("0:00"));
        // The label is looked for under the button's parent and not under the button, because it
        // hangs below the button's lower edge and would be cut off inside it.
        auto *label = button->parentWidget()->findChild<QLabel *>(QStringLiteral("habitElapsed"));
        QVERIFY(label && label->isVisible());
        // Its bottom hangs 12 below the control's.
        QCOMPARE(label->geometry().bottom(), button->geometry().bottom() + 12);
        // Time moves only as the fake clock is told: 125 seconds read "2:05", and another 3600
        // make 3725, which read "1:02:05" with the hour in front and the minutes filled to two
        // digits.
        rig.fakes.clock.advance(125);
        QTRY_COMPARE(label->text(), QStringLiteral("2:05"));
        rig.fakes.clock.advance(3600);
        QTRY_COMPARE(label->text(), QStringLiteral("1:02:05"));
        Shots::inBothLooks([&](bool) { Shots::take(view, QStringLiteral("today-habits")); });

        // Stopping logs the whole minutes; the overlay goes.
        rig.fakes.clock.setNow(rig.fakes.clock.now().addSecs(-3600));
        QTest::mouseClick(button->button(), Qt::LeftButton, {}, QPoint(22, 22));
        QVERIFY(!rig.store().timer());
        QTRY_COMPARE(rig.value(piano), std::optional<double>(2));
        // An overlay that is gone may still wait for its deferred deletion, so the deletions are
        // carried out first. After that the label must be either absent or hidden.
        settle();
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("habitElapsed")) || !view.findChild<QLabel *>(QStringLiteral("habitElapsed"))->isVisible());
    }

    void countClickAndMenu()
    {
        Habits rig;
        HabitsView view(*rig.model);
        view.resize(1100, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(rowOf(view, QStringLiteral("Read"))->lineText(), QStringLiteral("0 of 20 pages"));
        QTest::mouseClick(rowOf(view, QStringLiteral("Read"))->button()->button(), Qt::LeftButton, {}, QPoint(22, 22));
        // The row is looked up inside the macro because the click can lead to new rows; one
        // fetched before the click might no longer exist.
        QTRY_COMPARE(rowOf(view, QStringLiteral("Read"))->lineText(), QStringLiteral("1 of 20 pages"));
        HabitButton *button = rowOf(view, QStringLiteral("Read"))->button();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(22, 22), button->mapToGlobal(QPoint(22, 22)));
        QApplication::sendEvent(button->button(), &event);
        QVERIFY(button->shownMenu());
        QCOMPARE(button->shownMenu()->actions().first()->text(), QStringLiteral("Take 1 Off"));
        QVERIFY(button->shownMenu()->actions().first()->isEnabled());
        // A reload while the menu is open keeps it; the rows follow once it closes.
        QCoro::waitFor(rig.store().load());
        QVERIFY(button->shownMenu() && button->shownMenu()->isVisible());
        button->shownMenu()->close();
        // The old button may be deleted by now, so its address is only compared and not followed.
        // A different address shows that the rows were made again after the menu closed.
        QTRY_VERIFY(rowOf(view, QStringLiteral("Read")) && rowOf(view, QStringLiteral("Read"))->button() != button);
    }

    void amountEntry()
    {
        Habits rig({{writeId, today, 120}});
        QList<std::pair<QString, double>> asked;
        std::function<void()> close;
        // Stands in for the real entry form: it notes what it was asked for and keeps the callback
        // that closes the popover. That callback is empty until the first click, and calling an
        // empty std::function throws, so close() has to come after the click.
        const AmountMaker maker = [&](const Account::HabitRow &habit, double value, std::function<void()> dismiss) {
            asked.append({habit.name, value});
            close = dismiss;
            return new QLabel(QStringLiteral("entry"));
        };
        HabitButton button(*rig.model, rig.habit(writeId), rig.value(writeId), 44, maker);
        QSignalSpy idle(&button, &HabitButton::idle);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(button.button(), Qt::LeftButton, {}, QPoint(22, 22));
        QCOMPARE(asked, (QList<std::pair<QString, double>>{{QStringLiteral("Write"), 120.0}}));
        QVERIFY(button.entering());
        QVERIFY(button.busy());
        close();
        QTRY_VERIFY(!button.entering());
        // Counted before the popover is opened again, so the one signal belongs to the closing
        // through the callback.
        QCOMPARE(idle.count(), 1);
        // Escape closes it too; nothing logged either way.
        QTest::mouseClick(button.button(), Qt::LeftButton, {}, QPoint(22, 22));
        QVERIFY(button.popover());
        // The key goes to the popover itself and not to the button, so it is the popover that has
        // to handle Escape.
        QTest::keyClick(button.popover(), Qt::Key_Escape);
        QTRY_VERIFY(!button.entering());
        QCOMPARE(rig.value(writeId), std::optional<double>(120));
    }

    void habitsView()
    {
        // Stretch: done on the 19th and 20th; Read: done today; Water: missed yesterday after a
        // done day; the walk (weekends only) logged on Monday, a day off.
        Habits rig({{stretch, QStringLiteral("2026-12-19"), 1}, {stretch, QStringLiteral("2026-12-20"), 1},
                    {readId, today, 20}, {water, QStringLiteral("2026-12-19"), 2000}, {walk, today, 1},
                    {tea, QStringLiteral("2026-12-20"), 300}});
        HabitsView view(*rig.model);
        // The columns run from Tuesday the 15th to Monday the 21st, the last one being called
        // Today. The walk is not due on a Monday, which leaves seven of the eight habits in the
        // summary, although its log still shows as done in its row.
        QCOMPARE(view.dayLabels(), (QStringList{"Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Today"}));
        // Due today: all but the walk; done: Read.
        QCOMPARE(view.summaryText(), QStringLiteral("1 of 7 done today"));
        QCOMPARE(view.leftText(), QStringLiteral("Still to do: Stretch, Practise piano, Write, Breathe, Water and Tea."));
        QCOMPARE(view.rows().size(), 8);
        // Dividers stand between rows, so eight rows have seven and a single row has none.
        QCOMPARE(view.dividers(), 7);

        const HabitTableRow *walkRow = rowOf(view, QStringLiteral("Long walk"));
        QCOMPARE(walkRow->lineText(), QStringLiteral("Not today"));
        // Tuesday to Friday are days off, Saturday and Sunday were due and not done, and Monday
        // counts as done because of its log, day off or not.
        QCOMPARE(marks(walkRow), QStringLiteral("....oox"));
        QCOMPARE(walkRow->cells().last()->toolTip(), QStringLiteral("Monday, 21 December: done"));
        QCOMPARE(walkRow->cells().at(4)->toolTip(), QStringLiteral("Saturday, 19 December: not done"));
        QCOMPARE(walkRow->cells().first()->toolTip(), QStringLiteral("Tuesday, 15 December: day off"));

        const HabitTableRow *stretchRow = rowOf(view, QStringLiteral("Stretch"));
        QCOMPARE(marks(stretchRow), QStringLiteral("ooooxxo"));
        // Today is still open and does not break the run: the 19th and the 20th make 2 days. Only
        // the days before today can end it.
        QCOMPARE(stretchRow->streakText(), QStringLiteral("2 days"));
        QCOMPARE(stretchRow->lineText(), QStringLiteral("Not done yet"));
        QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<HabitTableRow *>(stretchRow))->text(QAccessible::Name),
                 QStringLiteral("Stretch, Not done yet, streak 2"));

        const HabitTableRow *readRow = rowOf(view, QStringLiteral("Read"));
        QCOMPARE(readRow->streakText(), QStringLiteral("1 day"));
        QCOMPARE(readRow->lineText(), QStringLiteral("Done today"));

        // A run of one with yesterday missed, today still open.
        HabitTableRow *waterRow = rowOf(view, QStringLiteral("Water"));
        // The 19th was done and the 20th missed, yet the streak stands at 1: a single missed day
        // does not put it back to 0.
        QCOMPARE(waterRow->streakText(), QStringLiteral("1 day"));
        QCOMPARE(waterRow->lineText(), QStringLiteral("Missed last time. Don't miss twice."));
        QCOMPARE(waterRow->statusText(), QStringLiteral("0 of 2 L"));
        QCOMPARE(QAccessible::queryAccessibleInterface(waterRow)->text(QAccessible::Name), QStringLiteral("Water, 0 of 2 L, streak 1"));

        const HabitTableRow *teaRow = rowOf(view, QStringLiteral("Tea"));
        // The 300 logged for the 20th are not enough to make it a done day, so there is no run.
        QCOMPARE(teaRow->streakText(), QStringLiteral("0 days"));
        view.resize(1100, 1600);
        // Renders the view without a window, so that the labels have been laid out and painted
        // before their colours are read. A streak of 0 has the secondary colour, a running one the
        // primary.
        view.grab();
        QCOMPARE(teaRow->findChild<TintLabel *>(QStringLiteral("habitStreak"))->palette().color(QPalette::WindowText),
                 Palette::secondary());
        QCOMPARE(stretchRow->findChild<TintLabel *>(QStringLiteral("habitStreak"))->palette().color(QPalette::WindowText),
                 Palette::primary());

        // Done today replaces the missed line.
        for (int i = 0; i < 8; ++i)
            rig.store().step(rig.habit(water));
        QTRY_COMPARE(rowOf(view, QStringLiteral("Water"))->lineText(), QStringLiteral("Done today"));
        QCOMPARE(rowOf(view, QStringLiteral("Water"))->streakText(), QStringLiteral("2 days"));
    }

    void nothingDueAndOneHabit()
    {
        SeededAccount rig(false);
        // A habit for the weekend only, which makes nothing due on this Monday. The summary then
        // reads 0 of 0 and the line below it counts that as everything done, while the row itself
        // is still listed.
        rig.put(QStringLiteral("habits"), {{QStringLiteral("id"), id(18)}, {QStringLiteral("name"), QStringLiteral("Long walk")},
                                           {QStringLiteral("days"), QJsonArray{0, 6}}});
        rig.signIn();
        HabitsView view(*rig.model);
        QCOMPARE(view.summaryText(), QStringLiteral("0 of 0 done today"));
        QCOMPARE(view.leftText(), QStringLiteral("Everything is done."));
        QCOMPARE(view.rows().size(), 1);
        QCOMPARE(view.rows().first()->lineText(), QStringLiteral("Not today"));
        QCOMPARE(view.dividers(), 0);
        QVERIFY(view.empty()->isHidden());

        TodayCards cards(*rig.model, rig.fakes.desktopEntries);
        QCOMPARE(cards.habitsDetail(), QStringLiteral("0 of 0 done"));
        QCOMPARE(cards.habitsEmptyText(), QStringLiteral("No habits today."));
        QCOMPARE(cards.appsDetail(), QStringLiteral("0m"));
        QCOMPARE(cards.appsEmptyText(), QStringLiteral("Nothing counted yet."));
    }

    void noHabits()
    {
        SeededAccount rig(false);
        rig.signIn();
        HabitsView view(*rig.model);
        // isHidden() is asked rather than isVisible(): the view has not been shown yet, and until
        // then isVisible() is false for each of its children, whatever the view has decided.
        QVERIFY(!view.empty()->isHidden());
        QCOMPARE(view.empty()->symbol(), QStringLiteral("checkmark.circle"));
        QCOMPARE(view.empty()->title(), QStringLiteral("No habits yet"));
        QCOMPARE(view.empty()->description(), QStringLiteral("Add them on your phone or laptop."));
        QVERIFY(view.rows().isEmpty());
        view.resize(900, 600);
        Shots::inBothLooks([&](bool) { Shots::take(view, QStringLiteral("today-habits-empty")); });
    }

    void todayCardsSignedOut()
    {
        ViewRig rig;
        TodayCards cards(*rig.model, rig.fakes.desktopEntries);
        QVERIFY(!cards.habitsCard());
        // The sample day: Notes 75, Messages 10, FaceTime 35, Xcode 105 and 20 so far, Safari 15.
        QCOMPARE(cards.appsDetail(), QStringLiteral("4h 20m"));
        QStringList rows;
        for (const AppRow *row : cards.appRows())
            rows << row->nameText() + QLatin1Char(' ') + row->minutesText();
        QCOMPARE(rows, (QStringList{"Xcode 2h 5m", "Notes 1h 15m", "FaceTime 35m", "Safari 15m", "Messages 10m"}));
        cards.resize(320, cards.sizeHint().height());
        Shots::inBothLooks([&](bool) { Shots::take(cards, QStringLiteral("today-cards-sample")); });
    }

    void todayCardsSignedIn()
    {
        Habits rig({{readId, today, 20}, {water, today, 750}});
        Tracking::UsageStore use;
        const QList<std::pair<QString, double>> apps{{"org.gnome.Terminal", 50 * 60}, {"firefox", 40 * 60}, {"code", 30 * 60},
                                                     {"slack", 20 * 60}, {"thunderbird", 10 * 60}, {"gimp", 5 * 60},
                                                     {"inkscape", 2 * 60}, {"calculator", 30}};
        // One app an hour from 6 o'clock on, so the stretches do not overlap. The seven long
        // enough to count make 50 + 40 + 30 + 20 + 10 + 5 + 2 = 157 minutes.
        for (int i = 0; i < apps.size(); ++i)
            useFor(use, 6 + i, apps[i].first, apps[i].second);
        rig.tracker->setSnapshot(use);
        TodayCards cards(*rig.model, rig.fakes.desktopEntries);
        QVERIFY(cards.habitsCard());
        QCOMPARE(cards.habitsDetail(), QStringLiteral("1 of 7 done"));
        QCOMPARE(cards.habitLines().first(), QStringLiteral("Read | Done today"));
        QVERIFY(cards.habitLines().contains(QStringLiteral("Water | Done today")) == false);
        QVERIFY(cards.habitLines().contains(QStringLiteral("Water | 0.75 of 2 L")));
        QCOMPARE(cards.habitButtons().size(), 7);
        QCOMPARE(cards.habitButtons().first()->size(), QSize(34, 34));
        // Seven apps of a minute or more: five rows, all seven counted; the half minute neither.
        QCOMPARE(cards.appRows().size(), 5);
        QCOMPARE(cards.appsDetail(), QStringLiteral("2h 37m"));
        QCOMPARE(cards.appRows().first()->minutesText(), QStringLiteral("50m"));

        // Counting on keeps the rows and moves their minutes; another app in the top five makes
        // them again.
        const QPointer<AppRow> first = cards.appRows().first();
        useFor(use, 6, apps[0].first, 60);
        // Adding to the store does not by itself reach the cards; each change is followed by
        // setSnapshot(), after which they are checked.
        rig.tracker->setSnapshot(use);
        QCOMPARE(cards.appRows().first(), first.data());
        QCOMPARE(first->minutesText(), QStringLiteral("51m"));
        QCOMPARE(cards.appsDetail(), QStringLiteral("2h 38m"));
        // 90 more minutes bring gimp from 5 to 95, past the 50 and 40 at the top, so the order
        // changes and new rows are made.
        useFor(use, 20, QStringLiteral("gimp"), 90 * 60);
        rig.tracker->setSnapshot(use);
        // The old rows are removed by deferred deletion, so the pointer turns null only once that
        // has been carried out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QCOMPARE(cards.appRows().first()->nameText(), QStringLiteral("gimp"));
        QCOMPARE(cards.appRows().size(), 5);

        // Signing out leaves the apps card alone.
        rig.store().signOut();
        QVERIFY(!cards.habitsCard());
        QVERIFY(cards.appsCard());
    }

    void inTheDayView()
    {
        Habits rig({{readId, today, 12}, {stretch, today, 1}, {water, today, 1250}});
        Tracking::UsageStore use;
        useFor(use, 9, QStringLiteral("org.gnome.Terminal"), 45 * 60);
        useFor(use, 10, QStringLiteral("firefox"), 25 * 60);
        useFor(use, 11, QStringLiteral("code"), 50 * 60);
        rig.tracker->setSnapshot(use);
        DayView view(*rig.model, rig.fakes.services());
        auto *cards = new TodayCards(*rig.model, rig.fakes.desktopEntries);
        view.setCards(cards);
        view.resize(1280, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.isWide());
        // Beside the tasks card, 320 wide.
        const QRect tasks(view.tasksCard()->mapTo(&view, QPoint(0, 0)), view.tasksCard()->size());
        const QRect slot(cards->mapTo(&view, QPoint(0, 0)), cards->size());
        QCOMPARE(slot.width(), 320);
        QVERIFY(slot.left() > tasks.right());
        QCOMPARE(cards->habitsDetail(), QStringLiteral("1 of 7 done"));
        QCOMPARE(cards->appsDetail(), QStringLiteral("2h"));
        Shots::inBothLooks([&](bool) { Shots::take(view, QStringLiteral("today-dayview-cards")); });
    }

    void todayCardsPicture()
    {
        Habits rig({{readId, today, 12}, {stretch, today, 1}, {water, today, 1250}});
        // Gives the picture a running timer, 95 seconds in. Nothing is compared here; the test
        // only takes the pictures in both looks.
        rig.store().startTimer(QUuid(id(piano)));
        rig.fakes.clock.advance(95);
        TodayCards cards(*rig.model, rig.fakes.desktopEntries);
        cards.resize(320, cards.sizeHint().height());
        Shots::inBothLooks([&](bool) { Shots::take(cards, QStringLiteral("today-cards")); });
    }
};

QTEST_MAIN(TestHabits)
#include "tst_habits.moc"
