/*
 * Builds requests to the backend, sends them and turns every outcome into a body or a thrown
 * error. send copies the server settings into the coroutine perform, which checks the address,
 * starts the reply, attaches the size and time limits, registers it for cancelling and then waits.
 * Afterwards it sorts the result in a fixed order: reply gone, limit passed, connection failed,
 * HTTP status. Cancellation and ReplyLimits both end a reply by aborting it, so each records its
 * reason before the abort.
 */
#include "account/Supabase.h"

#include "account/Http_p.h"

#include "platform/Clock.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

namespace Account {

namespace {

using detail::transportError;

// What the server's error body says, in the order error_description, msg, message: the first key
// present decides, and a value that is not text gives the numbered sentence.
AccountError errorFromReply(int status, const QByteArray &body)
{
    const QString fallback = QStringLiteral("The server answered with error %1.").arg(status);
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return AccountError(fallback);
    const QJsonObject object = doc.object();
    QString message = fallback;
    for (const auto *name : {"error_description", "msg", "message"}) {
        const auto it = object.constFind(QLatin1String(name));
        if (it == object.constEnd())
            continue;
        if (it->isString())
            message = it->toString();
        break;
    }
    // A code that is not text, such as a number, is left out; the HTTP status is kept separately
    // in any case.
    std::optional<QString> code;
    const QJsonValue c = object.value(QStringLiteral("code"));
    if (c.isString())
        code = c.toString();
    AccountError error(message, code);
    error.status = status;
    return error;
}

} // namespace

TransportError detail::transportError(QNetworkReply::NetworkError error, bool cancelledByUs)
{
    using K = TransportError::Kind;
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        // An abort that is not ours (a limit passed says so itself, see ReplyLimits).
        if (cancelledByUs)
            return goneError();
        return TransportError(K::TimedOut, QStringLiteral("The server did not answer in time."));
    case QNetworkReply::TimeoutError:
        return TransportError(K::TimedOut, QStringLiteral("The server did not answer in time."));
    case QNetworkReply::RemoteHostClosedError:
        return TransportError(K::Unreachable, QStringLiteral("The server closed the connection."));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportError(K::Unreachable, QStringLiteral("The server could not be reached."));
    case QNetworkReply::SslHandshakeFailedError:
        return TransportError(K::Secure, QStringLiteral("The secure connection to the server failed."));
    default:
        // The platform's own wording may quote the address, so only the error number is kept.
        return TransportError(K::Other, QStringLiteral("The request failed (network error %1).").arg(int(error)));
    }
}

detail::ReplyLimits::ReplyLimits(QNetworkReply *reply, qint64 largestBody, int deadlineMs)
{
    // The first reason wins, and a reply that has already finished is left alone. The reason is
    // stored before abort(), since abort() emits finished at once and the waiting code may then
    // look for it.
    const auto stop = [reply, exceeded = m_exceeded](TransportError why) {
        if (*exceeded || !reply->isRunning())
            return;
        *exceeded = std::move(why);
        reply->abort();
    };
    // From sending to the last byte; a server that trickles its answer does not restart it.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [stop] {
        stop(TransportError(TransportError::Kind::TimedOut, QStringLiteral("The server did not answer in time.")));
    });
    deadline->start(deadlineMs);
    // A declared length is refused before its body comes; a body without one, once it grows past.
    const auto tooLarge = [stop] {
        stop(TransportError(TransportError::Kind::TooLarge, QStringLiteral("The server's answer is too large.")));
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, largestBody, tooLarge] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > largestBody)
            tooLarge();
    });
    // Nothing reads the body until the reply has finished, so bytesAvailable() is the total
    // received so far. Reading in pieces elsewhere would make this limit miss what was already
    // taken.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, largestBody, tooLarge] {
        if (reply->bytesAvailable() > largestBody)
            tooLarge();
    });
}

