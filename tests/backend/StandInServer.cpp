/*
 * Imitates, on the loopback address and in memory, an auth service and a PostgREST-style table
 * interface that tests can steer. A request enters at handleRequest(), which logs it and offers it
 * to the queued knobs in order; if none of them takes it, handle() passes it to route(), then
 * auth() or rest(), and write() sends the reply. The two halves share the users and the signing
 * secret: auth() issues the bearer tokens that rest() checks to find whose rows to show. Knobs act
 * on requests that arrive after they are queued, so a test sets them first. Held requests wait in
 * a list until the test releases or fails them.
 */
#include "backend/StandInServer.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace StandIn {

namespace {

// JWT pieces and PKCE challenges are written this way, and both are compared here as text, so the
// variant must match exactly: a SHA-256 hash gives 43 characters with no "=" behind them.
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Columns that the synced tables have besides those listed in the constructor. rest() joins both
// lists to tell a known column from an unknown one.
const QStringList systemColumns{QStringLiteral("id"), QStringLiteral("user_id"), QStringLiteral("row_version"),
                                QStringLiteral("field_clocks"), QStringLiteral("created_at"),
                                QStringLiteral("updated_at")};
// These tables answer GET only and have no column list, so rest() does not check column names for
// them.
const QStringList readOnlyTables{QStringLiteral("habits"), QStringLiteral("projects"),
                                 QStringLiteral("project_items"), QStringLiteral("user_settings")};

// Methods are logged and compared as text by Match and the routes. Anything outside the list
// becomes "UNKNOWN", which no route here serves.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "UNKNOWN";
    }
}

// Text for the status line. A code that is not listed, such as the 405 from rest(), gets the
// neutral "Status"; the number still carries the meaning.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

StandInServer::Reply json(int status, const QJsonObject &object)
{
    return {status, compact(object), {}};
}

// The auth service's error form: a numeric code, an error code and a message.
StandInServer::Reply authError(int status, const QString &errorCode, const QString &message)
{
    return json(status, {{QStringLiteral("code"), status},
                         {QStringLiteral("error_code"), errorCode},
                         {QStringLiteral("msg"), message}});
}

// The REST interface's error form: SQLSTATE or PGRST code as text, and a message.
StandInServer::Reply restError(int status, const QString &code, const QString &message)
{
    return json(status, {{QStringLiteral("code"), code},
                         {QStringLiteral("message"), message},
                         {QStringLiteral("details"), QJsonValue::Null},
                         {QStringLiteral("hint"), QJsonValue::Null}});
}

// A column's value as the text a filter compares with; absent for null or a missing column.
std::optional<QString> filterText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers are printed without fraction or exponent, so a stored 5.0 matches "eq.5".
        // The bound stays below 2^53 (about 9.007e15), up to which a double holds every integer
        // exactly.
        if (std::trunc(d) == d && std::abs(d) < 9e15)
            return QString::number(qint64(d));
        // 17 digits are enough to tell any two doubles apart, but they show the rounding: 1.5
        // gives "1.5", while 0.1 gives "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array: return QString::fromUtf8(compact(value.toArray()));
    case QJsonValue::Object: return QString::fromUtf8(compact(value.toObject()));
    // Null and a missing column look the same to the filters: "is.null" matches both, "eq" and
    // "in" match neither.
    default: return std::nullopt;
    }
}

// PostgREST's list syntax: (a,b,"c,d","e\"f")
std::optional<QStringList> parseList(const QString &text)
{
    // The brackets are required. "()" is a valid empty list, which is different from the absent
    // result for text that cannot be parsed.
    if (!text.startsWith(u'(') || !text.endsWith(u')'))
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList items;
    if (inner.isEmpty())
        return items;
    qsizetype i = 0;
    // At the top of each round `i` stands at the start of an item, quoted or bare. "(a,,b)"
    // therefore gives three items, the middle one empty.
    for (;;) {
        QString item;
        if (i < inner.size() && inner[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < inner.size()) {
                const QChar c = inner[i++];
                // A backslash inside quotes takes the next character as it is, so an escaped quote
                // becomes part of the item and does not end it.
                if (c == u'\\' && i < inner.size()) {
                    item += inner[i++];
                } else if (c == u'"') {
                    closed = true;
                    break;
                } else {
                    item += c;
                }
            }
            if (!closed)
                return std::nullopt;
            // After the closing quote only a comma or the end may follow: ("a"b) is refused.
            if (i < inner.size() && inner[i] != u',')
                return std::nullopt;
        } else {
            while (i < inner.size() && inner[i] != u',') {
                // Brackets and quotes have a meaning in the syntax, so a bare item may not contain
                // them; such a value has to be quoted.
                if (inner[i] == u'(' || inner[i] == u')' || inner[i] == u'"')
                    return std::nullopt;
                item += inner[i++];
            }
        }
        items.append(item);
        if (i >= inner.size())
            return items;
        ++i; // the comma
        // A comma promises another item, so "(a,)" is refused here and does not yield an empty
        // last item.
        if (i >= inner.size())
            return std::nullopt;
    }
}

// Two numbers compare by value, so 9 comes before 10. Every other pair compares as filter text,
// where "10" comes before "9". Null and missing values count as empty text and come first in
// ascending order.
bool lessByColumn(const QJsonObject &a, const QJsonObject &b, const QString &column)
{
    const QJsonValue x = a.value(column), y = b.value(column);
    if (x.isDouble() && y.isDouble())
        return x.toDouble() < y.toDouble();
    return filterText(x).value_or(QString()) < filterText(y).value_or(QString());
}

} // namespace

// Returns the first value if a name is repeated. "?a" gives an empty string and a query without
// "a" gives nothing, so callers can tell the two apart.
std::optional<QString> LoggedRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// handleRequest() stores the names in lower case, so the name asked for is lowered too and any
// spelling finds the header.
std::optional<QByteArray> LoggedRequest::header(const QByteArray &name) const
{
    const auto it = headers.constFind(name.toLower());
    if (it == headers.constEnd())
        return std::nullopt;
    return *it;
}

