/*
 * Reads and writes the rows of synced tables through the server's REST interface and turns the
 * JSON replies into RemoteRow values. The public calls hand copies of the server and the token
 * functions to free coroutines, which describe a Call, let `request` send it and renew a refused
 * token, and turn whatever was thrown into a Sync::Failure. Reply bodies go first to QuickRows, a
 * state machine fed by parser events, and when it declines to a QJsonDocument decoder, which alone
 * throws the explaining errors. Callers can't tell which decoder ran, so a change to what one
 * accepts or produces has to be matched in the other.
 */
#include "account/SupabaseRemote.h"

#include "account/Http_p.h"
#include "json/JsonRead.h"
#include "sync/Catalogue.h"
#include "sync/RowsText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Account {

namespace {

// Ids asked for in one GET. They travel in the address, so this also limits how long it gets: 250
// ids become requests of 100, 100 and 50.
constexpr int batchSize = 100;

using Sync::RemoteRow;

const QString unreadableRow = QStringLiteral("The server sent a row the app can't read.");

// Rethrows the exception to sort it by type. Two types share a name here: the one caught carries
// description(), the Sync::Failure returned is what the sync side gets as a result. `e` must hold
// an exception, since rethrowing a null pointer is undefined; the callers are all inside a catch
// block.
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
    // A missing key reads as an undefined value, so the one test below refuses absent, null and
    // wrongly typed keys alike.
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue userId = object.value(QStringLiteral("user_id"));
    const QJsonValue version = object.value(QStringLiteral("row_version"));
    if (!id.isString() || !userId.isString() || !version.isDouble())
        throw AccountError(unreadableRow);
    // The fraction is dropped; a version outside the 64-bit range is refused as unreadable.
    const double v = std::trunc(version.toDouble());
    // The bounds lie just inside plus and minus 2^63 (about 9.223e18), which keeps the later cast
    // to qint64 defined. The test is written as a negated "in range" so that NaN, for which every
    // comparison is false, is refused too.
    if (!(v >= -9.2e18 && v <= 9.2e18))
        throw AccountError(unreadableRow);

    // JSON objects iterate in key order, so every map below is filled at its end.
    Sync::Clocks clocks;
    const QJsonValue clockJson = object.value(QStringLiteral("field_clocks"));
    // Absent and null clocks both mean a row without clocks; anything else that is not an object
    // is an error. QuickRows::Null keeps the same rule.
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
        // A column the object does not carry gets no entry in the data and is no error.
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

// The names of the keys of an object that comes again and again with its keys in the same order
// (each row of a page, each row's clocks): the k-th key is first compared with the k-th of the one
// before, which it nearly always is, and only otherwise looked up.
class KeyOrder {
public:
    void restart() { m_at = 0; }

    // The name that `lookup` gives for the key (null for none); `lookup` is asked only where the
    // key differs from the one at this place before. Its names must stay where they are.
    template <typename Lookup>
    const QString *find(std::string_view key, Lookup &&lookup)
    {
        // The place moves on whether or not the key matched. After a row with a, b, c, a row with
        // a, c compares c with b, looks it up and overwrites the second place; the third place
        // still holds c, so a following a, b, c looks up b alone.
        if (m_at < m_keys.size() && m_keys[m_at].text == key)
            return m_keys[m_at++].name;
        // A null name is remembered as well, so a key that nobody reads costs one lookup and then
        // only a comparison. The text is copied because the view merely borrows the parser's
        // characters.
        const QString *name = lookup(key);
        if (m_at < m_keys.size())
            m_keys[m_at] = Key{std::string(key), name};
        else
            m_keys.push_back(Key{std::string(key), name});
        ++m_at;
        return name;
    }

private:
    struct Key {
        std::string text;
        const QString *name;
    };
    std::vector<Key> m_keys;
    std::size_t m_at = 0;
};

// A page of rows read the quick way, straight from the parser's events into the rows; absent
// when the quick reader declines, and the page is then decoded as a QJsonDocument (which also
// explains a refusal).
class QuickRows : public Json::Skipper {
public:
    explicit QuickRows(const QStringList &columns)
    {
        for (const QString &column : columns) {
            // A column of the same name as the row's own keys goes the QJsonDocument way.
            if (column == QLatin1String("id") || column == QLatin1String("user_id")
                || column == QLatin1String("row_version") || column == QLatin1String("field_clocks"))
                m_declineAll = true;
            // All columns are added before parsing starts, because m_rowKeys holds on to the
            // pointers that looking them up returns.
            m_columns.add(column);
        }
    }

