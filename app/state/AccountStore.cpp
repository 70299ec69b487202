// The account store: its observed fields and the session, saved and refreshed. The sign-in flows
// are in AccountSignIn.cpp, loading and syncing in AccountSync.cpp, the task and habit actions in
// AccountActions.cpp; what they share is in AccountStorePrivate.h.
#include "app/state/AccountStore.h"

#include "app/state/AccountStorePrivate.h"
#include "platform/Files.h"

#include <QCoro/QCoroSignal>

namespace Plenwick {

using namespace StoreParts;

namespace {

const QString notKept = QStringLiteral("Signed in for this session only: the keyring could not keep your sign-in.");

} // namespace

namespace StoreParts {

// One refresh request, shared by every caller that finds the token expiring.
class Refresh : public QObject {
    Q_OBJECT
public:
    explicit Refresh(Account::Session of) : of(std::move(of)) {}
    Account::Session of; // the session being refreshed
    bool done = false;
    std::optional<Account::Session> session;
    std::exception_ptr failure;

signals:
    void finished();
};

} // namespace StoreParts

std::optional<Account::Supabase> AccountStore::Private::supabase() const
{
    const std::optional<QString> url = services.bundle.value(QStringLiteral("SupabaseURL"));
    if (!url)
        return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return std::nullopt;
    const std::optional<QString> key = services.bundle.value(QStringLiteral("SupabaseKey"));
    if (!key || key->isEmpty())
        return std::nullopt;
    return Account::Supabase(parsed, *key, http, &services.clock);
}

// --- The saved session -------------------------------------------------------------------------

Account::SessionFile AccountStore::Private::sessionFile() const
{
    return Account::SessionFile(Platform::AppSupport::file(QStringLiteral("Plenwick/session")), sessionKeys);
}

void AccountStore::Private::saveSession(const QByteArray &bytes)
{
    if (!services.hardwareKey.isAvailable()) {
        keychainJobs.append(KeychainJob{false, bytes});
        runKeychain(QPointer<AccountStore>(q));
        return;
    }
    try {
        sessionFile().write(bytes);
    } catch (...) {
        services.log.line(QStringLiteral("The sign-in could not be saved: ") + describe(std::current_exception()));
    }
}

void AccountStore::Private::deleteSession()
{
    if (!services.hardwareKey.isAvailable()) {
        keychainJobs.append(KeychainJob{true, {}});
        runKeychain(QPointer<AccountStore>(q));
        return;
    }
    sessionFile().remove();
}

QCoro::Task<void> AccountStore::Private::runKeychain(QPointer<AccountStore> self)
{
    if (!self || self->d->keychainRunning)
        co_return;
    self->d->keychainRunning = true;
    Platform::Keychain &keychain = self->d->services.keychain;
    while (self && !self->d->keychainJobs.isEmpty()) {
        const KeychainJob job = self->d->keychainJobs.takeFirst();
        if (job.remove) {
            Platform::KeychainStatus removed = co_await keychain.remove(keychainService, keychainAccount);
            Q_UNUSED(removed);
            continue;
        }
        Platform::KeychainStatus status = co_await keychain.update(keychainService, keychainAccount, job.bytes);
        if (status == Platform::KeychainStatus::ItemNotFound) {
            Platform::KeychainStatus added = co_await keychain.add(keychainService, keychainAccount, job.bytes);
            status = added;
        }
        if (!self)
            break;
        // Without a keychain the session lives in memory only; it is never written in the clear.
        // The user is told where the account is shown, for as long as no save has worked; a
        // sign-out (queued after this save) ends it.
        const bool kept = status == Platform::KeychainStatus::Success;
        if (!kept && !self->d->keychainFailureLogged) {
            self->d->keychainFailureLogged = true;
            self->d->services.log.line(QStringLiteral(
                "The sign-in could not be saved: the keychain is not available."));
        }
        if (self->d->session)
            self->d->setSessionNotice(kept ? std::nullopt : std::optional<QString>(notKept));
    }
    if (self)
        self->d->keychainRunning = false;
}

// The in-memory part of signing out: the engine (after saving its unsent rows), the data and
// the load time, the counters and the timers.
void AccountStore::Private::dropUser()
{
    if (engine)
        saveUnsent(engine, /*anySession=*/true);
    engine.reset();
    setData(Account::AccountData());
    setLoadedAt(std::nullopt);
    setUnsent(0);
    q->setTimer(std::nullopt);
    q->setReview(std::nullopt);
}

// The refresh of `current`, started here or joined where one runs.
QCoro::Task<Account::Session> AccountStore::Private::refreshOf(QPointer<AccountStore> self, Account::Supabase server,
                                                                 Account::Session current)
{
    std::shared_ptr<Refresh> refresh = self->d->refreshing;
    if (!refresh || !(refresh->of == current)) {
        refresh = std::make_shared<Refresh>(current);
        self->d->refreshing = refresh;
        runRefresh(self, server, refresh);
    }
    if (!refresh->done)
        co_await qCoro(refresh.get(), &Refresh::finished);
    if (refresh->session) {
        // A copy: co_return of a plain lvalue moves from it, and other waiters read the same result.
        const Account::Session shared = *refresh->session;
        co_return shared;
    }
    std::rethrow_exception(refresh->failure);
}

QCoro::Task<void> AccountStore::Private::runRefresh(QPointer<AccountStore> self, Account::Supabase server,
                                                      std::shared_ptr<Refresh> refresh)
{
    try {
        Account::Session fresh = co_await server.refresh(refresh->of);
        // The result belongs to the session it refreshed: a sign-out or another sign-in meanwhile
        // makes it worthless to everyone waiting.
        if (!self || !self->d->session || !(*self->d->session == refresh->of))
            throw Account::AccountError(signedOut);
        self->adopt(fresh);
        refresh->session = fresh;
    } catch (...) {
        refresh->failure = std::current_exception();
    }
    if (self && self->d->refreshing == refresh)
        self->d->refreshing.reset();
    refresh->done = true;
    emit refresh->finished();
}

AccountStore::AccountStore(const Platform::Services &services, Options options, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, services, options))
{
    // Callback URLs that the system or a second start of the application hands over.
    connect(&services.urls, &Platform::UrlInbox::urlReceived, this, &AccountStore::handleUrl);
}

