/*
 * Checks what the user's actions write and what stored rows read back as. Ticking a task, logging
 * a habit, creating a task and editing one each give a Change: a table, a row id and a patch with
 * just the fields to write, where a null value clears a field. Several tests also pass their patch
 * to the sync catalogue, which must accept its field names for that table. The other direction is
 * covered by take, which turns stored rows into typed tasks, occurrences and habit values. Draft
 * checks, id layout and time shifts are tested on their own.
 */
#include "AccountRowsFixture.h"

#include "account/Day.h"
#include "account/Drafts.h"
#include "account/Edits.h"

#include "sync/Catalogue.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <limits>

using namespace Account;
using AccountFixture::habit;
using AccountFixture::task;
using Sync::Data;
using Sync::Value;

namespace {

// The 750 milliseconds are there on purpose. Written times must drop them, giving 20:38:29Z and
// not rounding up to :30, while the sort order of a new task keeps them.
const QDateTime moment(QDate(2026, 12, 25), QTime(20, 38, 29, 750), QTimeZone::utc());

// The id is parsed from capitals, so a test that expects small letters in a Change proves that ids
// are written in one form.
TaskRow upperCaseTask()
{
    TaskRow t = task(1, QStringLiteral("Write"), QStringLiteral("2026-12-25"));
    t.id = QUuid::fromString(QStringLiteral("0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B"));
    return t;
}

// Only the id and the field map matter to these tests; the remaining arguments are the same for
// each row.
Sync::LocalRow localRow(const QString &id, Data data)
{
    return Sync::LocalRow(id, QStringLiteral("user"), std::move(data), {}, std::nullopt, false, 0);
}

// Every field an edit writes must be one the engine accepts for its table.
void verifyAccepted(const Change &change)
{
    // A failing QVERIFY returns from this helper only, not from the test that called it, though
    // the test is still marked as failed. The return also keeps a missing table from being
    // dereferenced below.
    const Sync::SyncTable *table = Sync::SyncTable::find(change.table);
    QVERIFY(table);
    for (auto it = change.patch.cbegin(); it != change.patch.cend(); ++it)
        QVERIFY2(table->accepts(it.key()), qPrintable(it.key()));
}

} // namespace

class TestAccountEdits : public QObject {
    Q_OBJECT

private slots:
    // A task that does not repeat is ticked on its own row, and the day passed in does not appear
    // in the patch.
    void tickPlainTask()
    {
        const TaskRow t = upperCaseTask();
        const Change done = tick(t, QStringLiteral("2026-12-25"), true, moment);
        QCOMPARE(done, (Change{QStringLiteral("tasks"), QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"),
                               Data{{"status", Value("completed")}, {"completed_at", Value("2026-12-25T20:38:29Z")}}}));
        // Undoing writes completed_at as null instead of leaving it out, since a field missing
        // from the patch would keep its old time.
        const Change undone = tick(t, QStringLiteral("2026-12-25"), false, moment);
        QCOMPARE(undone.patch, (Data{{"status", Value("not_started")}, {"completed_at", Value::null()}}));
        verifyAccepted(done);

        // A moment given in another zone is still written in UTC.
        const QDateTime local = moment.toTimeZone(QTimeZone("America/Los_Angeles"));
        QCOMPARE(tick(t, QStringLiteral("2026-12-25"), true, local).patch.value("completed_at"), Value("2026-12-25T20:38:29Z"));
    }

    // A repeating task is ticked through a row of its own for each day, so one day can be done
    // without touching the others. That row's id is the task's id, an underscore and the day.
    void tickRepeatingTask()
    {
        TaskRow t = upperCaseTask();
        t.date.reset(); // the occurrence row does not need the task's date
        t.recurrence = Recurrence{QStringLiteral("daily"), {}, {}, {}, {}};
        // The day ticked is 24 December while the moment is the 25th: occurrence_date takes the
        // first and completed_at the second.
        const Change change = tick(t, QStringLiteral("2026-12-24"), true, moment);
        QCOMPARE(change.table, QStringLiteral("task_occurrences"));
        QCOMPARE(change.id, QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b_2026-12-24"));
        QCOMPARE(change.patch, (Data{{"status", Value("completed")},
                                     {"completed_at", Value("2026-12-25T20:38:29Z")},
                                     {"task_id", Value("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b")},
                                     {"occurrence_date", Value("2026-12-24")}}));
        verifyAccepted(change);
    }

    // Amounts that are negative or not finite are written as 0. Positive infinity becomes 0 too
    // and not some largest amount.
    void logAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("written");
        QTest::newRow("2.5") << 2.5 << 2.5;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("negative") << -3.0 << 0.0;
        QTest::newRow("not a number") << qQNaN() << 0.0;
        QTest::newRow("infinity") << qInf() << 0.0;
        QTest::newRow("minus infinity") << -qInf() << 0.0;
    }