// A body that is empty, malformed or an array gives an empty object. Callers notice this when they
// check the values they need.
QJsonObject LoggedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

bool Match::matches(const LoggedRequest &request) const
{
    if (!method.isEmpty() && method != request.method)
        return false;
    if (path.isEmpty())
        return true;
    if (path.endsWith(u'*'))
        return request.path.startsWith(path.chopped(1));
    return request.path == path;
}

StandInServer::StandInServer(QObject *parent) : QAbstractHttpServer(parent)
{
    // Both values are new for each server object, so a key or token from one instance is refused
    // by another.
    m_apiKey = QStringLiteral("stand-in-public-key-") + newSecret().left(8);
    m_jwtSecret = newSecret().toLatin1();
    // The synced tables' columns as the backend's schema has them.
    m_synced.insert(QStringLiteral("tasks"),
                    {QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("category"),
                     QStringLiteral("priority"), QStringLiteral("status"), QStringLiteral("date"),
                     QStringLiteral("start_time"), QStringLiteral("duration_min"), QStringLiteral("due_date"),
                     QStringLiteral("due_time"), QStringLiteral("recurrence"), QStringLiteral("reminders"),
                     QStringLiteral("project_id"), QStringLiteral("parent_id"), QStringLiteral("sort_order"),
                     QStringLiteral("completed_at"), QStringLiteral("deleted_at")});
    m_synced.insert(QStringLiteral("task_occurrences"),
                    {QStringLiteral("task_id"), QStringLiteral("occurrence_date"), QStringLiteral("status"),
                     QStringLiteral("completed_at"), QStringLiteral("deleted_at")});
    m_synced.insert(QStringLiteral("habit_logs"),
                    {QStringLiteral("habit_id"), QStringLiteral("date"), QStringLiteral("value"),
                     QStringLiteral("note"), QStringLiteral("deleted_at")});
}

StandInServer::~StandInServer() = default;

// Port 0 lets the system pick a free one. listen() returns the port in use, or 0 when it fails,
// and url() is built from it, so call this first.
bool StandInServer::start(quint16 port)
{
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl StandInServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// 24 random bytes, drawn as six 32-bit numbers, give exactly 32 characters. The callers cut pieces
// of 8, 16 and 20 from that. The alphabet needs no escaping, so sendMail() can put a piece
// straight into a link.
QString StandInServer::newSecret()
{
    QByteArray bytes(24, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(base64url));
}

// The offset moves the clock for issuing and checking tokens, so a test can let one expire without
// waiting. The time stamps in rows use the real clock.
qint64 StandInServer::now() const
{
    return QDateTime::currentSecsSinceEpoch() + m_offset;
}

// ---- users and tokens --------------------------------------------------------------------------

QString StandInServer::addUser(const QString &email, const QString &password)
{
    // A known address keeps its id, so its rows and tokens go on working. Its password changes
    // only when a new one is given; an empty one leaves the old in place.
    if (User *existing = userByEmail(email)) {
        if (!password.isEmpty())
            existing->password = password;
        return existing->id;
    }
    // Invitations are kept in lower case; sendMail() lowers the address before it looks here.
    m_invited.insert(email.toLower());
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_users.append({id, email, password});
    return id;
}

void StandInServer::invite(const QString &email)
{
    m_invited.insert(email.toLower());
}

// The pointer leads into m_users and holds only until that list changes. Code that adds a user has
// to look the user up again, as sendMail() does.
StandInServer::User *StandInServer::userByEmail(const QString &email)
{
    for (User &user : m_users) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

std::optional<QString> StandInServer::userId(const QString &email) const
{
    for (const User &user : m_users) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0)
            return user.id;
    }
    return std::nullopt;
}

// Nothing means that there is no such user; an empty string means a user who has not set a
// password.
std::optional<QString> StandInServer::password(const QString &email) const
{
    for (const User &user : m_users) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0)
            return user.password;
    }
    return std::nullopt;
}

// Builds an HS256 token. A negative lifetime gives one that has already expired, as "exp" is now()
// plus the lifetime.
QString StandInServer::accessToken(const QString &userId, qint64 lifetime) const
{
    const QByteArray header = compact(QJsonObject{{QStringLiteral("alg"), QStringLiteral("HS256")},
                                                  {QStringLiteral("typ"), QStringLiteral("JWT")}});
    const QByteArray payload = compact(QJsonObject{{QStringLiteral("sub"), userId},
                                                   {QStringLiteral("exp"), double(now() + lifetime)},
                                                   {QStringLiteral("role"), QStringLiteral("authenticated")},
                                                   {QStringLiteral("aud"), QStringLiteral("authenticated")}});
    // The signature covers the encoded text, not the JSON. bearerUser() can thus check the two
    // pieces just as they arrive, without writing the JSON again.
    const QByteArray signingInput = header.toBase64(base64url) + '.' + payload.toBase64(base64url);
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, m_jwtSecret, QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + signature.toBase64(base64url));
}

// The token stays valid until tokenGrant() exchanges it, which works once.
QString StandInServer::refreshToken(const QString &userId)
{
    const QString token = newSecret().left(16);
    m_refresh.insert(token, userId);
    return token;
}

StandInServer::Reply StandInServer::sessionFor(const User &user)
{
    // Each session gets a refresh token of its own; those issued to the user earlier stay valid
    // until they are used.
    const QString refresh = refreshToken(user.id);
    return json(200, {{QStringLiteral("access_token"), accessToken(user.id, m_lifetime)},
                      {QStringLiteral("token_type"), QStringLiteral("bearer")},
                      {QStringLiteral("expires_in"), double(m_lifetime)},
                      {QStringLiteral("expires_at"), double(now() + m_lifetime)},
                      {QStringLiteral("refresh_token"), refresh},
                      {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), user.id},
                                                           {QStringLiteral("aud"), QStringLiteral("authenticated")},
                                                           {QStringLiteral("role"), QStringLiteral("authenticated")},
                                                           {QStringLiteral("email"), user.email}}}});
}

