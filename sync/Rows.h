#pragma once

#include "sync/Result.h"
#include "sync/Value.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace Sync {

// Who last wrote one field, and what that write was based on.
struct FieldClock {
    QString c;                 // stamp of the write that produced the current value
    std::optional<QString> b;  // stamp of the value the writer had seen; absent if none
    std::optional<qint64> p;   // 1 while a local write is unacknowledged; absent otherwise

    FieldClock() = default;
    FieldClock(QString c, std::optional<QString> b = std::nullopt, std::optional<qint64> p = std::nullopt)
        : c(std::move(c)), b(std::move(b)), p(p) {}

    bool operator==(const FieldClock &) const = default;

    // {"c": ..., "b": ..., "p": ...}; "b" and "p" only when present.
    QJsonObject toJson() const;
    // "c" must be a string; "b" and "p" may be missing or null.
    static Result<FieldClock> fromJson(const QJsonValue &json);
};

// Field name to clock.
using Clocks = QMap<QString, FieldClock>;

QJsonObject clocksToJson(const Clocks &clocks);
// One bad member fails the whole map.
Result<Clocks> clocksFromJson(const QJsonValue &json);

// The device's copy of one row, with its local bookkeeping.
struct LocalRow {
    QString id;
    QString userId;
    Data data;
    Clocks clocks;
    std::optional<qint64> rowVersion; // absent until the server has accepted the row
    bool dirty = false;
    qint64 localRev = 0;

    LocalRow() = default;
    LocalRow(QString id, QString userId, Data data, Clocks clocks, std::optional<qint64> rowVersion, bool dirty,
             qint64 localRev)
        : id(std::move(id)), userId(std::move(userId)), data(std::move(data)), clocks(std::move(clocks)),
          rowVersion(rowVersion), dirty(dirty), localRev(localRev) {}

    bool operator==(const LocalRow &) const = default;

    // Keys "id", "userId", "data", "clocks", "rowVersion" (only when present), "dirty", "localRev".
    // Fails only for a value that has no JSON form (a non-finite number).
    Result<QJsonObject> toJson() const;
    // "rowVersion" may be missing or null; every other key is required.
    static Result<LocalRow> fromJson(const QJsonValue &json);
};

// The server's copy of one row. A row sent for insertion carries version 0.
struct RemoteRow {
    QString id;
    QString userId;
    Data data;
    Clocks clocks;
    qint64 rowVersion = 0;

    RemoteRow() = default;
    RemoteRow(QString id, QString userId, Data data, Clocks clocks, qint64 rowVersion)
        : id(std::move(id)), userId(std::move(userId)), data(std::move(data)), clocks(std::move(clocks)),
          rowVersion(rowVersion) {}

    bool operator==(const RemoteRow &) const = default;

    // Keys "id", "userId", "data", "clocks", "rowVersion", all required on reading.
    Result<QJsonObject> toJson() const;
    static Result<RemoteRow> fromJson(const QJsonValue &json);
};

// A user's edit as it reaches the engine: table, row id and the fields to write.
struct Change {
    QString table;
    QString id;
    Data patch;

    bool operator==(const Change &) const = default;
};

// Row id to row, and table name to those rows: the engine's store and the unsent rows.
using TableRows = QMap<QString, LocalRow>;
using RowStore = QMap<QString, TableRows>;

// {"<table>": {"<id>": LocalRow, ...}, ...}. One bad row fails the whole map.
Result<QJsonObject> rowStoreToJson(const RowStore &rows);
Result<RowStore> rowStoreFromJson(const QJsonValue &json);

// Reading a JSON integer field (an integral number that fits in 64 bits).
std::optional<qint64> jsonInteger(const QJsonValue &json);

} // namespace Sync