    void logAmounts()
    {
        QFETCH(double, amount);
        QFETCH(double, written);
        HabitRow h = habit(1);
        h.id = QUuid::fromString(QStringLiteral("0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B"));
        // The patch sets deleted_at to null as well, so logging a day again brings back a log that
        // had been deleted; take leaves out rows whose deleted_at is not null.
        const Change change = log(h, QStringLiteral("2025-03-09"), amount);
        QCOMPARE(change, (Change{QStringLiteral("habit_logs"), QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b_2025-03-09"),
                                 Data{{"habit_id", Value("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b")},
                                      {"date", Value("2025-03-09")},
                                      {"value", Value(written)},
                                      {"deleted_at", Value::null()}}}));
        QCOMPARE(change.id, logKey(h, QStringLiteral("2025-03-09")));
        // NaN and infinity have no JSON form and one bad member fails the whole map, so an amount
        // that got through unchecked would make this patch impossible to write out.
        QVERIFY(Sync::dataToJson(change.patch).ok()); // always has a JSON form for the unsent file
        verifyAccepted(change);
    }

    // The step is the amount one tap adds, and it is absent for kinds that have none. Only a count
    // looks at the unit, so a check with "ml" still steps by 1.
    void steps_data()
    {
        QTest::addColumn<std::optional<QString>>("kind");
        QTest::addColumn<std::optional<QString>>("unit");
        QTest::addColumn<std::optional<double>>("step");
        using T = std::optional<QString>;
        using S = std::optional<double>;
        QTest::newRow("no kind") << T() << T() << S(1);
        QTest::newRow("check") << T("check") << T("ml") << S(1);
        QTest::newRow("count") << T("count") << T() << S(1);
        QTest::newRow("count glasses") << T("count") << T("glasses") << S(1);
        // The unit is compared without regard to case and after blanks at both ends are removed,
        // here a tab and a U+2003 space among them, so this is ml and steps by 250.
        QTest::newRow("count ML between spaces") << T("count") << T(QString::fromUtf8(" \t\u2003ML  ")) << S(250);
        // A line break is not one of the blanks removed, so this unit is not ml and the step stays
        // 1.
        QTest::newRow("count ml then line break") << T("count") << T("ml\n") << S(1);
        // "Count" with a capital is not a known kind and gets no step, not the 1 that an absent
        // kind gets.
        QTest::newRow("Count") << T("Count") << T("ml") << S();
        QTest::newRow("timer") << T("timer") << T() << S();
        QTest::newRow("progress") << T("progress") << T() << S();
    }

    void steps()
    {
        QFETCH(std::optional<QString>, kind);
        QFETCH(std::optional<QString>, unit);
        QFETCH(std::optional<double>, step);
        HabitRow h = habit(1, kind);
        h.unit = unit;
        // Qualified because the fetched variable named step hides the function.
        QCOMPARE(Account::step(h), step);
    }

