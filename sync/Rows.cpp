/*
 * Converts field clocks, rows and whole row stores to and from Qt JSON trees. Reading checks
 * presence and type member by member and stops at the first problem. Each enclosing level puts its
 * own key in front of the message, so a bad clock in a store reads like "table/row: clocks: field:
 * The key ...". Local and remote rows share readRowParts and writeRowParts for their common
 * members and then handle their own. Writing a row fails only when dataToJson does.
 */
#include "sync/Rows.h"

#include <cmath>

namespace Sync {

namespace {

Failure missing(const QString &key)
{
    return Failure{QStringLiteral("The key \"%1\" is missing.").arg(key)};
}

// The two-argument arg() fills both places in one pass, so a key that itself contains "%2" is not
// substituted again. The messages below that combine a key with an inner error rely on the same
// thing.
Failure wrongType(const QString &key, const char *expected)
{
    return Failure{QStringLiteral("The key \"%1\" must hold %2.").arg(key, QLatin1String(expected))};
}

Result<QString> requiredString(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return missing(key);
    if (!it->isString())
        return wrongType(key, "a string");
    return it->toString();
}

// Missing or null reads as absent; any other non-integer fails.
Result<std::optional<qint64>> optionalInteger(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull())
        return std::optional<qint64>();
    const std::optional<qint64> n = jsonInteger(*it);
    if (!n)
        return wrongType(key, "an integer");
    return n;
}

// Null is not a number to jsonInteger, so it fails here as a wrong type, whereas optionalInteger
// reads it as absent.
Result<qint64> requiredInteger(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return missing(key);
    const std::optional<qint64> n = jsonInteger(*it);
    if (!n)
        return wrongType(key, "an integer");
    return *n;
}

// The members that local and remote rows have in common, held until the rest of the row has been
// checked.
struct RowParts {
    QString id;
    QString userId;
    Data data;
    Clocks clocks;
};

// Checks id, userId, data and clocks in that order, so a row with several faults reports the first
// of them. Errors from inside data and clocks get that name as a prefix, because the inner readers
// do not know which member they were given.
Result<RowParts> readRowParts(const QJsonObject &object)
{
    Result<QString> id = requiredString(object, QStringLiteral("id"));
    if (!id)
        return id.error();
    Result<QString> userId = requiredString(object, QStringLiteral("userId"));
    if (!userId)
        return userId.error();
    const auto data = object.constFind(QStringLiteral("data"));
    if (data == object.constEnd())
        return missing(QStringLiteral("data"));
    Result<Data> values = dataFromJson(*data);
    if (!values)
        return Failure{QStringLiteral("data: %1").arg(values.error().text)};
    const auto clocks = object.constFind(QStringLiteral("clocks"));
    if (clocks == object.constEnd())
        return missing(QStringLiteral("clocks"));
    Result<Clocks> fieldClocks = clocksFromJson(*clocks);
    if (!fieldClocks)
        return Failure{QStringLiteral("clocks: %1").arg(fieldClocks.error().text)};
    return RowParts{*id, *userId, std::move(values).value(), std::move(fieldClocks).value()};
}

// Data is converted first because it is the one part that can fail; the object is not started
// until that has worked.
Result<QJsonObject> writeRowParts(const QString &id, const QString &userId, const Data &data, const Clocks &clocks)
{
    Result<QJsonObject> values = dataToJson(data);
    if (!values)
        return values.error();
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("userId"), userId);
    object.insert(QStringLiteral("data"), *values);
    object.insert(QStringLiteral("clocks"), clocksToJson(clocks));
    return object;
}

} // namespace

std::optional<qint64> jsonInteger(const QJsonValue &json)
{
    // Not a NaN either (never in parsed JSON), which toInteger() turns into the lowest value.
    if (!json.isDouble() || std::isnan(json.toDouble()))
        return std::nullopt;
    // toInteger() gives its default for a fraction or a number outside 64 bits;
    // two different defaults tell that case apart from a real value.
    const qint64 a = json.toInteger(0);
    // For 2.5 the two calls give 0 and 1, which differ, so the result is absent. For a real 1 both
    // give 1, and for 3.0 both give 3.
    const qint64 b = json.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

QJsonObject FieldClock::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("c"), c);
    if (b)
        object.insert(QStringLiteral("b"), *b);
    if (p)
        object.insert(QStringLiteral("p"), *p);
    return object;
}

Result<FieldClock> FieldClock::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return Failure{QStringLiteral("A field clock must be an object.")};
    const QJsonObject object = json.toObject();
    Result<QString> c = requiredString(object, QStringLiteral("c"));
    if (!c)
        return c.error();
    FieldClock clock(*c);
    const auto b = object.constFind(QStringLiteral("b"));
    // A null "b" stays absent just like a missing one, but any other non-string fails the clock
    // instead of being dropped, as pickField would otherwise treat the writer as having seen
    // nothing.
    if (b != object.constEnd() && !b->isNull()) {
        if (!b->isString())
            return wrongType(QStringLiteral("b"), "a string");
        clock.b = b->toString();
    }
    Result<std::optional<qint64>> p = optionalInteger(object, QStringLiteral("p"));
    if (!p)
        return p.error();
    clock.p = *p;
    return clock;
}

