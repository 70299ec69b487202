/*
 * Checks the command palette and the quick add sheet at two levels. Rules about filtering,
 * overlaps and wording use a bare sheet built on a ViewRig's model. Focus, keys, closing and
 * delayed actions use a whole window from SampleSheets, where setting a flag on the model makes
 * the sheet appear once the event loop has run. Palette commands also run after the sheet has
 * closed, so those tests wait for an effect, or wait out the delay to show that there was none.
 * Expected lists rest on the sample's three open tasks and its plan.
 */
#include "rigs/SheetsRig.h"

#include "app/state/AccountStore.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Plenwick;

namespace {

using SampleSheets = SheetsOn<ViewRig>;

// The order is part of the expectation: mid(1) stands for the three Open commands, and the rows
// below pick single ones by index.
const QStringList commands{QStringLiteral("Add a task"), QStringLiteral("Open Limits and focus"),
                           QStringLiteral("Open Today"), QStringLiteral("Open Screen time")};

// An item's id is the same text as its row's title, so the result can be compared with rows() and
// with plain titles.
QStringList ids(const QList<SearchSheet::Item> &items)
{
    QStringList out;
    for (const auto &item : items)
        out << item.id;
    return out;
}

// Looks for the accessible name, not the button's text, and gives null when the palette does not
// list that title.
QPushButton *row(SearchSheet &sheet, const QString &title)
{
    for (QPushButton *b : sheet.findChildren<QPushButton *>())
        if (b->accessibleName() == title)
            return b;
    return nullptr;
}

// Times are minutes after midnight: 840 is 14:00 and 930 is 15:30. Each call makes a new id, so
// two blocks with the same title are still different blocks.
PlanBlock block(const QString &title, double start, double end, bool isBreak = false)
{
    return PlanBlock{QUuid::createUuid(), title, start, end, QString(), isBreak};
}

// The sheet appears some time after the flag is set, so this runs the event loop until it is
// there, and gives null on a timeout. Callers check the result themselves, because QVERIFY cannot
// return from a function that has a result.
SearchSheet *openPalette(SampleSheets &a)
{
    a.appModel().setSearching(true);
    SearchSheet *sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = a.sheet<SearchSheet>()) != nullptr; }))
        return nullptr;
    return sheet;
}

} // namespace

class TestSheets : public QObject {
    Q_OBJECT
private slots:
    // --- The palette ---------------------------------------------------------------------------

