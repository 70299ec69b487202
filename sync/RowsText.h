#pragma once

#include "sync/Rows.h"

#include <QByteArray>
#include <QString>

#include "json/JsonRead.h"

#include <optional>

// The quick forms of the row JSON, without QJsonDocument trees: the text written straight from
// the rows, byte for byte the one QJsonDocument wrote, and RapidJSON read straight into them.
// A quick reader declines (absent) what it does not take, see json/JsonRead.h; the tree decoders
// of Rows.h then decide and explain.
namespace Sync {

// The unsent-rows file: {"clock": <the clock's last stamp>, "rows": <the text of rowStoreToJson()>};
// absent when a value has no JSON form (rowStoreToJson says which).
std::optional<QByteArray> unsentFileText(const RowStore &rows, const QString &clock);

struct UnsentFile {
    RowStore rows;
    QString clock;

    friend bool operator==(const UnsentFile &, const UnsentFile &) = default;
};
// The file's two readers: the quick one, absent where it declines, and the one of the whole
// rule set through QJsonDocument, which says why a file does not decode.
std::optional<UnsentFile> readUnsentFileQuickly(const QByteArray &bytes);
Result<UnsentFile> readUnsentFileDocument(const QByteArray &bytes);

// One Value built from the events of a parse (json/JsonRead.h), as Value::fromJson reads it.
// Each handler takes the next event of the value and is false where the quick reader declines.
class ValueBuilder {
public:
    // Whether a whole value has been read since the last take().
    bool done() const { return m_result.has_value(); }
    Value take();

    bool Null() { return put(Value()); }
    bool Bool(bool b) { return put(Value(b)); }
    bool Number(double d) { return put(Value(d)); }
    bool String(const char *s, rapidjson::SizeType n);
    bool StartObject();
    bool Key(const char *s, rapidjson::SizeType n);
    bool EndObject();
    bool StartArray();
    bool EndArray();

private:
    struct Frame {
        bool object = false;
        Value::List list;
        Value::Object members;
        QString key;
    };
    bool put(Value value);

    QList<Frame> m_open;
    std::optional<Value> m_result;
    Json::Names m_keys; // an object's keys come back in every row
};

} // namespace Sync