// The user of a valid bearer token; otherwise absent with the refusal filled in.
std::optional<QString> StandInServer::bearerUser(const LoggedRequest &request, Reply &refusal, bool restStyle) const
{
    const QByteArray authorization = request.header("authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ")) {
        refusal = restStyle ? Reply{} : authError(401, QStringLiteral("no_authorization"),
                                                  QStringLiteral("This endpoint requires a Bearer token"));
        return std::nullopt;
    }
    // Builds the refusal in the form of the service that asked: 401 with PGRST301 for the tables,
    // 403 with bad_jwt for auth.
    const auto bad = [&](const QString &why) {
        refusal = restStyle ? restError(401, QStringLiteral("PGRST301"), why)
                            : authError(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: ") + why);
        return std::nullopt;
    };
    const QList<QByteArray> pieces = authorization.mid(7).split('.');
    if (pieces.size() != 3)
        return bad(QStringLiteral("JWT could not be decoded"));
    // The signature is recomputed and compared before the claims are parsed, so nothing in the
    // payload counts until it is known to come from accessToken().
    const QByteArray signature = QMessageAuthenticationCode::hash(pieces[0] + '.' + pieces[1], m_jwtSecret,
                                                                  QCryptographicHash::Sha256);
    if (signature.toBase64(base64url) != pieces[2])
        return bad(QStringLiteral("JWT signature does not match"));
    const QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(pieces[1], QByteArray::Base64UrlEncoding)).object();
    if (!claims.value(QStringLiteral("sub")).isString() || !claims.value(QStringLiteral("exp")).isDouble())
        return bad(QStringLiteral("JWT claims are incomplete"));
    // The second named in "exp" is already too late: with exp = 100 the token works at 99 and is
    // refused at 100.
    if (claims.value(QStringLiteral("exp")).toDouble() <= double(now()))
        return bad(QStringLiteral("JWT expired"));
    return claims.value(QStringLiteral("sub")).toString();
}

// ---- tables ------------------------------------------------------------------------------------

void StandInServer::putRow(const QString &table, QJsonObject row)
{
    // Test data for a synced table may leave the version out and then starts at 1, like a row
    // created by POST. A version that is given stays as it is.
    if (m_synced.contains(table) && !row.contains(QStringLiteral("row_version")))
        row.insert(QStringLiteral("row_version"), 1);
    // The id is read before the row is moved away. It is the key, so a second row with the same id
    // replaces the first.
    const QString id = row.value(QStringLiteral("id")).toString();
    m_tables[table].insert(id, StoredRow(std::move(row)));
}

std::optional<QJsonObject> StandInServer::row(const QString &table, const QString &id) const
{
    // value() returns a copy, which the reference keeps alive for the iterator below. Unlike
    // operator[], it adds no empty table and works in a const method.
    const auto &rows = m_tables.value(table);
    const auto it = rows.constFind(id);
    if (it == rows.constEnd())
        return std::nullopt;
    return it->object;
}

QList<QJsonObject> StandInServer::rows(const QString &table) const
{
    QList<QJsonObject> all;
    for (const StoredRow &row : m_tables.value(table))
        all.append(row.object);
    return all;
}

// Changes a row the way another client would, without a request in the log. An unknown id is
// ignored.
void StandInServer::changeOutOfBand(const QString &table, const QString &id, const QJsonObject &fields)
{
    auto &rows = m_tables[table];
    auto it = rows.find(id);
    if (it == rows.end())
        return;
    QJsonObject row = it->object;
    for (auto f = fields.constBegin(); f != fields.constEnd(); ++f)
        row.insert(f.key(), f.value());
    // Set after the given fields, so the version always moves on by one, from 3 to 4 for example,
    // and a client that still filters on 3 finds no row.
    row.insert(QStringLiteral("row_version"), row.value(QStringLiteral("row_version")).toDouble() + 1);
    row.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    *it = StoredRow(std::move(row));
}

// Returns copies in order of arrival. Requests that a knob failed, closed or held are included, as
// logging comes before the knobs. A held or delayed request appears once, since handle() does not
// log.
QList<LoggedRequest> StandInServer::log(const Match &match) const
{
    QList<LoggedRequest> found;
    for (const LoggedRequest &r : m_log) {
        if (match.matches(r))
            found.append(r);
    }
    return found;
}

// ---- knobs -------------------------------------------------------------------------------------

void StandInServer::failNext(const Match &match, int count, int status, const QByteArray &body, int delayMs)
{
    // `count` says how many requests the knob takes: a negative number means no limit and 0 means
    // none. This holds for all the knobs below.
    Knob knob{Knob::Kind::Fail, match, count};
    knob.status = status;
    knob.body = body;
    knob.ms = delayMs;
    m_knobs.append(knob);
}

// With `afterApplying` the request takes effect but the client gets no answer, which is how a
// connection lost at the wrong moment looks from its side.
void StandInServer::closeNext(const Match &match, int count, bool afterApplying)
{
    m_knobs.append(Knob{afterApplying ? Knob::Kind::CloseAfter : Knob::Kind::Close, match, count});
}

// Only the body passes through `rewrite`. Status and headers stay, and Content-Length is worked
// out from the new body.
void StandInServer::rewriteNext(const Match &match, int count, std::function<QByteArray(QByteArray)> rewrite)
{
    Knob knob{Knob::Kind::Rewrite, match, count};
    knob.rewrite = std::move(rewrite);
    m_knobs.append(knob);
}

// The bytes go out unchanged, so `raw` must bring its own status line and headers if the client is
// to see any. The connection is closed after them.
void StandInServer::serveRawNext(const Match &match, int count, const QByteArray &raw)
{
    Knob knob{Knob::Kind::Raw, match, count};
    knob.body = raw;
    m_knobs.append(knob);
}

