#pragma once

// A local stand-in for the backend, for tests and benchmarks only: the subset of the auth service
// and of the REST interface that the account package speaks, with their semantics (API key, signed
// bearer tokens, PKCE, one-time codes and links, rotating refresh tokens, invitations, row-level
// security, row versions, conditional updates, duplicate keys), a log of every request, and knobs
// to make requests fail, stall or come back malformed.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

namespace StandIn {

// One request as the server received it.
struct LoggedRequest {
    QByteArray method;
    QString path;                              // "/rest/v1/tasks"
    QList<std::pair<QString, QString>> query;  // percent-decoded, in the order sent
    QMap<QByteArray, QByteArray> headers;      // names in lower case
    QByteArray body;

    // The value of the first query item of that name.
    std::optional<QString> queryValue(const QString &name) const;
    // The header's value, absent when not sent. `name` in any case.
    std::optional<QByteArray> header(const QByteArray &name) const;
    QJsonObject json() const; // the body as an object; empty when it is none
};

// Which requests a knob acts on. An empty method or path matches any; a path ending in "*" is a prefix.
struct Match {
    QByteArray method;
    QString path;
    bool matches(const LoggedRequest &request) const;
};

class StandInServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    explicit StandInServer(QObject *parent = nullptr);
    ~StandInServer() override;

    // Listens on 127.0.0.1 on `port`, or on a free port.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QUrl url() const; // http://127.0.0.1:<port>
    // The public API key every request but an opened email link must carry.
    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString &key) { m_apiKey = key; }

    // ---- users and tokens ---------------------------------------------------------------------
    // An invited user, with a password when given; returns the user id (lower-case UUID).
    QString addUser(const QString &email, const QString &password = {});
    // An address that may sign up by email link (a user is made on first use).
    void invite(const QString &email);
    std::optional<QString> userId(const QString &email) const;
    std::optional<QString> password(const QString &email) const;
    // A signed token for the user that expires after `lifetime` seconds (negative: already expired).
    QString accessToken(const QString &userId, qint64 lifetime = 3600) const;
    // A refresh token the server will accept once.
    QString refreshToken(const QString &userId);
    // Lifetime of tokens issued by sign-in calls, reported as expires_in.
    void setTokenLifetime(qint64 seconds) { m_lifetime = seconds; }
    // Moves the server's clock (token expiry) by this many seconds.
    void setClockOffset(qint64 seconds) { m_offset = seconds; }

    // The emails the server has sent.
    struct Mail {
        QString email;
        bool reset = false;
        QString code;     // the one-time code
        QUrl link;        // the verify link, on this server
        QString redirectTo;
    };
    QList<Mail> outbox() const { return m_outbox; }
    // request_access calls received: {p_email, p_name, p_note}.
    QList<QJsonObject> accessRequests() const { return m_accessRequests; }

    // ---- tables --------------------------------------------------------------------------------
    // Puts a row as is; a synced-table row without row_version gets 1. Needs id and user_id.
    void putRow(const QString &table, QJsonObject row);
    std::optional<QJsonObject> row(const QString &table, const QString &id) const;
    // Every row of the table, all users, in id order.
    QList<QJsonObject> rows(const QString &table) const;
    // Another device's write: merges the fields into the row and bumps its row_version.
    void changeOutOfBand(const QString &table, const QString &id, const QJsonObject &fields);
    // The columns a synced table accepts besides id, user_id, row_version and field_clocks.
    QStringList columns(const QString &table) const { return m_synced.value(table); }

    // ---- log -----------------------------------------------------------------------------------
    QList<LoggedRequest> log() const { return m_log; }
    QList<LoggedRequest> log(const Match &match) const;
    void clearLog() { m_log.clear(); }

    // ---- knobs: each acts on the next `count` matching requests (-1: all), the earliest added first
    // Answers with this status and body, after `delayMs` milliseconds when given.
    void failNext(const Match &match, int count, int status, const QByteArray &body, int delayMs = 0);
    // Closes the connection without an answer; with `afterApplying` the request takes effect first.
    void closeNext(const Match &match, int count, bool afterApplying = false);
    // Answers normally, with the body passed through `rewrite` (a malformed reply).
    void rewriteNext(const Match &match, int count, std::function<QByteArray(QByteArray)> rewrite);
    // Writes these bytes as the whole answer and closes the connection.
    void serveRawNext(const Match &match, int count, const QByteArray &raw);
    // Handles the request after `ms` milliseconds.
    void delayNext(const Match &match, int count, int ms);
    // Answers with what `answer` makes of the request (a server of one's own, such as one that
    // ignores the paging); where it gives nothing, the request is handled as usual.
    void answerNext(const Match &match, int count, std::function<std::optional<Reply>(const LoggedRequest &)> answer);
    // Ignores limit and offset from now on: every page asked of the table is full (1000 rows of
    // `userId`), with the same rows at every offset or, with `newRows`, new ones without end.
    void ignorePaging(const QString &table, const QString &userId, bool newRows);
    // Writes `head` (status line and headers, up to and with the empty line), then `piece` again
    // and again, every `intervalMs` milliseconds (0: as fast as the client takes it), until the
    // client closes the connection: a body without end, or one that trickles.
    void streamNext(const Match &match, int count, const QByteArray &head, const QByteArray &piece, int intervalMs);
    // Connections of streamed answers still open.
    int streamsOpen() const;
    // Keeps the request unanswered until releaseHeld(); it takes effect only then.
    void holdNext(const Match &match, int count = 1);
    void clearKnobs() { m_knobs.clear(); }

    int heldCount() const;
    // Handles every held request whose client is still waiting (only those matching, when given).
    void releaseHeld();
    void releaseHeld(const Match &match);
    // Answers the matching held requests with this status and body instead.
    void failHeld(const Match &match, int status, const QByteArray &body);
    // Held requests whose client closed the connection before an answer.
    int abandonedCount() const { return m_abandoned; }