    // take must replace tasks, occurrences and habit values as a whole, skip single rows that do
    // not decode, and leave habits and sleep alone. The values set up first make each of these
    // visible.
    void take()
    {
        AccountData data;
        data.habits = {habit(9)};
        data.sleep = QStringLiteral("23:00");
        data.occurrences.insert(QStringLiteral("stale"), QStringLiteral("completed"));
        const QString id1 = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a51");
        const QString id2 = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a52");
        // Of these eight rows only the first and last are kept. The others fall out one by one: no
        // title, 30.5 minutes where a whole number is needed, a deletion date, a deleted_at of
        // false, an id that is no UUID, and an infinite number that has no JSON form.
        const QList<Sync::LocalRow> tasks{
            localRow(id1, Data{{"id", Value("not-this")}, {"title", Value("Kept")}, {"deleted_at", Value::null()},
                               {"duration_min", Value(30.0)}, {"priority", Value("high")},
                               {"recurrence", Value(Value::Object{{"freq", Value("daily")}, {"interval", Value(2)}})}}),
            localRow(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a53"), Data{{"status", Value("completed")}}),
            localRow(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a54"), Data{{"title", Value("Half")}, {"duration_min", Value(30.5)}}),
            localRow(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a55"), Data{{"title", Value("Gone")}, {"deleted_at", Value("2026-01-01")}}),
            localRow(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a56"), Data{{"title", Value("False")}, {"deleted_at", Value(false)}}),
            localRow(QStringLiteral("not-a-uuid"), Data{{"title", Value("Bad id")}}),
            localRow(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a57"), Data{{"title", Value("Infinite")}, {"notes", Value(qInf())}}),
            localRow(id2, Data{{"title", Value("Second")}}),
        };
        // Only the first row stays. A status must be a string, and a deleted_at other than null
        // marks the row as deleted, even when it is 0.
        const QList<Sync::LocalRow> occurrences{
            localRow(QStringLiteral("a_2025-03-09"), Data{{"status", Value("completed")}}),
            localRow(QStringLiteral("b_2025-03-09"), Data{{"status", Value(1)}}),
            localRow(QStringLiteral("c_2025-03-09"), Data{{"status", Value("completed")}, {"deleted_at", Value(0)}}),
        };
        // A value must be a number: the text "2" is dropped and not converted.
        const QList<Sync::LocalRow> logs{
            localRow(QStringLiteral("h_2025-03-09"), Data{{"value", Value(2.5)}, {"deleted_at", Value::null()}}),
            localRow(QStringLiteral("h_2025-03-08"), Data{{"value", Value("2")}}),
            localRow(QStringLiteral("h_2025-03-07"), Data{{"value", Value(3)}, {"deleted_at", Value("x")}}),
        };
        data.take(tasks, occurrences, logs);

        // One bad row costs only itself, and the rows that are kept stay in their given order.
        QCOMPARE(data.tasks.size(), 2);
        QCOMPARE(uuidText(data.tasks[0].id), id1); // the row's own id wins over the map's
        QCOMPARE(data.tasks[0].title, QStringLiteral("Kept"));
        // Value has no integer case, so 30 arrives as the double 30.0 and is accepted because it
        // is whole.
        QCOMPARE(data.tasks[0].duration_min, std::optional<qint64>(30));
        QCOMPARE(data.tasks[0].recurrence->interval, std::optional<qint64>(2));
        QCOMPARE(data.tasks[1].title, QStringLiteral("Second"));
        QCOMPARE(data.occurrences, (QHash<QString, QString>{{"a_2025-03-09", "completed"}}));
        QCOMPARE(data.habitValues, (QHash<QString, double>{{"h_2025-03-09", 2.5}}));
        QCOMPARE(data.habits.size(), 1);
        QCOMPARE(data.sleep, std::optional<QString>("23:00"));

        // The same result as writing each field map out as JSON text and decoding it strictly.
        Data fields = tasks[0].data;
        // The stored map still says "not-this" under id, so the row's own id is put in before
        // decoding, matching what take is expected to do.
        fields.insert("id", Value(id1));
        const QByteArray text = QJsonDocument(*Sync::dataToJson(fields)).toJson();
        const std::optional<TaskRow> viaText = TaskRow::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(viaText);
        QCOMPARE(viaText->duration_min, data.tasks[0].duration_min);
        QCOMPARE(*viaText->recurrence, *data.tasks[0].recurrence);

        // Empty lists clear the three collections; they do not mean "nothing changed".
        data.take({}, {}, {});
        QVERIFY(data.tasks.isEmpty() && data.occurrences.isEmpty() && data.habitValues.isEmpty());
        QCOMPARE(data.habits.size(), 1);
        QCOMPARE(data.sleep, std::optional<QString>("23:00"));
    }

    // Each row gives a draft and the one message expected for it, or none. Title length is counted
    // in characters as a reader sees them, up to 200, and not in UTF-16 units.
    void problems_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("date");
        QTest::addColumn<std::optional<qint64>>("minutes");
        QTest::addColumn<std::optional<QString>>("problem");
        using D = std::optional<QString>;
        using M = std::optional<qint64>;
        const D name = D("Give the task a name");
        const D tooLong = D("The name is too long");
        const D badDate = D("Use a real date");
        const D badLength = D("A task lasts 5 minutes to 24 hours");
        QTest::newRow("fine") << "Write" << D("2026-02-28") << M(30) << D();
        QTest::newRow("empty") << "" << D() << M() << name;
        QTest::newRow("blanks and line breaks") << QString::fromUtf8(" \n\t\u00a0\u2028 ") << D() << M() << name;
        // All three fields are wrong here, and the message about the name comes first.
        QTest::newRow("empty title and bad date") << " " << D("2026-02-30") << M(1) << name;
        QTest::newRow("200 letters") << QString(200, QLatin1Char('a')) << D() << M() << D();
        // The string has 203 characters, but the blanks and the line break at its ends are removed
        // before counting, which leaves 200.
        QTest::newRow("200 letters between blanks") << "  " + QString(200, QLatin1Char('a')) + "\n" << D() << M() << D();
        QTest::newRow("201 letters") << QString(201, QLatin1Char('a')) << D() << M() << tooLong;
        // e + combining acute + combining grave: one character of three code units.
        const QString combined = QString::fromUtf8("e\u0301\u0300");
        // This is 600 code units and still within the limit, since each sequence of three counts
        // once.
        QTest::newRow("200 combining sequences") << combined.repeated(200) << D() << M() << D();
        QTest::newRow("201 combining sequences") << combined.repeated(201) << D() << M() << tooLong;
        // Family emoji joined by zero-width joiners, and a flag: one character each.
        const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        const QString flag = QString::fromUtf8("\U0001F1E9\U0001F1EA");
        // A family is 8 code units and a flag 4, so these 200 characters take 1200 units.
        QTest::newRow("200 emoji") << family.repeated(100) + flag.repeated(100) << D() << M() << D();
        QTest::newRow("201 emoji") << family.repeated(101) + flag.repeated(100) << D() << M() << tooLong;
        // Alternating the two checks that a flag's pair is recognised afresh after each joined
        // emoji.
        QTest::newRow("flag after emoji") << (family + flag).repeated(100) << D() << M() << D();
        const QString indicator = QString::fromUtf8("\U0001F1E9");
        // Regional indicators pair up into flags, and one left over counts alone: 399 make 199
        // pairs and one single, 200 in all, while 401 make 201.
        QTest::newRow("399 indicators") << indicator.repeated(399) << D() << M() << D();
        QTest::newRow("401 indicators") << indicator.repeated(401) << D() << M() << tooLong;
        // A mark after each indicator keeps them from pairing.
        const QString marked = indicator + QString::fromUtf8("\u0301");
        QTest::newRow("200 marked indicators") << marked.repeated(200) << D() << M() << D();
        // If the indicators paired in spite of their marks, this title would come out far below
        // the limit and be accepted.
        QTest::newRow("201 marked indicators") << marked.repeated(201) << D() << M() << tooLong;
        QTest::newRow("30 February") << "Write" << D("2026-02-30") << M() << badDate;
        QTest::newRow("not padded") << "Write" << D("2026-2-5") << M() << badDate;
        // Both ends of the range are allowed: 5 and 1440 pass, 4 and 1441 fail. An absent length
        // passes as well.
        QTest::newRow("4 minutes") << "Write" << D() << M(4) << badLength;
        QTest::newRow("5 minutes") << "Write" << D() << M(5) << D();
        QTest::newRow("1440 minutes") << "Write" << D() << M(1440) << D();
        QTest::newRow("1441 minutes") << "Write" << D() << M(1441) << badLength;
        QTest::newRow("negative minutes") << "Write" << D() << M(-30) << badLength;
    }

    void problems()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, date);
        QFETCH(std::optional<qint64>, minutes);
        QFETCH(std::optional<QString>, problem);
        TaskDraft draft(date);
        draft.title = title;
        draft.minutes = minutes;
        draft.start = QStringLiteral("not a time"); // never checked
        draft.category = QString();
        QCOMPARE(draft.problem(), problem);
    }

    // A row without a category opens in the form as "personal", while the row's other fields carry
    // over as they are.
    void draftFromRow()
    {
        TaskRow row = task(1, QStringLiteral("Write"), QStringLiteral("2026-03-01"), QStringLiteral("09:30"));
        row.duration_min = 45;
        row.project_id = AccountFixture::uuid(5);
        row.status = QStringLiteral("completed");
        TaskDraft draft(row);
        QCOMPARE(draft.category, QStringLiteral("personal"));
        QCOMPARE(draft.date, std::optional<QString>("2026-03-01"));
        QCOMPARE(draft.start, std::optional<QString>("09:30"));
        QCOMPARE(draft.minutes, std::optional<qint64>(45));
        QCOMPARE(draft.project, std::optional<QUuid>(AccountFixture::uuid(5)));
        row.category = QStringLiteral("work");
        QCOMPARE(TaskDraft(row).category, QStringLiteral("work"));

        // A draft can also start from a day alone, for a new task; title, time, length and project
        // are then unset.
        const TaskDraft blank(QStringLiteral("2026-03-01"));
        QVERIFY(blank.title.isEmpty() && !blank.start && !blank.minutes && !blank.project);
        QCOMPARE(blank.category, QStringLiteral("personal"));
        QCOMPARE(TaskDraft::categories(), (QStringList{"work", "personal", "fitness", "finance", "learning"}));
    }

    // The layout is that of a version 7 UUID: 48 bits of Unix milliseconds, then the version, the
    // variant and random bits. Sorting ids as text therefore sorts them by time.
    void newIdLayout()
    {
        // Written in hex, the millisecond count is the first twelve digits of the id, so the
        // expected start can be read off directly.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(Q_INT64_C(0x0190a1b2c3d4), QTimeZone::utc());
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = newId(at);
            QCOMPARE(id.size(), 36);
            QCOMPARE(id.left(14), QStringLiteral("0190a1b2-c3d4-"));
            // Position 14 holds the version digit and position 19 the variant, whose two fixed top
            // bits leave only 8, 9, a or b.
            QCOMPARE(id[14], QLatin1Char('7'));
            QVERIFY(QStringLiteral("89ab").contains(id[19]));
            QCOMPARE(id, id.toLower());
            QVERIFY(parseUuid(id));
            seen.insert(id);
        }
        // All 200 ids share one millisecond, so only the random part can tell them apart.
        QCOMPARE(seen.size(), 200); // the random part differs

        // One millisecond later must sort later whatever the random parts are, because the time
        // stands in front of them.
        QVERIFY(newId(at.addMSecs(1)) > newId(at));
        QVERIFY(newId(at.addMSecs(1000)) > newId(at.addMSecs(999)));
        // A moment before 1970 takes the earliest place rather than wrapping around.
        QVERIFY(newId(QDateTime(QDate(1969, 12, 31), QTime(23, 0), QTimeZone::utc())).startsWith("00000000-0000-7"));
    }

    void newTaskRow()
    {
        TaskDraft draft;
        draft.title = QStringLiteral("  Write  \n");
        const Change change = newTask(draft, moment);
        QCOMPARE(change.table, QStringLiteral("tasks"));
        // The first 13 characters hold the whole time part. The rest is random and differs between
        // two calls, so it cannot be compared.
        QVERIFY(change.id.startsWith(newId(moment).left(13)));
        // Fields left unset are written as null, so a new row states each of them. The sort order
        // is the creation time in milliseconds, about 1.8e12, which a double holds exactly.
        QCOMPARE(change.patch, (Data{{"title", Value("Write")},
                                     {"category", Value("personal")},
                                     {"date", Value::null()},
                                     {"start_time", Value::null()},
                                     {"duration_min", Value::null()},
                                     {"project_id", Value::null()},
                                     {"priority", Value("medium")},
                                     {"status", Value("not_started")},
                                     {"sort_order", Value(double(moment.toMSecsSinceEpoch()))}}));
        verifyAccepted(change);

        draft.date = QStringLiteral("2026-12-25");
        draft.start = QStringLiteral("09:00");
        draft.minutes = 60;
        draft.project = QUuid::fromString(QStringLiteral("0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B"));
        // Set fields replace those nulls; the project id, given in capitals, comes out in small
        // letters like the row ids.
        const Data full = newTask(draft, moment).patch;
        QCOMPARE(full.value("duration_min"), Value(60));
        QCOMPARE(full.value("project_id"), Value("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"));
        QCOMPARE(full.value("start_time"), Value("09:00"));
    }

    // edit compares a draft with the row it came from and writes only what differs, so fields the
    // user did not touch are not overwritten. With no difference it gives no Change at all.
    void edits()
    {
        TaskRow row = task(1, QStringLiteral("Write"), QStringLiteral("2026-03-01"), QStringLiteral("09:30"));
        row.duration_min = 45;
        row.id = QUuid::fromString(QStringLiteral("0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B"));
        const TaskDraft same(row);
        QVERIFY(!edit(row, same));

        TaskDraft blanks = same;
        blanks.title = QStringLiteral(" Write\n");
        // The row has no category of its own, so "personal" is what the draft already showed, and
        // choosing it is not an edit.
        blanks.category = QStringLiteral("personal");
        QVERIFY(!edit(row, blanks)); // white space at the ends and the default category are no change

        TaskDraft moved = same;
        moved.start = QStringLiteral("10:00");
        QCOMPARE(edit(row, moved), (Change{QStringLiteral("tasks"), QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"),
                                           Data{{"start_time", Value("10:00")}}}));

        TaskDraft cleared = same;
        cleared.minutes.reset();
        cleared.category = QStringLiteral("work");
        // Removing the length is a change and is written as null; title, date and start are the
        // same and stay out of the patch.
        QCOMPARE(edit(row, cleared)->patch, (Data{{"duration_min", Value::null()}, {"category", Value("work")}}));
        verifyAccepted(*edit(row, cleared));
    }

    // The text is split at colons, the first two usable numbers are hours and minutes, and the
    // shifted result is held between 00:00 and 23:45. Absent means the time could not be read or
    // computed.
    void shifts_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<std::optional<QString>>("result");
        using R = std::optional<QString>;
        QTest::newRow("later") << "09:30" << qint64(15) << R("09:45");
        // 23:40 plus 15 minutes would be 23:55, past the last allowed start, so it stops at 23:45.
        QTest::newRow("held at 23:45") << "23:40" << qint64(15) << R("23:45");
        QTest::newRow("held at 00:00") << "00:10" << qint64(-15) << R("00:00");
        QTest::newRow("not padded") << "9:5" << qint64(0) << R("09:05");
        QTest::newRow("seconds ignored") << "09:30:59" << qint64(15) << R("09:45");
        QTest::newRow("no colon") << "930" << qint64(15) << R();
        QTest::newRow("empty pieces dropped") << "::09::30" << qint64(0) << R("09:30");
        // A piece that is no number is skipped, and the hours are then taken from the next one.
        QTest::newRow("bad piece skipped") << "x:09:30" << qint64(0) << R("09:30");
        // Signs are accepted: 10 hours less 30 minutes is 570 minutes, or 09:30.
        QTest::newRow("signed pieces") << "+10:-30" << qint64(0) << R("09:30");
        // " 30" with its blank is not read as a number, which leaves one usable piece, and two are
        // needed.
        QTest::newRow("blank in piece") << "09: 30" << qint64(0) << R();
        QTest::newRow("past the day") << "25:00" << qint64(0) << R("23:45");
        // 570 minutes plus the largest qint64 overflows, so there is no result. The smallest one
        // in the next row can be added without overflow and is simply held at 00:00.
        QTest::newRow("huge shift") << "09:30" << std::numeric_limits<qint64>::max() << R();
        QTest::newRow("huge negative shift") << "09:30" << std::numeric_limits<qint64>::min() << R("00:00");
        // The hours fit in a qint64, but not once multiplied by 60.
        QTest::newRow("huge hours") << "9223372036854775807:00" << qint64(0) << R();
        // Twenty digits do not fit in a qint64, so that piece is skipped as no number. 00 and 10
        // become the hours and minutes, and the last 00 is ignored.
        QTest::newRow("too many digits") << "99999999999999999999:00:10:00" << qint64(0) << R("00:10");
    }

    void shifts()
    {
        QFETCH(QString, time);
        QFETCH(qint64, minutes);
        QFETCH(std::optional<QString>, result);
        QCOMPARE(shift(time, minutes), result);
    }
};

QTEST_GUILESS_MAIN(TestAccountEdits)
#include "tst_account_edits.moc"
