#include "account/SupabaseRemote.h"

#include "json/JsonRead.h"
#include "sync/Catalogue.h"
#include "sync/RowsText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Account {

namespace {

constexpr int batchSize = 100;
constexpr int pageSize = 1000;

using Sync::RemoteRow;

const QString unreadableRow = QStringLiteral("The server sent a row the app can't read.");

Sync::Failure failureText(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Failure &failure) {
        return Sync::Failure{failure.description()};
    } catch (const std::exception &other) {
        return Sync::Failure{QString::fromUtf8(other.what())};
    } catch (...) {
        return Sync::Failure{QStringLiteral("The request failed.")};
    }
}

// `columns` in ascending order.
RemoteRow decodeRow(const QJsonObject &object, const QStringList &columns)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue userId = object.value(QStringLiteral("user_id"));
    const QJsonValue version = object.value(QStringLiteral("row_version"));
    if (!id.isString() || !userId.isString() || !version.isDouble())
        throw AccountError(unreadableRow);
    // The fraction is dropped; a version outside the 64-bit range is refused as unreadable.
    const double v = std::trunc(version.toDouble());
    if (!(v >= -9.2e18 && v <= 9.2e18))
        throw AccountError(unreadableRow);

    // JSON objects iterate in key order, so every map below is filled at its end.
    Sync::Clocks clocks;
    const QJsonValue clockJson = object.value(QStringLiteral("field_clocks"));
    if (!clockJson.isUndefined() && !clockJson.isNull()) {
        if (!clockJson.isObject())
            throw DecodingError(QStringLiteral("The server sent field clocks the app can't read."));
        const QJsonObject clockObject = clockJson.toObject();
        for (auto it = clockObject.constBegin(); it != clockObject.constEnd(); ++it) {
            auto clock = Sync::FieldClock::fromJson(it.value());
            if (!clock)
                throw DecodingError(QStringLiteral("The server sent field clocks the app can't read."));
            clocks.insert(clocks.cend(), it.key(), std::move(*clock));
        }
    }

    Sync::Data data;
    for (const QString &column : columns) {
        const QJsonValue json = object.value(column);
        if (json.isUndefined())
            continue;
        auto value = Sync::Value::fromJson(json);
        if (!value)
            throw DecodingError(unreadableRow);
        data.insert(data.cend(), column, std::move(*value));
    }
    return RemoteRow(id.toString(), userId.toString(), std::move(data), std::move(clocks), qint64(v));
}

// A page of rows read the quick way, straight into the rows; absent when the quick reader
// declines, and the page is then decoded as a QJsonDocument (which also explains a refusal).
class QuickRows {
public:
    explicit QuickRows(const QStringList &columns)
    {
        for (const QString &column : columns) {
            const std::string &utf8 = m_keep.emplace_back(column.toStdString());
            m_columns.emplace(std::string_view(utf8), column);
        }
    }

    std::optional<QList<RemoteRow>> read(const QByteArray &body)
    {
        rapidjson::Document document;
        if (!Json::parseDocument(body, document) || !document.IsArray())
            return std::nullopt;
        QList<RemoteRow> rows;
        rows.reserve(document.Size());
        for (const rapidjson::Value &json : document.GetArray()) {
            std::optional<RemoteRow> row = readRow(json);
            if (!row)
                return std::nullopt;
            rows.append(std::move(*row));
        }
        return rows;
    }

private:
    std::optional<RemoteRow> readRow(const rapidjson::Value &json)
    {
        if (!json.IsObject())
            return std::nullopt;
        const rapidjson::Value *id = nullptr;
        const rapidjson::Value *userId = nullptr;
        const rapidjson::Value *version = nullptr;
        const rapidjson::Value *clockJson = nullptr;
        Sync::Data data;
        const auto once = [](const rapidjson::Value *&slot, const rapidjson::Value &value) {
            if (slot)
                return false;
            slot = &value;
            return true;
        };
        for (auto m = json.MemberBegin(); m != json.MemberEnd(); ++m) {
            const std::string_view name(m->name.GetString(), m->name.GetStringLength());
            // A key twice: QJsonDocument keeps the last; declined.
            if ((name == "id" && !once(id, m->value)) || (name == "user_id" && !once(userId, m->value))
                || (name == "row_version" && !once(version, m->value))
                || (name == "field_clocks" && !once(clockJson, m->value)))
                return std::nullopt;
            const auto column = m_columns.find(name);
            if (column == m_columns.end())
                continue;
            std::optional<Sync::Value> value = Sync::valueOf(m->value);
            if (!value || data.contains(column->second))
                return std::nullopt;
            data.insert(column->second, std::move(*value));
        }
        if (!id || !id->IsString() || !userId || !userId->IsString() || !version || !version->IsNumber())
            return std::nullopt;
        const double v = std::trunc(Json::number(*version)->toDouble());
        if (!(v >= -9.2e18 && v <= 9.2e18))
            return std::nullopt;
        Sync::Clocks clocks;
        if (!Json::isAbsent(clockJson)) {
            if (!clockJson->IsObject())
                return std::nullopt;
            for (auto m = clockJson->MemberBegin(); m != clockJson->MemberEnd(); ++m) {
                const QString field = name(m->name);
                std::optional<Sync::FieldClock> clock = Sync::fieldClockOf(m->value);
                if (!clock || clocks.contains(field))
                    return std::nullopt;
                clocks.insert(field, std::move(*clock));
            }
        }
        return RemoteRow(Json::text(*id), name(*userId), std::move(data), std::move(clocks), qint64(v));
    }