    std::optional<QList<RemoteRow>> read(const QByteArray &body)
    {
        // Good for one body per object: the rows are moved out and the state is not set back to
        // start. Rows finished before a refusal are dropped with the reader, so a page is read
        // whole or not at all. The body [] passes from start through page to done and gives an
        // empty list, which is not the same as absent.
        if (m_declineAll || !Json::parseEvents(body, *this) || m_state != State::done)
            return std::nullopt;
        return std::move(m_rows);
    }

    // The parser's events.
    bool Null()
    {
        // While a column is being read, its builder gets the event before anything else is
        // considered; the other events do the same. An event that returns false stops the parser,
        // and the page is then declined.
        if (m_state == State::column)
            return column(m_value.Null());
        // The clocks were emptied when the row began, so null leaves them as if the key were
        // missing.
        if (m_state == State::rowValue && m_key == Field::fieldClocks)
            return backToRow();
        // A null b or p keeps the value of a fresh FieldClock. A null c is not accepted here and
        // ends in a refusal by otherScalar.
        if (m_state == State::clockValue && (m_clockKey == ClockKey::b || m_clockKey == ClockKey::p))
            return backToClock();
        return otherScalar();
    }
    bool Bool(bool b)
    {
        if (m_state == State::column)
            return column(m_value.Bool(b));
        return otherScalar();
    }
    // The parser reports a number by the narrowest type that fits, so the same field may arrive
    // through different events from row to row; all of them meet in `number`.
    bool Int(int i) { return number(Json::numberOf(int64_t(i))); }
    bool Uint(unsigned u) { return number(Json::numberOf(int64_t(u))); }
    bool Int64(int64_t i) { return number(Json::numberOf(i)); }
    bool Uint64(uint64_t u) { return number(Json::numberOf(u)); }
    bool Double(double d) { return number(Json::numberOf(d)); }
    bool String(const char *s, rapidjson::SizeType n, bool)
    {
        if (m_state == State::column)
            return column(m_value.String(s, n));
        // The id differs from row to row and gets its own text, while the user id is looked up
        // among the interned names. Another type for either key falls through to otherScalar,
        // which declines.
        if (m_state == State::rowValue && (m_key == Field::id || m_key == Field::userId)) {
            (m_key == Field::id ? m_id : m_userId) = m_key == Field::id ? Json::text(s, n) : interned(s, n);
            return backToRow();
        }
        if (m_state == State::clockValue && (m_clockKey == ClockKey::c || m_clockKey == ClockKey::b)) {
            if (m_clockKey == ClockKey::c)
                m_clock.c = Json::text(s, n);
            else
                m_clock.b = Json::text(s, n);
            return backToClock();
        }
        return otherScalar();
    }
    bool Key(const char *s, rapidjson::SizeType n, bool)
    {
        switch (m_state) {
        case State::column:
            return m_value.Key(s, n);
        case State::row: {
            const std::string_view name(s, n);
            // Set before the key is known, so each branch below has only to record which key it
            // is; a column then replaces this state with its own.
            m_state = State::rowValue;
            const auto seen = [this](Field key, unsigned bit) {
                m_key = key;
                if (m_seen & bit)
                    return false; // a key twice: QJsonDocument keeps the last; declined
                m_seen |= bit;
                return true;
            };
            if (name == "id")
                return seen(Field::id, 1);
            if (name == "user_id")
                return seen(Field::userId, 2);
            if (name == "row_version")
                return seen(Field::version, 4);
            if (name == "field_clocks")
                return seen(Field::fieldClocks, 8);
            // The four fixed keys have returned by now and take up no place in m_rowKeys. A
            // repeated unknown key is harmless, and a repeated column is caught later by
            // insertNew.
            const QString *found = m_rowKeys.find(name, [this](std::string_view key) { return m_columns.find(key); });
            if (!found) {
                m_key = Field::other;
                return true;
            }
            m_key = Field::column;
            m_column = *found;
            m_state = State::column;
            return true;
        }
        case State::clocks:
            // The lookup returns the address of an interned name, so unlike the row's keys this
            // can't be null: every field name in the clocks is taken, whether or not it is a
            // wanted column.
            m_field = *m_clockKeys.find(std::string_view(s, n), [this](std::string_view key) {
                return &interned(key.data(), rapidjson::SizeType(key.size()));
            });
            m_state = State::clockStart;
            return true;
        case State::clock: {
            const std::string_view name(s, n);
            m_state = State::clockValue;
            const auto seen = [this](ClockKey key, unsigned bit) {
                m_clockKey = key;
                if (m_clockSeen & bit)
                    return false;
                m_clockSeen |= bit;
                return true;
            };
            if (name == "c")
                return seen(ClockKey::c, 1);
            if (name == "b")
                return seen(ClockKey::b, 2);
            if (name == "p")
                return seen(ClockKey::p, 4);
            m_clockKey = ClockKey::other;
            return true;
        }
        default:
            return false;
        }
    }
    bool StartObject()
    {
        switch (m_state) {
        case State::column:
            return m_value.StartObject();
        case State::page:
            // Everything gathered per row starts afresh, the maps too, since endRow moved them
            // out. The id, user id and version need no reset, because endRow insists that m_seen
            // shows them as set in this row.
            m_state = State::row;
            m_seen = 0;
            m_rowKeys.restart();
            m_data.clear();
            m_clocks.clear();
            return true;
        case State::rowValue:
            if (m_key == Field::fieldClocks) {
                m_state = State::clocks;
                m_clockKeys.restart();
                return true;
            }
            return skipOther();
        case State::clockStart:
            // A fresh clock keeps b and p of the field before from showing up in a field that
            // leaves them out.
            m_clock = Sync::FieldClock();
            m_clockSeen = 0;
            m_state = State::clock;
            return true;
        case State::clockValue:
            // An object under c, b or p is declined; only a key that is not read may hold one.
            return m_clockKey == ClockKey::other && skip();
        default:
            return false;
        }
    }
    bool EndObject(rapidjson::SizeType)
    {
        switch (m_state) {
        case State::column:
            return column(m_value.EndObject());
        case State::row:
            return endRow();
        case State::clocks:
            return backToRow();
        case State::clock:
            // c is required, b and p may be missing. The clock enters the map only here, at its
            // closing brace, and a field name that comes twice declines the page.
            if (!(m_clockSeen & 1) || !insertNew(m_clocks, std::move(m_field), std::move(m_clock)))
                return false;
            m_state = State::clocks;
            return true;
        default:
            return false;
        }
    }
    bool StartArray()
    {
        switch (m_state) {
        // The body itself must be an array. An array directly inside the page is no row and meets
        // the default below.
        case State::start:
            m_state = State::page;
            return true;
        case State::column:
            return m_value.StartArray();
        case State::rowValue:
            return skipOther();
        case State::clockValue:
            return m_clockKey == ClockKey::other && skip();
        default:
            return false;
        }
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (m_state == State::column)
            return column(m_value.EndArray());
        if (m_state != State::page)
            return false;
        m_state = State::done;
        return true;
    }
    // A value passed over (see skipOther) has ended.
    bool skipped()
    {
        // Passing a value over leaves m_state as it was, so it still tells whether the value
        // belonged to the row or to a clock.
        if (m_state == State::rowValue)
            return backToRow();
        if (m_state == State::clockValue)
            return backToClock();
        return false;
    }

private:
    // What the next event belongs to. A row runs page, row, then for each key rowValue or column
    // and back to row. Clocks nest one level deeper: rowValue, clocks, clockStart after a field
    // name, clock at its brace, clockValue for each key, and back up the same way to row.
    enum class State { start, page, row, rowValue, column, clocks, clockStart, clock, clockValue, done };
    enum class Field { id, userId, version, fieldClocks, column, other };
    enum class ClockKey { c, b, p, other };

