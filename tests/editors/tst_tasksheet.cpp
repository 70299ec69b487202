#include "rigs/SeededAccount.h"

#include "account/Day.h"
#include "account/Edits.h"
#include "app/editors/AmountEntry.h"
#include "app/editors/TaskSheet.h"
#include "app/look/Widgets.h"
#include "app/state/AccountStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QtTest>

using namespace Plenwick;

namespace {

// Has to agree with the day on the rig's clock. The initialState rows rely on that clock standing
// at 14:20 on this day, and addingAndClearing builds the id of today's log from this text.
const QString today = QStringLiteral("2026-12-21");

// Date and start stay raw text, so a test can pass values that are no day or no time, such as
// "2025-02-30" or "25:00". Title and category are valid, which leaves the date, start and length
// as the only possible reasons for a refused save.
Account::TaskRow task(std::optional<QString> date, std::optional<QString> start = std::nullopt,
                      std::optional<qint64> minutes = std::nullopt)
{
    Account::TaskRow row;
    row.id = QUuid(SeededAccount::id(1));
    row.title = QStringLiteral("Write the report");
    row.category = QStringLiteral("work");
    row.date = std::move(date);
    row.start_time = std::move(start);
    row.duration_min = minutes;
    return row;
}

Account::TaskRow repeating(const QString &date)
{
    Account::TaskRow row = task(date);
    // Having a recurrence at all is what makes the task repeating for these tests; the four
    // remaining parts stay empty.
    row.recurrence = Account::Recurrence{QStringLiteral("daily"), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    return row;
}

// archived has three states: absent, false and true. projectOptions expects absent and false to be
// treated alike, as a live project.
Account::ProjectRow project(int n, const QString &name, std::optional<bool> archived)
{
    Account::ProjectRow p;
    p.id = QUuid(SeededAccount::id(n));
    p.name = name;
    p.archived = archived;
    return p;
}

// The seeded account's task rows as the store holds them, by id.
std::optional<Account::TaskRow> storedTask(AccountStore &store, const QString &id)
{
    // Returns a copy, so the row a test holds stays as it was when the store later loads or edits
    // its own. Ids are compared as text, because the seeded ids are strings.
    for (const Account::TaskRow &t : store.data().tasks) {
        if (Account::uuidText(t.id) == id)
            return t;
    }
    return std::nullopt;
}

} // namespace

// Qt Test runs every private slot as a test, and a slot with a matching _data slot runs once per
// row of that table. stateOf stands outside the slots section so that it is not run as a test
// itself.
class TaskSheetTest : public QObject {
    Q_OBJECT

    static TaskSheetState stateOf(const std::optional<Account::TaskRow> &original, const std::optional<QString> &day)
    {
        // The rig lives only for this call, so callers go on using the returned state after its
        // clock and calendar have been destroyed.
        ViewRig rig;
        return TaskSheetState(original, day, rig.fakes.clock.now(), rig.calendar);
    }

private slots:
    // --- The working copy ------------------------------------------------------------------

