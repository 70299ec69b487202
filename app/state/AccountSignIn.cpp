// The account store's sign-in flows: password, code, email link, access request, new password and
// Google through the browser.
#include "app/state/AccountStore.h"

#include "app/state/AccountStorePrivate.h"

#include <QUrlQuery>

namespace Plenwick {

using namespace StoreParts;

namespace {

const QString noSettings = QStringLiteral("This build has no server settings. Fill in .env and run run.sh again.");
const QString resetSent = QStringLiteral(
    "If that email has an account, a link is on its way. Copy the link and paste it below.");
const QString noVerifier = QStringLiteral("Ask for a new link from this computer first.");
const QString badLink = QStringLiteral("That link didn't work. Ask for a new one.");
const QString googleNotInvited
    = QStringLiteral("That Google account isn't invited yet. Choose Create account to ask for access.");
const QString googleUnfinished = QStringLiteral("Google sign-in didn't finish. Please try again.");
const QString noBrowser = QStringLiteral("Plenwick couldn't open your web browser.");

// sendLink writes both keys once a link has gone out, and open reads them when the link comes
// back: the verifier, and whether the link was for a password reset.
const QString linkVerifierKey = QStringLiteral("linkVerifier");
const QString linkResetsKey = QStringLiteral("linkResets");

std::optional<QString> queryValue(const QUrlQuery &query, const QString &name)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    // An item that is present but empty counts as missing, so a callback with a bare code= starts
    // no exchange.
    const QString value = query.queryItemValue(name, QUrl::FullyDecoded);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool isCallbackUrl(const QUrl &url)
{
    // Path and query are not looked at. QUrl lower-cases scheme and host, so both constants have
    // to be lower case to match.
    return url.scheme() == QLatin1String(Platform::callbackScheme)
        && url.host() == QLatin1String(Platform::callbackHost);
}

} // namespace

// Every sign-in that obtains a session: adopt it, then load.
QCoro::Task<void> AccountStore::Private::signInSequence(QPointer<AccountStore> self, Grant grant, QString a, QString b)
{
    // What a and b hold depends on grant: email and password, email and code, or code and
    // verifier. They are taken by value because the coroutine can outlive the call, and the store
    // is held through a QPointer because it may be destroyed while a request is in flight; hence
    // the check after the wait.
    const std::optional<Account::Supabase> server = self->d->supabase();
    if (!server) {
        self->setError(noSettings);
        co_return;
    }
    self->setError(std::nullopt);
    self->d->setLoading(true);
    QCoro::Task<Account::Session> request = grant == Grant::password ? server->signIn(a, b)
        : grant == Grant::code                                       ? server->signInWithCode(a, b)
                                                                     : server->exchange(a, b);
    Attempt<Account::Session> got = co_await attempt(std::move(request));
    if (!self)
        co_return;
    if (!got.value) {
        self->setError(describe(got.failure));
        self->d->setLoading(false);
        co_return;
    }
    self->adopt(*got.value);
    self->d->setLoading(false);
    co_await self->load();
}

void AccountStore::Private::googleFinished(quint64 generation, const std::optional<QUrl> &callback,
                                           Platform::WebAuthError failure)
{
    // Only the pending sign-in, and only once.
    if (generation != googleGeneration || !googleVerifier)
        return;
    // Clearing the verifier first ends the pending state, so a second call for the same sign-in
    // stops at the test above. Starting again raises the generation: with 2 current, a late answer
    // to 1 is ignored.
    const QString verifier = *googleVerifier;
    googleVerifier.reset();

    std::optional<QString> code;
    std::optional<QString> description;
    if (callback && callback->isValid() && isCallbackUrl(*callback)) {
        const QUrlQuery query(*callback);
        code = queryValue(query, QStringLiteral("code"));
        description = queryValue(query, QStringLiteral("error_description"));
    }
    // The order matters: a code wins over everything, then the not-invited answer, and a cancelled
    // sign-in ends without a message. The sequence is not awaited; it runs on by itself and
    // reports through the store.
    if (code)
        signInSequence(QPointer<AccountStore>(q), Grant::exchange, *code, verifier);
    else if (description && Account::Supabase::isNotInvited(*description))
        q->setError(googleNotInvited);
    else if (failure == Platform::WebAuthError::Cancelled)
        return;
    else if (failure == Platform::WebAuthError::Failed)
        q->setError(noBrowser); // nothing is waiting for a browser that never came up
    else
        q->setError(googleUnfinished);
}

// --- Sign-in flows ----------------------------------------------------------------------------

QCoro::Task<void> AccountStore::signIn(QString email, QString password)
{
    co_await Private::signInSequence(QPointer<AccountStore>(this), Private::Grant::password, email, password);
}

QCoro::Task<void> AccountStore::signInWithCode(QString email, QString code)
{
    co_await Private::signInSequence(QPointer<AccountStore>(this), Private::Grant::code, email, code);
}

QCoro::Task<AccountStore::Sent> AccountStore::sendLink(bool resetPassword, QString email)
{
    QPointer<AccountStore> self(this);
    const std::optional<Account::Supabase> server = d->supabase();
    if (!server) {
        setError(noSettings);
        co_return Sent::no;
    }
    setError(std::nullopt);
    setNotice(std::nullopt);
    d->setLoading(true);
    const QString verifier = Account::Supabase::newVerifier();
    Attempt<bool> sent = co_await attempt(server->sendLink(resetPassword, email, verifier));
    if (!self)
        co_return Sent::no;
    // This tests whether a result arrived, not the bool inside it. The verifier is stored only
    // now, so a failed request leaves the one for an earlier link in place.
    if (sent.value) {
        d->services.defaults.setString(linkVerifierKey, verifier);
        d->services.defaults.setBool(linkResetsKey, resetPassword);
        setNotice(resetPassword ? std::optional<QString>(resetSent) : std::nullopt);
        d->setLoading(false);
        co_return Sent::yes;
    }
    const QString description = describe(sent.failure);
    d->setLoading(false);
    // Not being invited is returned as its own result with no error set, so the caller can tell it
    // from an ordinary failure.
    if (Account::Supabase::isNotInvited(description))
        co_return Sent::notInvited;
    setError(description);
    co_return Sent::no;
}

QCoro::Task<bool> AccountStore::requestAccess(QString email, QString name, QString note)
{
    QPointer<AccountStore> self(this);
    const std::optional<Account::Supabase> server = d->supabase();
    if (!server) {
        setError(noSettings);
        co_return false;
    }
    setError(std::nullopt);
    d->setLoading(true);
    Attempt<bool> requested = co_await attempt(server->requestAccess(email, name, note));
    if (!self)
        co_return false;
    if (!requested.value)
        setError(describe(requested.failure));
    d->setLoading(false);
    co_return requested.value.has_value();
}

QCoro::Task<bool> AccountStore::open(QString link)
{
    QPointer<AccountStore> self(this);
    const std::optional<Account::Supabase> server = d->supabase();
    // False means the link was not taken up and no error was set here. From the verifier check on,
    // every outcome returns true, failures included, and handleUrl then emits linkOpened.
    if (!server)
        co_return false;
    std::optional<Account::Supabase::EmailLink> reading = server->read(link);
    if (!reading)
        co_return false;
    setError(std::nullopt);
    // A code is exchanged only with the verifier of a link this computer asked for.
    const std::optional<QString> verifier = d->services.defaults.string(linkVerifierKey);
    if (!verifier || verifier->isEmpty()) {
        setError(noVerifier);
        co_return true;
    }
    // A Verify link has to be opened once to learn what it leads to. The answer replaces reading,
    // and a second Verify ends with badLink in the switch below instead of another round.
    if (reading->kind == Account::Supabase::EmailLink::Kind::Verify) {
        d->setLoading(true);
        Attempt<Account::Supabase::EmailLink> next = co_await attempt(server->open(reading->url));
        if (!self)
            co_return true;
        d->setLoading(false);
        if (!next.value) {
            setError(describe(next.failure));
            co_return true;
        }
        reading = next.value;
    }
    switch (reading->kind) {
    case Account::Supabase::EmailLink::Kind::Code:
        break;
    case Account::Supabase::EmailLink::Kind::Failed:
        setError(reading->text);
        co_return true;
    case Account::Supabase::EmailLink::Kind::Verify:
        setError(badLink);
        co_return true;
    }
    // Set before the exchange so that the request for a new password already stands when
    // signInSequence adopts the session. A flag that was never stored reads as false.
    setNeedsPassword(d->services.defaults.boolean(linkResetsKey).value_or(false));
    co_await Private::signInSequence(self, Private::Grant::exchange, reading->text, *verifier);
    if (!self)
        co_return true;
    if (d->email) {
        // The verifier is used up: until sendLink stores another, a readable link ends with
        // noVerifier.
        d->services.defaults.remove(linkVerifierKey);
        setNotice(std::nullopt);
    } else {
        setNeedsPassword(false);
    }
    co_return true;
}

QCoro::Task<void> AccountStore::setPassword(QString password)
{
    QPointer<AccountStore> self(this);
    const std::optional<Account::Supabase> server = d->supabase();
    // Without a session there is no user to change, and the call ends with no error set.
    if (!server || !d->session)
        co_return;
    // A copy, so the request keeps its session even if d->session changes during the wait.
    const Account::Session session = *d->session;
    setError(std::nullopt);
    d->setLoading(true);
    Attempt<bool> saved = co_await attempt(server->setPassword(password, session));
    if (!self)
        co_return;
    // Only success withdraws the request for a new password; after a failure it stands and the
    // user can try again.
    if (saved.value)
        setNeedsPassword(false);
    else
        setError(describe(saved.failure));
    d->setLoading(false);
}

void AccountStore::signInWithGoogle()
{
    const std::optional<Account::Supabase> server = d->supabase();
    if (!server) {
        setError(noSettings);
        return;
    }
    const QString verifier = Account::Supabase::newVerifier();
    const QUrl url = server->googleURL(verifier);
    // Generation and verifier are in place before start, so googleFinished recognises the answer
    // however soon it comes. Raising the generation also cuts off an earlier sign-in whose
    // callback is still to come.
    const quint64 generation = ++d->googleGeneration;
    d->googleVerifier = verifier;
    QPointer<AccountStore> self(this);
    d->services.webAuth.start(url, QString::fromLatin1(Platform::callbackScheme),
                              [self, generation](std::optional<QUrl> callback, Platform::WebAuthError failure) {
                                  if (self)
                                      self->d->googleFinished(generation, callback, failure);
                              });
}

void AccountStore::cancelGoogleSignIn()
{
    if (d->googleVerifier)
        d->services.webAuth.cancel();
}

bool AccountStore::googleSignInPending() const
{
    return d->googleVerifier.has_value();
}

void AccountStore::handleUrl(const QUrl &url)
{
    if (!isCallbackUrl(url))
        return;
    // A pending Google sign-in is offered the URL first; if it does not take it, or none is
    // pending, the URL is read as an email link.
    if (d->googleVerifier && d->services.webAuth.complete(url))
        return;
    QPointer<AccountStore> self(this);
    // The URL is passed on fully encoded so that escapes in its query survive for read. The task
    // may finish after the store is gone, so self is checked before the signal.
    open(url.toString(QUrl::FullyEncoded)).then([self](bool actedOn) {
        if (actedOn && self)
            emit self->linkOpened();
    });
}
} // namespace Plenwick