    bool number(const Json::Number &n)
    {
        if (m_state == State::column)
            return column(m_value.Number(n.toDouble()));
        if (m_state == State::rowValue && m_key == Field::version) {
            m_version = n.toDouble();
            return backToRow();
        }
        if (m_state == State::clockValue && m_clockKey == ClockKey::p) {
            // Where row_version may lose a fraction, p has to be available as an integer;
            // otherwise the page is declined.
            const std::optional<qint64> p = n.toInteger();
            if (!p)
                return false;
            m_clock.p = *p;
            return backToClock();
        }
        return otherScalar();
    }

    // A column's value, once whole, goes into the row's data.
    bool column(bool ok)
    {
        if (!ok)
            return false;
        // A nested value takes several events. For [1,2] the builder sees the array's start, two
        // numbers and its end, and only the last makes it done; until then the state stays at
        // column so that the next event reaches the builder too.
        if (!m_value.done())
            return true;
        m_state = State::row;
        return insertNew(m_data, std::move(m_column), m_value.take());
    }

    // Inserts a key not there yet, at the end with one comparison where the keys come in order;
    // false for a key that comes twice (QJsonDocument keeps the last; declined). The row's maps are
    // built as the standard maps under Data and Clocks, so each value is moved in, not copied.
    template <typename Map, typename Value>
    static bool insertNew(Map &map, QString &&key, Value &&value)
    {
        // emplace_hint returns an iterator but not whether it inserted, so the size tells. The key
        // and value may have been moved from even when nothing went in, which is why a false
        // result has to end the parse.
        const std::size_t before = map.size();
        map.emplace_hint(map.end(), std::move(key), std::move(value));
        return map.size() != before;
    }