QJsonObject clocksToJson(const Clocks &clocks)
{
    QJsonObject object;
    for (auto it = clocks.cbegin(); it != clocks.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    return object;
}

Result<Clocks> clocksFromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return Failure{QStringLiteral("Expected an object of field clocks.")};
    const QJsonObject object = json.toObject();
    Clocks clocks;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        Result<FieldClock> clock = FieldClock::fromJson(it.value());
        // The field name goes in front of the error, since fromJson sees just the clock and not
        // the key it stood under.
        if (!clock)
            return Failure{QStringLiteral("%1: %2").arg(it.key(), clock.error().text)};
        clocks.insert(it.key(), std::move(clock).value());
    }
    return clocks;
}

Result<QJsonObject> LocalRow::toJson() const
{
    Result<QJsonObject> object = writeRowParts(id, userId, data, clocks);
    if (!object)
        return object;
    // Left out rather than written as null or 0, so that a row the server has not accepted stays
    // distinct from one at version 0.
    if (rowVersion)
        object->insert(QStringLiteral("rowVersion"), *rowVersion);
    object->insert(QStringLiteral("dirty"), dirty);
    object->insert(QStringLiteral("localRev"), localRev);
    return object;
}

// Everything is validated before the row is built, so a caller gets a complete row or a Failure.
// "dirty" must be a real boolean: 0 or 1 is refused. "localRev" must be present and integral, with
// no fallback to 0.
Result<LocalRow> LocalRow::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return Failure{QStringLiteral("A row must be an object.")};
    const QJsonObject object = json.toObject();
    Result<RowParts> parts = readRowParts(object);
    if (!parts)
        return parts.error();
    Result<std::optional<qint64>> rowVersion = optionalInteger(object, QStringLiteral("rowVersion"));
    if (!rowVersion)
        return rowVersion.error();
    const auto dirty = object.constFind(QStringLiteral("dirty"));
    if (dirty == object.constEnd())
        return missing(QStringLiteral("dirty"));
    if (!dirty->isBool())
        return wrongType(QStringLiteral("dirty"), "true or false");
    Result<qint64> localRev = requiredInteger(object, QStringLiteral("localRev"));
    if (!localRev)
        return localRev.error();
    // A reference into parts, so that data and clocks can be moved out of it; parts is not read
    // again afterwards.
    RowParts &p = parts.value();
    return LocalRow(p.id, p.userId, std::move(p.data), std::move(p.clocks), *rowVersion, dirty->toBool(), *localRev);
}

Result<QJsonObject> RemoteRow::toJson() const
{
    Result<QJsonObject> object = writeRowParts(id, userId, data, clocks);
    if (!object)
        return object;
    object->insert(QStringLiteral("rowVersion"), rowVersion);
    return object;
}

// Unlike a local row, a remote row must carry a version: a missing or null one fails, while 0 is
// accepted.
Result<RemoteRow> RemoteRow::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return Failure{QStringLiteral("A row must be an object.")};
    const QJsonObject object = json.toObject();
    Result<RowParts> parts = readRowParts(object);
    if (!parts)
        return parts.error();
    Result<qint64> rowVersion = requiredInteger(object, QStringLiteral("rowVersion"));
    if (!rowVersion)
        return rowVersion.error();
    RowParts &p = parts.value();
    return RemoteRow(p.id, p.userId, std::move(p.data), std::move(p.clocks), *rowVersion);
}

// One row that cannot be written gives up the whole store, and the message names it as
// "table/row". A table without rows is still written, as an empty object, so it survives a round
// trip.
Result<QJsonObject> rowStoreToJson(const RowStore &rows)
{
    QJsonObject tables;
    for (auto table = rows.cbegin(); table != rows.cend(); ++table) {
        QJsonObject byId;
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            Result<QJsonObject> json = row->toJson();
            if (!json)
                return Failure{QStringLiteral("%1/%2: %3").arg(table.key(), row.key(), json.error().text)};
            byId.insert(row.key(), *json);
        }
        tables.insert(table.key(), byId);
    }
    return tables;
}

Result<RowStore> rowStoreFromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return Failure{QStringLiteral("Expected an object of tables.")};
    const QJsonObject tables = json.toObject();
    RowStore rows;
    for (auto table = tables.constBegin(); table != tables.constEnd(); ++table) {
        if (!table->isObject())
            return Failure{QStringLiteral("%1: expected an object of rows.").arg(table.key())};
        const QJsonObject byId = table->toObject();
        TableRows tableRows;
        for (auto row = byId.constBegin(); row != byId.constEnd(); ++row) {
            // The member key serves only the error text. A row with id "r1" stored under "x" ends
            // up under "r1", and if two members hold the same id, the one later in key order
            // replaces the earlier.
            Result<LocalRow> local = LocalRow::fromJson(row.value());
            if (!local)
                return Failure{QStringLiteral("%1/%2: %3").arg(table.key(), row.key(), local.error().text)};
            // The engine keys rows by their id.
            tableRows.insert(local->id, std::move(local).value());
        }
        rows.insert(table.key(), std::move(tableRows));
    }
    return rows;
}

} // namespace Sync
