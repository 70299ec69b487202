// Sign-in and token calls of the auth service, and the request for an invitation.
#include "account/Crypto.h"
#include "account/Supabase.h"

#include "platform/Clock.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <cmath>

namespace Account {

namespace {

// This alphabet needs no escaping in a URL, and the verifier and its challenge must both use it:
// 48 bytes become 64 characters and 32 bytes become 43.
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Accepts a reply whole or not at all: a missing or mistyped token, lifetime or user object throws
// DecodingError, so a half-filled Session never gets out.
Session sessionFromReply(const QByteArray &body, const Platform::Clock &clock)
{
    const DecodingError unreadable(QStringLiteral("The server's sign-in answer could not be read."));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        throw unreadable;
    const QJsonObject o = doc.object();
    const QJsonValue access = o.value(QStringLiteral("access_token"));
    const QJsonValue refresh = o.value(QStringLiteral("refresh_token"));
    const QJsonValue expiresIn = o.value(QStringLiteral("expires_in"));
    const QJsonValue user = o.value(QStringLiteral("user"));
    if (!access.isString() || !refresh.isString() || !expiresIn.isDouble() || !user.isObject())
        throw unreadable;
    const QJsonValue email = user.toObject().value(QStringLiteral("email"));
    // A missing or null email is tolerated and ends as an empty string through toString() below; a
    // number or an object in its place is refused.
    if (!email.isUndefined() && !email.isNull() && !email.isString())
        throw unreadable;
    const double seconds = expiresIn.toDouble();
    // The bound keeps the later multiplication well inside qint64: 1e10 seconds is 1e13
    // milliseconds. A negative lifetime passes and gives an expiry already in the past.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e10)
        throw unreadable;
    const QDateTime now = clock.now();
    // The relative lifetime becomes a fixed moment on the local clock: with now at 12:00:00, 3600
    // gives 13:00:00, and 0.5 adds 500 ms.
    return Session{access.toString(), refresh.toString(), now.addMSecs(qint64(std::llround(seconds * 1000.0))),
                   email.toString()};
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the caller has returned and the request is still under way.
QCoro::Task<Session> postForSession(Supabase server, QUrl url, QJsonObject body)
{
    Request request;
    request.method = "POST";
    request.url = std::move(url);
    request.setJson(body);
    auto sent = server.send(std::move(request));
    const QByteArray reply = co_await sent;
    // The clock is read after the reply has arrived, so the lifetime counts from its receipt.
    // Without a clock of its own the server object uses the system's.
    co_return sessionFromReply(reply, server.clock ? *server.clock : Platform::Clock::system());
}

// For calls whose reply body does not matter: it is dropped, and an exception raised while sending
// reaches whoever awaits this task.
QCoro::Task<void> sendOnly(Supabase server, Request request)
{
    auto sent = server.send(std::move(request));
    co_await sent;
}

Request jsonRequest(const QByteArray &method, QUrl url, const QJsonObject &body)
{
    Request request;
    request.method = method;
    request.url = std::move(url);
    request.setJson(body);
    return request;
}

} // namespace

// The 64 characters produced lie within the 43 to 128 that PKCE allows. The caller has to keep the
// verifier until exchange(), since nothing here stores it.
QString Supabase::newVerifier()
{
    QByteArray random = Crypto::randomBytes(48);
    // Should the library's generator ever fail, the system's own secure source stands in.
    if (random.size() != 48) {
        random = QByteArray(48, '\0');
        // fillRange counts 32-bit words, so 12 of them fill exactly the 48 bytes allotted above;
        // the two numbers must change together.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), 12);
    }
    return QString::fromLatin1(random.toBase64(base64url));
}

// The hash covers the verifier's characters as sent, not the 48 bytes they encode, because the
// server repeats the calculation on the text it receives in exchange().
QString Supabase::challenge(const QString &verifier)
{
    return QString::fromLatin1(Crypto::sha256(verifier.toUtf8()).toBase64(base64url));
}

// Only builds the address to open. The challenge travels in it while the verifier stays with the
// caller.
QUrl Supabase::googleURL(const QString &verifier) const
{
    return address(QStringLiteral("auth/v1/authorize"), {
        {QStringLiteral("provider"), QStringLiteral("google")},
        {QStringLiteral("redirect_to"), redirect},
        {QStringLiteral("code_challenge"), challenge(verifier)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("s256")},
    });
}

// Not a coroutine itself: it builds the request at once and hands it over with a copy of this
// object, so the returned task does not depend on this object's lifetime.
QCoro::Task<void> Supabase::sendLink(bool resetPassword, QString email, QString verifier) const
{
    QJsonObject body{
        {QStringLiteral("email"), email},
        {QStringLiteral("code_challenge"), challenge(verifier)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("s256")},
    };
    // Only the sign-in link may create an account; a password reset leaves the key out altogether.
    if (!resetPassword)
        body.insert(QStringLiteral("create_user"), true);
    const QUrl url = address(resetPassword ? QStringLiteral("auth/v1/recover") : QStringLiteral("auth/v1/otp"),
                             {{QStringLiteral("redirect_to"), redirect}});
    return sendOnly(*this, jsonRequest("POST", url, body));
}

QCoro::Task<Session> Supabase::session(QUrl url, QJsonObject body) const
{
    return postForSession(*this, std::move(url), std::move(body));
}

// The grant type goes in the query and decides which body fields the server reads, so each caller
// must pair it with its own field names.
static QUrl tokenAddress(const Supabase &server, const QString &grant)
{
    return server.address(QStringLiteral("auth/v1/token"), {{QStringLiteral("grant_type"), grant}});
}

QCoro::Task<Session> Supabase::signIn(QString email, QString password) const
{
    return session(tokenAddress(*this, QStringLiteral("password")),
                   {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
}

QCoro::Task<Session> Supabase::signInWithCode(QString email, QString code) const
{
    return session(address(QStringLiteral("auth/v1/verify")),
                   {{QStringLiteral("type"), QStringLiteral("email")},
                    {QStringLiteral("email"), email},
                    {QStringLiteral("token"), code}});
}

// The verifier must be the one whose challenge went out with googleURL() or sendLink(); with
// another one the server refuses the code.
QCoro::Task<Session> Supabase::exchange(QString code, QString verifier) const
{
    return session(tokenAddress(*this, QStringLiteral("pkce")),
                   {{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), verifier}});
}

// Only the refresh token of the current session is used. The result is a complete new Session
// built from the reply, to be kept in place of the old one.
QCoro::Task<Session> Supabase::refresh(Session current) const
{
    return session(tokenAddress(*this, QStringLiteral("refresh_token")),
                   {{QStringLiteral("refresh_token"), current.refreshToken}});
}

QCoro::Task<void> Supabase::setPassword(QString password, Session current) const
{
    Request request = jsonRequest("PUT", address(QStringLiteral("auth/v1/user")),
                                  {{QStringLiteral("password"), password}});
    // The account to change is named by this token alone, since the body holds just the password.
    request.setBearer(current.accessToken);
    return sendOnly(*this, std::move(request));
}

// The body's keys are the argument names of the database function request_access, so they have to
// match its declaration. No bearer token is set here.
QCoro::Task<void> Supabase::requestAccess(QString email, QString name, QString note) const
{
    return sendOnly(*this, jsonRequest("POST", address(QStringLiteral("rest/v1/rpc/request_access")),
                                       {{QStringLiteral("p_email"), email},
                                        {QStringLiteral("p_name"), name},
                                        {QStringLiteral("p_note"), note}}));
}

// The short code must match exactly, while the sentence matches in any capitalisation: "Database
// error saving new user" gives true, "NOT_INVITED" gives false.
bool Supabase::isNotInvited(const QString &description)
{
    return description.contains(QLatin1String("not_invited"), Qt::CaseSensitive)
        || description.contains(QLatin1String("database error saving new user"), Qt::CaseInsensitive);
}

} // namespace Account
