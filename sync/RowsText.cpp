/*
 * Writes a clock and a row store as one JSON text and reads such text back. Writing appends
 * straight to a byte buffer without building a tree, with keys in sorted order. Reading has two
 * routes to the same UnsentFile: readUnsentFileQuickly converts a rapidjson document and answers
 * with absence whenever it declines, while readUnsentFileDocument goes through the Qt JSON tree
 * and rowStoreFromJson and gives a reason for a failure. ValueBuilder is separate from both: it
 * assembles a Value from a sequence of start, key, string and end calls, using a stack of open
 * containers.
 */
#include "sync/RowsText.h"

#include "json/JsonRead.h"
#include "json/JsonText.h"

#include <QJsonDocument>

#include <cmath>

namespace Sync {

namespace {

// Recurses into lists and objects. On false the text written so far stays in out, cut off in the
// middle, so each caller must pass the failure up and the buffer must be dropped.
bool appendValue(Json::Text &out, const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        out.raw("null");
        return true;
    case Value::Kind::Bool:
        out.boolean(value.toBool());
        return true;
    case Value::Kind::Number: {
        const double n = value.toNumber();
        // JSON has no form for NaN or infinity, so such a number fails the whole text rather than
        // being replaced.
        if (!std::isfinite(n))
            return false;
        out.number(n);
        return true;
    }
    case Value::Kind::String:
        out.string(value.toString());
        return true;
    case Value::Kind::List: {
        out.raw('[');
        bool first = true;
        for (const Value &element : value.toList()) {
            if (!first)
                out.raw(',');
            first = false;
            if (!appendValue(out, element))
                return false;
        }
        out.raw(']');
        return true;
    }
    case Value::Kind::Object: {
        out.raw('{');
        const Value::Object &members = value.toObject();
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            // The comma goes before each member but the first, so an empty object comes out as {}.
            if (it != members.cbegin())
                out.raw(',');
            out.string(it.key());
            out.raw(':');
            if (!appendValue(out, it.value()))
                return false;
        }
        out.raw('}');
        return true;
    }
    }
    return false;
}

void appendClocks(Json::Text &out, const Clocks &clocks)
{
    out.raw('{');
    for (auto it = clocks.cbegin(); it != clocks.cend(); ++it) {
        if (it != clocks.cbegin())
            out.raw(',');
        out.string(it.key());
        out.raw(":{", 2);
        // The keys go out in sorted order: b, c, p. Since "c" is always written, "b" brings its
        // comma behind it and "p" brings one in front. A clock with c "7", b "5" and no p becomes
        // {"b":"5","c":"7"}.
        if (it->b) {
            out.raw("\"b\":");
            out.string(*it->b);
            out.raw(',');
        }
        out.raw("\"c\":");
        out.string(it->c);
        if (it->p) {
            out.raw(",\"p\":");
            out.integer(*it->p);
        }
        out.raw('}');
    }
    out.raw('}');
}

// Keys in the order QJsonObject sorts them.
bool appendRow(Json::Text &out, const LocalRow &row)
{
    out.raw("{\"clocks\":");
    appendClocks(out, row.clocks);
    out.raw(",\"data\":{");
    for (auto it = row.data.cbegin(); it != row.data.cend(); ++it) {
        if (it != row.data.cbegin())
            out.raw(',');
        out.string(it.key());
        out.raw(':');
        if (!appendValue(out, it.value()))
            return false;
    }
    out.raw("},\"dirty\":");
    out.boolean(row.dirty);
    out.raw(",\"id\":");
    out.string(row.id);
    out.raw(",\"localRev\":");
    out.integer(row.localRev);
    // This optional member and the "userId" after it both start with their own comma, so leaving
    // the version out does not disturb the punctuation.
    if (row.rowVersion) {
        out.raw(",\"rowVersion\":");
        out.integer(*row.rowVersion);
    }
    out.raw(",\"userId\":");
    out.string(row.userId);
    out.raw('}');
    return true;
}

bool appendRowStore(Json::Text &out, const RowStore &rows)
{
    out.raw('{');
    for (auto table = rows.cbegin(); table != rows.cend(); ++table) {
        if (table != rows.cbegin())
            out.raw(',');
        out.string(table.key());
        out.raw(":{", 2);
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            if (row != table->cbegin())
                out.raw(',');
            out.string(row.key());
            out.raw(':');
            // A row that cannot be written ends the whole store; skipping it would silently lose
            // an unsent edit.
            if (!appendRow(out, *row))
                return false;
        }
        out.raw('}');
    }
    out.raw('}');
    return true;
}

} // namespace

std::optional<QByteArray> unsentFileText(const RowStore &rows, const QString &clock)
{
    QByteArray bytes;
    {
        // The inner block destroys the writer, which works on bytes, before bytes is returned. On
        // failure the partial text is discarded with the local buffer.
        Json::Text out(bytes);
        out.raw("{\"clock\":");
        out.string(clock);
        out.raw(",\"rows\":");
        if (!appendRowStore(out, rows))
            return std::nullopt;
        out.raw('}');
    }
    return bytes;
}