    bool endRow()
    {
        // The lowest three bits stand for the required keys, and field_clocks is optional. A row
        // with only id and row_version has 1 + 4 = 5, not 7, and is declined.
        if ((m_seen & 7) != 7)
            return false;
        // The fraction is dropped; a version outside the 64-bit range is the tree decoder's to refuse.
        const double v = std::trunc(m_version);
        if (!(v >= -9.2e18 && v <= 9.2e18))
            return false;
        m_rows.append(RemoteRow(std::move(m_id), m_userId, Sync::Data(std::move(m_data)), Sync::Clocks(std::move(m_clocks)),
                                qint64(v)));
        m_state = State::page;
        return true;
    }

    bool backToRow()
    {
        m_state = State::row;
        return true;
    }
    bool backToClock()
    {
        m_state = State::clock;
        return true;
    }
    // The value of a key nobody reads, scalar or whole object or array, is passed over.
    bool otherScalar()
    {
        if (m_state == State::rowValue && m_key == Field::other)
            return backToRow();
        if (m_state == State::clockValue && m_clockKey == ClockKey::other)
            return backToClock();
        return false;
    }
    // Lets an object or array pass only under a key that is not read; under id, user_id or
    // row_version it declines the page.
    bool skipOther() { return m_key == Field::other && skip(); }

    bool m_declineAll = false;
    State m_state = State::start;
    Field m_key = Field::other;
    ClockKey m_clockKey = ClockKey::other;
    // Bits of the fixed keys met in this row: 1 id, 2 user_id, 4 row_version, 8 field_clocks.
    unsigned m_seen = 0;
    // Bits of the keys met in this clock: 1 c, 2 b, 4 p.
    unsigned m_clockSeen = 0;
    QString m_id;
    QString m_userId;
    double m_version = 0;
    QString m_column;
    Sync::ValueBuilder m_value;
    std::map<QString, Sync::Value> m_data;
    std::map<QString, Sync::FieldClock> m_clocks;
    // The field whose clock is being read, held until the clock is complete and both move into
    // m_clocks.
    QString m_field;
    Sync::FieldClock m_clock;
    QList<RemoteRow> m_rows;
    Json::Names m_columns;
    Json::Names interned; // field names and the user id come back in every row
    KeyOrder m_rowKeys;
    KeyOrder m_clockKeys;
};

QList<RemoteRow> documentRows(const QByteArray &body, const QStringList &columns)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray())
        throw DecodingError(QStringLiteral("The server's answer could not be read."));
    QStringList wanted = columns;
    // decodeRow inserts each column with a hint at the map's end, which fits only when the names
    // come in ascending order.
    wanted.sort();
    QList<RemoteRow> rows;
    const QJsonArray array = doc.array();
    rows.reserve(array.size());
    for (const QJsonValue &json : array) {
        if (!json.isObject())
            throw DecodingError(QStringLiteral("The server's answer could not be read."));
        // One row that can't be read throws out of the loop, so no part of the page is returned.
        rows.append(decodeRow(json.toObject(), wanted));
    }
    return rows;
}