// The whole handling is put off, not just the reply: the tables change after `ms`, and not at all
// if the client has left by then.
void StandInServer::delayNext(const Match &match, int count, int ms)
{
    Knob knob{Knob::Kind::Delay, match, count};
    knob.ms = ms;
    m_knobs.append(knob);
}

void StandInServer::answerNext(const Match &match, int count,
                               std::function<std::optional<Reply>(const LoggedRequest &)> answer)
{
    // `answer` may return nothing, which passes the request on to the next knobs. That request
    // still counts towards `count`.
    Knob knob{Knob::Kind::Answer, match, count};
    knob.answer = std::move(answer);
    m_knobs.append(knob);
}

void StandInServer::streamNext(const Match &match, int count, const QByteArray &head, const QByteArray &piece,
                               int intervalMs)
{
    // `head` is sent once and must contain the status line and headers. After that the piece
    // repeats, every `intervalMs`, or as fast as the client reads when the interval is 0.
    Knob knob{Knob::Kind::Stream, match, count};
    knob.head = head;
    knob.body = piece;
    knob.ms = intervalMs;
    m_knobs.append(knob);
}

// Serves full pages of 1000 rows without end. With `newRows` an offset of 2000 gives rows 2000 to
// 2999; without it every page repeats rows 0 to 999. The lambda keeps copies of its values because
// it outlives this call.
void StandInServer::ignorePaging(const QString &table, const QString &userId, bool newRows)
{
    answerNext(Match{"GET", QStringLiteral("/rest/v1/") + table}, -1,
               [userId, newRows](const LoggedRequest &r) -> std::optional<Reply> {
                   const std::optional<QString> offset = r.queryValue(QStringLiteral("offset"));
                   // A request without an offset falls through to the normal table.
                   if (!offset)
                       return std::nullopt;
                   const int from = newRows ? offset->toInt() : 0;
                   QByteArray page = "[";
                   for (int i = from; i < from + 1000; ++i) {
                       // The row number fills the last group of the id, padded to 12 digits: row 7
                       // ends in 000000000007. The ids therefore sort in row order.
                       page += (i > from ? ",{\"id\":\"" : "{\"id\":\"")
                               + QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')).toUtf8()
                               + "\",\"user_id\":\"" + userId.toUtf8() + "\",\"row_version\":1,\"name\":\"n\"}";
                   }
                   return Reply{200, page + "]", {}};
               });
}

int StandInServer::streamsOpen() const
{
    // Entries stay in m_streams after their end, so the count checks each socket: the pointer is
    // null once the socket is deleted, and a closing one is no longer connected.
    return int(std::count_if(m_streams.cbegin(), m_streams.cend(), [](const QPointer<QTcpSocket> &s) {
        return s && s->state() == QAbstractSocket::ConnectedState;
    }));
}

void StandInServer::holdNext(const Match &match, int count)
{
    m_knobs.append(Knob{Knob::Kind::Hold, match, count});
}

// A request whose socket has been deleted no longer counts, even if its entry is still in the
// list.
int StandInServer::heldCount() const
{
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [](const Pending &p) { return !p.socket.isNull(); }));
}

// Takes all matching entries out of the list but returns only those with a client still connected.
// As they leave the list before they are answered, a later disconnect does not count them as
// abandoned.
QList<StandInServer::Pending> StandInServer::takeHeld(const Match &match)
{
    QList<Pending> taken;
    m_held.removeIf([&](const Pending &p) {
        if (!match.matches(p.request))
            return false;
        if (p.socket && p.socket->state() == QAbstractSocket::ConnectedState)
            taken.append(p);
        return true;
    });
    return taken;
}

void StandInServer::releaseHeld()
{
    releaseHeld(Match{});
}

// The request is routed now, not when it came in, so it meets the tables as they are at release.
void StandInServer::releaseHeld(const Match &match)
{
    for (const Pending &p : takeHeld(match))
        handle(p.request, p.socket, p.rewrite);
}

// The held requests are answered without being routed, so they change nothing in the tables.
void StandInServer::failHeld(const Match &match, int status, const QByteArray &body)
{
    for (const Pending &p : takeHeld(match))
        write(p.socket, Reply{status, body, {}});
}

// ---- serving -----------------------------------------------------------------------------------

void StandInServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    write(socket, restError(404, QStringLiteral("PGRST000"), QStringLiteral("Not found")));
}