    void paletteFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("items");
        // The sample's open tasks, in the model's order.
        const QStringList tasks{QStringLiteral("Mark done: Review pull requests"),
                                QStringLiteral("Mark done: Send proposal to client"),
                                QStringLiteral("Mark done: Plan tomorrow")};
        QTest::newRow("empty: commands, then open tasks") << QString() << commands + tasks;
        QTest::newRow("open: the three Open commands") << QStringLiteral("open") << commands.mid(1);
        QTest::newRow("OPEN ignores case") << QStringLiteral("OPEN") << commands.mid(1);
        QTest::newRow("mark: tasks only") << QStringLiteral("mark") << tasks;
        QTest::newRow("done: the prefix matches too") << QStringLiteral("done") << tasks;
        // All seven titles contain a t, "Open Limits and focus" by its "Limits". Matches keep
        // their order and are not ranked, which is why Return on this query runs "Add a task".
        QTest::newRow("t: Add a task first") << QStringLiteral("t") << commands + tasks;
        // The match can be inside a word: "Screen" and "Review" both contain "re". No other title
        // does.
        QTest::newRow("RE: one command, one task")
            << QStringLiteral("RE") << QStringList{commands[3], QStringLiteral("Mark done: Review pull requests")};
        QTest::newRow("a space: every title with one") << QStringLiteral(" ") << commands + tasks;
        QTest::newRow("untrimmed: ' today' is not 'today'") << QStringLiteral(" today") << QStringList{commands[2]};
        // Read as a regular expression, "p.an" would find "Plan tomorrow". As text it finds
        // nothing.
        QTest::newRow("a pattern is text, not a regex") << QStringLiteral("p.an") << QStringList();
        QTest::newRow("zzz: nothing") << QStringLiteral("zzz") << QStringList();
    }
    void paletteFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, items);
        ViewRig rig;
        // The same query goes through the static filter and through the typed field, and both must
        // give the same list.
        QCOMPARE(ids(SearchSheet::items(*rig.model, query)), items);
        SearchSheet sheet(*rig.model, nullptr);
        QTest::keyClicks(&sheet.field(), query);
        QCOMPARE(sheet.rows(), items);
        // Each typed letter filters again, so "open" passes through "o", "op" and "ope". The count
        // shows that no row of an earlier query is left behind, and that the sheet has no push
        // buttons except its rows.
        QCOMPARE(sheet.findChildren<QPushButton *>().size(), items.size());
    }

    void doneTasksAreNotListed()
    {
        ViewRig rig;
        // The palette lists open tasks in the model's order and starts with this one, so the three
        // tasks before it are already done.
        const QUuid first = rig.model->tasks().at(3).id; // "Review pull requests"
        rig.model->toggleTask(first);
        SearchSheet sheet(*rig.model, nullptr);
        QCOMPARE(sheet.rows(), commands + QStringList({QStringLiteral("Mark done: Send proposal to client"),
                                                       QStringLiteral("Mark done: Plan tomorrow")}));
    }

    void returnClosesAtOnceAndRunsLater()
    {
        SampleSheets a;
        a.open();
        SearchSheet *sheet = openPalette(a);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->field().hasFocus());
        QTest::keyClicks(&sheet->field(), QStringLiteral("open"));
        QCOMPARE(sheet->rows(), commands.mid(1));
        // Closing may delete the sheet, so from here on it is watched through a QPointer and the
        // raw pointer is not used.
        QPointer<SearchSheet> shown(sheet);
        QTest::keyClick(&sheet->field(), Qt::Key_Return);
        // Closed at once; the first item has not run yet.
        QVERIFY(!shown || !shown->isVisible());
        QVERIFY(!a.appModel().searching());
        // Checked with no return to the event loop in between: were the command run inside the key
        // press, the screen would be Limits by now.
        QCOMPARE(a.appModel().screen(), Screen::today);
        QTRY_COMPARE(a.appModel().screen(), Screen::limits);
        QTRY_VERIFY(!shown);

        // Narrowed to one, Return shows Today.
        sheet = openPalette(a);
        QVERIFY(sheet);
        // The query has to match in one piece. "Open Screen time" has both "open" and a word
        // starting with t, but not "open t".
        QTest::keyClicks(&sheet->field(), QStringLiteral("open t"));
        QCOMPARE(sheet->rows(), QStringList{QStringLiteral("Open Today")});
        QTest::keyClick(&sheet->field(), Qt::Key_Return);
        QTRY_COMPARE(a.appModel().screen(), Screen::today);
    }

    void returnWithNothingListedKeepsTheSheet()
    {
        SampleSheets a;
        a.open();
        SearchSheet *sheet = openPalette(a);
        QVERIFY(sheet);
        QTest::keyClicks(&sheet->field(), QStringLiteral("zzz"));
        QTest::keyClick(&sheet->field(), Qt::Key_Return);
        // Twice the delay between closing and running, so an action started by mistake would have
        // shown its effect by the checks below.
        QTest::qWait(2 * SearchSheet::runDelayMs);
        QCOMPARE(a.sheet<SearchSheet>(), sheet);
        QVERIFY(sheet->isVisible());
        QVERIFY(a.appModel().searching());
        QCOMPARE(a.appModel().screen(), Screen::today);
        QVERIFY(!a.appModel().adding());
    }

    void aClickRunsItsOwnRow()
    {
        SampleSheets a;
        a.open();
        SearchSheet *sheet = openPalette(a);
        QVERIFY(sheet);
        QPushButton *screenTime = row(*sheet, QStringLiteral("Open Screen time"));
        QVERIFY(screenTime);
        QTest::mouseClick(screenTime, Qt::LeftButton);
        QVERIFY(!a.appModel().searching());
        QTRY_COMPARE(a.appModel().screen(), Screen::screenTime);

        // A task's row ticks that task, and the next palette no longer lists it.
        sheet = openPalette(a);
        QVERIFY(sheet);
        // A copy, taken before the click, so its id can be compared with that of the task ticked
        // afterwards.
        const TaskItem plan = a.appModel().tasks().last();
        QCOMPARE(plan.title, QStringLiteral("Plan tomorrow"));
        QTest::mouseClick(row(*sheet, QStringLiteral("Mark done: Plan tomorrow")), Qt::LeftButton);
        QTRY_VERIFY(a.appModel().tasks().last().done);
        QCOMPARE(a.appModel().tasks().last().id, plan.id);
        sheet = openPalette(a);
        QVERIFY(sheet);
        QVERIFY(!sheet->rows().contains(QStringLiteral("Mark done: Plan tomorrow")));
    }

    void addATaskOpensTheQuickSheetWithNoDay()
    {
        SampleSheets a;
        a.open();
        // A day left over from an earlier add. The command has to clear it, or the quick sheet
        // would open for 24 December.
        a.appModel().setAddingDate(QStringLiteral("2026-12-24"));
        SearchSheet *sheet = openPalette(a);
        QVERIFY(sheet);
        // "t" leaves all seven items listed with "Add a task" first, and Return runs the first
        // one.
        QTest::keyClicks(&sheet->field(), QStringLiteral("t"));
        QTest::keyClick(&sheet->field(), Qt::Key_Return);
        QTRY_VERIFY(a.appModel().adding());
        QCOMPARE(a.appModel().addingDate(), std::nullopt);
        QTRY_VERIFY(a.sheet<AddTaskSheet>());
    }

    void escRunsNothing()
    {
        SampleSheets a;
        a.open();
        SearchSheet *sheet = openPalette(a);
        QVERIFY(sheet);
        QTest::keyClicks(&sheet->field(), QStringLiteral("open"));
        // Taken before Escape, to show that neither the screen nor any task changes even after the
        // delay has passed. The query lists commands that Return would have run.
        const QList<TaskItem> before = a.appModel().tasks();
        QTest::keyClick(&sheet->field(), Qt::Key_Escape);
        QVERIFY(!a.appModel().searching());
        QTest::qWait(2 * SearchSheet::runDelayMs);
        QCOMPARE(a.appModel().screen(), Screen::today);
        QCOMPARE(a.appModel().tasks(), before);
        QVERIFY(!a.appModel().adding());
    }

    void ctrlKFromTodayWithFocusInAField()
    {
        SampleSheets a;
        MainWindow &w = a.open();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(a.todayField);
        a.todayField->setText(QStringLiteral("half typed"));
        a.todayField->setFocus();
        // With the cursor at 0, the field's own Ctrl+K would delete the whole text, so the
        // unchanged text below shows that the field never handled the key.
        a.todayField->setCursorPosition(0);
        QTRY_VERIFY(a.todayField->hasFocus());
        QTest::keyClick(a.todayField, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(a.sheet<SearchSheet>());
        SearchSheet *sheet = a.sheet<SearchSheet>();
        QCOMPARE(a.todayField->text(), QStringLiteral("half typed"));
        // A new palette every time: empty query, every item, typing goes to the query.
        QCOMPARE(sheet->field().text(), QString());
        // Four commands and the sample's three open tasks.
        QCOMPARE(sheet->rows().size(), 7);
        QTRY_VERIFY(sheet->field().hasFocus());
    }

    void anActionStillRunsWhenThePaletteOpensAgain()
    {
        SampleSheets a;
        a.open();
        SearchSheet *sheet = openPalette(a);
        QVERIFY(sheet);
        QTest::mouseClick(row(*sheet, QStringLiteral("Open Limits and focus")), Qt::LeftButton);
        // Opened while the first click's command is still waiting for its delay. The new palette
        // must neither cancel that command nor be closed by it.
        QVERIFY(openPalette(a));
        QTRY_COMPARE(a.appModel().screen(), Screen::limits);
        QVERIFY(a.sheet<SearchSheet>());
    }

    // --- The quick add sheet -------------------------------------------------------------------

    void overlap_data()
    {
        QTest::addColumn<QList<PlanBlock>>("plan");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("named"); // empty: free
        // The slot is 930 to 960. One block ends at 930 and the other starts at 960, and neither
        // counts: a block overlaps only if it starts before the slot's end and ends after its
        // start.
        QTest::newRow("touching at either end is free")
            << QList<PlanBlock>{block("Before", 840, 930), block("After", 960, 1020)} << 930.0 << 30.0 << QString();
        QTest::newRow("a block inside the slot")
            << QList<PlanBlock>{block("Inside", 940, 950)} << 930.0 << 60.0 << QStringLiteral("Inside");
        QTest::newRow("the slot inside a block")
            << QList<PlanBlock>{block("Around", 900, 1000)} << 930.0 << 15.0 << QStringLiteral("Around");
        // The slot is 930 to 1020 and both blocks cut into it. The one stored first is named,
        // although the other starts an hour earlier.
        QTest::newRow("the first in stored order, not the earliest")
            << QList<PlanBlock>{block("Later", 980, 1000), block("Earlier", 920, 940)} << 930.0 << 90.0
            << QStringLiteral("Later");
        QTest::newRow("breaks count")
            << QList<PlanBlock>{block("Tea", 945, 955, true)} << 930.0 << 30.0 << QStringLiteral("Tea");
        QTest::newRow("an empty plan") << QList<PlanBlock>{} << 870.0 << 90.0 << QString();
    }
    void overlap()
    {
        QFETCH(QList<PlanBlock>, plan);
        QFETCH(double, start);
        QFETCH(double, length);
        QFETCH(QString, named);
        const auto found = AddTaskSheet::overlap(plan, start, length);
        QCOMPARE(found ? found->title : QString(), named);

        // The sheet names the same block, at its default slot moved to the one asked for.
        ViewRig rig;
        rig.model->setPlan(plan);
        AddTaskSheet sheet(*rig.model, nullptr);
        // A row's start and length must be among the sheet's own choices. For any other value
        // indexOf gives -1, which leaves the combo box with nothing selected. The starts run from
        // 870 (14:30) to 1050 (17:30).
        sheet.startChoice().setCurrentIndex(int(AddTaskSheet::starts().indexOf(start)));
        sheet.lengthChoice().setCurrentIndex(int(AddTaskSheet::lengths().indexOf(length)));
        QCOMPARE(sheet.slotFree(), named.isEmpty());
        // The line is compared with slotText for the block found above, so the wording itself is
        // checked only in slotLines.
        QCOMPARE(sheet.slotLine(), AddTaskSheet::slotText(found, start, length));
    }

    void slotLines()
    {
        ViewRig rig;
        rig.model->setPlan({block("Standup", 840, 930), block("Design review", 960, 1020)});
        AddTaskSheet sheet(*rig.model, nullptr);
        QCOMPARE(sheet.projectChoice().currentText(), QStringLiteral("Mac app"));
        QVERIFY(sheet.timedToggle().isChecked());
        QCOMPARE(sheet.startChoice().currentText(), QStringLiteral("15:30"));
        QCOMPARE(sheet.lengthChoice().currentText(), QStringLiteral("30m"));
        // The default slot is 930 to 960. It only touches Standup, which ends at 930, and Design
        // review, which starts at 960, so it is free.
        QCOMPARE(sheet.slotLine(), QStringLiteral("15:30 to 16:00 is free"));
        // The slot now ends at 990, 30 minutes into Design review. The line gives the block's own
        // times, not those of the slot.
        sheet.lengthChoice().setCurrentIndex(3); // 1h
        QCOMPARE(sheet.slotLine(), QStringLiteral("Overlaps with Design review, 16:00 to 17:00"));
        // The line follows the plan while the sheet is open.
        rig.model->setPlan({});
        QCOMPARE(sheet.slotLine(), QStringLiteral("15:30 to 16:30 is free"));
    }

    void choices()
    {
        ViewRig rig;
        AddTaskSheet sheet(*rig.model, nullptr);
        QStringList shown;
        for (int i = 0; i < sheet.startChoice().count(); ++i)
            shown << sheet.startChoice().itemText(i);
        // Both ends included, 14:30 to 17:30 in quarter hours: 180 / 15 + 1 = 13.
        QCOMPARE(shown.size(), 13);
        QCOMPARE(shown.first(), QStringLiteral("14:30"));
        QCOMPARE(shown.last(), QStringLiteral("17:30"));
        shown.clear();
        for (int i = 0; i < sheet.lengthChoice().count(); ++i)
            shown << sheet.lengthChoice().itemText(i);
        QCOMPARE(shown, QStringList({"15m", "30m", "45m", "1h", "1h 30m"}));
        shown.clear();
        for (int i = 0; i < sheet.projectChoice().count(); ++i)
            shown << sheet.projectChoice().itemText(i);
        // Other tests pick a project or a length by its index, such as 3 for Personal and 3 for
        // 1h, so a new order here changes what they test.
        QCOMPARE(shown, QStringList({"Mac app", "Client work", "Meetings", "Personal"}));
    }

    void blankTitlesKeepAddOff_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("spaces") << QStringLiteral("   ") << false;
        QTest::newRow("a tab") << QStringLiteral("\t") << false;
        QTest::newRow("a word") << QStringLiteral(" x ") << true;
    }
    void blankTitlesKeepAddOff()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        SampleSheets a;
        a.open();
        a.appModel().setAdding(true);
        QTRY_VERIFY(a.sheet<AddTaskSheet>());
        AddTaskSheet *sheet = a.sheet<AddTaskSheet>();
        QTRY_VERIFY(sheet->titleField().hasFocus());
        // Set directly and not typed, because a Tab key press would move the focus out of the
        // field.
        sheet->titleField().setText(typed);
        QCOMPARE(sheet->addButton().isEnabled(), enabled);
        QVERIFY(sheet->addButton().isDefault());
        const QList<TaskItem> tasks = a.appModel().tasks();
        const QList<PlanBlock> plan = a.appModel().plan();
        // In a dialog, Return clicks the default button. While that button is disabled the key
        // does nothing, so the sheet must stay open and the model unchanged.
        QTest::keyClick(&sheet->titleField(), Qt::Key_Return);
        if (enabled) {
            // Return is "Add Task".
            QTRY_VERIFY(!a.appModel().adding());
            QCOMPARE(a.appModel().tasks().size(), tasks.size() + 1);
        } else {
            QCOMPARE(a.sheet<AddTaskSheet>(), sheet);
            QVERIFY(a.appModel().adding());
            QCOMPARE(a.appModel().tasks(), tasks);
            QCOMPARE(a.appModel().plan(), plan);
        }
    }

    void untimedAddsNoBlock()
    {
        ViewRig rig;
        const QList<PlanBlock> plan = rig.model->plan();
        AddTaskSheet sheet(*rig.model, nullptr);
        sheet.titleField().setText(QStringLiteral("Read a chapter"));
        sheet.projectChoice().setCurrentIndex(3);
        sheet.timedToggle().setChecked(false);
        // The sheet is never shown here, so isVisible() would be false in any case. isHidden()
        // tells whether the slot part itself was hidden.
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("slot"))->isHidden());
        sheet.addButton().click();
        QCOMPARE(rig.model->plan(), plan);
        const TaskItem added = rig.model->tasks().last();
        QCOMPARE(added.title, QStringLiteral("Read a chapter"));
        // A task keeps the chosen project's name in its note, while a block has a project field of
        // its own.
        QCOMPARE(added.note, QStringLiteral("Personal"));
        QVERIFY(!added.done);
    }

    void cancelAddsNothing()
    {
        SampleSheets a;
        a.open();
        a.appModel().setAdding(true);
        QTRY_VERIFY(a.sheet<AddTaskSheet>());
        AddTaskSheet *sheet = a.sheet<AddTaskSheet>();
        // A title that could be added, so only Escape keeps the task out.
        sheet->titleField().setText(QStringLiteral("Gym"));
        const QList<TaskItem> tasks = a.appModel().tasks();
        const QList<PlanBlock> plan = a.appModel().plan();
        QTest::keyClick(&sheet->titleField(), Qt::Key_Escape);
        QTRY_VERIFY(!a.appModel().adding());
        QCOMPARE(a.appModel().tasks(), tasks);
        QCOMPARE(a.appModel().plan(), plan);
    }

    void theBlockAndTheTaskShareTheTrimmedTitle()
    {
        ViewRig rig;
        const qsizetype tasks = rig.model->tasks().size();
        AddTaskSheet sheet(*rig.model, nullptr);
        sheet.titleField().setText(QStringLiteral("  Gym "));
        sheet.projectChoice().setCurrentIndex(3);
        // The slot becomes 930 to 1020, 15:30 to 17:00. An overlap is a warning on the slot line
        // and does not disable the button.
        sheet.lengthChoice().setCurrentIndex(4); // 1h 30m, over the sample's 16:00 block: added all the same
        QVERIFY(!sheet.slotFree());
        sheet.addButton().click();
        QCOMPARE(rig.model->tasks().size(), tasks + 1);
        const TaskItem task = rig.model->tasks().last();
        const PlanBlock added = rig.model->plan().last();
        QCOMPARE(task.title, QStringLiteral("Gym"));
        QCOMPARE(added.title, QStringLiteral("Gym"));
        QCOMPARE(added.start, 930.0);
        QCOMPARE(added.end, 1020.0);
        QCOMPARE(added.project, QStringLiteral("Personal"));
        QVERIFY(!added.isBreak);
        QVERIFY(!added.id.isNull());
        // The ids differ, so toggleDone below cannot find the task by comparing them. What the
        // block and the task share is the trimmed title.
        QVERIFY(added.id != task.id);

        // Ticking the block ticks that task; no second "Gym" appears.
        rig.model->toggleDone(added);
        QCOMPARE(rig.model->tasks().size(), tasks + 1);
        QVERIFY(rig.model->tasks().last().done);
        QVERIFY(rig.model->isDone(added));
        // And the palette no longer offers it.
        QVERIFY(!ids(SearchSheet::items(*rig.model, QStringLiteral("Gym"))).contains(QStringLiteral("Mark done: Gym")));
    }
};

QTEST_MAIN(TestSheets)
#include "tst_sheets.moc"