    // Field names and the user id come back in every row: each is made into a QString once.
    QString name(const rapidjson::Value &text)
    {
        const std::string_view key(text.GetString(), text.GetStringLength());
        if (const auto found = m_names.find(key); found != m_names.end())
            return found->second;
        const std::string &kept = m_keep.emplace_back(key);
        return m_names.emplace(std::string_view(kept), Json::text(text)).first->second;
    }

    std::deque<std::string> m_keep;
    std::unordered_map<std::string_view, QString> m_columns;
    std::unordered_map<std::string_view, QString> m_names;
};

QList<RemoteRow> documentRows(const QByteArray &body, const QStringList &columns)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray())
        throw DecodingError(QStringLiteral("The server's answer could not be read."));
    QStringList wanted = columns;
    wanted.sort();
    QList<RemoteRow> rows;
    const QJsonArray array = doc.array();
    rows.reserve(array.size());
    for (const QJsonValue &json : array) {
        if (!json.isObject())
            throw DecodingError(QStringLiteral("The server's answer could not be read."));
        rows.append(decodeRow(json.toObject(), wanted));
    }
    return rows;
}

// The row's data limited to the table's columns, with its field clocks.
QJsonObject rowBody(const QString &table, const RemoteRow &row)
{
    const QStringList columns = SupabaseRemote::columns(table);
    Sync::Data kept;
    for (auto it = row.data.cbegin(); it != row.data.cend(); ++it) {
        if (columns.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    auto json = Sync::dataToJson(kept);
    if (!json)
        throw AccountError(json.error().text);
    QJsonObject body = std::move(*json);
    body.insert(QStringLiteral("field_clocks"), Sync::clocksToJson(row.clocks));
    return body;
}

struct Call {
    QByteArray method;
    QString table;
    Query query;
    std::optional<QJsonObject> body;
};

// One request; the reply mapped to rows.
QCoro::Task<QList<RemoteRow>> request(Supabase server, SupabaseRemote::Token token, Call call)
{
    const QStringList columns = SupabaseRemote::columns(call.table);
    Request r;
    r.method = call.method;
    r.url = server.address(QStringLiteral("rest/v1/") + call.table, call.query);
    auto asked = token();
    const QString accessToken = co_await asked;
    r.setBearer(accessToken);
    if (call.body) {
        r.setJson(*call.body);
        r.setHeader("Prefer", "return=representation");
    }
    auto sent = server.send(std::move(r));
    const QByteArray reply = co_await sent;
    co_return SupabaseRemote::decodeRows(reply, columns);
}

QCoro::Task<Sync::Result<QList<RemoteRow>>> fetchRows(Supabase server, SupabaseRemote::Token token, QString table,
                                                      QStringList ids)
{
    try {
        (void)SupabaseRemote::columns(table);
        QList<RemoteRow> rows;
        for (qsizetype start = 0; start < ids.size(); start += batchSize) {
            Call call{"GET", table,
                      {{QStringLiteral("select"), QStringLiteral("*")},
                       {QStringLiteral("id"), SupabaseRemote::idFilter(ids.mid(start, batchSize))}},
                      std::nullopt};
            auto sent = request(server, token, std::move(call));
            QList<RemoteRow> batch = co_await sent;
            rows.append(std::move(batch));
        }
        co_return rows;
    } catch (...) {
        co_return failureText(std::current_exception());
    }
}

QCoro::Task<Sync::Result<QList<RemoteRow>>> allRows(Supabase server, SupabaseRemote::Token token, QString table)
{
    try {
        QList<RemoteRow> rows;
        for (;;) {
            Call call{"GET", table,
                      {{QStringLiteral("select"), QStringLiteral("*")},
                       {QStringLiteral("order"), QStringLiteral("id")},
                       {QStringLiteral("limit"), QString::number(pageSize)},
                       {QStringLiteral("offset"), QString::number(rows.size())}},
                      std::nullopt};
            auto sent = request(server, token, std::move(call));
            QList<RemoteRow> page = co_await sent;
            const auto count = page.size();
            rows.append(std::move(page));
            if (count < pageSize)
                break;
        }
        co_return rows;
    } catch (...) {
        co_return failureText(std::current_exception());
    }
}

QCoro::Task<Sync::Result<std::optional<RemoteRow>>> insertRow(Supabase server, SupabaseRemote::Token token,
                                                              QString table, RemoteRow row)
{
    try {
        QJsonObject body = rowBody(table, row);
        body.insert(QStringLiteral("id"), row.id);
        body.insert(QStringLiteral("user_id"), row.userId);
        Call call{"POST", table, {{QStringLiteral("select"), QStringLiteral("*")}}, std::move(body)};
        std::optional<QList<RemoteRow>> stored;
        try {
            auto sent = request(server, token, std::move(call));
            QList<RemoteRow> rows = co_await sent;
            stored = std::move(rows);
        } catch (const AccountError &error) {
            // The unique-key violation: the row exists already, which the engine counts as a conflict.
            if (error.code != QStringLiteral("23505"))
                throw;
        }
        if (!stored || stored->isEmpty())
            co_return std::optional<RemoteRow>();
        co_return std::optional<RemoteRow>(stored->first());
    } catch (...) {
        co_return failureText(std::current_exception());
    }
}

QCoro::Task<Sync::Result<std::optional<RemoteRow>>> updateRow(Supabase server, SupabaseRemote::Token token,
                                                              QString table, RemoteRow row, qint64 expectedVersion)
{
    try {
        Call call{"PATCH", table,
                  {{QStringLiteral("id"), QStringLiteral("eq.") + row.id},
                   {QStringLiteral("user_id"), QStringLiteral("eq.") + row.userId},
                   {QStringLiteral("row_version"), QStringLiteral("eq.") + QString::number(expectedVersion)},
                   {QStringLiteral("select"), QStringLiteral("*")}},
                  rowBody(table, row)};
        auto sent = request(server, token, std::move(call));
        const QList<RemoteRow> stored = co_await sent;
        if (stored.isEmpty())
            co_return std::optional<RemoteRow>();
        co_return std::optional<RemoteRow>(stored.first());
    } catch (...) {
        co_return failureText(std::current_exception());
    }
}

} // namespace

SupabaseRemote::SupabaseRemote(Supabase server, Token token) : m_server(std::move(server)), m_token(std::move(token))
{
}

QList<RemoteRow> SupabaseRemote::decodeRows(const QByteArray &body, const QStringList &columns)
{
    if (std::optional<QList<RemoteRow>> quick = decodeRowsQuickly(body, columns))
        return std::move(*quick);
    return documentRows(body, columns);
}

std::optional<QList<RemoteRow>> SupabaseRemote::decodeRowsQuickly(const QByteArray &body, const QStringList &columns)
{
    return QuickRows(columns).read(body);
}

QList<RemoteRow> SupabaseRemote::decodeRowsFromDocument(const QByteArray &body, const QStringList &columns)
{
    return documentRows(body, columns);
}

QStringList SupabaseRemote::columns(const QString &table)
{
    const Sync::SyncTable *entry = Sync::SyncTable::find(table);
    if (!entry)
        throw AccountError(table + QStringLiteral(" is not synced."));
    return entry->fields() + QStringList{Sync::SyncTable::deletedAt};
}

QString SupabaseRemote::idFilter(const QStringList &ids)
{
    QStringList quoted;
    quoted.reserve(ids.size());
    for (QString id : ids) {
        id.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        quoted.append(u'"' + id + u'"');
    }
    return QStringLiteral("in.(") + quoted.join(u',') + u')';
}

QCoro::Task<Sync::Result<QList<RemoteRow>>> SupabaseRemote::fetch(QString table, QStringList ids)
{
    return fetchRows(m_server, m_token, std::move(table), std::move(ids));
}

QCoro::Task<Sync::Result<std::optional<RemoteRow>>> SupabaseRemote::insert(QString table, RemoteRow row)
{
    return insertRow(m_server, m_token, std::move(table), std::move(row));
}

QCoro::Task<Sync::Result<std::optional<RemoteRow>>> SupabaseRemote::update(QString table, RemoteRow row,
                                                                            qint64 expectedVersion)
{
    return updateRow(m_server, m_token, std::move(table), std::move(row), expectedVersion);
}

QCoro::Task<Sync::Result<QList<RemoteRow>>> SupabaseRemote::all(QString table)
{
    return allRows(m_server, m_token, std::move(table));
}

} // namespace Account
