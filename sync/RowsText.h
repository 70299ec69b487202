#pragma once

#include "sync/Rows.h"

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>

#include <optional>

// The quick forms of the row JSON, without QJsonDocument trees: the text written straight from
// the rows, byte for byte the one QJsonDocument wrote, and RapidJSON read straight into them.
// A quick reader declines (absent) what it does not take, see json/JsonRead.h; the tree decoders
// of Rows.h then decide and explain.
namespace Sync {

// The text of rowStoreToJson(); absent when a value has no JSON form (rowStoreToJson says which).
std::optional<QByteArray> rowStoreText(const RowStore &rows);
// The unsent-rows file: {"clock": <the clock's last stamp>, "rows": <rowStoreText>}.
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

// Pieces for readers of rows elsewhere: the same rules as Value::fromJson and FieldClock::fromJson.
std::optional<Value> valueOf(const rapidjson::Value &json);
std::optional<FieldClock> fieldClockOf(const rapidjson::Value &json);

} // namespace Sync