bool StandInServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    LoggedRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path();
    // The query is split while still encoded and decoded piece by piece afterwards. An encoded "&"
    // in a value thus survives: "a=b%26c" gives "b&c".
    const QString query = request.url().query(QUrl::FullyEncoded);
    if (!query.isEmpty()) {
        for (const QString &item : query.split(u'&')) {
            // Only the first "=" separates, so "a=b=c" gives the value "b=c". An item without one
            // gets an empty value.
            const qsizetype eq = item.indexOf(u'=');
            const QString key = eq < 0 ? item : item.left(eq);
            const QString value = eq < 0 ? QString() : item.mid(eq + 1);
            r.query.append({QUrl::fromPercentEncoding(key.toLatin1()), QUrl::fromPercentEncoding(value.toLatin1())});
        }
    }
    for (const auto &[name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.body = request.body();
    m_log.append(r);

    // Some knobs act later, when the socket may have been deleted. The guard turns null then,
    // which a plain pointer would not.
    const QPointer<QTcpSocket> guard(socket);
    // The oldest matching knob wins. The loop takes references because the count is lowered in the
    // list itself; used-up knobs stay there and are skipped.
    for (Knob &knob : m_knobs) {
        if (knob.remaining == 0 || !knob.match.matches(r))
            continue;
        if (knob.remaining > 0)
            --knob.remaining;
        switch (knob.kind) {
        case Knob::Kind::Fail:
            if (knob.ms <= 0) {
                write(socket, Reply{knob.status, knob.body, {}});
            } else {
                QTimer::singleShot(knob.ms, this, [guard, reply = Reply{knob.status, knob.body, {}}] {
                    if (guard && guard->state() == QAbstractSocket::ConnectedState)
                        write(guard, reply);
                });
            }
            return true;
        case Knob::Kind::CloseAfter:
            // Called for its effect on the stored data; the reply is thrown away, and the
            // connection is then closed as in the next case.
            route(r);
            [[fallthrough]];
        case Knob::Kind::Close:
            // Closed once the server has finished reading this request.
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->abort();
            });
            return true;
        case Knob::Kind::Raw:
            socket->write(knob.body);
            // disconnectFromHost() first sends what is still buffered. The abort() used for the
            // closing knobs would drop the raw bytes.
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->disconnectFromHost();
            });
            return true;
        case Knob::Kind::Rewrite:
            handle(r, socket, knob.rewrite);
            return true;
        case Knob::Kind::Delay:
            // The request is captured by value because `r` is gone when the timer fires.
            QTimer::singleShot(knob.ms, this, [this, r, guard] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    handle(r, guard, {});
            });
            return true;
        case Knob::Kind::Answer:
            if (const std::optional<Reply> answer = knob.answer(r)) {
                write(socket, *answer);
                return true;
            }
            // Leaves the switch only, so the loop goes on to the next knob and, if none takes the
            // request, to the normal handling.
            break;
        case Knob::Kind::Stream: {
            socket->write(knob.head);
            m_streams.append(guard);
            const QByteArray piece = knob.body;
            if (knob.ms > 0) {
                // The timer belongs to the socket and is deleted with it, so its callback cannot
                // run with a dead pointer.
                auto *timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket, [socket, piece] {
                    if (socket->state() == QAbstractSocket::ConnectedState)
                        socket->write(piece);
                });
                timer->start(knob.ms);
            } else {
                // As fast as the client reads, never more than a few pieces ahead of it.
                const auto fill = [socket, piece] {
                    // With a piece of 1000 bytes it writes until at least 4000 are waiting. Each
                    // bytesWritten signal then tops this up, so memory stays bounded however
                    // slowly the client reads.
                    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * piece.size())
                        socket->write(piece);
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, fill);
                fill();
            }
            return true;
        }
        case Knob::Kind::Hold:
            m_held.append({r, guard, {}});
            // A client that leaves while its request is held takes the entry with it, and the test
            // can count it as abandoned. For a request already released nothing is left to remove,
            // so the count stays.
            connect(socket, &QTcpSocket::disconnected, this, [this, guard] {
                const auto before = m_held.size();
                m_held.removeIf([&](const Pending &p) { return p.socket == guard || p.socket.isNull(); });
                m_abandoned += int(before - m_held.size());
            });
            // Emitted after the entry is stored, so a slot may release the request straight away.
            emit requestHeld();
            return true;
        }
    }
    handle(r, socket, {});
    return true;
}

// Shared by normal, rewritten, delayed and released requests. route() runs in full first, so a
// rewritten reply still belongs to a change that was really made.
void StandInServer::handle(const LoggedRequest &request, QTcpSocket *socket,
                           std::function<QByteArray(QByteArray)> rewrite)
{
    Reply reply = route(request);
    if (rewrite)
        reply.body = rewrite(reply.body);
    write(socket, reply);
}

