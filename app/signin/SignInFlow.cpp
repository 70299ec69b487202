/*
 * Drives the sign-in sheet: it keeps the typed fields and the current step, and turns the sheet's
 * actions into AccountStore calls. A field or step that really changes emits changed(), from which
 * a view can refresh. Requests run as coroutines that may outlast the sheet, so they hold guarded
 * pointers and test them after waiting. The session itself lives in the store, and watch() turns
 * the store's signals into signedIn().
 */
#include "app/signin/SignInFlow.h"

#include "account/Text.h"
#include "app/state/AccountStore.h"
#include "platform/Clock.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace Plenwick {

namespace {

const QString notACode = QStringLiteral("That isn't a code or a link from the sign-in email.");
const QString typeEmail = QStringLiteral("Type your email first.");

// User-perceived characters.
qsizetype characters(const QString &text)
{
    // Counts grapheme boundaries, so a letter followed by a combining accent is one character;
    // empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

// A code from the email: 6 to 10 numeric characters (any script's digits).
bool isCode(const QString &candidate)
{
    // Code points rather than UTF-16 units, so a digit stored as a surrogate pair counts once
    // towards the length.
    const QList<uint> points = candidate.toUcs4();
    if (points.size() < 6 || points.size() > 10)
        return false;
    return std::all_of(points.begin(), points.end(), [](uint c) { return QChar::isNumber(char32_t(c)); });
}

QString withoutSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Tabs, line breaks and no-break spaces count as spaces too, so "123 456" becomes
        // "123456".
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

} // namespace

SignInFlow::SignInFlow(AccountStore &store, Platform::Clock &clock, QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock)
{
    // The watch acts on a change only: a sheet opened while signed in stays open.
    m_wasSignedIn = m_store.email().has_value() && !m_store.needsPassword();
    // Being signed in takes an email and no pending password, and either can be the last to
    // change, so both signals are watched.
    connect(&m_store, &AccountStore::emailChanged, this, &SignInFlow::watch);
    connect(&m_store, &AccountStore::needsPasswordChanged, this, &SignInFlow::watch);
}

QDateTime SignInFlow::distantPast()
{
    // Measured from a time this old, secondsLeft() gives 0, so nothing has to be waited for.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

void SignInFlow::watch()
{
    const bool in = m_store.email().has_value() && !m_store.needsPassword();
    const bool turned = in && !m_wasSignedIn;
    // Updated before the signal goes out, so a handler that leads back here does not announce the
    // same sign-in twice.
    m_wasSignedIn = in;
    if (turned)
        emit signedIn();
    emit changed();
}

void SignInFlow::assign(QString &member, const QString &value)
{
    // Equal values stop here, so a view that writes a field back in response to changed() does not
    // start a loop.
    if (member == value)
        return;
    member = value;
    emit changed();
}

void SignInFlow::setEmail(const QString &value) { assign(m_email, value); }
void SignInFlow::setPassword(const QString &value) { assign(m_password, value); }
void SignInFlow::setCode(const QString &value) { assign(m_code, value); }
void SignInFlow::setName(const QString &value) { assign(m_name, value); }
void SignInFlow::setNote(const QString &value) { assign(m_note, value); }
void SignInFlow::setFirst(const QString &value) { assign(m_first, value); }
void SignInFlow::setSecond(const QString &value) { assign(m_second, value); }

bool SignInFlow::canSend() const
{
    // A rough check of form only: "ann@host" fails for want of a dot. It is also false while the
    // store is loading, which holds back a second send.
    return m_email.contains(QLatin1Char('@')) && m_email.contains(QLatin1Char('.')) && !m_store.loading();
}

bool SignInFlow::choosingPassword() const { return m_store.needsPassword(); }

void SignInFlow::setStep(SignInStep step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit changed();
}

void SignInFlow::go(SignInStep step)
{
    // Clears the error so that a message from the step being left does not appear on the next one.
    m_store.setError(std::nullopt);
    setStep(step);
}

void SignInFlow::back(SignInStep step)
{
    // Going back also drops the typed code and the notice, which go() keeps.
    setCode(QString());
    m_store.setNotice(std::nullopt);
    m_store.setError(std::nullopt);
    setStep(step);
}

void SignInFlow::chooseMode(bool createAccount) { go(createAccount ? SignInStep::request : SignInStep::email); }

// --- Email code -----------------------------------------------------------------------------

void SignInFlow::sendCode()
{
    if (!canSend())
        return;
    sendTo(Account::trimBlanks(m_email));
}

void SignInFlow::sendTo(const QString &trimmed)
{
    setEmail(trimmed);
    // The sheet or the store may be destroyed while the request is under way; guarded pointers
    // turn null then, where a plain this would dangle.
    sending(QPointer<SignInFlow>(this), QPointer<AccountStore>(&m_store), trimmed);
}

QCoro::Task<void> SignInFlow::sending(QPointer<SignInFlow> self, QPointer<AccountStore> store, QString email)
{
    const AccountStore::Sent sent = co_await store->sendLink(false, email);
    if (!self || !store)
        co_return;
    switch (sent) {
    case AccountStore::Sent::yes:
        // Set before the signals below, so that handlers already see the new countdown.
        self->m_sentAt = self->m_clock.now();
        self->setCode(QString());
        store->setError(std::nullopt);
        self->setStep(SignInStep::code);
        // setStep() stays silent when the code step is already showing, so this signal makes sure
        // that a new send time is noticed.
        emit self->changed();
        emit self->focusRequested();
        break;
    case AccountStore::Sent::notInvited:
        store->setError(std::nullopt);
        self->setStep(SignInStep::notInvited);
        break;
    case AccountStore::Sent::no:
        break; // the store's error says why
    }
}

int SignInFlow::secondsLeft() const
{
    const double elapsed = double(m_sentAt.msecsTo(m_clock.now())) / 1000.0;
    // Whole seconds are counted: after 12.7 s 48 are left, after 59.9 s 1, and from 60 s on none.
    const double left = 60.0 - std::trunc(elapsed);
    // The distant past, or a clock set back far, stays within range.
    if (!(left > 0))
        return 0;
    // A clock set back by two days would give 172860 seconds; the result is capped at 86400, one
    // day.
    return left > 60.0 * 60 * 24 ? 60 * 60 * 24 : int(left);
}

void SignInFlow::resend(int secondsLeft)
{
    // The caller's figure decides here; the parameter hides the method of the same name.
    if (secondsLeft != 0 || !canSend())
        return;
    sendTo(Account::trimBlanks(m_email));
}

void SignInFlow::submitCode()
{
    const QString candidate = withoutSpaces(m_code);
    // The texts are passed by value, so typing during the request does not alter it.
    submitting(QPointer<SignInFlow>(this), QPointer<AccountStore>(&m_store), m_email, candidate, m_code);
}

QCoro::Task<void> SignInFlow::submitting(QPointer<SignInFlow> self, QPointer<AccountStore> store, QString email,
                                         QString candidate, QString typed)
{
    if (isCode(candidate)) {
        co_await store->signInWithCode(email, candidate);
        // Signing in has worked if the store now has an email; only then is the notice dropped.
        if (store && store->email())
            store->setNotice(std::nullopt);
        co_return;
    }
    // Whatever is not a code is tried as a link, in the form it was typed, with its spaces.
    const bool link = co_await store->open(typed);
    if (!store)
        co_return;
    if (!link)
        store->setError(notACode);
    else if (self)
        self->setCode(QString());
}

void SignInFlow::signInWithGoogle() { m_store.signInWithGoogle(); }

// --- Password, reset and new password ------------------------------------------------------

bool SignInFlow::canSignInWithPassword() const { return canSend() && !m_password.isEmpty(); }

void SignInFlow::signInWithPassword()
{
    if (m_email.isEmpty() || m_password.isEmpty())
        return;
    // The outcome reaches the sheet through the store: a session closes it, a failure shows.
    m_store.signIn(m_email, m_password);
}

void SignInFlow::forgotPassword()
{
    // Without a usable address the store's error carries the hint, and no request is made.
    if (!canSend()) {
        m_store.setError(typeEmail);
        return;
    }
    // The flag is true here and false for a sign-in code. The result is not awaited, so the step
    // stays as it is.
    m_store.sendLink(true, m_email);
}

bool SignInFlow::canSavePassword() const
{
    // The length is in perceived characters: seven letters and an "e" with a combining accent make
    // 8, although they take nine UTF-16 units. The second entry must match exactly.
    return characters(m_first) >= 8 && m_second == m_first && !m_store.loading();
}

void SignInFlow::savePassword() { m_store.setPassword(m_first); }

// Withdraws the request for a password without setting one. When the store reports the change and
// has an email, watch() counts this as signing in.
void SignInFlow::notNow() { m_store.setNeedsPassword(false); }

// --- Access request ------------------------------------------------------------------------

bool SignInFlow::canSendRequest() const { return canSend() && !Account::trimBlanks(m_name).isEmpty(); }

void SignInFlow::sendRequest()
{
    // The email is trimmed, while name and note go out as typed.
    requesting(QPointer<SignInFlow>(this), QPointer<AccountStore>(&m_store), Account::trimBlanks(m_email), m_name,
               m_note);
}

QCoro::Task<void> SignInFlow::requesting(QPointer<SignInFlow> self, QPointer<AccountStore> store, QString email,
                                         QString name, QString note)
{
    const bool accepted = co_await store->requestAccess(email, name, note);
    // A refused request leaves the step and the store's error as they are, so the form stays open
    // with its fields.
    if (!self || !store || !accepted)
        co_return;
    store->setError(std::nullopt);
    self->setStep(SignInStep::sent);
}

} // namespace Plenwick