    void initialState_data()
    {
        // Values are streamed into a row in the order the columns are added, and QFETCH must name
        // the exact column type. Changing a type here means changing it in initialState as well.
        QTest::addColumn<std::optional<Account::TaskRow>>("original");
        QTest::addColumn<std::optional<QString>>("day");
        QTest::addColumn<QDate>("shownDay");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QTime>("time");
        using Row = std::optional<Account::TaskRow>;
        using Day = std::optional<QString>;
        // An untimed task still carries 09:00, which is the time the picker shows once the time is
        // turned on.
        QTest::newRow("new on a day") << Row() << Day(QStringLiteral("2025-03-07")) << QDate(2025, 3, 7) << false
                                      << QTime(9, 0);
        QTest::newRow("new for today") << Row() << Day() << QDate(2026, 12, 21) << false << QTime(9, 0);
        QTest::newRow("starts at 14:30") << Row(task(today, QStringLiteral("14:30"))) << Day() << QDate(2026, 12, 21)
                                         << true << QTime(14, 30);
        // A start that is present but empty counts as timed. Only a missing start means untimed;
        // text without a readable time falls back to 09:00, as "abc" does below.
        QTest::newRow("empty start") << Row(task(today, QString(""))) << Day() << QDate(2026, 12, 21) << true
                                     << QTime(9, 0);
        // Hours and minutes need no leading zero: "7:5" reads as 07:05, not 07:50.
        QTest::newRow("7:5") << Row(task(today, QStringLiteral("7:5"))) << Day() << QDate(2026, 12, 21) << true
                             << QTime(7, 5);
        // 25:00 on a day that can be read shows as 00:00 and leaves the day at 7 March; it does
        // not roll over to 01:00 on the 8th.
        QTest::newRow("25:00 on a read day") << Row(task(QStringLiteral("2025-03-07"), QStringLiteral("25:00"))) << Day()
                                             << QDate(2025, 3, 7) << true << QTime(0, 0);
        QTest::newRow("abc") << Row(task(today, QStringLiteral("abc"))) << Day() << QDate(2026, 12, 21) << true
                             << QTime(9, 0);
        // A date that is no day shows today, and a start no day has takes the moment's time.
        QTest::newRow("2025-03 with 25:00") << Row(task(QStringLiteral("2025-03"), QStringLiteral("25:00"))) << Day()
                                            << QDate(2026, 12, 21) << true << QTime(14, 20);
        // Well-formed text is not enough: February 2025 has no 30th, so the picker shows today,
        // just as it does for "2025-03".
        QTest::newRow("2025-02-30") << Row(task(QStringLiteral("2025-02-30"))) << Day() << QDate(2026, 12, 21) << false
                                    << QTime(9, 0);
    }
    void initialState()
    {
        QFETCH(std::optional<Account::TaskRow>, original);
        QFETCH(std::optional<QString>, day);
        QFETCH(QDate, shownDay);
        QFETCH(bool, timed);
        QFETCH(QTime, time);
        const TaskSheetState s = stateOf(original, day);
        QCOMPARE(s.day, shownDay);
        QCOMPARE(s.timed, timed);
        QCOMPARE(s.time, time);
        // Only a new task has defaults to check. Its draft takes the given day as text, or today
        // when none is given, and starts in "personal" with an empty title.
        if (!original) {
            QCOMPARE(s.draft.title, QString());
            QCOMPARE(s.draft.category, QStringLiteral("personal"));
            QCOMPARE(s.draft.date, day ? day : std::optional<QString>(today));
        }
    }

    void theFinalDraft_data()
    {
        QTest::addColumn<std::optional<Account::TaskRow>>("original");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<std::optional<QString>>("date");
        QTest::addColumn<std::optional<QString>>("start");
        using Row = std::optional<Account::TaskRow>;
        using Text = std::optional<QString>;
        // The picker is moved to 2027-01-04 and the start to 10:15 in every case.
        QTest::newRow("new") << Row() << true << Text(QStringLiteral("2027-01-04")) << Text(QStringLiteral("10:15"));
        // Untimed drafts have no start, although the state's time was set to 10:15: the timed flag
        // decides, not the time.
        QTest::newRow("dated edit") << Row(task(today)) << false << Text(QStringLiteral("2027-01-04")) << Text();
        // The moved picker must not shift a series, so the date stays 2026-11-02 while the new
        // start of 10:15 is still taken.
        QTest::newRow("repeating keeps the series' day")
            << Row(repeating(QStringLiteral("2026-11-02"))) << true << Text(QStringLiteral("2026-11-02"))
            << Text(QStringLiteral("10:15"));
        // The picker always holds some day, here 2027-01-04. Writing it to an undated task would
        // give that task a date the user never chose.
        QTest::newRow("undated one-off stays undated") << Row(task(std::nullopt)) << false << Text() << Text();
    }
    void theFinalDraft()
    {
        QFETCH(std::optional<Account::TaskRow>, original);
        QFETCH(bool, timed);
        QFETCH(std::optional<QString>, date);
        QFETCH(std::optional<QString>, start);
        TaskSheetState s = stateOf(original, std::nullopt);
        // These are set for all rows, including those whose result must ignore them; otherwise the
        // rows that keep their date would prove nothing.
        s.day = QDate(2027, 1, 4);
        s.time = QTime(10, 15);
        s.timed = timed;
        const Account::TaskDraft d = s.finalDraft();
        QCOMPARE(d.date, date);
        QCOMPARE(d.start, start);
    }

    // Clocks in Berlin jump from 02:00 to 03:00 that night. If the start were turned into a real
    // moment and back, 02:30 would return as another time and the patch would carry a start nobody
    // edited.
    void aStartInAClockChangesGapIsKept()
    {
        // 02:30 does not exist in Berlin on 29 March 2026; editing only the title sends only the title.
        const LocalCalendar berlin(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany));
        // The moment is the day before the task's, so falling back to the current day or time
        // would show up as a difference.
        const QDateTime now(QDate(2026, 3, 28), QTime(12, 0), QTimeZone::utc());
        const Account::TaskRow row = task(QStringLiteral("2026-03-29"), QStringLiteral("02:30"), 30);
        TaskSheetState s(row, std::nullopt, now, berlin);
        QCOMPARE(s.time, QTime(2, 30));
        s.draft.title = QStringLiteral("Write the whole report");
        const auto change = Account::edit(row, s.finalDraft());
        QVERIFY(change);
        // Comparing the whole key list, not just looking for the title, is what catches a date,
        // start or length sent by accident.
        QCOMPARE(change->patch.keys(), QStringList{QStringLiteral("title")});
    }

