/*
 * Checks how strictly JSON is decoded into the account's row types. A table pairs JSON text with a
 * record name and the expected outcome; the text is parsed, sent to the matching fromJson, and
 * both the result and the reason given are checked. The remaining tests look at the decoded
 * values, at equality of recurrences and at what constructors leave absent. No state is shared
 * beyond one constant id fragment.
 */
#include "account/Rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Account;

namespace {

// Malformed text aborts the whole run, so a typing error in a table row cannot pass for a row the
// decoder refused. A list stays a list, which the decoders must see to refuse it.
QJsonValue parse(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture JSON: %s", text.constData());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Names other than the four tested here fall through to Recurrence, so a new record type needs its
// own branch above the last line.
bool decodes(const QString &record, const QJsonValue &json, QString *why)
{
    if (record == QLatin1String("task"))
        return TaskRow::fromJson(json, why).has_value();
    if (record == QLatin1String("habit"))
        return HabitRow::fromJson(json, why).has_value();
    if (record == QLatin1String("project"))
        return ProjectRow::fromJson(json, why).has_value();
    if (record == QLatin1String("item"))
        return ProjectItemRow::fromJson(json, why).has_value();
    return Recurrence::fromJson(json, why).has_value();
}

// A bare key and value without braces or a trailing comma; fields appended to it must begin with a
// comma.
const QByteArray id = R"("id":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b")";

} // namespace

class TestAccountRows : public QObject {
    Q_OBJECT

private slots:
    // Rows marked false differ from a valid record in one respect, so a wrong outcome points at a
    // single rule.
    void decodeRules_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");

