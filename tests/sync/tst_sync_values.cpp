/*
 * Checks how values, field clocks, rows and row stores are read from JSON and written back, and
 * which inputs the readers and writers refuse. Most cases follow one path: text is parsed, the
 * Result is tested with ok(), and the content is compared, written out and often read again to
 * prove that nothing changed. Refusals must come back as a failed Result, in many cases with a
 * non-empty error text. The last slots check the catalogue of synced tables, their fields and
 * merge strategies, and the text names of the strategies.
 */
#include "sync/Catalogue.h"
#include "sync/Rows.h"
#include "sync/Value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Sync;

namespace {
// Wraps the text in an array because QJsonDocument takes only an array or object as its root,
// while some cases need a bare value such as "s1" in quotes. Malformed text leaves an empty array,
// and at(0) then gives an undefined value.
QJsonValue parse(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
    return doc.array().at(0);
}
// QJsonObject keeps its keys sorted, so expected texts must list keys alphabetically: a clock read
// as c, b, p is written as b, c, p.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
} // namespace

class TestSyncValues : public QObject {
    Q_OBJECT

private slots:
    void valueRoundTrip_data()
    {
        // Texts are wrapped in QByteArray in the rows because QTest stores a streamed plain
        // literal as a QString, which would not match this column type.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("integer") << QByteArray("30") << int(Value::Kind::Number) << QByteArray("30");
        // Whole numbers lose their fraction on writing: 30.0 comes back as 30 and still compares
        // equal to the value first read.
        QTest::newRow("integral fraction") << QByteArray("30.0") << int(Value::Kind::Number) << QByteArray("30");
        QTest::newRow("fraction") << QByteArray("0.1") << int(Value::Kind::Number) << QByteArray("0.1");
        QTest::newRow("negative") << QByteArray("-2.5") << int(Value::Kind::Number) << QByteArray("-2.5");
        QTest::newRow("true") << QByteArray("true") << int(Value::Kind::Bool) << QByteArray("true");
        // 1 and 0 must stay numbers and not turn into booleans, since the two kinds are never
        // equal.
        QTest::newRow("one is a number") << QByteArray("1") << int(Value::Kind::Number) << QByteArray("1");
        QTest::newRow("zero is a number") << QByteArray("0") << int(Value::Kind::Number) << QByteArray("0");
        QTest::newRow("text true") << QByteArray("\"true\"") << int(Value::Kind::String) << QByteArray("\"true\"");
        QTest::newRow("null") << QByteArray("null") << int(Value::Kind::Null) << QByteArray("null");
        QTest::newRow("mixed array") << QByteArray("[3,\"a\",null,{\"k\":false}]") << int(Value::Kind::List)
                                     << QByteArray("[3,\"a\",null,{\"k\":false}]");
        QTest::newRow("object") << QByteArray("{\"every\":2,\"days\":[1,3]}") << int(Value::Kind::Object)
                                << QByteArray("{\"days\":[1,3],\"every\":2}");
        // The input uses JSON escapes and the output holds the characters themselves in UTF-8, so
        // this source file has to stay UTF-8 encoded.
        QTest::newRow("unicode") << QByteArray("\"Zeit f\\u00fcr \\u263a\"") << int(Value::Kind::String)
                                 << QByteArray("\"Zeit für ☺\"");
        // A whole number far beyond the 64-bit integer range stays a double and is written with an
        // exponent.
        QTest::newRow("large integral") << QByteArray("1e300") << int(Value::Kind::Number) << QByteArray("1e+300");
    }
    void valueRoundTrip()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        QFETCH(QByteArray, written);
        Result<Value> value = Value::fromJsonText(json);
        // The conditional makes sure error() is read only when parsing has failed.
        QVERIFY2(value.ok(), qPrintable(value.ok() ? QString() : value.error().text));
        QCOMPARE(int(value->kind()), kind);
        Result<QByteArray> text = value->toJsonText();
        QVERIFY(text.ok());
        QCOMPARE(*text, written);
        // Reading the written text again must give an equal value, so any normalising done by the
        // writer has to be lossless.
        Result<Value> again = Value::fromJsonText(*text);
        QVERIFY(again.ok());
        QVERIFY(*again == *value);
    }

    void unreadableText_data()
    {
        // The text must hold exactly one JSON value. Put between brackets, as parse does, an empty
        // text would become an empty array and "1,2" a valid array of two, so taking the first
        // element is not enough. "1],[2" would close the wrapper early and open a second array.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("two values") << QByteArray("1,2");
        QTest::newRow("open object") << QByteArray("{");
        QTest::newRow("bare word") << QByteArray("done");
        QTest::newRow("bracket trick") << QByteArray("1],[2");
    }
    void unreadableText()
    {
        QFETCH(QByteArray, text);
        Result<Value> value = Value::fromJsonText(text);
        QVERIFY(!value.ok());
        QVERIFY(!value.error().text.isEmpty());
    }

    void mixedArrayCases()
    {
        Result<Value> value = Value::fromJsonText("[3,\"a\",null,{\"k\":1}]");
        QVERIFY(value.ok());
        const Value::List &list = value->toList();
        // The null counts as an element, and each element keeps its own kind.
        QCOMPARE(list.size(), 4);
        QVERIFY(list[0].isNumber());
        QVERIFY(list[1].isString());
        QVERIFY(list[2].isNull());
        QVERIFY(list[3].isObject());
    }

    void equality_data()
    {
        QTest::addColumn<Value>("a");
        QTest::addColumn<Value>("b");
        QTest::addColumn<bool>("equal");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Numbers compare by value, whether they were built from an int or a double.
        QTest::newRow("30 and 30.0") << Value(30) << Value(30.0) << true;
        QTest::newRow("0 and -0") << Value(0.0) << Value(-0.0) << true;
        // NaN is unequal to itself, as usual for floating point, so a value that holds one does
        // not even equal its own copy.
        QTest::newRow("NaN and NaN") << Value(nan) << Value(nan) << false;
        // Different kinds are never equal. No conversion takes place between number, boolean, text
        // and null.
        QTest::newRow("1 and true") << Value(1) << Value(true) << false;
        QTest::newRow("true and text") << Value(true) << Value("true") << false;
        QTest::newRow("null and null") << Value() << Value(nullptr) << true;
        QTest::newRow("null and empty text") << Value() << Value("") << false;
        QTest::newRow("null and false") << Value() << Value(false) << false;
        QTest::newRow("objects any order")
            << Value(Value::Object{{"a", 1}, {"b", "x"}}) << Value(Value::Object{{"b", "x"}, {"a", 1.0}}) << true;
        QTest::newRow("objects differ") << Value(Value::Object{{"a", 1}}) << Value(Value::Object{{"a", 2}}) << false;
        // A key that holds null is still a key, so this object differs from the one without it.
        QTest::newRow("object extra key")
            << Value(Value::Object{{"a", 1}}) << Value(Value::Object{{"a", 1}, {"b", Value()}}) << false;
        QTest::newRow("lists in order") << Value(Value::List{1, "a"}) << Value(Value::List{1, "a"}) << true;
        QTest::newRow("lists reordered") << Value(Value::List{1, "a"}) << Value(Value::List{"a", 1}) << false;
        QTest::newRow("empty list and empty object") << Value(Value::List{}) << Value(Value::Object{}) << false;
    }
    void equality()
    {
        QFETCH(Value, a);
        QFETCH(Value, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Comparing both ways round catches an equality that looks only at the left operand's keys
        // or kind.
        QCOMPARE(b == a, equal);
    }

    void objectKeyOrderFromJson()
    {
        // The same rule as in the equality table, this time through the parser: key order and 1
        // against 1.0 make no difference, nested list included.
        Result<Value> a = Value::fromJsonText("{\"x\":1,\"y\":[true]}");
        Result<Value> b = Value::fromJsonText("{\"y\":[true],\"x\":1.0}");
        QVERIFY(a.ok() && b.ok());
        QVERIFY(*a == *b);
    }

    void nonFiniteRefused_data()
    {
        // JSON has no notation for NaN or infinity, and Qt writes them as null. The writers must
        // fail instead, or a number would silently turn into a null. The last two rows put the bad
        // number inside a container, so the check has to descend.
        QTest::addColumn<Value>("value");
        QTest::newRow("infinity") << Value(std::numeric_limits<double>::infinity());
        QTest::newRow("minus infinity") << Value(-std::numeric_limits<double>::infinity());
        QTest::newRow("NaN") << Value(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("NaN in a list") << Value(Value::List{1, std::numeric_limits<double>::quiet_NaN()});
        QTest::newRow("infinity in an object")
            << Value(Value::Object{{"a", std::numeric_limits<double>::infinity()}});
    }
    void nonFiniteRefused()
    {
        QFETCH(Value, value);
        QVERIFY(!value.toJson().ok());
        QVERIFY(!value.toJsonText().ok());
        QVERIFY(!value.toJson().error().text.isEmpty());
        // The failure has to pass up through each layer that contains the value: the field map,
        // then the row, then the whole store.
        QVERIFY(!dataToJson(Data{{"duration_min", value}}).ok());
        // The arguments after the data are: no clocks, no row version, dirty, and local revision
        // 1.
        LocalRow row("r1", "u1", Data{{"duration_min", value}}, {}, std::nullopt, true, 1);
        QVERIFY(!row.toJson().ok());
        RowStore store{{"tasks", {{"r1", row}}}};
        QVERIFY(!rowStoreToJson(store).ok());
    }

    void presentNullDiffersFromAbsent()
    {
        Result<Data> data = dataFromJson(parse("{\"due_date\":null}"));
        QVERIFY(data.ok());
        // A field that is present with null must survive reading, comparing and writing as a key
        // of its own. Dropping it would make a field set to null look like one that was never
        // there.
        QVERIFY(data->contains("due_date"));
        QVERIFY(data->value("due_date").isNull());
        QVERIFY(*data != Data());
        Result<QJsonObject> written = dataToJson(*data);
        QVERIFY(written.ok());
        QCOMPARE(compact(*written), QByteArray("{\"due_date\":null}"));
    }

    // The one integer reader of the sync and account decoders.
    void jsonIntegerWholeValuesOnly_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("integer") << QJsonValue(30) << std::optional<qint64>(30);
        QTest::newRow("integral double") << QJsonValue(30.0) << std::optional<qint64>(30);
        // The lowest qint64, -2^63, is in range and must come through exactly.
        QTest::newRow("lowest") << QJsonValue(std::numeric_limits<qint64>::min())
                                << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("fraction") << QJsonValue(30.5) << std::optional<qint64>();
        // 2^63 is one more than the largest qint64, 9223372036854775807. It is a whole double, so
        // a test for a zero fraction alone would let it through.
        QTest::newRow("2^63") << QJsonValue(9223372036854775808.0) << std::optional<qint64>();
        QTest::newRow("NaN") << QJsonValue(std::numeric_limits<double>::quiet_NaN()) << std::optional<qint64>();
        QTest::newRow("infinity") << QJsonValue(std::numeric_limits<double>::infinity()) << std::optional<qint64>();
        // Text is not converted, even when it spells a whole number.
        QTest::newRow("text") << QJsonValue(QStringLiteral("3")) << std::optional<qint64>();
    }
    void jsonIntegerWholeValuesOnly()
    {
        QFETCH(QJsonValue, json);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(jsonInteger(json), expected);
    }

    void fieldClockJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<FieldClock>("expected");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("c only") << QByteArray("{\"c\":\"s1\"}") << true << FieldClock("s1") << QByteArray("{\"c\":\"s1\"}");
        QTest::newRow("all three") << QByteArray("{\"c\":\"s2\",\"b\":\"s1\",\"p\":1}") << true
                                   << FieldClock("s2", QString("s1"), 1)
                                   << QByteArray("{\"b\":\"s1\",\"c\":\"s2\",\"p\":1}");
        // A null b or p reads as absent, and the writer then leaves the key out, so the null does
        // not come back.
        QTest::newRow("nulls are absent") << QByteArray("{\"c\":\"s1\",\"b\":null,\"p\":null}") << true
                                          << FieldClock("s1") << QByteArray("{\"c\":\"s1\"}");
        QTest::newRow("extra keys ignored") << QByteArray("{\"c\":\"s1\",\"x\":3}") << true << FieldClock("s1")
                                            << QByteArray("{\"c\":\"s1\"}");
        // c is the one required key and must be text; missing, numeric and null are all refused.
        // In failing rows the last two columns are only fillers, which the slot does not compare.
        QTest::newRow("no c") << QByteArray("{\"b\":\"s1\"}") << false << FieldClock() << QByteArray();
        QTest::newRow("c not text") << QByteArray("{\"c\":5}") << false << FieldClock() << QByteArray();
        QTest::newRow("c null") << QByteArray("{\"c\":null}") << false << FieldClock() << QByteArray();
        QTest::newRow("b not text") << QByteArray("{\"c\":\"s\",\"b\":1}") << false << FieldClock() << QByteArray();
        QTest::newRow("p not integer") << QByteArray("{\"c\":\"s\",\"p\":\"1\"}") << false << FieldClock()
                                       << QByteArray();
        // p accepts whole numbers only: 1.5 and the text "1" fail the whole clock instead of being
        // rounded or dropped.
        QTest::newRow("p fraction") << QByteArray("{\"c\":\"s\",\"p\":1.5}") << false << FieldClock() << QByteArray();
        QTest::newRow("not an object") << QByteArray("\"s1\"") << false << FieldClock() << QByteArray();
    }
    void fieldClockJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(FieldClock, expected);
        QFETCH(QByteArray, written);
        Result<FieldClock> clock = FieldClock::fromJson(parse(json));
        QCOMPARE(clock.ok(), ok);
        if (!ok) {
            QVERIFY(!clock.error().text.isEmpty());
            // A failed Result holds no clock to compare, so the slot must leave before it
            // dereferences one.
            return;
        }
        QVERIFY(*clock == expected);
        QCOMPARE(compact(clock->toJson()), written);
    }

    void localRowJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hasVersion");
        // The shared members without the outer braces, so that each row can add its own ending.
        // Rows expected to succeed must build on this text, because the slot checks its id, title
        // clock and null due_date, as well as a localRev of 2.
        const QByteArray base = "\"id\":\"r1\",\"userId\":\"u1\",\"data\":{\"title\":\"Run\",\"due_date\":null},"
                                "\"clocks\":{\"title\":{\"c\":\"s1\",\"p\":1}}";
        QTest::newRow("full") << "{" + base + ",\"rowVersion\":4,\"dirty\":true,\"localRev\":2}" << true << true;
        QTest::newRow("no version") << "{" + base + ",\"dirty\":true,\"localRev\":2}" << true << false;
        // rowVersion may be missing or null, and both read as no version. dirty and localRev are
        // required, and a null localRev is refused.
        QTest::newRow("null version") << "{" + base + ",\"rowVersion\":null,\"dirty\":true,\"localRev\":2}" << true
                                      << false;
        // 7.0 is accepted because the number is whole; the text "4" further down is not converted.
        QTest::newRow("version 7.0") << "{" + base + ",\"rowVersion\":7.0,\"dirty\":true,\"localRev\":2}" << true
                                     << true;
        QTest::newRow("no localRev") << "{" + base + ",\"dirty\":true}" << false << false;
        QTest::newRow("no dirty") << "{" + base + ",\"localRev\":2}" << false << false;
        QTest::newRow("dirty as text") << "{" + base + ",\"dirty\":\"true\",\"localRev\":2}" << false << false;
        QTest::newRow("localRev null") << "{" + base + ",\"dirty\":true,\"localRev\":null}" << false << false;
        QTest::newRow("version as text") << "{" + base + ",\"rowVersion\":\"4\",\"dirty\":true,\"localRev\":2}"
                                         << false << false;
        // One unreadable clock makes the whole row fail; it is not skipped.
        QTest::newRow("clock without c")
            << QByteArray("{\"id\":\"r1\",\"userId\":\"u1\",\"data\":{},\"clocks\":{\"title\":{\"b\":\"s\"}},"
                          "\"dirty\":true,\"localRev\":1}")
            << false << false;
        // An empty array does not pass for an empty object.
        QTest::newRow("data not an object")
            << QByteArray("{\"id\":\"r1\",\"userId\":\"u1\",\"data\":[],\"clocks\":{},\"dirty\":true,\"localRev\":1}")
            << false << false;
        QTest::newRow("no userId")
            << QByteArray("{\"id\":\"r1\",\"data\":{},\"clocks\":{},\"dirty\":true,\"localRev\":1}") << false << false;
    }
    void localRowJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(bool, hasVersion);
        Result<LocalRow> row = LocalRow::fromJson(parse(json));
        QCOMPARE(row.ok(), ok);
        if (!ok)
            return;
        QCOMPARE(row->rowVersion.has_value(), hasVersion);
        QCOMPARE(row->id, QString("r1"));
        QVERIFY(row->data.value("due_date").isNull());
        QCOMPARE(row->clocks.value("title"), FieldClock("s1", std::nullopt, 1));
        QVERIFY(row->dirty);
        QCOMPARE(row->localRev, qint64(2));
        Result<QJsonObject> written = row->toJson();
        QVERIFY(written.ok());
        // A row without a version is written without the key, not with a null.
        QCOMPARE(written->contains("rowVersion"), hasVersion);
        Result<LocalRow> again = LocalRow::fromJson(*written);
        QVERIFY(again.ok());
        QVERIFY(*again == *row);
    }

    void remoteRowJson()
    {
        // The note holds null on purpose, so the round trip also covers a present null in the
        // data.
        const RemoteRow row("r1", "u1", Data{{"value", 2.5}, {"note", Value()}},
                            Clocks{{"value", FieldClock("s2", QString("s1"))}}, 3);
        Result<QJsonObject> json = row.toJson();
        QVERIFY(json.ok());
        Result<RemoteRow> back = RemoteRow::fromJson(*json);
        QVERIFY(back.ok());
        QVERIFY(*back == row);
        // The removal and the null insertion below each work on their own copy, so json stays
        // complete for both. Unlike LocalRow, a RemoteRow must have a row version, and null is
        // refused as well as a missing key.
        QJsonObject noVersion = *json;
        noVersion.remove("rowVersion");
        QVERIFY(!RemoteRow::fromJson(noVersion).ok());
        QJsonObject nullVersion = *json;
        nullVersion.insert("rowVersion", QJsonValue::Null);
        QVERIFY(!RemoteRow::fromJson(nullVersion).ok());
    }

    void rowStoreOneBadRowFailsAll()
    {
        const QByteArray good = "{\"id\":\"r1\",\"userId\":\"u\",\"data\":{},\"clocks\":{},\"dirty\":true,\"localRev\":1}";
        // This row differs from the good one in its id and in lacking localRev, which is required.
        const QByteArray bad = "{\"id\":\"r2\",\"userId\":\"u\",\"data\":{},\"clocks\":{},\"dirty\":true}";
        Result<RowStore> ok = rowStoreFromJson(parse("{\"tasks\":{\"r1\":" + good + "}}"));
        QVERIFY(ok.ok());
        QCOMPARE(ok->value("tasks").size(), 1);
        // The good row under tasks does not rescue the load: the whole store is refused, so a
        // caller never gets a store with rows silently left out.
        Result<RowStore> fails =
            rowStoreFromJson(parse("{\"tasks\":{\"r1\":" + good + "},\"habit_logs\":{\"r2\":" + bad + "}}"));
        QVERIFY(!fails.ok());
        // The error names the table and the row key, which is how the bad entry can be found in a
        // large store.
        QVERIFY(fails.error().text.contains("habit_logs/r2"));
    }

    // --- catalogue
    void catalogueTables()
    {
        const QList<SyncTable> &all = SyncTable::all();
        // all() must return the same list on each call, because find() hands out pointers to its
        // elements.
        QCOMPARE(&SyncTable::all(), &all);
        QCOMPARE(all.size(), 3);
        // The order of the tables is part of the check, and so is the order of fields in the
        // comparisons below. A change to the catalogue has to be matched here.
        QCOMPARE(all[0].name(), QString("tasks"));
        QCOMPARE(all[1].name(), QString("task_occurrences"));
        QCOMPARE(all[2].name(), QString("habit_logs"));
        QCOMPARE(all[0].fields().size(), 17);
        QCOMPARE(all[0].fields().first(), QString("title"));
        QCOMPARE(all[0].fields().last(), QString("sort_order"));
        QCOMPARE(all[1].fields(), QStringList({"task_id", "occurrence_date", "status", "completed_at"}));
        QCOMPARE(all[2].fields(), QStringList({"habit_id", "date", "value", "note"}));
        QCOMPARE(all[0].strategy("title"), Strategy::lww);
        QCOMPARE(all[0].strategy("status"), Strategy::completionWins);
        QCOMPARE(all[1].strategy("status"), Strategy::completionWins);
        // A table without any strategy entries still answers with lww for its fields, as the next
        // check shows.
        QVERIFY(all[2].strategies().isEmpty());
        QCOMPARE(all[2].strategy("value"), Strategy::lww);
        for (const SyncTable &table : all) {
            // Row-level columns are not mergeable fields. accepts() is wider than fields(): it
            // lets deleted_at through although it is not listed, but still refuses user_id.
            for (const char *rowLevel : {"deleted_at", "id", "user_id", "row_version", "field_clocks"})
                QVERIFY2(!table.fields().contains(rowLevel), rowLevel);
            QVERIFY(table.accepts("deleted_at"));
            QVERIFY(!table.accepts("user_id"));
        }
        // Compares addresses: find() returns a pointer to the element in all(), not to a copy, and
        // nullptr for an unknown name.
        QCOMPARE(SyncTable::find("habit_logs"), &all[2]);
        QCOMPARE(SyncTable::find("projects"), nullptr);
    }

    void strategyRaw_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("strategy"); // -1: none
        QTest::newRow("lww") << "lww" << int(Strategy::lww);
        QTest::newRow("completion-wins") << "completion-wins" << int(Strategy::completionWins);
        // Names match exactly, so other letter case, an underscore for the hyphen and empty text
        // give no strategy.
        QTest::newRow("upper case") << "Completion-Wins" << -1;
        QTest::newRow("LWW") << "LWW" << -1;
        QTest::newRow("underscore") << "completion_wins" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void strategyRaw()
    {
        QFETCH(QString, raw);
        QFETCH(int, strategy);
        const std::optional<Strategy> made = strategyFromRaw(raw);
        // -1 marks rows without a strategy, which works as long as the enum values are not
        // negative. Recognised names must also convert back to the same text.
        QCOMPARE(made.has_value(), strategy >= 0);
        if (made)
            QCOMPARE(rawText(*made), raw);
    }
};

// Builds a main function without a GUI application; the .moc include after it supplies the
// meta-object code for the class defined above.
QTEST_GUILESS_MAIN(TestSyncValues)
#include "tst_sync_values.moc"
