// Reading the links of sign-in and password-reset emails.
#include "account/Http_p.h"
#include "account/Supabase.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace Account {

namespace {

// The host whose redirect address wraps links pasted from web mail; one level is unwrapped.
const QString wrapperHost = QStringLiteral("www.google.com");

// The value of the first query item called `name`, percent-decoded with "+" left alone; absent
// when there is no such item or the first one has no "=".
std::optional<QString> queryValue(const QUrl &url, const QString &name)
{
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty() && !url.hasQuery())
        return std::nullopt;
    for (const QString &item : query.split(u'&')) {
        const qsizetype eq = item.indexOf(u'=');
        const QString key = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toLatin1());
        if (key != name)
            continue;
        if (eq < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(eq + 1).toLatin1());
    }
    return std::nullopt;
}

// The scheme as written: QUrl lowers its case, the comparisons here are exact.
QString schemeAsWritten(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? QString() : text.left(colon);
}

// Scheme, host and port alike: a server configured at a plain http address (a local stand-in)
// sends its links from that address, and from no other.
bool sameOrigin(const QUrl &link, const QString &scheme, const QUrl &server)
{
    const auto defaultPort = [](const QString &s) { return s == QLatin1String("https") ? 443 : s == QLatin1String("http") ? 80 : -1; };
    return !scheme.isEmpty() && scheme == server.scheme() && link.host() == server.host()
        && link.port(defaultPort(scheme)) == server.port(defaultPort(server.scheme()));
}

struct Parsed {
    QUrl url;
    QString scheme;
};

std::optional<Parsed> parse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return Parsed{url, url.scheme().isEmpty() ? QString() : schemeAsWritten(text)};
}

Supabase::EmailLink callbackResult(const QUrl &url)
{
    if (const auto code = queryValue(url, QStringLiteral("code")))
        return Supabase::EmailLink::code(*code);
    if (const auto description = queryValue(url, QStringLiteral("error_description")))
        return Supabase::EmailLink::failed(*description);
    return Supabase::EmailLink::failed(QStringLiteral("That link didn't work. Ask for a new one."));
}

QCoro::Task<Supabase::EmailLink> fetchLink(Supabase server, QUrl link)
{
    using EmailLink = Supabase::EmailLink;
    if (!server.http)
        throw TransportError(TransportError::Kind::Other, QStringLiteral("The network is not set up."));
    // A link token must not travel in the clear either.
    if (!Supabase::isAcceptableServer(link))
        co_return EmailLink::failed(QStringLiteral("That link didn't work. Ask for a new one."));

    QNetworkRequest net(link);
    // The redirect is read, never followed; no key, session or cookie goes with the request.
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    net.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    net.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    net.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    detail::OwnedReply reply(server.http->get(net));
    const detail::ReplyLimits limits(reply.get(), server.largestReply, server.deadlineMs);
    auto finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    if (!reply)
        throw detail::goneError();
    if (limits.exceeded())
        throw *limits.exceeded();

    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw detail::transportError(reply->error(), false);
    const QString location = QString::fromUtf8(reply->rawHeader("Location"));
    if (auto read = server.read(location))
        co_return *read;
    const QUrl target(location, QUrl::StrictMode);
    if (const auto code = queryValue(target, QStringLiteral("code")))
        co_return EmailLink::code(*code);
    if (auto description = queryValue(target, QStringLiteral("error_description"))) {
        description->replace(u'+', u' ');
        co_return EmailLink::failed(*description + QStringLiteral(". Ask for a new link and use only the newest one."));
    }
    co_return EmailLink::failed(QStringLiteral("The server didn't accept that link. Ask for a new one."));
}

} // namespace

std::optional<Supabase::EmailLink> Supabase::read(const QString &link) const
{
    auto parsed = parse(link.trimmed());
    if (!parsed)
        return std::nullopt;
    if (parsed->url.host() == wrapperHost) {
        if (const auto inner = queryValue(parsed->url, QStringLiteral("q"))) {
            if (auto unwrapped = parse(*inner))
                parsed = std::move(unwrapped);
        }
    }
    const QUrl &u = parsed->url;
    const QString &scheme = parsed->scheme;
    if (scheme == QLatin1String("http") && u.host() == QLatin1String("localhost")
        && (queryValue(u, QStringLiteral("code")) || queryValue(u, QStringLiteral("error_description"))))
        return callbackResult(u);
    if (scheme == QLatin1String("wrenfold") && u.host() == QLatin1String("auth-callback"))
        return callbackResult(u);
    if (u.path() == QLatin1String("/auth/v1/verify") && (scheme == QLatin1String("https") ? u.host() == url.host() : sameOrigin(u, scheme, url)))
        return EmailLink::verify(u);
    return std::nullopt;
}

QCoro::Task<Supabase::EmailLink> Supabase::open(QUrl link) const
{
    return fetchLink(*this, std::move(link));
}

} // namespace Account