// Call this only once a complete top-level value has arrived, since m_result is dereferenced
// unchecked. Moving out of an optional leaves it engaged, so without the reset put() would refuse
// the next top-level value.
Value ValueBuilder::take()
{
    Value value = std::move(*m_result);
    m_result.reset();
    return value;
}

// Delivers a finished value to the innermost open container, or to m_result when none is open; a
// second top-level value is refused. For {"x":["y"]}, the object and then the list are opened, "y"
// is appended to the list, EndArray puts the list under "x", and EndObject puts the object into
// m_result.
bool ValueBuilder::put(Value value)
{
    if (m_open.isEmpty()) {
        if (m_result)
            return false;
        m_result = std::move(value);
        return true;
    }
    Frame &top = m_open.last();
    if (!top.object) {
        top.list.append(std::move(value));
        return true;
    }
    return Json::insertNew(top.members, top.key, std::move(value));
}

bool ValueBuilder::String(const char *s, rapidjson::SizeType n)
{
    return put(Value(Json::text(s, n)));
}

bool ValueBuilder::StartObject()
{
    m_open.append(Frame{true, {}, {}, {}});
    return true;
}

// The key waits in its own frame until the value is finished, so keys of objects nested inside
// that value cannot overwrite it.
bool ValueBuilder::Key(const char *s, rapidjson::SizeType n)
{
    if (m_open.isEmpty() || !m_open.last().object)
        return false;
    m_open.last().key = m_keys(s, n);
    return true;
}

bool ValueBuilder::EndObject()
{
    if (m_open.isEmpty() || !m_open.last().object)
        return false;
    // The members are moved out before the frame is removed, and the frame is removed before
    // put(), which must find the parent on top or the object would be put into itself.
    Value::Object members = std::move(m_open.last().members);
    m_open.removeLast();
    return put(Value(std::move(members)));
}

bool ValueBuilder::StartArray()
{
    m_open.append(Frame{false, {}, {}, {}});
    return true;
}

bool ValueBuilder::EndArray()
{
    // An end call that does not match the innermost open container is refused, as in EndObject.
    if (m_open.isEmpty() || m_open.last().object)
        return false;
    Value::List list = std::move(m_open.last().list);
    m_open.removeLast();
    return put(Value(std::move(list)));
}

