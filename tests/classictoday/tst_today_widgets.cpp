/*
 * Drives the classic today screen's side column, with its task rows, habit rings and usage bar, as
 * live widgets over sample or signed-in account data. A typical test builds a rig, which holds the
 * model, puts a column on that model, then clicks or changes the model and reads the result back
 * from both the model and the texts shown. The rig is declared before the column, so the column is
 * destroyed while its model still exists. Drawing is checked by comparing grabbed images with each
 * other, not with stored pictures. Motion is one switch for the whole process, so the tests that
 * turn it on also turn it off again.
 */
#include "rigs/SeededAccount.h"
#include "rigs/Shots.h"
#include "rigs/ViewRig.h"

#include "app/classictoday/SideColumn.h"
#include "app/look/Backdrop.h"
#include "app/look/Motion.h"
#include "app/look/NumericText.h"
#include "app/look/Palette.h"
#include "app/look/TintLabel.h"
#include "app/shared/AppRow.h"
#include "app/shared/HabitRing.h"
#include "app/shared/SampleRings.h"
#include "app/shared/TaskRow.h"
#include "app/state/AccountStore.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace Plenwick;

namespace {

// A side column shown at the classic screen's width.
struct Column {
    SideColumn column;
    Column(ViewRig &rig) : column(*rig.model, rig.fakes.desktopEntries)
    {
        column.resize(292, 900);
        column.show();
        // A constructor can't end the test function that called it, so a window that fails to show
        // is only logged and the test goes on to its own checks.
        if (!QTest::qWaitForWindowExposed(&column))
            qWarning("the column was not exposed");
    }
};

// Titles in the order the column holds its rows, so one comparison covers which tasks are shown as
// well as their order.
QStringList taskTitles(const SideColumn &column)
{
    QStringList titles;
    for (const TaskRow *row : column.taskRows())
        titles << row->task().title;
    return titles;
}

// Paints the widget afresh with its children, so two calls can be compared to see whether a state
// change alters the drawing.
QImage render(QWidget &w)
{
    return w.grab().toImage();
}

} // namespace

class TestTodayWidgets : public QObject {
    Q_OBJECT
private slots:
    void tasksCard()
    {
        ViewRig rig;
        Column c(rig);
        SideColumn &column = c.column;
        QCOMPARE(column.countText(), QStringLiteral("3 of 6"));
        QCOMPARE(taskTitles(column), QStringList({"Draft the proposal", "Team call", "Build the sync screen",
                                                  "Review pull requests", "Send proposal to client", "Plan tomorrow"}));

        // A click anywhere on a row ticks its task; the row is the same widget afterwards.
        TaskRow *row = column.taskRows().at(3);
        QVERIFY(!row->task().done);
        // Four pixels from the right edge, away from the row's centre, so the test shows that the
        // whole width takes the click.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
        QVERIFY(rig.model->tasks().at(3).done);
        // Compares pointers, not contents: the click must update the existing row. A rebuilt row
        // would also leave `row` and the accessible interface below dangling.
        QCOMPARE(column.taskRows().at(3), row);
        QVERIFY(row->task().done);
        QCOMPARE(column.countText(), QStringLiteral("4 of 6"));
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(row);
        QVERIFY(access);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Review pull requests"));
        QVERIFY(access->state().selected);
        // Without a position the click lands in the row's centre. The same interface is asked
        // again, so its selected state has to follow the task and not be a value kept from the
        // first query.
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(!access->state().selected);
        QCOMPARE(column.countText(), QStringLiteral("3 of 6"));

        // A removed task takes its row; an added one gets a new row at its place.
        const QUuid gone = rig.model->tasks().at(0).id;
        rig.model->changeTasks([](QList<TaskItem> &tasks) { tasks.removeFirst(); });
        // Six tasks less the first leaves five. The id was read before the removal, because
        // afterwards index 0 is a different task.
        QCOMPARE(column.taskRows().size(), 5);
        QVERIFY(std::none_of(column.taskRows().cbegin(), column.taskRows().cend(),
                             [&](const TaskRow *r) { return r->task().id == gone; }));
        rig.model->addTask(QStringLiteral("Buy milk"), QStringLiteral("Home"));
        QCOMPARE(taskTitles(column).last(), QStringLiteral("Buy milk"));

        // No tasks: "0 of 0" and no rows.
        rig.model->setTasks({});
        QCOMPARE(column.countText(), QStringLiteral("0 of 0"));
        QVERIFY(column.taskRows().isEmpty());
    }

