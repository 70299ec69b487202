/*
 * Takes pictures of the task sheet and the amount entry in both looks, each opened on a signed-in
 * seeded account. The data rows choose what the sheet is given, and beside the pictures only the
 * sizes are checked.
 */
#include "rigs/SeededAccount.h"
#include "rigs/Shots.h"

#include "app/editors/AmountEntry.h"
#include "app/editors/TaskSheet.h"

#include <QtTest>

using namespace Plenwick;

// Pictures of the task editor and the habit amount entry.
class EditorsShotsTest : public QObject {
    Q_OBJECT

private slots:
    void taskSheets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("add") << "tasksheet-add";
        QTest::newRow("timed task") << "tasksheet-timed";
        QTest::newRow("repeating task") << "tasksheet-repeating";
    }
    void taskSheets()
    {
        QFETCH(QString, name);
        SeededAccount a;
        a.signIn();
        std::optional<Account::TaskRow> original;
        std::optional<QString> day;
        // A new task has a day and no original; the other two have an original and no day.
        if (name == QLatin1String("tasksheet-add")) {
            day = QStringLiteral("2026-12-23");
        } else {
            original = a.store().data().tasks.value(0); // "Write the report", 09:00 for 1h 30m, work
            original->project_id = a.store().data().projects.value(0).id;
            if (name == QLatin1String("tasksheet-repeating")) {
                original->recurrence = Account::Recurrence{QStringLiteral("weekly"), std::nullopt, std::nullopt,
                                                           std::nullopt, std::nullopt};
                // The seeded start time is cleared, so this sheet shows repetition without a time.
                original->start_time = std::nullopt;
            }
        }
        TaskSheet sheet(a.store(), a.fakes.clock, a.calendar, original, day);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        Shots::inBothLooks([&](bool) {
            const QImage shot = Shots::take(sheet, name);
            // The picture is in device pixels: at a ratio of 2, 440 points become 880.
            QCOMPARE(shot.size(), QSize(440, 440) * shot.devicePixelRatio());
        });
    }

    void amountEntry()
    {
        SeededAccount a;
        a.signIn();
        // A copy, so renaming it and changing its unit leaves the store's own row as it was.
        Account::HabitRow water = a.store().data().habits.value(0);
        water.name = QStringLiteral("Drink water");
        water.unit = QStringLiteral(" ml ");
        AmountEntry entry(a.store(), a.fakes.clock, a.calendar, water, 1500);
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        Shots::inBothLooks([&](bool) { Shots::take(entry, QStringLiteral("amount-entry")); });
        QCOMPARE(entry.width(), 260);
    }
};

QTEST_MAIN(EditorsShotsTest)
#include "tst_editors_shots.moc"
