// The account store's loading and syncing: the sync engine of the signed-in user, its rows not yet
// sent kept on disk, the tokens its rounds send, the edits, and the data the views are shown.
#include "app/state/AccountStore.h"

#include "account/Loading.h"
#include "account/SupabaseRemote.h"
#include "app/state/AccountStorePrivate.h"
#include "platform/Files.h"
#include "sync/Catalogue.h"
#include "sync/Clock.h"
#include "sync/RowsText.h"

#include <QFileInfo>

namespace Plenwick {

using namespace StoreParts;

namespace {

const QString noUser = QStringLiteral("Sign out and sign in again.");
const QString tasksNotLoaded = QStringLiteral("Your tasks couldn't be loaded.");
const QString editRefused = QStringLiteral("That change couldn't be made.");
const QString notSent = QStringLiteral("Not sent yet. It will be tried again.");
const QString sessionEnded = QStringLiteral("Your session has ended. Sign in again to keep syncing.");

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

} // namespace

// The user's unsent file; a file that cannot be read is set aside, so the next save never
// overwrites rows that might still be recovered from it.
AccountStore::Private::Saved AccountStore::Private::readUnsent(const QString &userId)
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

void AccountStore::Private::writeUnsent(const Sync::RowStore &rows, const QString &clock, const QString &userId)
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
void AccountStore::Private::saveUnsent(const std::shared_ptr<Sync::SyncEngine> &of, bool anySession)
{
    if (!anySession && (!session || !session->userId()))
        return;
    if (engine != of || !of)
        return;
    const Sync::SyncEngine::Unsent pending = of->unsent();
    setUnsent(countRows(pending.rows));
    writeUnsent(pending.rows, pending.clock, of->userId());
}

QCoro::Task<QString> AccountStore::Private::tokenFor(QPointer<AccountStore> self, QString userId)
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
QCoro::Task<QString> AccountStore::Private::renewFor(QPointer<AccountStore> self, QString userId, QString refused)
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
std::optional<QString> AccountStore::Private::roundError(const Sync::SyncReport &report,
                                                      const std::optional<QString> &otherwise) const
{
    if (sessionEndedThisRound)
        return sessionEnded;
    return report.errors.isEmpty() ? std::nullopt : otherwise;
}

std::shared_ptr<Sync::SyncEngine> AccountStore::Private::engineFor(const Account::Session &fresh,
                                                                 const Account::Supabase &server)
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

void AccountStore::Private::fold(const std::shared_ptr<Sync::SyncEngine> &from, Account::AccountData &into) const
{
    const QList<Sync::LocalRow> tasks = from->rows(QStringLiteral("tasks"));
    const QList<Sync::LocalRow> occurrences = from->rows(QStringLiteral("task_occurrences"));
    const QList<Sync::LocalRow> logs = from->rows(QStringLiteral("habit_logs"));
    into.take(tasks, occurrences, logs);
}

void AccountStore::Private::publish(const std::shared_ptr<Sync::SyncEngine> &from)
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

QCoro::Task<void> AccountStore::Private::runEdit(QPointer<AccountStore> self, std::shared_ptr<Sync::SyncEngine> engine,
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