// The row's data limited to the table's columns, with its field clocks.
QJsonObject rowBody(const QString &table, const RemoteRow &row)
{
    // Throws for a table that is not synced, so a write to one fails before anything is sent. Data
    // under names outside the list is left out silently.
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

// What to ask for, kept apart from the Request because each attempt moves its Request into `send`;
// a retry builds a new one from this, with the new token.
struct Call {
    QByteArray method;
    QString table;
    Query query;
    std::optional<QJsonObject> body;
};

// The token source and what is asked when the server refuses a token.
struct Tokens {
    // Called once at the start of each request, so a fetch in several batches asks for the token
    // again for each batch.
    SupabaseRemote::Token token;
    // May be empty; a 401 then goes straight to the caller.
    SupabaseRemote::Renew renew;
};

// One request; the reply mapped to rows. A token the server refuses (401) is renewed and the
// request sent again: twice at most (the first renewal may only hand over a token another request
// has renewed already), and the renewal itself throws where it will not go on.
QCoro::Task<QList<RemoteRow>> request(Supabase server, Tokens tokens, Call call)
{
    // The parameters are taken by value so that they live in the coroutine's frame and stay valid
    // across every co_await below.
    const QStringList columns = SupabaseRemote::columns(call.table);
    auto asked = tokens.token();
    QString accessToken = co_await asked;
    for (int renewals = 0;; ++renewals) {
        Request r;
        r.method = call.method;
        r.url = server.address(QStringLiteral("rest/v1/") + call.table, call.query);
        r.setBearer(accessToken);
        if (call.body) {
            r.setJson(*call.body);
            // Asks for the written rows in the reply; insertRow and updateRow take their result
            // from them.
            r.setHeader("Prefer", "return=representation");
        }
        // A co_await is not allowed inside a catch block, so the refusal is noted here and the
        // renewal waits until the handler has ended.
        std::optional<AccountError> refused;
        QByteArray reply;
        try {
            auto sent = server.send(std::move(r));
            reply = co_await sent;
        } catch (const AccountError &error) {
            // The count is the number of renewals already done: a 401 at 0 or 1 renews, a third
            // one at 2 is thrown on. That makes three sends at most.
            if (error.status != 401 || !tokens.renew || renewals == 2)
                throw;
            refused = error;
        }
        if (!refused)
            co_return SupabaseRemote::decodeRows(reply, columns);
        // Passing the refused token lets the renewing side compare it with the one it holds now.
        auto renewed = tokens.renew(accessToken);
        accessToken = co_await renewed;
    }
}

QCoro::Task<Sync::Result<QList<RemoteRow>>> fetchRows(Supabase server, Tokens token, QString table, QStringList ids)
{
    // The column list is asked for only because it throws: a table that is not synced fails even
    // when `ids` is empty and the loop sends nothing.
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
            // The rows come in the order of the replies, not of `ids`, and an id without a row on
            // the server simply yields none. If a later batch fails, the rows gathered so far are
            // given up for the failure.
            rows.append(std::move(batch));
        }
        co_return rows;
    } catch (...) {
        co_return failureText(std::current_exception());
    }
}

QCoro::Task<Sync::Result<QList<RemoteRow>>> allRows(Supabase server, Tokens token, QString table)
{
    try {
        QList<RemoteRow> rows;
        detail::Paging paging;
        for (;;) {
            // The fixed order by id is what makes the pages fit together; without it the server
            // could repeat or miss rows between two offsets. The offset counts the rows received,
            // not pages times the limit, so it stays right after a page shorter than asked for:
            // after 1000 and 400 rows the next one starts at 1400.
            Call call{"GET", table,
                      {{QStringLiteral("select"), QStringLiteral("*")},
                       {QStringLiteral("order"), QStringLiteral("id")},
                       {QStringLiteral("limit"), QString::number(detail::Paging::pageSize)},
                       {QStringLiteral("offset"), QString::number(rows.size())}},
                      std::nullopt};
            auto sent = request(server, token, std::move(call));
            QList<RemoteRow> page = co_await sent;
            // Collected before the page is moved into `rows`, since `paging` decides from these
            // ids whether to go on.
            QStringList ids;
            ids.reserve(page.size());
            for (const RemoteRow &row : page)
                ids.append(row.id);
            rows.append(std::move(page));
            if (!paging.more(ids))
                break;
        }
        co_return rows;
    } catch (...) {
        co_return failureText(std::current_exception());
    }
}