signals:
    void requestHeld();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Knob {
        enum class Kind { Fail, Close, CloseAfter, Rewrite, Raw, Delay, Hold, Answer, Stream };
        Knob(Kind kind, Match match, int remaining) : kind(kind), match(std::move(match)), remaining(remaining) {}
        Kind kind;
        Match match;
        int remaining;
        int status = 0;
        QByteArray body;
        std::function<QByteArray(QByteArray)> rewrite;
        std::function<std::optional<Reply>(const LoggedRequest &)> answer;
        QByteArray head;
        int ms = 0;
    };
    struct Pending {
        LoggedRequest request;
        QPointer<QTcpSocket> socket;
        std::function<QByteArray(QByteArray)> rewrite;
    };
    struct User {
        QString id;
        QString email;
        QString password;
    };
    struct Flow { // a PKCE sign-in waiting for its code exchange
        QString userId;
        QString challenge;
    };

    QList<Pending> takeHeld(const Match &match);
    void handle(const LoggedRequest &request, QTcpSocket *socket, std::function<QByteArray(QByteArray)> rewrite);
    Reply route(const LoggedRequest &request);
    Reply auth(const LoggedRequest &request, const QString &endpoint);
    Reply rest(const LoggedRequest &request, const QString &table);
    Reply tokenGrant(const LoggedRequest &request);
    Reply sessionFor(const User &user);
    Reply sendMail(const LoggedRequest &request, bool reset);
    Reply openLink(const LoggedRequest &request);
    std::optional<QString> bearerUser(const LoggedRequest &request, Reply &refusal, bool restStyle) const;
    static void write(QTcpSocket *socket, const Reply &reply);
    User *userByEmail(const QString &email);
    QString newSecret();
    qint64 now() const;

    quint16 m_port = 0;
    QString m_apiKey;
    QByteArray m_jwtSecret;
    qint64 m_lifetime = 3600;
    qint64 m_offset = 0;
    QList<User> m_users;
    QSet<QString> m_invited;
    QHash<QString, QString> m_refresh;  // live refresh token -> user id
    QSet<QString> m_usedRefresh;
    QHash<QString, QString> m_codes;     // "email\ncode" -> user id
    QHash<QString, Flow> m_linkTokens;   // link token -> flow
    QHash<QString, Flow> m_authCodes;    // authorization code -> flow
    QList<Mail> m_outbox;
    QList<QJsonObject> m_accessRequests;
    QMap<QString, QStringList> m_synced;                  // synced table -> its columns
    // A row with what every read needs of it ready: its owner and its compact JSON.
    struct StoredRow {
        QJsonObject object;
        QString userId;
        QByteArray json;
        explicit StoredRow(QJsonObject row = {})
            : object(std::move(row)), userId(object.value(QStringLiteral("user_id")).toString()),
              json(QJsonDocument(object).toJson(QJsonDocument::Compact)) {}
    };
    QMap<QString, QMap<QString, StoredRow>> m_tables;     // table -> id -> row
    QList<LoggedRequest> m_log;
    QList<Knob> m_knobs;
    QList<Pending> m_held;
    int m_abandoned = 0;
    QList<QPointer<QTcpSocket>> m_streams;
};

// Builds a Match: StandIn::match("PATCH", "/rest/v1/tasks").
inline Match match(QByteArray method, QString path = {})
{
    return Match{std::move(method), std::move(path)};
}

} // namespace StandIn