    void taskRowHoverAndMenu()
    {
        ViewRig rig;
        TaskRow row(*rig.model, rig.model->tasks().first());
        row.resize(280, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // The offscreen pointer may start over the window: begin from outside.
        QEvent leave(QEvent::Leave);
        // sendEvent delivers before it returns, so the hover state can be read on the next line
        // without waiting.
        QCoreApplication::sendEvent(&row, &leave);
        QVERIFY(!row.isOver());
        // Taken while the pointer counts as outside; the hovered picture below only has to differ
        // from this one, whatever the highlight looks like.
        const QImage plain = render(row);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&row, &enter);
        QVERIFY(row.isOver());
        QVERIFY(render(row) != plain);
        QCoreApplication::sendEvent(&row, &leave);
        // The note draws in the secondary colour, also inside the button (whose text role differs).
        TintLabel *note = nullptr;
        // The note has no accessor used here, so it is found by its text among the row's labels. A
        // null result below means the first sample task no longer carries that note.
        for (TintLabel *label : row.findChildren<TintLabel *>()) {
            if (label->text() == QStringLiteral("Client work"))
                note = label;
        }
        QVERIFY(note);
        QCOMPARE(note->palette().color(note->foregroundRole()), Palette::secondary());
        QVERIFY(!row.isOver());

        // With sample data the menu offers nothing, and none opens.
        QVERIFY(row.menuItems().isEmpty());
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), row.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&row, &menuEvent);
        QVERIFY(!row.findChild<QMenu *>());
    }

    void taskRowEditSignedIn()
    {
        SeededAccount rig;
        // Signing in comes before the column is built, so the rows checked below are the account's
        // three tasks and not the six sample ones.
        rig.signIn();
        Column c(rig);
        const auto rows = c.column.taskRows();
        QCOMPARE(rows.size(), 3);
        TaskRow *row = rows.first();
        QCOMPARE(row->menuItems(), QStringList{QStringLiteral("Edit\u2026")});
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(row, &menuEvent);
        // The event has already returned while the menu is still there, so the menu must not block
        // in a loop of its own. It is looked up as a child of the row, which is also how the test
        // before this one shows that none was made.
        auto *menu = row->findChild<QMenu *>();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        menu->close();
        QVERIFY(rig.model->editing());
        QCOMPARE(rig.model->editing()->id, row->task().id);
    }

    void rings_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("water");
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QStringLiteral("1.5 of 3 L");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("1,5 of 3 L");
    }
    void rings()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, water);
        ViewRig rig;
        rig.calendar = LocalCalendar(QTimeZone::utc(), locale);
        // The model is made again after the calendar is replaced and before the column is built.
        // In the other order the column would be tied to a model without this row's locale.
        rig.makeModel();
        Column c(rig);
        SampleRings &rings = *c.column.rings();
        QCOMPARE(rings.gym()->detail(), QStringLiteral("12 days"));
        QCOMPARE(rings.gym()->value(), 1.0);
        QCOMPARE(rings.read()->detail(), QStringLiteral("8 of 20"));
        // 8 of 20 pages is 8 / 20 = 0.4 of the circle.
        QCOMPARE(rings.read()->value(), 0.4);
        QCOMPARE(rings.read()->accessibleName(), QStringLiteral("Read, 8 of 20"));
        QCOMPARE(rings.water()->detail(), water);

        // 2 pages a click up to 20, then nothing changes.
        QSignalSpy read(rig.model.get(), &Model::readChanged);
        // Six clicks of 2 take 8 to 20, with one signal each. The click after them must send no
        // signal, so the count stays at 6.
        for (int i = 0; i < 6; ++i)
            rings.read()->click();
        QCOMPARE(rings.read()->detail(), QStringLiteral("20 of 20"));
        QCOMPARE(read.count(), 6);
        rings.read()->click();
        QCOMPARE(read.count(), 6);
        QCOMPARE(rings.read()->value(), 1.0);

        // 0.25 l a click up to 3.
        QSignalSpy litres(rig.model.get(), &Model::waterChanged);
        rings.water()->click();
        QCOMPARE(rings.water()->detail(), locale.toString(1.75) + QStringLiteral(" of 3 L"));
        // One click has already given 1.75. Five of these six reach 3 and the sixth has nothing
        // left to add, so seven clicks in all give only 6 signals.
        for (int i = 0; i < 6; ++i)
            rings.water()->click();
        QCOMPARE(rings.water()->detail(), QStringLiteral("3 of 3 L"));
        QCOMPARE(litres.count(), 6);

        // The gym ring shows only.
        QVERIFY(!rings.gym()->hasAction());
        // Both totals stay at the limits reached above, so a click on the gym ring has not been
        // passed on to either of the other habits.
        rings.gym()->click();
        QCOMPARE(rig.model->read(), 20.0);
        QCOMPARE(rig.model->water(), 3.0);
    }

    void ringDrawsWithinTheCircle()
    {
        ViewRig rig;
        // Everything but the value is fixed, so any difference between two pictures comes from the
        // value alone.
        const auto picture = [](double value) {
            HabitRing ring(QStringLiteral("Read"), QStringLiteral("x"), QStringLiteral("book.fill"), value,
                           [] { return QColor(0x0B5C8F); }, {});
            ring.resize(90, ring.sizeHint().height());
            return ring.grab().toImage();
        };
        QCOMPARE(picture(3), picture(1));
        QCOMPARE(picture(-2), picture(0));
        // Without these two checks the comparisons above would also pass for a ring that draws
        // nothing.
        QVERIFY(picture(0.5) != picture(0));
        QVERIFY(picture(0.5) != picture(1));
    }

    void usageSegments_data()
    {
        QTest::addColumn<QList<double>>("minutes");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("widths");
        // Five segments are laid out in a width of 208, of which 200 is shared out: 50 of 100
        // minutes gets 100, and 25 gets 50. No segment is thinner than 2, so unused apps stay
        // visible, and with no minutes at all every segment has that minimum. At a width of 8
        // nothing is left to share, and the minimum applies again.
        QTest::newRow("nothing used") << QList<double>{0, 0, 0, 0, 0} << 208.0 << QList<double>{2, 2, 2, 2, 2};
        QTest::newRow("shares") << QList<double>{50, 25, 25, 0, 0} << 208.0 << QList<double>{100, 50, 50, 2, 2};
        QTest::newRow("narrow") << QList<double>{1, 1, 1, 1, 1} << 8.0 << QList<double>{2, 2, 2, 2, 2};
    }
    void usageSegments()
    {
        QFETCH(QList<double>, minutes);
        QFETCH(double, width);
        QFETCH(QList<double>, widths);
        QCOMPARE(UsageBar::segmentWidths(minutes, width), widths);
    }

    void appsCard()
    {
        ViewRig rig;
        Column c(rig);
        SideColumn &column = c.column;
        // The total is the sum of the rows below: 125 + 75 + 35 + 15 + 10 = 260 minutes, or 4h
        // 20m.
        QCOMPARE(column.appsTotalText(), QStringLiteral("4h 20m"));
        QStringList rows;
        for (const AppRow *row : column.appRows())
            rows << row->nameText() + QLatin1Char(' ') + row->minutesText();
        QCOMPARE(rows, QStringList({"Xcode 2h 5m", "Notes 1h 15m", "FaceTime 35m", "Safari 15m", "Messages 10m"}));

        // Anywhere on the card, also on a row or the bar, shows the screen-time screen.
        QWidget *card = column.appsCard();
        const QList<QPoint> points{QPoint(card->width() - 3, 3), column.appRows().at(2)->geometry().center(),
                                   column.usageBar()->geometry().center()};
        for (const QPoint &at : points) {
            // Reset for each point, otherwise the screen reached by the first click would satisfy
            // the check for the next two.
            rig.model->setScreen(Screen::today);
            // The click goes to the window and not straight to the card, so Qt picks the child
            // under the point, and a row or bar that swallowed the click would make the test fail.
            QTest::mouseClick(card->window()->windowHandle(), Qt::LeftButton, {}, card->mapTo(card->window(), at));
            QCOMPARE(rig.model->screen(), Screen::screenTime);
        }

        // The sample clock runs on: today's use grows with it.
        rig.model->setLive(10);
        QCOMPARE(column.appsTotalText(), QStringLiteral("4h 30m"));
    }

    void appsCardWithoutUse()
    {
        SeededAccount rig;
        rig.signIn();
        Column c(rig);
        // A signed-in account starts without use, so the sample minutes must not show through,
        // while its three tasks do appear.
        QCOMPARE(c.column.appsTotalText(), QStringLiteral("0m"));
        for (const AppRow *row : c.column.appRows())
            QCOMPARE(row->minutesText(), QStringLiteral("0m"));
        QCOMPARE(c.column.taskRows().size(), 3);
    }

    void cardShadowsFallBeyondTheColumn()
    {
        // The column only lays its cards out: their shadows fall on the surface beyond it, not cut
        // at its edges.
        ViewRig rig;
        // The same surface without a column, at the same size, gives the brightness each pixel has
        // when no shadow falls on it.
        Backdrop bare;
        bare.resize(400, 1000);
        const QImage plain = bare.grab().toImage();
        Backdrop holder;
        holder.resize(400, 1000);
        // The holder is the parent and deletes the column. Placed 40 pixels in, the column leaves
        // bare surface at its left for the shadow to fall on.
        auto *column = new SideColumn(*rig.model, rig.fakes.desktopEntries, &holder);
        column->setGeometry(40, 20, 292, column->sizeHint().height());
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QCoreApplication::processEvents();
        const QImage shot = holder.grab().toImage();
        // Beside the first card, outside the column.
        const QPoint side(column->x() - 3, column->y() + 60);
        // More than one grey level darker is required, so a rounding difference between the two
        // pictures doesn't pass as a shadow.
        QVERIFY(qGray(shot.pixel(side)) < qGray(plain.pixel(side)) - 1);
    }

    // The count and the ring details change with the numeric-text transition: where they are
    // seen and motion is on, and at once otherwise.
    void numbersChangeWithTheTransition()
    {
        ViewRig rig;
        Column c(rig);
        Motion::setEnabled(true);
        NumericTransition *count = c.column.countLabel()->transition();
        NumericTransition *read = c.column.rings()->read()->detailTransition();
        // A copy of the first open task. Its id stays valid through the toggles below, each of
        // which flips the same task between done and open.
        const TaskItem open = [&] {
            for (const TaskItem &t : rig.model->tasks())
                if (!t.done)
                    return t;
            return TaskItem{};
        }();

        const QImage before = c.column.countLabel()->grab().toImage();
        rig.model->toggleTask(open.id);
        // The text is the new one at once; only its drawing is still on the way, as the running
        // transition shows.
        QCOMPARE(c.column.countText(), QStringLiteral("4 of 6"));
        QVERIFY(count->isRunning());
        QCOMPARE(count->count(), NumericTransition::Count::up);
        // Long enough for some frames to pass and short enough to still be under way: the picture
        // must match neither the old nor the new number.
        QTest::qWait(60);
        const QImage during = c.column.countLabel()->grab().toImage();
        QTRY_VERIFY(!count->isRunning());
        const QImage after = c.column.countLabel()->grab().toImage();
        QVERIFY(during != after && during != before);
        // Reopened: counting down.
        rig.model->toggleTask(open.id);
        QCOMPARE(count->count(), NumericTransition::Count::down);
        QTRY_VERIFY(!count->isRunning());
        // Once settled, the label is pixel for pixel what it was at first, so the transition
        // leaves nothing behind.
        QCOMPARE(c.column.countLabel()->grab().toImage(), before);

        c.column.rings()->read()->click();
        QCOMPARE(c.column.rings()->read()->detail(), QStringLiteral("10 of 20"));
        QVERIFY(read->isRunning());
        QCOMPARE(read->count(), NumericTransition::Count::up);
        QTRY_VERIFY(!read->isRunning());

        // Nobody sees a hidden column: nothing runs.
        c.column.hide();
        // The changes still count while hidden: the task is done again and the pages go from 10 to
        // 12. That is why the toggle with motion off ends at 3 of 6 and the next click at 14.
        rig.model->toggleTask(open.id);
        QVERIFY(!count->isRunning());
        c.column.rings()->read()->click();
        QVERIFY(!read->isRunning());
        // Motion off (reduce motion): at once.
        c.column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.column));
        Motion::setEnabled(false);
        rig.model->toggleTask(open.id);
        QCOMPARE(c.column.countText(), QStringLiteral("3 of 6"));
        QVERIFY(!count->isRunning());
        c.column.rings()->read()->click();
        QCOMPARE(c.column.rings()->read()->detail(), QStringLiteral("14 of 20"));
        QVERIFY(!read->isRunning());
    }

    // Of a shared transition: the characters both texts hold stay, the others change; of
    // different lengths, the common ends stay.
    void numericTransitionPaints_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("a digit") << "3 of 6" << "4 of 6";
        QTest::newRow("longer") << "8 of 20" << "10 of 20";
        // The two texts share the start "1." and the end "5 of 3 L"; only the 7 is new.
        QTest::newRow("decimals") << "1.5 of 3 L" << "1.75 of 3 L";
        QTest::newRow("shorter") << "1.75 of 3 L" << "2 of 3 L";
    }
    void numericTransitionPaints()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QWidget host;
        host.resize(120, 30);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        Motion::setEnabled(true);
        NumericTransition t(&host);
        t.setText(from, NumericTransition::Count::up);
        QVERIFY(!t.isRunning()); // nothing to change from
        // Each call paints on a fresh white image of the same size, so the pictures differ only by
        // the state of the transition.
        const auto draw = [&] {
            QImage image(120, 30, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            t.paint(p, QRectF(0, 0, 120, 30), Qt::AlignHCenter, Qt::black);
            return image;
        };
        const QImage start = draw();
        t.setText(to, NumericTransition::Count::up);
        QVERIFY(t.isRunning());
        QTest::qWait(40);
        const QImage middle = draw();
        QTRY_VERIFY(!t.isRunning());
        const QImage end = draw();
        QVERIFY(middle != start && middle != end);
        // Settled, it is the text as plainly drawn.
        QImage plain(120, 30, QImage::Format_ARGB32);
        // The inner block ends the painter before the image is compared.
        plain.fill(Qt::white);
        {
            QPainter p(&plain);
            p.setPen(Qt::black);
            const QFontMetricsF fm(p.font());
            // drawText at a point takes the baseline, so the text is centred by hand: half the
            // spare width, then half the spare height plus the ascent.
            p.drawText(QPointF((120 - fm.horizontalAdvance(to)) / 2, (30 - fm.height()) / 2 + fm.ascent()), to);
        }
        QCOMPARE(end, plain);
        Motion::setEnabled(false);
    }

    void shots()
    {
        ViewRig rig;
        Column c(rig);
        // The helper's 900 pixels are replaced by the height the cards ask for, so the picture has
        // no empty end and cuts nothing off.
        c.column.resize(292, c.column.sizeHint().height());
        Shots::inBothLooks([&](bool) { Shots::take(c.column, QStringLiteral("today-sidecolumn")); });
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output is included below;
// without it the test would not link.
QTEST_MAIN(TestTodayWidgets)
#include "tst_today_widgets.moc"
