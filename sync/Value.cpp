/*
 * Holds one JSON-like value as a kind tag plus the payload for that kind, and converts it to and
 * from Qt's JSON types and compact text. The accessors check the tag before they touch the
 * payload, and comparison and writing go through them. toJson and fromJson recurse through lists
 * and objects and stop at the first failure, so a caller gets a whole value or an error. The text
 * forms are built on those two, as are dataToJson and dataFromJson, which convert a row's fields
 * and put the field's name before the error.
 */
#include "sync/Value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace Sync {

namespace {
// The accessors return references, so a value of another kind needs a list that outlives the call.
const Value::List &emptyList()
{
    static const Value::List list;
    return list;
}
const Value::Object &emptyObject()
{
    static const Value::Object object;
    return object;
}
// Integral doubles within this range are written as JSON integers.
constexpr double maxExactInteger = 9007199254740992.0; // 2^53
} // namespace

Value::Value() = default;
Value::Value(std::nullptr_t) {}
Value::Value(bool b) : m_kind(Kind::Bool), m_number(b ? 1.0 : 0.0) {}
Value::Value(double n) : m_kind(Kind::Number), m_number(n) {}
Value::Value(int n) : m_kind(Kind::Number), m_number(double(n)) {}
// Numbers are kept as doubles, so an integer beyond 2^53 may be rounded: 9007199254740993 becomes
// 9007199254740992.
Value::Value(qint64 n) : m_kind(Kind::Number), m_number(double(n)) {}
Value::Value(QString s) : m_kind(Kind::String), m_string(std::move(s)) {}
// Without this overload a string literal would pick the bool constructor, since pointer to bool is
// a built-in conversion and QString a user-defined one.
Value::Value(const char *s) : m_kind(Kind::String), m_string(QString::fromUtf8(s)) {}
// The list is const once stored; nothing here modifies it after construction.
Value::Value(List list) : m_kind(Kind::List), m_items(std::make_shared<const List>(std::move(list))) {}
Value::Value(Object object) : m_kind(Kind::Object), m_items(std::make_shared<const Object>(std::move(object))) {}

bool Value::toBool() const
{
    // No conversion between kinds: the number 1 gives false here, and the bool true gives 0 from
    // toNumber().
    return m_kind == Kind::Bool && m_number != 0.0;
}

double Value::toNumber() const
{
    return m_kind == Kind::Number ? m_number : 0.0;
}

QString Value::toString() const
{
    return m_kind == Kind::String ? m_string : QString();
}

const Value::List &Value::toList() const
{
    // Only m_kind tells what m_items points to, so the check must come before the cast. The
    // reference points into the shared items and must not outlive them.
    return m_kind == Kind::List ? *static_cast<const List *>(m_items.get()) : emptyList();
}

const Value::Object &Value::toObject() const
{
    return m_kind == Kind::Object ? *static_cast<const Object *>(m_items.get()) : emptyObject();
}

bool Value::operator==(const Value &other) const
{
    // Kinds are never mixed: true differs from 1, and null from an empty string.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::Bool:
        return toBool() == other.toBool();
    case Kind::Number:
        return toNumber() == other.toNumber(); // IEEE: 0 == -0, NaN != NaN
    case Kind::String:
        return m_string == other.m_string;
    case Kind::List:
        return toList() == other.toList();
    case Kind::Object:
        return toObject() == other.toObject();
    case Kind::Null:
        return true;
    }
    return false;
}

Result<QJsonValue> Value::toJson() const
{
    switch (kind()) {
    case Kind::Bool:
        return QJsonValue(toBool());
    case Kind::Number: {
        const double n = toNumber();
        // JSON has no NaN or infinity; one such number deep inside a list or object fails the
        // whole conversion.
        if (!std::isfinite(n))
            return Failure{QStringLiteral("The number %1 has no JSON form.").arg(n)};
        // 3.0 is written as 3, while 2.5 and 1e300 stay doubles. The range test also keeps the
        // cast within qint64; -0.0 comes out as 0, which operator== treats as equal.
        if (n == std::trunc(n) && std::fabs(n) <= maxExactInteger)
            return QJsonValue(qint64(n));
        return QJsonValue(n);
    }
    case Kind::String:
        return QJsonValue(toString());
    case Kind::List: {
        QJsonArray array;
        for (const Value &element : toList()) {
            Result<QJsonValue> json = element.toJson();
            if (!json)
                return json.error();
            array.append(*json);
        }
        return QJsonValue(array);
    }
    case Kind::Object: {
        QJsonObject object;
        const Object &members = toObject();
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            Result<QJsonValue> json = it.value().toJson();
            if (!json)
                return json.error();
            object.insert(it.key(), *json);
        }
        return QJsonValue(object);
    }
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    }
    return Failure{QStringLiteral("Unknown value.")};
}

Result<Value> Value::fromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return Value();
    case QJsonValue::Bool:
        return Value(json.toBool());
    case QJsonValue::Double:
        return Value(json.toDouble());
    case QJsonValue::String:
        return Value(json.toString());
    case QJsonValue::Array: {
        const QJsonArray array = json.toArray();
        List list;
        list.reserve(array.size());
        for (const QJsonValue &element : array) {
            Result<Value> value = fromJson(element);
            if (!value)
                return value.error();
            list.append(std::move(value).value());
        }
        return Value(std::move(list));
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        Object members;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            Result<Value> value = fromJson(it.value());
            if (!value)
                return value.error();
            members.insert(it.key(), std::move(value).value());
        }
        return Value(std::move(members));
    }
    // Undefined is what Qt returns for a missing key, so an absent value is an error and not a
    // null.
    case QJsonValue::Undefined:
        break;
    }
    return Failure{QStringLiteral("Expected a JSON value.")};
}

Result<QByteArray> Value::toJsonText() const
{
    Result<QJsonValue> json = toJson();
    if (!json)
        return json.error();
    // QJsonDocument holds only arrays and objects: wrap, then cut the brackets off.
    QByteArray text = QJsonDocument(QJsonArray{*json}).toJson(QJsonDocument::Compact);
    // For 3.0 the text is "[3]", and dropping the first and last byte leaves "3".
    return text.mid(1, text.size() - 2);
}

Result<Value> Value::fromJsonText(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    // The size check rejects what the added brackets would make valid: empty text becomes "[]"
    // with no element, and "1,2" an array of two.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return Failure{QStringLiteral("The text is not one JSON value.")};
    return fromJson(doc.array().at(0));
}

Result<QJsonObject> dataToJson(const Data &data)
{
    QJsonObject object;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        Result<QJsonValue> json = it.value().toJson();
        if (!json)
            return Failure{QStringLiteral("%1: %2").arg(it.key(), json.error().text)};
        object.insert(it.key(), *json);
    }
    return object;
}

Result<Data> dataFromJson(const QJsonValue &json)
{
    // Null and undefined are refused too; an empty object gives empty data.
    if (!json.isObject())
        return Failure{QStringLiteral("Expected an object of values.")};
    const QJsonObject object = json.toObject();
    Data data;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        Result<Value> value = Value::fromJson(it.value());
        if (!value)
            return Failure{QStringLiteral("%1: %2").arg(it.key(), value.error().text)};
        data.insert(it.key(), std::move(value).value());
    }
    return data;
}

} // namespace Sync