    void lengthOptions_data()
    {
        QTest::addColumn<std::optional<qint64>>("minutes");
        QTest::addColumn<QList<qint64>>("options");
        QTest::addColumn<bool>("saves");
        const QList<qint64> usual{15, 30, 45, 60, 90, 120, 180};
        QTest::newRow("none") << std::optional<qint64>() << usual << true;
        QTest::newRow("45") << std::optional<qint64>(45) << usual << true;
        // A length outside the usual seven is added in sorted position, so 75 lands between 60 and
        // 90.
        QTest::newRow("75") << std::optional<qint64>(75) << QList<qint64>{15, 30, 45, 60, 75, 90, 120, 180} << true;
        // Lengths that may not be saved are still offered, so the picker can show what the task
        // really has. 0 sorts to the front and 2000 to the end, and both block saving until
        // another length is chosen.
        QTest::newRow("0") << std::optional<qint64>(0) << QList<qint64>{0, 15, 30, 45, 60, 90, 120, 180} << false;
        QTest::newRow("2000") << std::optional<qint64>(2000) << QList<qint64>{15, 30, 45, 60, 90, 120, 180, 2000} << false;
    }
    void lengthOptions()
    {
        QFETCH(std::optional<qint64>, minutes);
        QFETCH(QList<qint64>, options);
        QFETCH(bool, saves);
        const TaskSheetState s = stateOf(task(today, std::nullopt, minutes), std::nullopt);
        QCOMPARE(s.lengthOptions(), options);
        // The argument says the account is loaded. Title and date are valid in every row, so a
        // refusal here can only come from the length.
        QCOMPARE(s.canSave(true), saves);
    }

    void projectOptions()
    {
        Account::AccountData data;
        // One project for each state of archived: absent, true and false.
        data.projects = {project(21, QStringLiteral("Shed"), std::nullopt), project(22, QStringLiteral("Old"), true),
                         project(23, QStringLiteral("Boat"), false)};
        const auto names = [&](const TaskSheetState &s) {
            QStringList out;
            for (const Account::ProjectRow &p : s.projectOptions(data))
                out << p.name;
            return out;
        };
        QCOMPARE(names(stateOf(std::nullopt, std::nullopt)), (QStringList{"Shed", "Boat"}));
        Account::TaskRow own = task(today);
        own.project_id = QUuid(SeededAccount::id(22));
        // The task's own archived project is offered again, in its place in the account's order
        // and not at the end. Without it the picker could not show the project the task is already
        // in.
        QCOMPARE(names(stateOf(own, std::nullopt)), (QStringList{"Shed", "Old", "Boat"}));
    }