        // Adds the outer braces, so rows pass only the fields. The list case further down calls
        // newRow itself because it needs brackets around the object.
        const auto row = [](const char *name, const char *record, const QByteArray &fields, bool ok) {
            QTest::newRow(name) << QString::fromLatin1(record) << QByteArray("{" + fields + "}") << ok;
        };
        // Required fields: missing, null or of another type fails.
        row("task minimal", "task", id + R"(,"title":"Write")", true);
        row("task without title", "task", id, false);
        row("task null title", "task", id + R"(,"title":null)", false);
        row("task numeric title", "task", id + R"(,"title":5)", false);
        row("task id not a UUID", "task", R"("id":"task-1","title":"Write")", false);
        // QUuid::fromString would take an id in braces, so the decoder has to be stricter than Qt
        // here: just the hyphenated form passes, in either letter case.
        row("task id in braces", "task", R"("id":"{0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b}","title":"W")", false);
        row("task id without hyphens", "task", R"("id":"0190a1b2c3d47e5f8a9b0c1d2e3f4a5b","title":"W")", false);
        row("task upper-case ids", "task",
            R"("id":"0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B","title":"W","project_id":"0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5C")", true);
        // A bad optional id fails the whole task instead of being dropped as if absent.
        row("task project_id not a UUID", "task", id + R"(,"title":"W","project_id":"p1")", false);
        // Optional fields: null is absent, another type fails.
        row("task null recurrence", "task", id + R"(,"title":"W","recurrence":null)", true);
        // An error inside the nested object fails the task around it too.
        row("task recurrence without freq", "task", id + R"(,"title":"W","recurrence":{"interval":2})", false);
        row("task recurrence not an object", "task", id + R"(,"title":"W","recurrence":"daily")", false);
        row("task duration 30", "task", id + R"(,"title":"W","duration_min":30)", true);
        // What counts is the value, not the spelling: 30.0 is whole and passes, 30.5 is refused
        // rather than rounded.
        row("task duration 30.0", "task", id + R"(,"title":"W","duration_min":30.0)", true);
        row("task duration 30.5", "task", id + R"(,"title":"W","duration_min":30.5)", false);
        row("task duration text", "task", id + R"(,"title":"W","duration_min":"30")", false);
        // 1e19 is a whole number but exceeds the 64-bit maximum of about 9.22e18, so it must be
        // refused before conversion.
        row("task duration past 64 bits", "task", id + R"(,"title":"W","duration_min":1e19)", false);
        row("task date number", "task", id + R"(,"title":"W","date":20250309)", false);
        // These columns are given types that would fail if they were read, which shows that the
        // task decoder skips them.
        row("task ignored columns", "task",
            id + R"(,"title":"W","priority":"high","sort_order":"x","completed_at":5,"deleted_at":true,"user_id":1,"field_clocks":[],"row_version":"v")",
            true);
        QTest::newRow("task as a list") << QStringLiteral("task") << QByteArray("[{" + id + R"(,"title":"W"}])") << false;
        row("habit minimal", "habit", id + R"(,"name":"Read")", true);
        // Flags must be true, false or null; 1 is not taken as true.
        row("habit archived 1", "habit", id + R"(,"name":"Read","archived":1)", false);
        row("habit archived null", "habit", id + R"(,"name":"Read","archived":null)", true);
        // One bad element fails the whole list; it is not left out.
        row("habit days with a fraction", "habit", id + R"(,"name":"Read","days":[1,2.5])", false);
        row("habit days not a list", "habit", id + R"(,"name":"Read","days":1)", false);
        // Unlike durations, sort_order may have a fraction, but text is still refused.
        row("habit sort_order fraction", "habit", id + R"(,"name":"Read","sort_order":1.5)", true);
        row("habit sort_order text", "habit", id + R"(,"name":"Read","sort_order":"1")", false);
        row("habit without name", "habit", id, false);
        row("project archived 1", "project", id + R"(,"name":"Site","archived":1)", false);
        row("project full", "project",
            id + R"(,"name":"Site","objective":"o","status":"s","deadline":"2025-01-01","next_action":"n","blockers":"b","archived":false,"sort_order":2)",
            true);
        row("item without title", "item", id, false);
        row("item minimal", "item", id + R"(,"title":"Draft")", true);
        row("item project_id null", "item", id + R"(,"title":"Draft","project_id":null)", true);
        row("recurrence full", "recurrence", R"("freq":"weekly","interval":2,"byWeekday":[1,3],"until":"2025-12-31","count":4)", true);
        // freq is required, so null fails here, while null in the optional byWeekday below simply
        // means absent.
        row("recurrence null freq", "recurrence", R"("freq":null)", false);
        row("recurrence interval text", "recurrence", R"("freq":"daily","interval":"2")", false);
        row("recurrence byWeekday null", "recurrence", R"("freq":"daily","byWeekday":null)", true);
    }

    void decodeRules()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QString why;
        QCOMPARE(decodes(record, parse(json), &why), ok);
        // Works in both directions: a refused record must fill in the reason, and an accepted one
        // must leave it empty.
        QCOMPARE(why.isEmpty(), ok); // a failure says why
    }

    // Checks the values themselves, which the table above does not: upper-case ids come out in
    // lower case through uuidText, and 30.0 becomes the integer 30.
    void decodedValues()
    {
        const std::optional<TaskRow> task = TaskRow::fromJson(parse(
            R"({"id":"0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B","title":"Write","duration_min":30.0,"status":null,
                "recurrence":{"freq":"weekly","byWeekday":[0,6],"count":3},"project_id":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5c"})"));
        QVERIFY(task);
        QCOMPARE(uuidText(task->id), QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"));
        QCOMPARE(task->duration_min, std::optional<qint64>(30));
        // status is null in the JSON and category is not there at all; both end up as an empty
        // optional.
        QVERIFY(!task->status);
        QVERIFY(!task->category);
        QCOMPARE(*task->recurrence, (Recurrence{QStringLiteral("weekly"), std::nullopt, QList<qint64>{0, 6}, std::nullopt, 3}));
        QCOMPARE(task->project_id, parseUuid(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5c")));

        // Integers keep their full 64-bit value.
        const std::optional<HabitRow> habit = HabitRow::fromJson(
            parse(R"({"id":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b","name":"Water","daily_target":9007199254740993,"days":[]})"));
        QVERIFY(habit);
        // This is 2^53 + 1, the first whole number a double cannot hold. Going through a double
        // would give 9007199254740992, so the decoder has to read the integer directly.
        QCOMPARE(*habit->daily_target, Q_INT64_C(9007199254740993));
        // An empty list is present and stays distinct from an absent one.
        QCOMPARE(habit->days, std::optional<QList<qint64>>(QList<qint64>{}));
        QVERIFY(!habit->kind);
    }

    void recurrenceEquality()
    {
        const Recurrence a{QStringLiteral("daily"), 2, QList<qint64>{1, 3}, QStringLiteral("2025-01-10"), std::nullopt};
        Recurrence b = a;
        QCOMPARE(a, b);
        b.byWeekday = QList<qint64>{3, 1};
        QVERIFY(!(a == b)); // lists compare in order
        // Starting again from a leaves count as the one difference in the next comparison.
        b = a;
        b.count = 0;
        QVERIFY(!(a == b)); // absent differs from 0
    }

    // Fields without a constructor argument must stay absent rather than become 0, false or empty
    // text.
    void habitConstructor()
    {
        const HabitRow habit(parseUuid(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b")).value(), QStringLiteral("Run"),
                             std::nullopt, QList<qint64>{1}, QStringLiteral("2025-01-01"), 3);
        QVERIFY(!habit.kind && !habit.unit && !habit.reminder_time && !habit.icon && !habit.total_target);
        QVERIFY(!habit.archived && !habit.sort_order);
        QCOMPARE(*habit.daily_target, 3);
        QCOMPARE(*habit.start_date, QStringLiteral("2025-01-01"));
    }

    // A fresh AccountData has empty collections, and sleep and wake are absent, so code reading
    // them must allow for that.
    void defaults()
    {
        const AccountData data;
        QVERIFY(data.tasks.isEmpty() && data.occurrences.isEmpty() && data.habits.isEmpty());
        QVERIFY(data.habitValues.isEmpty() && data.projects.isEmpty() && data.items.isEmpty());
        QVERIFY(!data.sleep && !data.wake);
    }
};

// Defines this test's own main, so it has to be built as a separate program from other tests that
// do the same.
QTEST_GUILESS_MAIN(TestAccountRows)
#include "tst_account_rows.moc"
