#pragma once

#include "account/AccountError.h"
#include "account/Session.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace Platform {
class Clock;
}

namespace Account {

// Query items in the order they are sent; every value is percent-encoded when the address is built.
using Query = QList<std::pair<QString, QString>>;

// One fully built HTTP request, before `send` adds the API key.
struct Request {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;

    void setHeader(const QByteArray &name, const QByteArray &value);
    // Sets the body to the compact JSON of `object` and the Content-Type to application/json.
    void setJson(const QJsonObject &object);
    void setBearer(const QString &accessToken);
};

// Lets one caller abort every request it started through it (loading cancels its other tables).
class Cancellation {
public:
    void cancel();
    bool cancelled() const { return m_cancelled; }
    void track(QNetworkReply *reply);

private:
    bool m_cancelled = false;
    std::vector<QPointer<QNetworkReply>> m_replies;
};

// The backend client: one Supabase project's auth service under auth/v1/ and its REST interface
// under rest/v1/. A plain value; the network access manager and the clock are not owned.
class Supabase {
public:
    Supabase(QUrl url, QString key, QNetworkAccessManager *http);
    Supabase(QUrl url, QString key, QNetworkAccessManager *http, const Platform::Clock *clock);

    QUrl url;
    QString key;
    QNetworkAccessManager *http = nullptr;
    // Stamps the moment a sign-in reply was decoded.
    const Platform::Clock *clock = nullptr;

    // No request outgrows these, whatever the server does: a reply whose body is declared or
    // grows larger than `largestReply` bytes, and a request not ended `deadlineMs` after it was
    // sent, fail with a TransportError ("The server's answer is too large.", "The server did not
    // answer in time.").
    static constexpr qint64 defaultLargestReply = qint64(64) * 1024 * 1024; // far above a page of 1000 rows
    static constexpr int defaultDeadlineMs = 60'000;
    qint64 largestReply = defaultLargestReply;
    int deadlineMs = defaultDeadlineMs;

    // Where the auth service sends the browser or an email link back after sign-in.
    static const QString redirect; // "wrenfold://auth-callback"

    // An address the requests may go to: https, or http only on a loopback host.
    static bool isAcceptableServer(const QUrl &url);

    // `url` with `path` appended after exactly one "/", then the query items in order.
    QUrl address(const QString &path, const Query &query = {}) const;

    // Performs a request with the `apikey` header added; returns the body of a 2xx reply.
    // Throws TransportError when no HTTP reply arrives and AccountError for any other status.
    // Redirects are followed only to the same origin, so the key and tokens stay on this server.
    QCoro::Task<QByteArray> send(Request request) const;
    QCoro::Task<QByteArray> send(Request request, std::shared_ptr<Cancellation> cancellation) const;

    // --- Sign-in and token calls --------------------------------------------------------------

    // 64 base64url characters from 48 secure random bytes.
    static QString newVerifier();
    // The RFC 7636 S256 challenge: base64url of SHA-256, without "=".
    static QString challenge(const QString &verifier);
    // The browser address that starts Google sign-in (not requested by this program).
    QUrl googleURL(const QString &verifier) const;

    // Emails a sign-in link and code (auth/v1/otp) or a password-reset link (auth/v1/recover).
    QCoro::Task<void> sendLink(bool resetPassword, QString email, QString verifier) const;
    QCoro::Task<Session> signIn(QString email, QString password) const;
    // Signs in with the code from the email (auth/v1/verify).
    QCoro::Task<Session> signInWithCode(QString email, QString code) const;
    // Exchanges an authorization code from a callback for a session (PKCE grant).
    QCoro::Task<Session> exchange(QString code, QString verifier) const;
    // A new session from the refresh token; the given one is not changed.
    QCoro::Task<Session> refresh(Session session) const;
    QCoro::Task<void> setPassword(QString password, Session session) const;
    // Asks for an invitation; sent without any session.
    QCoro::Task<void> requestAccess(QString email, QString name, QString note) const;
    // Whether an error's description means that the email is not invited.
    static bool isNotInvited(const QString &description);

    // --- Email links ------------------------------------------------------------------------

    struct EmailLink {
        enum class Kind { Code, Verify, Failed };
        Kind kind = Kind::Failed;
        QString text; // the code, or the sentence to show
        QUrl url;     // the verify link

        static EmailLink code(QString code) { return {Kind::Code, std::move(code), {}}; }
        static EmailLink verify(QUrl url) { return {Kind::Verify, {}, std::move(url)}; }
        static EmailLink failed(QString text) { return {Kind::Failed, std::move(text), {}}; }
        friend bool operator==(const EmailLink &, const EmailLink &) = default;
    };

    // What a pasted or opened text is: a code, this server's verify link, a failure to show, or
    // absent for anything this program does not accept.
    std::optional<EmailLink> read(const QString &link) const;
    // Fetches a verify link without following its redirect and without any key or session, and reads
    // where it points. Throws TransportError only.
    QCoro::Task<EmailLink> open(QUrl link) const;

    // Shared by the token calls: posts a JSON object and turns the token reply into a Session.
    QCoro::Task<Session> session(QUrl url, QJsonObject body) const;
};

} // namespace Account