    void whatMaySave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("saves");
        QTest::newRow("a title") << "Plant bulbs" << true << true;
        QTest::newRow("spaces only") << "   " << true << false;
        // The limit is inclusive: 200 characters save and 201 do not.
        QTest::newRow("200 characters") << QString(200, QLatin1Char('x')) << true << true;
        QTest::newRow("201 characters") << QString(201, QLatin1Char('x')) << true << false;
        // Same title as the first row, so only the missing load can be the reason for the refusal.
        QTest::newRow("not loaded") << "Plant bulbs" << false << false;
    }
    void whatMaySave()
    {
        QFETCH(QString, title);
        QFETCH(bool, loaded);
        QFETCH(bool, saves);
        TaskSheetState s = stateOf(std::nullopt, std::nullopt);
        s.draft.title = title;
        QCOMPARE(s.canSave(loaded), saves);
    }

    // --- The sheet on the seeded account ---------------------------------------------------

    void turningTheTimeOnShowsNine()
    {
        SeededAccount a;
        a.signIn();
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, std::nullopt, QStringLiteral("2025-03-07"));
        // Children of a window that was never shown report isVisible() as false, so without show()
        // the check that the start is hidden would pass for the wrong reason.
        sheet.show();
        auto *start = sheet.findChild<QTimeEdit *>(QStringLiteral("start"));
        QCOMPARE(sheet.findChild<QDateEdit *>(QStringLiteral("day"))->date(), QDate(2025, 3, 7));
        QVERIFY(!start->isVisible());
        // click() toggles the box and emits its signals as a user's click would; the start field
        // appears in response.
        sheet.findChild<QCheckBox *>(QStringLiteral("timed"))->click();
        QVERIFY(start->isVisible());
        QCOMPARE(start->time(), QTime(9, 0));
        QCOMPARE(sheet.findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Add Task"));
    }

    void addingATask()
    {
        SeededAccount a;
        a.signIn();
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, std::nullopt, QStringLiteral("2025-03-07"));
        sheet.show();
        // The spy has to exist before the key press, since it records only what is emitted after
        // it is made.
        QSignalSpy finished(&sheet, &QDialog::finished);
        auto *title = sheet.findChild<QLineEdit *>(QStringLiteral("title"));
        // Typed with spaces at both ends. The search below looks for the exact text "Plant bulbs",
        // so it finds the row only if the title was trimmed before saving.
        QTest::keyClicks(title, QStringLiteral("  Plant bulbs "));
        QTest::keyClick(title, Qt::Key_Return); // one press, one save
        QCOMPARE(finished.count(), 1);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        // The sheet closes before the request is through, so the server's rows are polled. The 4
        // counts the seeded tasks plus exactly one new one.
        QTRY_COMPARE(a.server.rows(QStringLiteral("tasks")).size(), 4);
        QJsonObject added;
        for (const QJsonObject &row : a.server.rows(QStringLiteral("tasks"))) {
            if (row.value(QStringLiteral("title")).toString() == QLatin1String("Plant bulbs"))
                added = row;
        }
        // If no row had the trimmed title, added would still be empty and this comparison would
        // fail.
        QCOMPARE(added.value(QStringLiteral("date")).toString(), QStringLiteral("2025-03-07"));
        // isNull() is false for a key that is absent, so the server's row must hold start_time
        // with an explicit null.
        QVERIFY(added.value(QStringLiteral("start_time")).isNull());
        QCOMPARE(added.value(QStringLiteral("priority")).toString(), QStringLiteral("medium"));
        QCOMPARE(added.value(QStringLiteral("status")).toString(), QStringLiteral("not_started"));
        QCOMPARE(added.value(QStringLiteral("category")).toString(), QStringLiteral("personal"));
    }

    void editing_data()
    {
        QTest::addColumn<QString>("start");  // the stored start
        QTest::addColumn<bool>("untime");    // turn "Give it a time" off
        // Undefined and Null mean different things here: Undefined expects no request at all, Null
        // expects a request that clears the start.
        QTest::addColumn<QJsonValue>("saved"); // start_time on the server after saving; undefined: nothing sent
        QTest::newRow("unchanged") << "15:00" << false << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("time removed") << "15:00" << true << QJsonValue(QJsonValue::Null);
        // The sheet shows 09:00 for the empty text, so the draft differs from the stored row and
        // is sent although nobody touched a field. In the same way "7:5" is rewritten as "07:05",
        // while "15:00" already matches and sends nothing.
        QTest::newRow("empty start is written") << "" << false << QJsonValue(QStringLiteral("09:00"));
        QTest::newRow("7:5 is written") << "7:5" << false << QJsonValue(QStringLiteral("07:05"));
    }
    void editing()
    {
        QFETCH(QString, start);
        QFETCH(bool, untime);
        QFETCH(QJsonValue, saved);
        SeededAccount a;
        // Done before signing in, so the first load already brings the changed start.
        a.server.changeOutOfBand(QStringLiteral("tasks"), SeededAccount::id(2), {{QStringLiteral("start_time"), start}});
        a.signIn();
        const auto row = storedTask(a.store(), SeededAccount::id(2));
        QVERIFY(row);
        // The load itself may have asked for the tasks. Clearing the log leaves only what the
        // sheet sends, which the count of 0 below depends on.
        a.server.clearLog();
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, row, std::nullopt);
        sheet.show();
        QCOMPARE(sheet.findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Save"));
        if (untime)
            sheet.findChild<QCheckBox *>(QStringLiteral("timed"))->click();
        QSignalSpy finished(&sheet, &QDialog::finished);
        // Return is pressed on the category picker, not in the title, so this also covers saving
        // from a field that is not a line edit.
        QTest::keyClick(sheet.findChild<QComboBox *>(QStringLiteral("category")), Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        if (saved.isUndefined()) {
            // There is no event to wait for when nothing should happen, so a fixed pause gives a
            // wrongly sent request time to show up in the log.
            QTest::qWait(100);
            QCOMPARE(a.server.log(StandIn::match("", QStringLiteral("/rest/v1/tasks"))).size(), 0);
            return;
        }
        QTRY_COMPARE(a.server.row(QStringLiteral("tasks"), SeededAccount::id(2))->value(QStringLiteral("start_time")), saved);
        // The title was not edited and has to survive a save that changes only the start.
        QCOMPARE(a.server.row(QStringLiteral("tasks"), SeededAccount::id(2))->value(QStringLiteral("title")).toString(),
                 QStringLiteral("Call the bank"));
    }

    // A category set elsewhere shows as itself, and a save that leaves it alone keeps it.
    void aCategorySetElsewhereStays()
    {
        SeededAccount a;
        a.server.changeOutOfBand(QStringLiteral("tasks"), SeededAccount::id(2), {{QStringLiteral("category"), QStringLiteral("chores")}});
        a.signIn();
        const auto row = storedTask(a.store(), SeededAccount::id(2));
        QVERIFY(row);
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, row, std::nullopt);
        sheet.show();
        auto *category = sheet.findChild<QComboBox *>(QStringLiteral("category"));
        // The label is capitalised for display while the item's data keeps the stored text.
        // Writing the label back would turn "chores" into "Chores".
        QCOMPARE(category->currentText(), QStringLiteral("Chores"));
        QCOMPARE(category->currentData().toString(), QStringLiteral("chores"));
        QCOMPARE(Account::TaskDraft(*row).category, QStringLiteral("chores"));
        auto *title = sheet.findChild<QLineEdit *>(QStringLiteral("title"));
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Call the bank again"));
        // Looks at the patch the sheet would send, before it is sent. The server's row alone could
        // not show the difference between a category left out and one sent unchanged.
        const auto change = Account::edit(*row, sheet.state().finalDraft());
        QVERIFY(change);
        QVERIFY(!change->patch.contains(QStringLiteral("category")));
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_COMPARE(a.server.row(QStringLiteral("tasks"), SeededAccount::id(2))->value(QStringLiteral("title")).toString(),
                     QStringLiteral("Call the bank again"));
        // No polling is needed: the new title has arrived, so the row already reflects the save.
        QCOMPARE(a.server.row(QStringLiteral("tasks"), SeededAccount::id(2))->value(QStringLiteral("category")).toString(),
                 QStringLiteral("chores"));
    }

    void aRepeatingTaskShowsItsNote()
    {
        SeededAccount a;
        a.signIn();
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, repeating(QStringLiteral("2026-11-02")), std::nullopt);
        // The sheet is never shown, so the test asks whether the widget exists, not whether it is
        // visible. The start field does not match the search, because QTimeEdit and QDateEdit are
        // separate subclasses of QDateTimeEdit.
        QVERIFY(!sheet.findChild<QDateEdit *>());
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("repeats")));
        auto *text = sheet.findChild<QWidget *>(QStringLiteral("repeats"))->findChild<QLabel *>();
        QCOMPARE(text->text(), QStringLiteral("This task repeats. Changes apply to every repeat."));
        // A repeating task whose stored day is no day cannot be saved.
        TaskSheet broken(a.store(), a.fakes.clock, a.calendar, repeating(QStringLiteral("2026-13-40")), std::nullopt);
        // A series keeps its stored day and offers no picker to correct it, so an unreadable day
        // leaves nothing valid to save.
        QVERIFY(!broken.findChild<QPushButton *>(QStringLiteral("save"))->isEnabled());
    }

    void pickersWriteTheDraft()
    {
        SeededAccount a;
        // Added before signing in, so that the first load includes an archived project for the
        // picker to leave out.
        a.put(QStringLiteral("projects"), {{QStringLiteral("id"), SeededAccount::id(22)},
                                           {QStringLiteral("name"), QStringLiteral("Old boat")},
                                           {QStringLiteral("archived"), true}});
        a.signIn();
        // 2000 minutes blocks saving at first, which lets the test see the button come alive once
        // the length is changed.
        Account::TaskRow row = task(today, std::nullopt, 2000);
        row.category = QStringLiteral("chores"); // set elsewhere: matches no choice
        row.project_id = QUuid(SeededAccount::id(99)); // a project the account does not have
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, row, std::nullopt);
        auto *length = sheet.findChild<QComboBox *>(QStringLiteral("length"));
        auto *projects = sheet.findChild<QComboBox *>(QStringLiteral("project"));
        auto *category = sheet.findChild<QComboBox *>(QStringLiteral("category"));
        auto *save = sheet.findChild<QPushButton *>(QStringLiteral("save"));
        // 33 hours are 1980 minutes, and the remaining 20 make 2000.
        QCOMPARE(length->currentText(), QStringLiteral("33h 20m"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(category->currentText(), QStringLiteral("Chores")); // shown as a choice after the usual five
        QCOMPARE(category->count(), 6);
        QCOMPARE(category->itemText(0), QStringLiteral("Work"));
        // An unknown project selects nothing, not even "None", since "None" would claim the task
        // has no project. The draft keeps the unknown id until the user picks another, as checked
        // further down.
        QCOMPARE(projects->currentIndex(), -1);
        QCOMPARE(projects->count(), 2); // None and the live project; not the archived one
        QCOMPARE(projects->itemText(1), QStringLiteral("Garden shed"));

        length->setCurrentIndex(0);
        // Qt emits activated only when a user picks an item, not on setCurrentIndex, so the test
        // emits it by hand. The sheet writes the draft in answer to this signal.
        emit length->activated(0);
        QCOMPARE(sheet.state().draft.minutes, std::nullopt);
        QVERIFY(save->isEnabled());
        QCOMPARE(length->count(), 8); // "Not set" and the usual seven: 2000 is no longer the task's
        // The current index is not moved here, so the draft has to follow the index the signal
        // carries: 4 is the last of the usual five and 5 is the task's own category.
        emit category->activated(4);
        QCOMPARE(sheet.state().draft.category, QStringLiteral("learning"));
        QCOMPARE(category->count(), 6); // the task's own stays on offer
        emit category->activated(5);
        QCOMPARE(sheet.state().draft.category, QStringLiteral("chores"));
        // Three picks in other fields have not touched the project the account does not know.
        QCOMPARE(sheet.state().draft.project, std::optional<QUuid>(QUuid(SeededAccount::id(99))));
        emit projects->activated(1);
        QCOMPARE(sheet.state().draft.project, std::optional<QUuid>(QUuid(SeededAccount::id(21))));
        // The choices follow the account's data; the choice stays.
        a.server.changeOutOfBand(QStringLiteral("projects"), SeededAccount::id(21), {{QStringLiteral("name"), QStringLiteral("Shed")}});
        // Loads the account again while the sheet is open, so the picker has to refill itself from
        // the new data without losing the chosen project.
        QCoro::waitFor(a.store().load());
        QTRY_COMPARE(projects->itemText(1), QStringLiteral("Shed"));
        QCOMPARE(projects->currentIndex(), 1);
    }

    void notLoadedNothingSaves()
    {
        SeededAccount a;
        a.holdNext();
        // The result is not waited for: the load cannot finish until releaseHeld() lets the
        // request go, and waiting here would block the test.
        a.store().signIn(a.email, a.password); // the first load waits on the held request
        QTRY_COMPARE(a.server.heldCount(), 1);
        QVERIFY(!a.store().loadedAt());
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, std::nullopt, std::nullopt);
        sheet.show();
        QSignalSpy finished(&sheet, &QDialog::finished);
        auto *title = sheet.findChild<QLineEdit *>(QStringLiteral("title"));
        QTest::keyClicks(title, QStringLiteral("Plant bulbs"));
        auto *save = sheet.findChild<QPushButton *>(QStringLiteral("save"));
        // The title is valid, so the missing load is the only thing keeping the button off.
        QVERIFY(!save->isEnabled());
        // Return is tried as well as the button, because a disabled button alone does not show
        // that the keyboard path is closed.
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(finished.count(), 0); // stays open
        a.releaseHeld();
        QTRY_VERIFY(a.store().loadedAt());
        QVERIFY(save->isEnabled()); // follows the account
    }

    void escapeSendsNothing()
    {
        SeededAccount a;
        a.signIn();
        a.server.clearLog();
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, std::nullopt, std::nullopt);
        sheet.show();
        QSignalSpy finished(&sheet, &QDialog::finished);
        // Gives the sheet a title that could be saved, so that closing without a request is due to
        // Escape and not to an empty draft.
        QTest::keyClicks(sheet.findChild<QLineEdit *>(QStringLiteral("title")), QStringLiteral("Plant bulbs"));
        QTest::keyClick(sheet.findChild<QLineEdit *>(QStringLiteral("title")), Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QTest::qWait(100);
        QCOMPARE(a.server.log(StandIn::match("", QStringLiteral("/rest/v1/tasks"))).size(), 0);
    }

    // --- The habit amount entry ------------------------------------------------------------

    void theAmountAsANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<qint64>>("number");
        using N = std::optional<qint64>;
        // Accepted amounts are whole numbers from 1 to 100000, written in plain digits with an
        // optional plus sign. Anything else gives no number at all; nothing is rounded, trimmed or
        // cut to the limit.
        QTest::newRow("12") << "12" << N(12);
        QTest::newRow("+12") << "+12" << N(12);
        QTest::newRow("100000") << "100000" << N(100000);
        QTest::newRow("0") << "0" << N();
        QTest::newRow("-3") << "-3" << N();
        QTest::newRow("100001") << "100001" << N();
        QTest::newRow("12.5") << "12.5" << N();
        QTest::newRow("1,000") << "1,000" << N();
        QTest::newRow("leading space") << " 12" << N();
        QTest::newRow("trailing space") << "12 " << N();
        QTest::newRow("1e3") << "1e3" << N();
        // Unicode classes these characters as digits too, but only 0 to 9 are accepted.
        QTest::newRow("arabic-indic") << QString::fromUtf8("١٢") << N();
        // Far beyond what a qint64 holds, which is 19 digits at most; it must give no number and
        // not a wrapped one.
        QTest::newRow("25 digits") << QString(25, QLatin1Char('9')) << N();
    }
    void theAmountAsANumber()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(AmountEntry::numberOf(typed), number);
    }

    void theUnitAndValueLine_data()
    {
        QTest::addColumn<std::optional<QString>>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("placeholder");
        using U = std::optional<QString>;
        // The unit is trimmed before it goes into either text, so " ml " leaves no double spaces.
        QTest::newRow("ml with spaces") << U(QStringLiteral(" ml ")) << 250.0 << "250 ml today" << "How many ml to add";
        // Shown values are grouped with a comma, although a typed "1,000" is refused.
        QTest::newRow("thousands") << U(QStringLiteral("ml")) << 1500.0 << "1,500 ml today" << "How many ml to add";
        // A missing unit is replaced by the word "amount". The next row expects the same for a
        // unit of nothing but white space.
        QTest::newRow("no unit") << U() << 3.0 << "3 amount today" << "How many amount to add";
        QTest::newRow("spaces only") << U(QStringLiteral("  \t")) << 2.5 << "2.5 amount today" << "How many amount to add";
    }
    void theUnitAndValueLine()
    {
        QFETCH(std::optional<QString>, unit);
        QFETCH(double, value);
        QFETCH(QString, line);
        QFETCH(QString, placeholder);
        SeededAccount a;
        // There is no sign-in here, and value(0) gives a default row when the list is empty. The
        // name and unit the test depends on are therefore set by hand.
        Account::HabitRow habit = a.store().data().habits.value(0);
        habit.name = QStringLiteral("<b>Water</b>");
        habit.unit = unit;
        AmountEntry entry(a.store(), a.fakes.clock, a.calendar, habit, value);
        QCOMPARE(entry.findChild<QLabel *>(QStringLiteral("value"))->text(), line);
        QCOMPARE(entry.findChild<QLineEdit *>(QStringLiteral("amount"))->placeholderText(), placeholder);
        // The habit's name holds markup. A QLabel left to detect the format could render it as
        // bold text, so the format must be plain for the tags to show as typed.
        QCOMPARE(entry.findChild<QLabel *>(QStringLiteral("name"))->textFormat(), Qt::PlainText);
        QCOMPARE(entry.width(), 260);
    }

    void addingAndClearing_data()
    {
        QTest::addColumn<QJsonValue>("stored"); // today's log value on the server; undefined: no log
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("action"); // an amount to add, or "clear"
        QTest::addColumn<double>("after");
        QTest::newRow("no log yet") << QJsonValue(QJsonValue::Undefined) << false << "12" << 12.0;
        QTest::newRow("3 + 5") << QJsonValue(3) << false << "5" << 8.0;
        // A deleted log counts as nothing: the result is 5 and not 3 + 5 = 8, and the log comes
        // back with its deletion mark removed.
        QTest::newRow("deleted log + 5") << QJsonValue(3) << true << "5" << 5.0;
        QTest::newRow("clear 250") << QJsonValue(250) << false << "clear" << 0.0;
        // The stored value lies above the 100000 that may be added at once; clearing is not held
        // to that limit.
        QTest::newRow("clear 1500000") << QJsonValue(1500000) << false << "clear" << 0.0;
    }
    void addingAndClearing()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, deleted);
        QFETCH(QString, action);
        QFETCH(double, after);
        SeededAccount a;
        // A log's id joins the habit's id and the day, which allows one log per habit and day. The
        // store's habitValues uses the same text as its key.
        const QString logId = SeededAccount::id(11) + QStringLiteral("_") + today;
        if (!stored.isUndefined()) {
            QJsonObject log{{QStringLiteral("id"), logId}, {QStringLiteral("habit_id"), SeededAccount::id(11)},
                            {QStringLiteral("date"), today}, {QStringLiteral("value"), stored}};
            if (deleted)
                log.insert(QStringLiteral("deleted_at"), QStringLiteral("2026-12-21T08:00:00Z"));
            a.put(QStringLiteral("habit_logs"), log);
        }
        a.signIn();
        const Account::HabitRow habit = a.store().data().habits.value(0);
        QCOMPARE(habit.name, QStringLiteral("Read"));
        // The form shows some other value: the edit works on what is stored.
        AmountEntry entry(a.store(), a.fakes.clock, a.calendar, habit, 1);
        QSignalSpy done(&entry, &AmountEntry::done);
        if (action == QLatin1String("clear")) {
            QTest::mouseClick(entry.findChild<QPushButton *>(QStringLiteral("clear")), Qt::LeftButton);
        } else {
            auto *field = entry.findChild<QLineEdit *>(QStringLiteral("amount"));
            QTest::keyClicks(field, action);
            QTest::keyClick(field, Qt::Key_Return);
        }
        // The entry reports that it is done straight away, without waiting for the server.
        QCOMPARE(done.count(), 1);
        // The fallback of -1 keeps a missing log from passing as the 0 expected after clearing.
        // The server check below uses -1 for the same reason.
        QTRY_COMPARE(a.store().data().habitValues.value(logId, -1), after);
        const auto onServer = [&] { return a.server.row(QStringLiteral("habit_logs"), logId).value_or(QJsonObject()); };
        QTRY_COMPARE(onServer().value(QStringLiteral("value")).toDouble(-1), after);
        // An absent key is undefined and not null, so the server's row has to hold deleted_at as
        // an explicit null.
        QVERIFY(onServer().value(QStringLiteral("deleted_at")).isNull());
    }

    void whatTheButtonsAllow()
    {
        SeededAccount a;
        a.holdNext();
        a.store().signIn(a.email, a.password); // the first load waits on the held request
        QTRY_COMPARE(a.server.heldCount(), 1);
        // Nothing has been loaded yet, so this may be a default row. That is enough here, since
        // only the buttons are checked and nothing is added.
        const Account::HabitRow habit = a.store().data().habits.value(0, Account::HabitRow());
        AmountEntry early(a.store(), a.fakes.clock, a.calendar, habit, 5);
        auto *add = early.findChild<QPushButton *>(QStringLiteral("add"));
        auto *clear = early.findChild<QPushButton *>(QStringLiteral("clear"));
        QSignalSpy done(&early, &AmountEntry::done);
        // With a valid amount typed and a shown value of 5, both buttons would be on if the
        // account were loaded, so the load alone decides.
        QTest::keyClicks(early.findChild<QLineEdit *>(QStringLiteral("amount")), QStringLiteral("12"));
        // Before the first load the store would drop the amount: nothing is offered.
        QVERIFY(!add->isEnabled());
        QVERIFY(!clear->isEnabled());
        QTest::keyClick(early.findChild<QLineEdit *>(QStringLiteral("amount")), Qt::Key_Return);
        QCOMPARE(done.count(), 0);
        a.releaseHeld();
        QTRY_VERIFY(add->isEnabled());
        QVERIFY(clear->isEnabled());

        // The account is loaded by now, so the remaining reasons show by themselves: a value of 0
        // leaves nothing to clear, and 12.5 is not a whole number to add.
        AmountEntry none(a.store(), a.fakes.clock, a.calendar, habit, 0);
        QVERIFY(!none.findChild<QPushButton *>(QStringLiteral("clear"))->isEnabled());
        QTest::keyClicks(none.findChild<QLineEdit *>(QStringLiteral("amount")), QStringLiteral("12.5"));
        QVERIFY(!none.findChild<QPushButton *>(QStringLiteral("add"))->isEnabled());
    }

    void aClickOutsideThePopoverSendsNothing()
    {
        SeededAccount a;
        a.signIn();
        QWidget window;
        window.resize(400, 300);
        auto *anchor = new QPushButton(QStringLiteral("Read"), &window);
        window.show();
        // The popover is placed against a widget in a real window, so that window must be on
        // screen before it opens.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Account::HabitRow habit = a.store().data().habits.value(0);
        auto *popover = new Popover(anchor);
        auto *entry = new AmountEntry(a.store(), a.fakes.clock, a.calendar, habit, 0);
        popover->setContent(entry);
        QSignalSpy closed(popover, &Popover::closed);
        popover->popup();
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        // A valid amount is waiting in the field, so a popover that saved on closing would be
        // caught.
        QTest::keyClicks(entry->findChild<QLineEdit *>(QStringLiteral("amount")), QStringLiteral("12"));
        a.server.clearLog();
        // The popup window receives the press outside its rectangle, as a click beside it reaches it.
        QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(-20, -20));
        QCOMPARE(closed.count(), 1);
        QTest::qWait(100);
        QCOMPARE(a.server.log(StandIn::match("", QStringLiteral("/rest/v1/habit_logs"))).size(), 0);
    }
};

// Supplies main() and runs the slots. The moc include has to follow the class, because a Q_OBJECT
// class defined in a source file needs its generated code compiled in the same unit.
QTEST_MAIN(TaskSheetTest)
#include "tst_tasksheet.moc"