namespace {

// A free coroutine with its arguments by value: the caller's Supabase may be gone before it ends.
QCoro::Task<QByteArray> perform(Supabase server, Request request, std::shared_ptr<Cancellation> cancellation)
{
    if (!Supabase::isAcceptableServer(request.url))
        throw AccountError(QStringLiteral("The server address must start with https://."));
    if (!server.http)
        throw TransportError(TransportError::Kind::Other, QStringLiteral("The network is not set up."));
    // Must be checked before sending: track() does not look at the flag, so a reply started after
    // cancel() would run on.
    if (cancellation && cancellation->cancelled())
        throw detail::goneError();

    QNetworkRequest net(request.url);
    // Redirects to another host, scheme or port fail, so the apikey and Authorization headers do
    // not travel there.
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        net.setRawHeader(name, value);
    // Set after the request's own headers, so it replaces an apikey given among them.
    net.setRawHeader("apikey", server.key.toUtf8());

    detail::OwnedReply reply(request.body ? server.http->sendCustomRequest(net, request.method, *request.body)
                                          : server.http->sendCustomRequest(net, request.method));
    const detail::ReplyLimits limits(reply.get(), server.largestReply, server.deadlineMs);
    if (cancellation)
        cancellation->track(reply.get());
    auto finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    // The reply can be destroyed during the wait, so it is tested again before use.
    if (!reply)
        throw detail::goneError();
    // Comes before the network error, because passing a limit also shows up as a cancelled
    // operation; a too large answer would otherwise be reported as a timeout.
    if (limits.exceeded())
        throw *limits.exceeded();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A connection lost after the headers leaves a cut-off body, which must not pass for the answer.
    const bool lostOnTheWay = reply->error() > QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || lostOnTheWay)
        throw transportError(reply->error(), cancellation && cancellation->cancelled());
    const int code = status.toInt();
    QByteArray body = reply->readAll();
    if (code >= 200 && code <= 299)
        co_return body;
    throw errorFromReply(code, body);
}

} // namespace

const QString Supabase::redirect = QStringLiteral("wrenfold://auth-callback");

// Names are matched without regard to case, so setting "content-type" after "Content-Type"
// replaces the value and keeps the first spelling.
void Request::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

void Request::setJson(const QJsonObject &object)
{
    body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    setHeader("Content-Type", "application/json");
}

void Request::setBearer(const QString &accessToken)
{
    setHeader("Authorization", "Bearer " + accessToken.toUtf8());
}

void Cancellation::cancel()
{
    // Set before any abort, so that perform, resumed by it, reports a cancellation and not a
    // timeout.
    m_cancelled = true;
    // The list is moved out first because abort() can resume code that calls track() and changes
    // m_replies during the loop.
    const auto replies = std::move(m_replies);
    m_replies.clear();
    for (const auto &reply : replies) {
        if (reply && reply->isRunning())
            reply->abort();
    }
}

void Cancellation::track(QNetworkReply *reply)
{
    // Entries whose reply was deleted are dropped here, so a long-lived Cancellation does not
    // collect them.
    std::erase_if(m_replies, [](const QPointer<QNetworkReply> &r) { return r.isNull(); });
    m_replies.emplace_back(reply);
}

Supabase::Supabase(QUrl url, QString key, QNetworkAccessManager *http)
    : Supabase(std::move(url), std::move(key), http, &Platform::Clock::system())
{
}

Supabase::Supabase(QUrl url, QString key, QNetworkAccessManager *http, const Platform::Clock *clock)
    : url(std::move(url)), key(std::move(key)), http(http), clock(clock)
{
}

// Any host will do with https; plain http passes only for this computer itself. A host name other
// than localhost gives a null QHostAddress and is refused without a lookup.
bool Supabase::isAcceptableServer(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Exactly one slash joins the parts: base "/api/" and path "/rest/v1" give "/api/rest/v1". A query
// already in the base address is not carried over. setPath takes decoded text, so a path passed in
// percent-encoded form would have its "%" encoded again.
QUrl Supabase::address(const QString &path, const Query &query) const
{
    QUrl result = url;
    QString base = result.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    QString tail = path;
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    result.setPath(base + u'/' + tail);
    if (query.isEmpty()) {
        result.setQuery(QString());
    } else {
        QByteArray encoded;
        for (const auto &[name, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            // Encodes names and values before joining, so "x+y&z" becomes "x%2By%26z" and cannot
            // be split into two parameters. QUrl alone would leave the "+", which many servers
            // read as a space.
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        result.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return result;
}

// Without a Cancellation the request ends only by its answer, an error or a limit.
QCoro::Task<QByteArray> Supabase::send(Request request) const
{
    return perform(*this, std::move(request), nullptr);
}

QCoro::Task<QByteArray> Supabase::send(Request request, std::shared_ptr<Cancellation> cancellation) const
{
    return perform(*this, std::move(request), std::move(cancellation));
}

} // namespace Account