AccountStore::~AccountStore() = default;

// --- Observed fields --------------------------------------------------------------------------

const std::optional<QString> &AccountStore::email() const { return d->email; }
const Account::AccountData &AccountStore::data() const { return d->data; }
bool AccountStore::loading() const { return d->loading; }
const std::optional<QDateTime> &AccountStore::loadedAt() const { return d->loadedAt; }
const std::optional<QString> &AccountStore::error() const { return d->error; }
void AccountStore::setError(const std::optional<QString> &error) { d->assign(d->error, error, &AccountStore::errorChanged); }
const std::optional<QString> &AccountStore::notice() const { return d->notice; }
void AccountStore::setNotice(const std::optional<QString> &notice) { d->assign(d->notice, notice, &AccountStore::noticeChanged); }
int AccountStore::unsent() const { return d->unsent; }
const std::optional<QString> &AccountStore::sessionNotice() const { return d->sessionNotice; }
bool AccountStore::needsPassword() const { return d->needsPassword; }
void AccountStore::setNeedsPassword(bool value) { d->assign(d->needsPassword, value, &AccountStore::needsPasswordChanged); }
const std::optional<Account::HabitTimer> &AccountStore::timer() const { return d->timer; }
void AccountStore::setTimer(const std::optional<Account::HabitTimer> &timer) { d->assign(d->timer, timer, &AccountStore::timerChanged); }
const std::optional<Account::HabitTimer> &AccountStore::review() const { return d->review; }
void AccountStore::setReview(const std::optional<Account::HabitTimer> &review) { d->assign(d->review, review, &AccountStore::reviewChanged); }
void AccountStore::setOnChange(std::function<void()> onChange) { d->onChange = onChange ? std::move(onChange) : [] {}; }

bool AccountStore::isSignedIn() const { return d->session.has_value(); }
std::optional<QString> AccountStore::userId() const { return d->currentUser(); }
bool AccountStore::hasEngine() const { return bool(d->engine); }

// --- The session ------------------------------------------------------------------------------

void AccountStore::adopt(const Account::Session &session)
{
    // One user's engine and data never serve another.
    const std::optional<QString> user = session.userId();
    if ((d->session && d->session->userId() != user) || (d->engine && (!user || d->engine->userId() != *user)))
        d->dropUser();
    d->session = session;
    d->setEmail(session.email);
    d->changed();
    d->saveSession(session.toJson());
}

QCoro::Task<void> AccountStore::restore()
{
    QPointer<AccountStore> self(this);
    if (d->session)
        co_return;
    std::optional<QByteArray> bytes;
    if (d->services.hardwareKey.isAvailable()) {
        bytes = d->sessionFile().read();
    } else {
        Platform::KeychainRead read = co_await d->services.keychain.read(keychainService, keychainAccount);
        if (!self)
            co_return;
        if (read.status == Platform::KeychainStatus::Success)
            bytes = read.data;
    }
    if (!bytes)
        co_return;
    const std::optional<Account::Session> saved = Account::Session::fromJson(*bytes);
    // Someone may have signed in while the keychain answered.
    if (!saved || d->session)
        co_return;
    d->session = saved;
    d->setEmail(saved->email);
    d->changed();
    load();
}

QCoro::Task<Account::Session> AccountStore::freshSession()
{
    QPointer<AccountStore> self(this);
    const std::optional<Account::Supabase> server = d->supabase();
    if (!server || !d->session)
        throw Account::AccountError(signedOut);
    const Account::Session current = *d->session;
    if (current.expiresAt.toMSecsSinceEpoch() - d->now().toMSecsSinceEpoch() >= 60'000)
        co_return current;
    Account::Session refreshed = co_await Private::refreshOf(self, *server, current);
    co_return refreshed;
}

void AccountStore::signOut()
{
    d->deleteSession();
    // The rows of an edit made just before are written before the engine goes.
    if (d->engine)
        d->saveUnsent(d->engine, /*anySession=*/true);
    d->session.reset();
    d->setEmail(std::nullopt);
    d->setSessionNotice(std::nullopt);
    setNeedsPassword(false);
    d->setData(Account::AccountData());
    d->setLoadedAt(std::nullopt);
    setError(std::nullopt);
    d->engine.reset();
    d->setUnsent(0);
    setTimer(std::nullopt);
    setReview(std::nullopt);
    d->changed();
}
} // namespace Plenwick

#include "AccountStore.moc"
