#include "app/state/AccountStore.h"

#include "account/AccountError.h"
#include "account/Day.h"
#include "account/Drafts.h"
#include "account/Edits.h"
#include "account/Loading.h"
#include "account/SessionFile.h"
#include "account/Supabase.h"
#include "account/SupabaseRemote.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "sync/Catalogue.h"
#include "sync/Clock.h"
#include "sync/RowsText.h"

#include <QCoro/QCoroSignal>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrlQuery>

#include <exception>

namespace Plenwick {

namespace {

const QString signedOut = QStringLiteral("You're signed out.");
const QString noSettings = QStringLiteral("This build has no server settings. Fill in .env and run run.sh again.");
const QString resetSent = QStringLiteral(
    "If that email has an account, a link is on its way. Copy the link and paste it below.");
const QString noVerifier = QStringLiteral("Ask for a new link from this computer first.");
const QString badLink = QStringLiteral("That link didn't work. Ask for a new one.");
const QString googleNotInvited
    = QStringLiteral("That Google account isn't invited yet. Choose Create account to ask for access.");
const QString googleUnfinished = QStringLiteral("Google sign-in didn't finish. Please try again.");
const QString noBrowser = QStringLiteral("Plenwick couldn't open your web browser.");
const QString noUser = QStringLiteral("Sign out and sign in again.");
const QString tasksNotLoaded = QStringLiteral("Your tasks couldn't be loaded.");
const QString editRefused = QStringLiteral("That change couldn't be made.");
const QString notSent = QStringLiteral("Not sent yet. It will be tried again.");
const QString notKept = QStringLiteral("Signed in for this session only: the keyring could not keep your sign-in.");
const QString sessionEnded = QStringLiteral("Your session has ended. Sign in again to keep syncing.");

const QString linkVerifierKey = QStringLiteral("linkVerifier");
const QString linkResetsKey = QStringLiteral("linkResets");

// The user id as it may appear in a file name or a settings key: hexadecimal digits and hyphens.
// Server user ids are UUIDs, which this leaves unchanged.
QString reducedUserId(const QString &userId)
{
    QString reduced;
    for (const QChar c : userId) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == '-')
            reduced.append(c);
    }
    return reduced;
}

// The sentence a failure shows: an Account::Failure's description, else the exception's text.
QString describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Account::Failure &f) {
        return f.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Something went wrong.");
}

// What an awaited call that may throw ended with: its value, or the failure.
template <typename T>
struct Attempt {
    std::optional<T> value;
    std::exception_ptr failure;
};