namespace {

// Converts a parsed tree recursively, and one declined element or member declines everything
// around it.
std::optional<Value> valueOf(const rapidjson::Value &json)
{
    switch (json.GetType()) {
    case rapidjson::kNullType:
        return Value();
    case rapidjson::kFalseType:
        return Value(false);
    case rapidjson::kTrueType:
        return Value(true);
    case rapidjson::kNumberType:
        // Numbers inside data become doubles, so an integer beyond 2^53 may be rounded. Versions,
        // revisions and the clock's p are read with readInteger instead.
        return Value(Json::number(json)->toDouble());
    case rapidjson::kStringType:
        return Value(Json::text(json));
    case rapidjson::kArrayType: {
        Value::List list;
        list.reserve(json.Size());
        for (const rapidjson::Value &element : json.GetArray()) {
            std::optional<Value> value = valueOf(element);
            if (!value)
                return std::nullopt;
            list.append(std::move(*value));
        }
        return Value(std::move(list));
    }
    case rapidjson::kObjectType: {
        Value::Object members;
        for (auto m = json.MemberBegin(); m != json.MemberEnd(); ++m) {
            std::optional<Value> value = valueOf(m->value);
            if (!value || !Json::insertNew(members, Json::text(m->name), std::move(*value)))
                return std::nullopt;
        }
        return Value(std::move(members));
    }
    }
    return std::nullopt;
}

std::optional<FieldClock> fieldClockOf(const rapidjson::Value &json)
{
    static constexpr QLatin1StringView names[] = {QLatin1StringView("c"), QLatin1StringView("b"),
                                                  QLatin1StringView("p")};
    // found[i] belongs to names[i], so the indices below depend on the order of names: 0 is c, 1
    // is b, 2 is p.
    const rapidjson::Value *found[3];
    FieldClock clock;
    if (!Json::members(json, names, found) || !Json::readString(found[0], clock.c))
        return std::nullopt;
    if (!Json::isAbsent(found[1])) {
        QString b;
        if (!Json::readString(found[1], b))
            return std::nullopt;
        clock.b = b;
    }
    if (!Json::isAbsent(found[2])) {
        qint64 p;
        if (!Json::readInteger(found[2], p))
            return std::nullopt;
        clock.p = p;
    }
    return clock;
}

// Takes a pointer because the member may be missing. The IsObject check also ensures that valueOf
// yields an object, which toObject() below relies on.
std::optional<Data> dataOf(const rapidjson::Value *json)
{
    if (!json || !json->IsObject())
        return std::nullopt;
    std::optional<Value> value = valueOf(*json);
    if (!value)
        return std::nullopt;
    return value->toObject();
}

std::optional<Clocks> clocksOf(const rapidjson::Value *json)
{
    if (!json || !json->IsObject())
        return std::nullopt;
    Clocks clocks;
    for (auto m = json->MemberBegin(); m != json->MemberEnd(); ++m) {
        std::optional<FieldClock> clock = fieldClockOf(m->value);
        if (!clock || !Json::insertNew(clocks, Json::text(m->name), std::move(*clock)))
            return std::nullopt;
    }
    return clocks;
}

std::optional<LocalRow> localRowOf(const rapidjson::Value &json)
{
    static constexpr QLatin1StringView names[] = {
        QLatin1StringView("id"),    QLatin1StringView("userId"), QLatin1StringView("data"),
        QLatin1StringView("clocks"), QLatin1StringView("rowVersion"), QLatin1StringView("dirty"),
        QLatin1StringView("localRev")};
    const rapidjson::Value *found[7];
    LocalRow row;
    // Json::members has to come first: found is uninitialised until it has run, and the
    // short-circuit keeps the reads from touching it if it fails. The indices follow names, so 5
    // is dirty and 6 is localRev.
    if (!Json::members(json, names, found) || !Json::readString(found[0], row.id)
        || !Json::readString(found[1], row.userId) || !Json::readBool(found[5], row.dirty)
        || !Json::readInteger(found[6], row.localRev))
        return std::nullopt;
    std::optional<Data> data = dataOf(found[2]);
    std::optional<Clocks> clocks = clocksOf(found[3]);
    if (!data || !clocks)
        return std::nullopt;
    row.data = std::move(*data);
    row.clocks = std::move(*clocks);
    if (!Json::isAbsent(found[4])) {
        qint64 version;
        if (!Json::readInteger(found[4], version))
            return std::nullopt;
        row.rowVersion = version;
    }
    return row;
}

std::optional<RowStore> rowStoreOf(const rapidjson::Value &json)
{
    if (!json.IsObject())
        return std::nullopt;
    RowStore rows;
    for (auto table = json.MemberBegin(); table != json.MemberEnd(); ++table) {
        const QString name = Json::text(table->name);
        // A table name that occurs twice is declined instead of letting one set of rows replace
        // the other.
        if (!table->value.IsObject() || rows.contains(name))
            return std::nullopt;
        TableRows tableRows;
        for (auto member = table->value.MemberBegin(); member != table->value.MemberEnd(); ++member) {
            std::optional<LocalRow> row = localRowOf(member->value);
            // Rows are kept by their id; two rows of one id come out in key order in the tree
            // decoder, which this reader does not follow: declined.
            if (!row)
                return std::nullopt;
            // Copied beforehand because the row, id included, is moved away in the same call that
            // needs the key.
            const QString id = row->id;
            if (!Json::insertNew(tableRows, id, std::move(*row)))
                return std::nullopt;
        }
        rows.insert(name, std::move(tableRows));
    }
    return rows;
}

} // namespace

// All or nothing: any part that does not fit gives an absent result, with no reason and no partly
// filled file. Absence does not prove the text is bad, since two rows sharing an id are declined
// here but accepted by readUnsentFileDocument.
std::optional<UnsentFile> readUnsentFileQuickly(const QByteArray &bytes)
{
    rapidjson::Document document;
    if (!Json::parseDocument(bytes, document))
        return std::nullopt;
    static constexpr QLatin1StringView names[] = {QLatin1StringView("clock"), QLatin1StringView("rows")};
    const rapidjson::Value *found[2];
    UnsentFile file;
    // The test of found[1] guards the dereference below; whether it is an object is left to
    // rowStoreOf.
    if (!Json::members(document, names, found) || !Json::readString(found[0], file.clock) || !found[1])
        return std::nullopt;
    std::optional<RowStore> rows = rowStoreOf(*found[1]);
    if (!rows)
        return std::nullopt;
    file.rows = std::move(*rows);
    return file;
}

Result<UnsentFile> readUnsentFileDocument(const QByteArray &bytes)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    // object() gives an empty object when the document is not one, so taking it before the checks
    // does no harm. The parse error is tested first so that broken text reports its own cause and
    // not "not a JSON object".
    const QJsonObject object = doc.object();
    if (parse.error != QJsonParseError::NoError)
        return Failure{parse.errorString()};
    if (!doc.isObject())
        return Failure{QStringLiteral("not a JSON object")};
    if (!object.value(QStringLiteral("clock")).isString())
        return Failure{QStringLiteral("no clock")};
    // This tests presence alone: a null or other non-object "rows" passes here and is refused by
    // rowStoreFromJson.
    if (!object.contains(QStringLiteral("rows")))
        return Failure{QStringLiteral("no rows")};
    Result<RowStore> rows = rowStoreFromJson(object.value(QStringLiteral("rows")));
    if (!rows)
        return rows.error();
    return UnsentFile{std::move(rows).value(), object.value(QStringLiteral("clock")).toString()};
}

} // namespace Sync