QCoro::Task<Sync::Result<std::optional<RemoteRow>>> insertRow(Supabase server, Tokens token, QString table,
                                                              RemoteRow row)
{
    try {
        QJsonObject body = rowBody(table, row);
        // rowBody leaves out the row's identity, which an update puts in its filters instead; a
        // new row has to carry it in the body.
        body.insert(QStringLiteral("id"), row.id);
        body.insert(QStringLiteral("user_id"), row.userId);
        Call call{"POST", table, {{QStringLiteral("select"), QStringLiteral("*")}}, std::move(body)};
        // Stays absent when the insert hit an existing key. The caller thus sees three outcomes:
        // the stored row, an absent row for a conflict, and a Failure for any other error.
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

QCoro::Task<Sync::Result<std::optional<RemoteRow>>> updateRow(Supabase server, Tokens token, QString table,
                                                              RemoteRow row, qint64 expectedVersion)
{
    try {
        // The filter on row_version makes the write conditional. If the row has moved on to
        // version 8 while 7 is expected, no row matches, nothing is changed and the reply is an
        // empty list, which is returned as an absent row and not as a failure.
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

SupabaseRemote::SupabaseRemote(Supabase server, Token token, Renew renew)
    : m_server(std::move(server)), m_token(std::move(token)), m_renew(std::move(renew))
{
}

QList<RemoteRow> SupabaseRemote::decodeRows(const QByteArray &body, const QStringList &columns)
{
    // Absent means declined, not empty: an empty page is a present, empty list and does not reach
    // the second decoder.
    if (std::optional<QList<RemoteRow>> quick = decodeRowsQuickly(body, columns))
        return std::move(*quick);
    return documentRows(body, columns);
}

std::optional<QList<RemoteRow>> SupabaseRemote::decodeRowsQuickly(const QByteArray &body, const QStringList &columns)
{
    // A new reader for each body, because `read` uses it up.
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
    // The names are not sorted here; the document decoder sorts its own copy.
    return entry->fields() + QStringList{Sync::SyncTable::deletedAt};
}

QString SupabaseRemote::idFilter(const QStringList &ids)
{
    QStringList quoted;
    quoted.reserve(ids.size());
    for (QString id : ids) {
        // Backslashes go first: done second, they would double the ones just put before the
        // quotes. The loop takes each id by value because it is edited in place.
        id.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        quoted.append(u'"' + id + u'"');
    }
    // The quotes keep a comma or parenthesis inside an id from ending it early. The ids a"b and c
    // give in.("a\"b","c").
    return QStringLiteral("in.(") + quoted.join(u',') + u')';
}

QCoro::Task<Sync::Result<QList<RemoteRow>>> SupabaseRemote::fetch(QString table, QStringList ids)
{
    // The coroutine gets copies, so a running task does not read this object's members. The
    // network access manager behind the copied server is still shared by pointer and has to
    // outlive the task.
    return fetchRows(m_server, Tokens{m_token, m_renew}, std::move(table), std::move(ids));
}

QCoro::Task<Sync::Result<std::optional<RemoteRow>>> SupabaseRemote::insert(QString table, RemoteRow row)
{
    return insertRow(m_server, Tokens{m_token, m_renew}, std::move(table), std::move(row));
}

QCoro::Task<Sync::Result<std::optional<RemoteRow>>> SupabaseRemote::update(QString table, RemoteRow row,
                                                                            qint64 expectedVersion)
{
    return updateRow(m_server, Tokens{m_token, m_renew}, std::move(table), std::move(row), expectedVersion);
}

QCoro::Task<Sync::Result<QList<RemoteRow>>> SupabaseRemote::all(QString table)
{
    return allRows(m_server, Tokens{m_token, m_renew}, std::move(table));
}

} // namespace Account