template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> call)
{
    Attempt<T> outcome;
    try {
        T value = co_await call;
        outcome.value = std::move(value);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<Attempt<bool>> attempt(QCoro::Task<void> call)
{
    Attempt<bool> outcome;
    try {
        co_await call;
        outcome.value = true;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

std::optional<QString> queryValue(const QUrlQuery &query, const QString &name)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    const QString value = query.queryItemValue(name, QUrl::FullyDecoded);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool isCallbackUrl(const QUrl &url)
{
    return url.scheme() == QLatin1String(Platform::callbackScheme)
        && url.host() == QLatin1String(Platform::callbackHost);
}

// Whether a failure is the server refusing the access token (HTTP 401).
bool tokenRefused(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Account::AccountError &e) {
        return e.status == 401;
    } catch (...) {
    }
    return false;
}

// Whether a failure is the server turning a request down (a 4xx reply), not a server in trouble,
// a transport failure or one of the store's own.
bool refusedByServer(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Account::AccountError &e) {
        return e.status >= 400 && e.status < 500;
    } catch (...) {
    }
    return false;
}

int countRows(const Sync::RowStore &rows)
{
    int n = 0;
    for (const auto &table : rows)
        n += int(table.size());
    return n;
}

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

} // namespace

struct AccountStore::Private {
    Private(AccountStore *q, const Platform::Services &services, const Options &options)
        : q(q), services(services), calendar(options.calendar.isValid() ? options.calendar
                                                                          : Platform::localTimeZone()),
          sessionKeys(options.sessionKeys ? options.sessionKeys : Account::KeyHolder::hardware()),
          http(options.http)
    {
        if (!http) {
            ownHttp = std::make_unique<QNetworkAccessManager>();
            http = ownHttp.get();
        }
    }

    AccountStore *q;
    Platform::Services services;
    QTimeZone calendar;
    Account::KeyHolder *sessionKeys;
    QNetworkAccessManager *http;
    std::unique_ptr<QNetworkAccessManager> ownHttp;

    // Observed.
    std::optional<QString> email;
    Account::AccountData data;
    bool loading = false;
    std::optional<QDateTime> loadedAt;
    std::optional<QString> error;
    std::optional<QString> notice;
    int unsent = 0;
    std::optional<QString> sessionNotice;
    bool needsPassword = false;
    std::optional<Account::HabitTimer> timer;
    std::optional<Account::HabitTimer> review;

    // Not observed.
    std::shared_ptr<Sync::SyncEngine> engine;
    std::shared_ptr<Refresh> refreshing;
    std::optional<Account::Session> session;
    // A token the server refuses while its expiry is still ahead (a server clock ahead of ours, a
    // revoked token) gets one refresh per load or edit round; a refusal after that, or a refresh
    // the server refuses, ends the session for syncing until the user signs in again.
    bool renewedThisRound = false;
    bool sessionEndedThisRound = false;
    void startRound()
    {
        renewedThisRound = false;
        sessionEndedThisRound = false;
    }
    std::optional<QString> googleVerifier; // set while a Google sign-in is pending
    quint64 googleGeneration = 0;
    std::function<void()> onChange = [] {};

    // Keychain writes and deletes run one after another, in the order they were asked for.
    struct KeychainJob {
        bool remove = false;
        QByteArray bytes;
    };
    QList<KeychainJob> keychainJobs;
    bool keychainRunning = false;
    bool keychainFailureLogged = false;

    template <typename T>
    void assign(T &field, const T &value, void (AccountStore::*signal)())
    {
        if (field == value)
            return;
        field = value;
        emit(q->*signal)();
    }
    void setEmail(const std::optional<QString> &v) { assign(email, v, &AccountStore::emailChanged); }
    void setLoading(bool v) { assign(loading, v, &AccountStore::loadingChanged); }
    void setLoadedAt(const std::optional<QDateTime> &v) { assign(loadedAt, v, &AccountStore::loadedAtChanged); }
    void setUnsent(int v) { assign(unsent, v, &AccountStore::unsentChanged); }
    void setSessionNotice(const std::optional<QString> &v)
    {
        assign(sessionNotice, v, &AccountStore::sessionNoticeChanged);
    }
    void setData(const Account::AccountData &v)
    {
        data = v;
        emit q->dataChanged();
    }
    void changed() { onChange(); }

    QDateTime now() const { return services.clock.now(); }
    QString today() const { return Account::Day::today(now(), calendar); }
    std::optional<QString> currentUser() const { return session ? session->userId() : std::nullopt; }

    std::optional<Account::Supabase> supabase() const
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

    // --- The saved session ----------------------------------------------------------------

    Account::SessionFile sessionFile() const
    {
        return Account::SessionFile(Platform::AppSupport::file(QStringLiteral("Plenwick/session")), sessionKeys);
    }

    void saveSession(const QByteArray &bytes)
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

    void deleteSession()
    {
        if (!services.hardwareKey.isAvailable()) {
            keychainJobs.append(KeychainJob{true, {}});
            runKeychain(QPointer<AccountStore>(q));
            return;
        }
        sessionFile().remove();
    }

    static QCoro::Task<void> runKeychain(QPointer<AccountStore> self)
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
    void dropUser()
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
    static QCoro::Task<Account::Session> refreshOf(QPointer<AccountStore> self, Account::Supabase server,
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

    static QCoro::Task<void> runRefresh(QPointer<AccountStore> self, Account::Supabase server,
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

    // --- Engine, unsent rows and publishing -------------------------------------------------

    struct Saved {
        Sync::RowStore rows;
        std::optional<QString> clock;
    };

    // The user's unsent file; a file that cannot be read is set aside, so the next save never
    // overwrites rows that might still be recovered from it.
    Saved readUnsent(const QString &userId)
    {
        const QString path = unsentPath(userId);
        Platform::removeLeftovers(path);
        const Platform::DataFile file = Platform::readDataFile(path);
        if (file.state == Platform::DataFile::State::Missing)
            return {};
        QString problem;
        Saved saved;
        if (file.state == Platform::DataFile::State::Unreadable) {
            problem = file.problem;
        } else if (std::optional<Sync::UnsentFile> quick = Sync::readUnsentFileQuickly(file.bytes)) {
            return Saved{std::move(quick->rows), std::move(quick->clock)};
        } else {
            // What the quick reader declines, the whole rule set decides, and says why.
            Sync::Result<Sync::UnsentFile> read = Sync::readUnsentFileDocument(file.bytes);
            if (read)
                return Saved{std::move(read->rows), std::move(read->clock)};
            problem = read.error().text;
        }
        const Platform::SetAsideResult aside = Platform::setAside(path, services.clock);
        services.log.line(QStringLiteral("Unsent changes could not be read (") + problem
                          + (aside.path ? QStringLiteral("); set aside as ") + QFileInfo(*aside.path).fileName()
                                        : QStringLiteral("); could not be set aside: ") + aside.error.value_or(QString())));
        return saved;
    }

    void writeUnsent(const Sync::RowStore &rows, const QString &clock, const QString &userId)
    {
        const std::optional<QByteArray> bytes = Sync::unsentFileText(rows, clock);
        if (!bytes) {
            // Only a value without a JSON form stops the text; the tree encoder says which.
            const auto json = Sync::rowStoreToJson(rows);
            services.log.line(QStringLiteral("Unsent changes could not be saved: ")
                              + (json ? QStringLiteral("a value has no JSON form.") : json.error().text));
            return;
        }
        if (const auto failed = Platform::writeWholeFile(unsentPath(userId), *bytes, Platform::FileMode::OwnerOnly))
            services.log.line(QStringLiteral("Unsent changes could not be saved: ") + *failed);
    }

    // Writes the engine's dirty rows to its user's file, while the engine is the store's.
    void saveUnsent(const std::shared_ptr<Sync::SyncEngine> &of, bool anySession = false)
    {
        if (!anySession && (!session || !session->userId()))
            return;
        if (engine != of || !of)
            return;
        const Sync::SyncEngine::Unsent pending = of->unsent();
        setUnsent(countRows(pending.rows));
        writeUnsent(pending.rows, pending.clock, of->userId());
    }

    static QCoro::Task<QString> tokenFor(QPointer<AccountStore> self, QString userId)
    {
        // An engine asks only for its own user's token: after a sign-out or another user's
        // sign-in a round still running for the earlier user gets nothing.
        if (!self || self->d->currentUser() != userId)
            throw Account::AccountError(signedOut);
        Account::Session fresh = co_await self->freshSession();
        if (fresh.userId() != userId)
            throw Account::AccountError(signedOut);
        co_return fresh.accessToken;
    }

    // The token to send again after the server refused `refused`: the current one where another
    // request has replaced it already, else the token of one refresh (the round's only one).
    // Throws "Your session has ended. Sign in again to keep syncing." when the round has refreshed
    // already or the server refuses the refresh; a transport failure passes on as it is.
    static QCoro::Task<QString> renewFor(QPointer<AccountStore> self, QString userId, QString refused)
    {
        const std::optional<Account::Supabase> server = self ? self->d->supabase() : std::nullopt;
        if (!server || self->d->currentUser() != userId)
            throw Account::AccountError(signedOut);
        if (self->d->session->accessToken != refused) {
            Account::Session fresh = co_await self->freshSession();
            if (fresh.userId() != userId)
                throw Account::AccountError(signedOut);
            co_return fresh.accessToken;
        }
        if (self->d->renewedThisRound) {
            self->d->sessionEndedThisRound = true;
            throw Account::AccountError(sessionEnded);
        }
        self->d->renewedThisRound = true;
        Attempt<Account::Session> renewed = co_await attempt(refreshOf(self, *server, *self->d->session));
        if (!self)
            throw Account::AccountError(signedOut);
        if (!renewed.value) {
            if (!refusedByServer(renewed.failure))
                std::rethrow_exception(renewed.failure);
            self->d->sessionEndedThisRound = true;
            throw Account::AccountError(sessionEnded);
        }
        if (renewed.value->userId() != userId)
            throw Account::AccountError(signedOut);
        co_return renewed.value->accessToken;
    }

    // The sentence of a sync round: that the session has ended, when the round found so.
    std::optional<QString> roundError(const Sync::SyncReport &report, const std::optional<QString> &otherwise) const
    {
        if (sessionEndedThisRound)
            return sessionEnded;
        return report.errors.isEmpty() ? std::nullopt : otherwise;
    }

    std::shared_ptr<Sync::SyncEngine> engineFor(const Account::Session &fresh, const Account::Supabase &server)
    {
        const std::optional<QString> user = fresh.userId();
        if (engine) {
            if (user && engine->userId() == *user)
                return engine;
            dropUser();
        }
        if (!user)
            return nullptr;
        Saved saved = readUnsent(*user);
        QPointer<AccountStore> self(q);
        const QString owner = *user;
        auto remote = std::make_shared<Account::SupabaseRemote>(
            server, [self, owner]() { return tokenFor(self, owner); },
            [self, owner](QString refused) { return renewFor(self, owner, std::move(refused)); });
        Sync::HybridClock clock(Sync::syncDevice(services.defaults), saved.clock,
                                Sync::HybridClock::millisecondsOf(services.clock));
        engine = std::make_shared<Sync::SyncEngine>(remote, owner, std::move(clock), Sync::SyncTable::all(),
                                                    saved.rows);
        std::optional<Account::HabitTimer> running;
        if (const auto bytes = services.defaults.data(timerKey()))
            running = Account::HabitTimer::fromJsonText(*bytes);
        q->setTimer(running);
        setUnsent(countRows(saved.rows));
        return engine;
    }

    void fold(const std::shared_ptr<Sync::SyncEngine> &from, Account::AccountData &into) const
    {
        const QList<Sync::LocalRow> tasks = from->rows(QStringLiteral("tasks"));
        const QList<Sync::LocalRow> occurrences = from->rows(QStringLiteral("task_occurrences"));
        const QList<Sync::LocalRow> logs = from->rows(QStringLiteral("habit_logs"));
        into.take(tasks, occurrences, logs);
    }

    void publish(const std::shared_ptr<Sync::SyncEngine> &from)
    {
        Account::AccountData copy = data;
        fold(from, copy);
        if (engine != from)
            return;
        data.tasks = copy.tasks;
        emit q->dataChanged();
        data.occurrences = copy.occurrences;
        emit q->dataChanged();
        data.habitValues = copy.habitValues;
        emit q->dataChanged();
        changed();
    }

    static QCoro::Task<void> runEdit(QPointer<AccountStore> self, std::shared_ptr<Sync::SyncEngine> engine,
                                     QString table, QString id, Transform transform)
    {
        Private *d = self->d.get();
        const auto applied = engine->edit(table, id, transform);
        if (!applied.ok()) {
            self->setError(editRefused);
            co_return;
        }
        d->saveUnsent(engine);
        d->publish(engine);
        d->startRound();
        Sync::SyncReport report = co_await engine->sync();
        if (!self)
            co_return;
        d->saveUnsent(engine);
        d->publish(engine);
        if (d->engine == engine)
            self->setError(d->roundError(report, notSent));
    }

    // --- Sign-in ----------------------------------------------------------------------------

    enum class Grant { password, code, exchange };

    // Every sign-in that obtains a session: adopt it, then load.
    static QCoro::Task<void> signInSequence(QPointer<AccountStore> self, Grant grant, QString a, QString b)
    {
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

    void googleFinished(quint64 generation, const std::optional<QUrl> &callback, Platform::WebAuthError failure)
    {
        // Only the pending sign-in, and only once.
        if (generation != googleGeneration || !googleVerifier)
            return;
        const QString verifier = *googleVerifier;
        googleVerifier.reset();

        std::optional<QString> code;
        std::optional<QString> description;
        if (callback && callback->isValid() && isCallbackUrl(*callback)) {
            const QUrlQuery query(*callback);
            code = queryValue(query, QStringLiteral("code"));
            description = queryValue(query, QStringLiteral("error_description"));
        }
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

    // --- Timers -----------------------------------------------------------------------------

    QString timerKey() const
    {
        return QStringLiteral("habitTimer-") + reducedUserId(currentUser().value_or(QString()));
    }
};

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
    if (sent.value) {
        d->services.defaults.setString(linkVerifierKey, verifier);
        d->services.defaults.setBool(linkResetsKey, resetPassword);
        setNotice(resetPassword ? std::optional<QString>(resetSent) : std::nullopt);
        d->setLoading(false);
        co_return Sent::yes;
    }
    const QString description = describe(sent.failure);
    d->setLoading(false);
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
    setNeedsPassword(d->services.defaults.boolean(linkResetsKey).value_or(false));
    co_await Private::signInSequence(self, Private::Grant::exchange, reading->text, *verifier);
    if (!self)
        co_return true;
    if (d->email) {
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
    if (!server || !d->session)
        co_return;
    const Account::Session session = *d->session;
    setError(std::nullopt);
    d->setLoading(true);
    Attempt<bool> saved = co_await attempt(server->setPassword(password, session));
    if (!self)
        co_return;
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
    if (d->googleVerifier && d->services.webAuth.complete(url))
        return;
    QPointer<AccountStore> self(this);
    open(url.toString(QUrl::FullyEncoded)).then([self](bool actedOn) {
        if (actedOn && self)
            emit self->linkOpened();
    });
}

// --- Loading and edits ------------------------------------------------------------------------

QCoro::Task<void> AccountStore::load()
{
    QPointer<AccountStore> self(this);
    const std::optional<Account::Supabase> server = d->supabase();
    if (!server || !d->session || d->loading)
        co_return;
    d->setLoading(true);
    d->startRound();

    Attempt<Account::Session> refreshed = co_await attempt(freshSession());
    if (!self)
        co_return;
    if (!refreshed.value) {
        setError(describe(refreshed.failure));
        d->setLoading(false);
        co_return;
    }
    std::optional<Account::Session> fresh = refreshed.value;
    const std::optional<QString> user = fresh->userId();

    Attempt<Account::AccountData> tables;
    for (;;) {
        tables = co_await attempt(Account::load(*server, *fresh));
        if (!self)
            co_return;
        if (tables.value || !user || !tokenRefused(tables.failure))
            break;
        // The token was refused: sent again with a renewed one, if the round may.
        Attempt<QString> renewed = co_await attempt(Private::renewFor(self, *user, fresh->accessToken));
        if (!self)
            co_return;
        if (!renewed.value || !d->session) {
            if (renewed.failure)
                tables.failure = renewed.failure;
            break;
        }
        fresh = d->session;
    }
    if (!tables.value) {
        setError(describe(tables.failure));
        d->setLoading(false);
        co_return;
    }
    std::optional<Account::AccountData> loaded = std::move(tables.value);

    // The user who asked may have signed out or changed while the tables came in: no engine then.
    if (d->currentUser() != user) {
        d->setLoading(false);
        co_return;
    }
    const std::shared_ptr<Sync::SyncEngine> engine = d->engineFor(*fresh, *server);
    if (!engine) {
        setError(noUser);
        d->setLoading(false);
        co_return;
    }
    Sync::SyncReport report = co_await engine->sync();
    if (!self)
        co_return;
    d->saveUnsent(engine);
    if (d->currentUser() != user || d->engine != engine) {
        d->setLoading(false);
        co_return;
    }
    if (report.pullFailed) {
        setError(d->sessionEndedThisRound ? sessionEnded
                                          : report.errors.isEmpty() ? tasksNotLoaded : report.errors.first());
        d->setLoading(false);
        co_return;
    }
    d->fold(engine, *loaded);
    d->setData(*loaded);
    d->setLoadedAt(d->now());
    setError(d->roundError(report, report.errors.value(0)));
    d->changed();
    d->setLoading(false);
}

bool AccountStore::edit(const QString &table, const QString &id, Transform transform)
{
    if (!d->engine || !d->loadedAt)
        return false;
    Private::runEdit(QPointer<AccountStore>(this), d->engine, table, id, std::move(transform));
    return true;
}

// --- Task and habit actions -------------------------------------------------------------------

void AccountStore::moveTask(const QUuid &id, qint64 minutes)
{
    const auto it = std::find_if(d->data.tasks.cbegin(), d->data.tasks.cend(),
                                 [&](const Account::TaskRow &t) { return t.id == id; });
    if (it == d->data.tasks.cend() || it->recurrence || !it->start_time)
        return;
    edit(QStringLiteral("tasks"), Account::uuidText(id), [minutes](const Sync::Data &fields) {
        Sync::Data patch;
        const Sync::Value start = fields.value(QStringLiteral("start_time"));
        if (start.isString()) {
            if (const auto moved = Account::shift(start.toString(), minutes))
                patch.insert(QStringLiteral("start_time"), *moved);
        }
        return patch;
    });
}

void AccountStore::toggleDone(const QUuid &id, const QString &day)
{
    const QList<Account::DayTask> dayTasks = Account::tasks(day, d->data);
    const auto it = std::find_if(dayTasks.cbegin(), dayTasks.cend(),
                                 [&](const Account::DayTask &t) { return t.task.id == id; });
    if (it == dayTasks.cend())
        return;
    const bool done = it->status != QLatin1String("completed");
    const Account::Change change = Account::tick(it->task, day, done, d->now());
    const Sync::Data patch = change.patch;
    edit(change.table, change.id, [patch](const Sync::Data &) { return patch; });
}

void AccountStore::step(const Account::HabitRow &habit)
{
    std::optional<double> amount = Account::step(habit);
    if (!amount)
        return;
    const QString today = d->today();
    const QString kind = habit.kind.value_or(QStringLiteral("check"));
    if (kind == QLatin1String("check")) {
        const QString key = Account::logKey(habit, today);
        const std::optional<double> value
            = d->data.habitValues.contains(key) ? std::optional<double>(d->data.habitValues.value(key)) : std::nullopt;
        if (Account::isDone(habit, value))
            amount = -*amount;
    }
    const Account::Change row = Account::log(habit, today, 0);
    const double by = *amount;
    edit(row.table, row.id, [by, habit, today](const Sync::Data &fields) { return adding(by, habit, today, fields); });
}

Sync::Data AccountStore::adding(double amount, const Account::HabitRow &habit, const QString &day,
                                const Sync::Data &fields)
{
    const Sync::Value value = fields.value(QStringLiteral("value"));
    const auto deleted = fields.constFind(Sync::SyncTable::deletedAt);
    const bool live = deleted == fields.cend() || deleted->isNull();
    const double current = value.isNumber() && live ? value.toNumber() : 0.0;
    return Account::log(habit, day, current + amount).patch;
}

void AccountStore::startTimer(const QUuid &habit)
{
    if (d->timer)
        return;
    saveTimer(Account::HabitTimer(habit, d->today(), d->now()));
}

void AccountStore::saveTimer(const std::optional<Account::HabitTimer> &timer)
{
    setTimer(timer);
    const QString key = d->timerKey();
    if (timer) {
        const QByteArray bytes = timer->toJsonText();
        if (!bytes.isEmpty()) {
            d->services.defaults.setData(key, bytes);
            return;
        }
    }
    d->services.defaults.remove(key);
}

void AccountStore::stopTimer()
{
    if (!d->timer)
        return;
    const Account::HabitTimer running = *d->timer;
    const QDateTime now = d->now();
    if (running.needsAsking(now, d->today())) {
        setReview(running);
        return;
    }
    finishTimer(running, running.minutes(now));
}

void AccountStore::finishTimer(const Account::HabitTimer &timer, qint64 minutes)
{
    if (minutes > 0) {
        // Before the first completed load the habits are not known yet: keep the timer rather
        // than drop minutes the user confirmed.
        if (!d->engine || !d->loadedAt)
            return;
        const auto it = std::find_if(d->data.habits.cbegin(), d->data.habits.cend(),
                                     [&](const Account::HabitRow &h) { return h.id == timer.habit; });
        if (it != d->data.habits.cend()) {
            const Account::HabitRow habit = *it;
            const QString day = timer.date;
            const Account::Change row = Account::log(habit, day, 0);
            const double by = double(minutes);
            if (!edit(row.table, row.id,
                      [by, habit, day](const Sync::Data &fields) { return adding(by, habit, day, fields); }))
                return;
        }
    }
    saveTimer(std::nullopt);
    setReview(std::nullopt);
}

// --- Files ------------------------------------------------------------------------------------

QString AccountStore::unsentFileName(const QString &userId)
{
    return QStringLiteral("unsent-") + reducedUserId(userId) + QStringLiteral(".json");
}

QString AccountStore::unsentPath(const QString &userId)
{
    return Platform::AppSupport::file(QStringLiteral("Plenwick/") + unsentFileName(userId));
}

} // namespace Plenwick

#include "AccountStore.moc"
