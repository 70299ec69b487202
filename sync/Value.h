#pragma once

#include "sync/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace Sync {

// One field's value: a JSON value with the cases bool, number, string, list,
// object and null. Numbers are doubles; there is no integer case.
class Value {
public:
    enum class Kind { Bool, Number, String, List, Object, Null };
    using List = QList<Value>;
    using Object = QMap<QString, Value>;

    Value(); // null
    Value(std::nullptr_t);
    Value(bool b);
    Value(double n);
    Value(int n);
    Value(qint64 n);
    Value(QString s);
    Value(const char *s); // UTF-8
    Value(List list);
    Value(Object object);

    static Value null() { return Value(); }

    Kind kind() const { return m_kind; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isList() const { return kind() == Kind::List; }
    bool isObject() const { return kind() == Kind::Object; }

    // Payload accessors; a wrong case gives the type's empty value (false, 0, "", empty).
    bool toBool() const;
    double toNumber() const;
    QString toString() const;
    const List &toList() const;
    const Object &toObject() const;

    // Same case and equal payloads: 0 equals -0, NaN equals nothing,
    // lists in order, objects as maps.
    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

    // JSON form. A non-finite number has none: encoding fails instead of writing null.
    Result<QJsonValue> toJson() const;
    // An undefined QJsonValue fails; every other JSON value reads.
    static Result<Value> fromJson(const QJsonValue &json);

    // Compact JSON text of one value, and reading one back (any JSON value at the top level).
    Result<QByteArray> toJsonText() const;
    static Result<Value> fromJsonText(const QByteArray &text);

private:
    // Plain members rather than std::variant: g++ 12 at -O3 warns falsely about
    // variants of this shape moved through QList.
    Kind m_kind = Kind::Null;
    double m_number = 0.0;               // also the bool, as 0 or 1
    QString m_string;
    std::shared_ptr<const void> m_items; // List or Object, by kind
};

// A row's content: field name to value. Also the form of an edit's patch.
using Data = QMap<QString, Value>;

// JSON object of values, and back. One bad member fails the whole map.
Result<QJsonObject> dataToJson(const Data &data);
Result<Data> dataFromJson(const QJsonValue &json);

} // namespace Sync