void StandInServer::write(QTcpSocket *socket, const Reply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    bool typed = false;
    for (const auto &[name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        typed = typed || name.compare("content-type", Qt::CaseInsensitive) == 0;
    }
    // JSON is the default type, but only for a reply that has a body and names no type of its own.
    if (!typed && !reply.body.isEmpty())
        out += "Content-Type: application/json; charset=utf-8\r\n";
    // The length is sent even when it is 0. The connection stays open, so the client needs it to
    // know where the reply ends.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(out);
    socket->write(reply.body);
}

StandInServer::Reply StandInServer::route(const LoggedRequest &request)
{
    // Links are opened by a browser, which sends no apikey header, so these two paths pass without
    // one.
    const bool openedLink = request.method == "GET"
        && (request.path == QLatin1String("/auth/v1/verify") || request.path == QLatin1String("/auth/v1/authorize"));
    if (!openedLink && request.header("apikey") != m_apiKey.toUtf8())
        return json(401, {{QStringLiteral("message"), QStringLiteral("Invalid API key")},
                          {QStringLiteral("hint"), QStringLiteral("Double check the project's API key.")}});
    // "/auth/v1/" has nine characters, as has "/rest/v1/" below, so mid(9) leaves "otp" or
    // "tasks".
    if (request.path.startsWith(QLatin1String("/auth/v1/")))
        return auth(request, request.path.mid(9));
    // Must come before the general "/rest/v1/" branch, which would take "rpc/request_access" for a
    // table name. No bearer token is asked for.
    if (request.path == QLatin1String("/rest/v1/rpc/request_access")) {
        const QJsonObject body = request.json();
        // Missing or wrongly typed arguments are reported as an unknown function, because
        // PostgREST finds a function by its argument names.
        if (request.method != "POST" || !body.value(QStringLiteral("p_email")).isString()
            || !body.value(QStringLiteral("p_name")).isString() || !body.value(QStringLiteral("p_note")).isString())
            return restError(404, QStringLiteral("PGRST202"),
                             QStringLiteral("Could not find the function public.request_access"));
        m_accessRequests.append(body);
        return Reply{204, {}, {}};
    }
    if (request.path.startsWith(QLatin1String("/rest/v1/")))
        return rest(request, request.path.mid(9));
    return restError(404, QStringLiteral("PGRST000"), QStringLiteral("Not found"));
}

// ---- auth --------------------------------------------------------------------------------------

StandInServer::Reply StandInServer::auth(const LoggedRequest &request, const QString &endpoint)
{
    const QJsonObject body = request.json();
    if (endpoint == QLatin1String("otp") && request.method == "POST")
        return sendMail(request, false);
    if (endpoint == QLatin1String("recover") && request.method == "POST")
        return sendMail(request, true);
    if (endpoint == QLatin1String("verify") && request.method == "GET")
        return openLink(request);
    if (endpoint == QLatin1String("verify") && request.method == "POST") {
        const QString email = body.value(QStringLiteral("email")).toString();
        // The code is stored together with its address, so it works for that address only. The
        // line break keeps the two parts from running into each other.
        const QString key = email.toLower() + u'\n' + body.value(QStringLiteral("token")).toString();
        User *user = userByEmail(email);
        if (body.value(QStringLiteral("type")).toString() != QLatin1String("email") || !user
            || m_codes.value(key) != user->id)
            return authError(403, QStringLiteral("otp_expired"), QStringLiteral("Token has expired or is invalid"));
        // Removed before the session is issued, so a code works once. A wrong code leaves the
        // right one usable.
        m_codes.remove(key);
        return sessionFor(*user);
    }
    if (endpoint == QLatin1String("token") && request.method == "POST")
        return tokenGrant(request);
    if (endpoint == QLatin1String("user") && request.method == "PUT") {
        Reply refusal;
        const auto id = bearerUser(request, refusal, false);
        if (!id)
            return refusal;
        const QJsonValue password = body.value(QStringLiteral("password"));
        if (!password.isString() || password.toString().size() < 6)
            return authError(422, QStringLiteral("weak_password"),
                             QStringLiteral("Password should be at least 6 characters."));
        // Changes the entry in m_users itself, so the new password counts from the next password
        // grant on. Tokens already issued stay valid.
        for (User &user : m_users) {
            if (user.id == *id) {
                user.password = password.toString();
                return json(200, {{QStringLiteral("id"), user.id}, {QStringLiteral("email"), user.email}});
            }
        }
        // Reached when the token is valid but its user is not in the list, since bearerUser()
        // checks the signature and the claims, not whether the user exists.
        return authError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    }
    return authError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

// Both kinds of mail need a PKCE challenge. It is stored with the link token and checked when
// tokenGrant() exchanges the code that the link leads to.
StandInServer::Reply StandInServer::sendMail(const LoggedRequest &request, bool reset)
{
    const QJsonObject body = request.json();
    const QString email = body.value(QStringLiteral("email")).toString();
    if (email.isEmpty())
        return authError(400, QStringLiteral("validation_failed"), QStringLiteral("An email address is required"));
    const QString challenge = body.value(QStringLiteral("code_challenge")).toString();
    const QString method = body.value(QStringLiteral("code_challenge_method")).toString();
    if (challenge.isEmpty() || method.compare(QLatin1String("s256"), Qt::CaseInsensitive) != 0)
        return authError(400, QStringLiteral("validation_failed"), QStringLiteral("PKCE flow requires a code challenge"));
    User *user = userByEmail(email);
    if (!user) {
        // Invitation only: signing up an address nobody invited fails in the sign-up hook.
        if (reset)
            return json(200, {});
        if (!body.value(QStringLiteral("create_user")).toBool() || !m_invited.contains(email.toLower()))
            return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error saving new user"));
        addUser(email);
        // Looked up again because addUser() has extended the list that the pointer leads into.
        user = userByEmail(email);
    }
    const QString redirectTo = request.queryValue(QStringLiteral("redirect_to")).value_or(url().toString());
    // Gives 100000 to 999999, so the code always has six digits and no leading zero.
    const QString code = QString::number(100000 + QRandomGenerator::global()->bounded(900000));
    const QString linkToken = newSecret().left(20);
    // One mail offers two ways in, the typed code and the link. They are stored apart, so using
    // one does not use up the other.
    m_codes.insert(email.toLower() + u'\n' + code, user->id);
    m_linkTokens.insert(linkToken, Flow{user->id, challenge});
    QUrl link = url();
    link.setPath(QStringLiteral("/auth/v1/verify"));
    // The redirect address is encoded because a "?" or "&" of its own would otherwise break up the
    // query of the link.
    link.setQuery(QStringLiteral("token=") + linkToken + QStringLiteral("&type=")
                  + (reset ? QStringLiteral("recovery") : QStringLiteral("magiclink")) + QStringLiteral("&redirect_to=")
                  + QString::fromLatin1(QUrl::toPercentEncoding(redirectTo)));
    m_outbox.append(Mail{email, reset, code, link, redirectTo});
    return json(200, {});
}

StandInServer::Reply StandInServer::openLink(const LoggedRequest &request)
{
    const QString redirectTo = request.queryValue(QStringLiteral("redirect_to")).value_or(url().toString());
    const QString token = request.queryValue(QStringLiteral("token")).value_or(QString());
    const auto flow = m_linkTokens.constFind(token);
    QString location;
    // An unknown or used token is reported in the redirect address too: the status is 303 either
    // way, and the caller has to read the Location header to tell them apart.
    if (flow == m_linkTokens.constEnd()) {
        location = redirectTo + QStringLiteral("?error=access_denied&error_code=otp_expired"
                                               "&error_description=Email+link+is+invalid+or+has+expired");
    } else {
        const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The link token is exchanged for an auth code with the same user and challenge. The flow
        // is copied before the erase, which makes the iterator invalid.
        m_authCodes.insert(code, *flow);
        m_linkTokens.erase(flow);
        location = redirectTo + QStringLiteral("?code=") + code;
    }
    return Reply{303, {}, {{"Location", location.toUtf8()}}};
}

StandInServer::Reply StandInServer::tokenGrant(const LoggedRequest &request)
{
    const QJsonObject body = request.json();
    const QString grant = request.queryValue(QStringLiteral("grant_type")).value_or(QString());
    if (grant == QLatin1String("password")) {
        User *user = userByEmail(body.value(QStringLiteral("email")).toString());
        // A user without a password cannot sign in this way, not even by sending an empty one.
        if (!user || user->password.isEmpty() || user->password != body.value(QStringLiteral("password")).toString())
            return authError(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        return sessionFor(*user);
    }
    if (grant == QLatin1String("pkce")) {
        const auto flow = m_authCodes.constFind(body.value(QStringLiteral("auth_code")).toString());
        if (flow == m_authCodes.constEnd())
            return authError(404, QStringLiteral("flow_state_not_found"),
                             QStringLiteral("invalid flow state, no valid flow state found"));
        const QByteArray verifier = body.value(QStringLiteral("code_verifier")).toString().toUtf8();
        // The S256 rule: the challenge sent earlier must be the encoded SHA-256 hash of the
        // verifier sent now. Only the client that began the flow knows the verifier.
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(base64url));
        if (expected != flow->challenge)
            return authError(400, QStringLiteral("bad_code_verifier"),
                             QStringLiteral("code challenge does not match previously saved code verifier"));
        // The id is copied out before the erase, as `flow` points into the removed entry. The
        // erase comes after the check, so a wrong verifier does not use up the code.
        const QString id = flow->userId;
        m_authCodes.erase(flow);
        for (const User &user : m_users) {
            if (user.id == id)
                return sessionFor(user);
        }
        return authError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    }
    if (grant == QLatin1String("refresh_token")) {
        const QString token = body.value(QStringLiteral("refresh_token")).toString();
        // Asked first, so a token that was used gets a different error from one that was never
        // issued.
        if (m_usedRefresh.contains(token))
            return authError(400, QStringLiteral("refresh_token_already_used"),
                             QStringLiteral("Invalid Refresh Token: Already Used"));
        const auto it = m_refresh.constFind(token);
        if (it == m_refresh.constEnd())
            return authError(400, QStringLiteral("refresh_token_not_found"),
                             QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        const QString id = *it;
        m_refresh.erase(it);
        // Refreshing rotates the token: the old one moves to the used set, and the session
        // returned below carries a new one.
        m_usedRefresh.insert(token);
        for (const User &user : m_users) {
            if (user.id == id)
                return sessionFor(user);
        }
        return authError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    }
    return authError(400, QStringLiteral("unsupported_grant_type"), QStringLiteral("unsupported_grant_type"));
}

// ---- REST --------------------------------------------------------------------------------------

StandInServer::Reply StandInServer::rest(const LoggedRequest &request, const QString &table)
{
    const bool synced = m_synced.contains(table);
    if (!synced && !readOnlyTables.contains(table))
        return restError(404, QStringLiteral("42P01"), QStringLiteral("relation \"public.%1\" does not exist").arg(table));
    if (!synced && request.method != "GET")
        return restError(403, QStringLiteral("42501"), QStringLiteral("permission denied for table %1").arg(table));

    Reply refusal;
    std::optional<QString> user;
    // Without the header the request goes on with no user: reading then gives an empty list and
    // writing is refused. A header with a bad token is an error at once.
    if (request.header("authorization")) {
        user = bearerUser(request, refusal, true);
        if (!user)
            return refusal;
    }
    const QStringList known = synced ? systemColumns + m_synced.value(table) : QStringList();
    // For the read-only tables this is always false, as no column list is kept for them.
    const auto unknownColumn = [&](const QString &column) { return synced && !known.contains(column); };

    // Filters, order and paging from the query.
    struct Filter {
        QString column, op, operand;
        QStringList list;
    };
    QList<Filter> filters;
    QString order;
    bool descending = false;
    std::optional<qint64> limit;
    qint64 offset = 0;
    for (const auto &[key, value] : request.query) {
        if (key == QLatin1String("select")) {
            if (value != QLatin1String("*"))
                return restError(400, QStringLiteral("PGRST100"), QStringLiteral("only select=* is served here"));
        } else if (key == QLatin1String("order")) {
            // "updated_at.desc" gives the column and the direction; without a direction the order
            // is ascending.
            const QStringList parts = value.split(u'.');
            order = parts.value(0);
            descending = parts.value(1) == QLatin1String("desc");
            if (unknownColumn(order))
                return restError(400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(table, order));
        } else if (key == QLatin1String("limit") || key == QLatin1String("offset")) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0)
                return restError(400, QStringLiteral("PGRST102"), QStringLiteral("invalid %1").arg(key));
            if (key == QLatin1String("limit"))
                limit = n;
            else
                offset = n;
        } else {
            if (unknownColumn(key))
                return restError(400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(table, key));
            // Only the first dot separates, so "eq.1.5" is the operator "eq" with the operand
            // "1.5".
            const qsizetype dot = value.indexOf(u'.');
            Filter f{key, value.left(dot), value.mid(dot + 1), {}};
            if (dot < 0 || !(f.op == QLatin1String("eq") || f.op == QLatin1String("is") || f.op == QLatin1String("in")))
                return restError(400, QStringLiteral("PGRST100"),
                                 QStringLiteral("\"failed to parse filter (%1)\"").arg(value));
            if (f.op == QLatin1String("in")) {
                const auto list = parseList(f.operand);
                if (!list)
                    return restError(400, QStringLiteral("PGRST100"),
                                     QStringLiteral("\"failed to parse filter (%1)\"").arg(value));
                f.list = *list;
            }
            if (f.op == QLatin1String("is") && f.operand != QLatin1String("null"))
                return restError(400, QStringLiteral("PGRST100"),
                                 QStringLiteral("\"failed to parse filter (%1)\"").arg(value));
            filters.append(f);
        }
    }
    // All filters have to hold. GET and PATCH share this test, so an update reaches exactly the
    // rows that the same query would list.
    const auto selected = [&](const StoredRow &row) {
        // Row-level security: a user sees only their own rows, nobody without a token sees any.
        if (!user || row.userId != *user)
            return false;
        for (const Filter &f : filters) {
            const auto text = filterText(row.object.value(f.column));
            if (f.op == QLatin1String("is")) {
                if (text)
                    return false;
            } else if (f.op == QLatin1String("eq")) {
                if (!text || *text != f.operand)
                    return false;
            } else if (!text || !f.list.contains(*text)) {
                return false;
            }
        }
        return true;
    };
    const bool representation =
        request.header("prefer").value_or(QByteArray()).contains("return=representation");
    auto &rows = m_tables[table];
    // Taken once, so all rows written by one request carry the same time.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

    if (request.method == "GET") {
        // The table is kept in id order already: without another order the scan stops after the page.
        const bool sorting = !order.isEmpty() && (order != QLatin1String("id") || descending);
        // Pointers are enough, because nothing changes the table during a GET and no row has to be
        // copied for sorting.
        QList<const StoredRow *> found;
        for (const StoredRow &row : std::as_const(rows)) {
            // With offset 1000 and limit 500 the scan ends once 1500 rows are found. When sorting
            // it must not stop early, since a later row may belong at the front.
            if (!sorting && limit && found.size() >= offset + *limit)
                break;
            if (selected(row))
                found.append(&row);
        }
        if (sorting) {
            // Rows with equal values stay in id order, so pages fetched by separate requests
            // neither repeat nor skip a row while the table is unchanged. Descending swaps the
            // arguments instead of reversing the list, which keeps this true.
            std::stable_sort(found.begin(), found.end(), [&](const StoredRow *a, const StoredRow *b) {
                return descending ? lessByColumn(b->object, a->object, order) : lessByColumn(a->object, b->object, order);
            });
        }
        QByteArray page = "[";
        page.reserve(qsizetype(std::min<qint64>(found.size(), limit.value_or(found.size()))) * 1024);
        // An offset past the end leaves the loop at once and gives "[]", not an error.
        for (qint64 i = offset; i < found.size() && (!limit || i < offset + *limit); ++i) {
            if (page.size() > 1)
                page += ',';
            // Uses the JSON text kept with each row, so a large page needs no new serialising.
            page += found[i]->json;
        }
        page += ']';
        return Reply{200, page, {}};
    }

    if (!user)
        return restError(401, QStringLiteral("42501"), QStringLiteral("permission denied for table %1").arg(table));
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    if (!doc.isObject() && !doc.isArray())
        return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    const auto badKey = [&](const QJsonObject &object) -> std::optional<QString> {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (unknownColumn(it.key()))
                return it.key();
        }
        return std::nullopt;
    };
    const auto missingColumn = [&](const QString &key) {
        return restError(400, QStringLiteral("PGRST204"),
                         QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(key, table));
    };
    const QString policy = QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table);

    if (request.method == "POST") {
        QList<QJsonObject> incoming;
        if (doc.isObject()) {
            incoming.append(doc.object());
        } else {
            // An element that is not an object becomes an empty one and is refused below for its
            // missing id.
            for (const QJsonValue &v : doc.array())
                incoming.append(v.toObject());
        }
        QSet<QString> batchIds;
        // The whole batch is checked before anything is stored, so a refused batch leaves the
        // table as it was, like a failed statement in a database.
        for (const QJsonObject &row : incoming) {
            if (const auto key = badKey(row))
                return missingColumn(*key);
            const QJsonValue id = row.value(QStringLiteral("id"));
            if (!id.isString())
                return restError(400, QStringLiteral("23502"),
                                 QStringLiteral("null value in column \"id\" of relation \"%1\" violates not-null constraint").arg(table));
            if (row.value(QStringLiteral("user_id")).toString() != *user)
                return restError(403, QStringLiteral("42501"), policy);
            // `rows` covers the ids already stored, also those of other users; `batchIds` covers
            // two new rows that share an id.
            if (rows.contains(id.toString()) || batchIds.contains(id.toString()))
                return restError(409, QStringLiteral("23505"),
                                 QStringLiteral("duplicate key value violates unique constraint \"%1_pkey\"").arg(table));
            batchIds.insert(id.toString());
        }
        QJsonArray stored;
        for (QJsonObject row : incoming) {
            // The server decides these columns: whatever the client sent for version and times is
            // overwritten.
            row.insert(QStringLiteral("row_version"), 1);
            row.insert(QStringLiteral("created_at"), stamp);
            row.insert(QStringLiteral("updated_at"), stamp);
            if (!row.contains(QStringLiteral("field_clocks")))
                row.insert(QStringLiteral("field_clocks"), QJsonValue::Null);
            rows.insert(row.value(QStringLiteral("id")).toString(), StoredRow(row));
            stored.append(row);
        }
        return representation ? Reply{201, compact(stored), {}} : Reply{201, {}, {}};
    }

    if (request.method == "PATCH") {
        if (!doc.isObject())
            return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        QJsonObject patch = doc.object();
        if (const auto key = badKey(patch))
            return missingColumn(*key);
        if (patch.contains(QStringLiteral("user_id")) && patch.value(QStringLiteral("user_id")).toString() != *user)
            return restError(403, QStringLiteral("42501"), policy);
        // Id and version are dropped without an error. The id is the key the row is stored under,
        // and the version is counted here.
        patch.remove(QStringLiteral("id"));
        patch.remove(QStringLiteral("row_version"));
        QJsonArray stored;
        // A filter on the version makes the update conditional: with "row_version=eq.3" a row
        // already at 4 is not selected. The request still succeeds, and with return=representation
        // an empty list tells the client that nothing changed.
        for (StoredRow &old : rows) {
            if (!selected(old))
                continue;
            QJsonObject row = old.object;
            for (auto it = patch.constBegin(); it != patch.constEnd(); ++it)
                row.insert(it.key(), it.value());
            // The version is taken from the stored row, as the patch no longer has one, and goes
            // up by one per update, even if the values are the same as before.
            row.insert(QStringLiteral("row_version"), row.value(QStringLiteral("row_version")).toDouble() + 1);
            row.insert(QStringLiteral("updated_at"), stamp);
            old = StoredRow(row);
            stored.append(row);
        }
        return representation ? Reply{200, compact(stored), {}} : Reply{204, {}, {}};
    }
    return restError(405, QStringLiteral("PGRST000"), QStringLiteral("method not served here"));
}

} // namespace StandIn
