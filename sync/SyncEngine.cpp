#include "sync/SyncEngine.h"

#include "sync/Merge.h"

#include <QHash>
#include <QSet>

#include <coroutine>
#include <exception>
#include <type_traits>
#include <vector>

namespace Sync {

namespace {

constexpr int maxPasses = 50;

// One run of rounds, shared by every sync() caller that joined it.
struct Run {
    bool finished = false;
    SyncReport report;
    std::vector<std::coroutine_handle<>> waiters;
};

// Suspends a caller until its run has finished, then gives the run's last report.
// A plain pointer: the caller keeps the run alive (g++ 12 mishandles awaiters that own resources).
struct RunAwaiter {
    Run *run;
    bool await_ready() const noexcept { return run->finished; }
    void await_suspend(std::coroutine_handle<> handle) { run->waiters.push_back(handle); }
    SyncReport await_resume() const { return run->report; }
};

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("The server call failed.");
}

} // namespace

struct SyncEngine::State {
    State(std::shared_ptr<Remote> remote, QString userId, HybridClock clock, QList<SyncTable> tables, RowStore rows)
        : remote(std::move(remote)), userId(std::move(userId)), clock(std::move(clock)), tables(std::move(tables)),
          rows(std::move(rows))
    {
    }

    std::shared_ptr<Remote> remote;
    QString userId;
    HybridClock clock;
    QList<SyncTable> tables;
    RowStore rows;
    std::shared_ptr<Run> running;
    bool again = false;

    LocalRow *find(const QString &table, const QString &id)
    {
        const auto t = rows.find(table);
        if (t == rows.end())
            return nullptr;
        const auto r = t->find(id);
        return r == t->end() ? nullptr : &*r;
    }
};

namespace {

using State = SyncEngine::State;

// Remote calls: a remote that throws instead of returning a failure still
// ends up as an error entry, never as a failed round.
QCoro::Task<Result<QList<RemoteRow>>> callFetch(std::shared_ptr<Remote> remote, QString table, QStringList ids)
{
    std::exception_ptr error;
    try {
        Result<QList<RemoteRow>> rows = co_await remote->fetch(table, ids);
        co_return rows;
    } catch (...) {
        error = std::current_exception();
    }
    co_return Failure{describe(error)};
}

QCoro::Task<Result<QList<RemoteRow>>> callAll(std::shared_ptr<Remote> remote, QString table)
{
    std::exception_ptr error;
    try {
        Result<QList<RemoteRow>> rows = co_await remote->all(table);
        co_return rows;
    } catch (...) {
        error = std::current_exception();
    }
    co_return Failure{describe(error)};
}

QCoro::Task<Result<std::optional<RemoteRow>>> callWrite(std::shared_ptr<Remote> remote, QString table, RemoteRow row,
                                                        std::optional<qint64> expectedVersion)
{
    std::exception_ptr error;
    try {
        if (expectedVersion) {
            Result<std::optional<RemoteRow>> stored = co_await remote->update(table, row, *expectedVersion);
            co_return stored;
        }
        Result<std::optional<RemoteRow>> stored = co_await remote->insert(table, row);
        co_return stored;
    } catch (...) {
        error = std::current_exception();
    }
    co_return Failure{describe(error)};
}

void receiveLatest(State &s, const Clocks &clocks)
{
    if (clocks.isEmpty())
        return;
    const QString *latest = nullptr;
    for (const FieldClock &clock : clocks) {
        if (!latest || clock.c > *latest)
            latest = &clock.c;
    }
    s.clock.receive(*latest);
}

// The local side of a merge with the server's copy. A field without a pending
// write holds what the server had at some earlier version, so where the server
// has the field now, its copy stands in for the local one. Merging the stale
// copy instead could let it beat the server's newer value (completion-wins is
// not transitive) without ever being sent: the device would show a value the
// server no longer holds, for good.
RowInput localSide(const LocalRow &local, const RemoteRow &server)
{
    RowInput side{local.data, local.clocks};
    QStringList settled;
    for (auto it = local.clocks.cbegin(); it != local.clocks.cend(); ++it) {
        if (!it->p)
            settled << it.key();
    }
    for (auto it = local.data.cbegin(); it != local.data.cend(); ++it) {
        if (!local.clocks.contains(it.key()))
            settled << it.key();
    }
    for (const QString &field : std::as_const(settled)) {
        const auto value = server.data.constFind(field);
        const auto clock = server.clocks.constFind(field);
        const bool serverHasValue = value != server.data.constEnd();
        const bool serverHasClock = clock != server.clocks.constEnd();
        if (!serverHasValue && !serverHasClock)
            continue;
        if (serverHasValue)
            side.data.insert(field, *value);
        else
            side.data.remove(field);
        if (serverHasClock)
            side.clocks.insert(field, *clock);
        else
            side.clocks.remove(field);
    }
    return side;
}

// Copies into `into` the entries of `local` whose field the server has neither
// a value nor a clock for. All maps are sorted: one walk, no lookups.
// Returns false, leaving `into` half done, on a clock with a pending flag.
template <typename Map>
bool keepLocalOnly(const Map &local, const RemoteRow &server, Map &into)
{
    auto d = server.data.keyBegin();
    auto c = server.clocks.keyBegin();
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        if constexpr (std::is_same_v<Map, Clocks>) {
            if (it->p)
                return false;
        }
        const QString &field = it.key();
        while (d != server.data.keyEnd() && *d < field)
            ++d;
        while (c != server.clocks.keyEnd() && *c < field)
            ++c;
        const bool inData = d != server.data.keyEnd() && *d == field;
        const bool inClocks = c != server.clocks.keyEnd() && *c == field;
        if (!inData && !inClocks)
            into.insert(field, *it);
    }
    return true;
}


// The local row merged with the server's copy; unacknowledged local writes
// that win stay pending and keep the row dirty.
LocalRow mergePending(const LocalRow &local, const RemoteRow &server, const Strategies &strategies)
{
    if (!local.dirty) {
        // Nothing of ours is waiting: the merge comes down to the server's copy,
        // plus any field that only this copy has. Done directly, it is the common
        // case of a pull and much cheaper than field-by-field merging.
        LocalRow row(local.id, local.userId, server.data, stripLocalFlags(server.clocks), server.rowVersion, false,
                     local.localRev);
        if (keepLocalOnly(local.clocks, server, row.clocks)) {
            keepLocalOnly(local.data, server, row.data);
            return row;
        }
        // A pending flag on a clean row (a hand-edited file): merge in full so it is not lost.
    }

    const Merged merged = mergeRows(localSide(local, server), RowInput{server.data, server.clocks}, strategies);
    LocalRow row(local.id, local.userId, merged.data, stripLocalFlags(merged.clocks), server.rowVersion, false,
                 local.localRev);
    for (auto it = row.clocks.begin(); it != row.clocks.end(); ++it) {
        if (merged.winners.value(it.key()) != Side::a)
            continue;
        const auto before = local.clocks.constFind(it.key());
        if (before != local.clocks.constEnd() && before->p) {
            it->p = 1;
            row.dirty = true;
        }
    }
    return row;
}

// The server holds `stored` after `sent` was pushed. `ownWrites` are the clocks
// sent for the fields whose value was the sent row's own (restamped or not).
void acknowledge(State &s, const SyncTable &table, const LocalRow &sent, const Clocks &ownWrites,
                 const RemoteRow &stored)
{
    LocalRow *current = s.find(table.name(), sent.id);
    if (!current)
        return;
    if (current->localRev == sent.localRev) {
        current->data = stored.data;
        current->clocks = stripLocalFlags(stored.clocks);
        current->rowVersion = stored.rowVersion;
        current->dirty = false;
        return;
    }
    // Edited while the write was on its way: a field written again is now
    // based on the value the server took from us, so it wins over it and is
    // sent next. The base is the stamp that travelled, which is a new one where
    // the merge restamped our value: rebasing on the old stamp would let the
    // newer write lose to the very value it replaced.
    LocalRow edited = *current;
    for (auto it = edited.clocks.begin(); it != edited.clocks.end(); ++it) {
        if (!it->p)
            continue;
        const auto was = ownWrites.constFind(it.key());
        const auto before = sent.clocks.constFind(it.key());
        const auto now = stored.clocks.constFind(it.key());
        if (was != ownWrites.constEnd() && before != sent.clocks.constEnd() && before->c != it->c &&
            now != stored.clocks.constEnd() && now->c == was->c)
            it->b = was->c;
    }
    *current = mergePending(edited, stored, table.strategies());
}

struct PushOutcome {
    int pushed = 0;
    int conflicts = 0;
    QStringList errors;
};

QStringList candidates(State &s, const QString &table, const QSet<QString> &failed)
{
    QStringList ids;
    const auto t = s.rows.constFind(table);
    if (t == s.rows.constEnd())
        return ids;
    for (const LocalRow &row : *t) { // a map keyed by id: ascending
        if (row.dirty && row.userId == s.userId && !failed.contains(row.id))
            ids.append(row.id);
    }
    return ids;
}

QCoro::Task<PushOutcome> pushTable(std::shared_ptr<State> s, SyncTable table)
{
    PushOutcome out;
    QSet<QString> failed;
    for (int pass = 0; pass < maxPasses; ++pass) {
        const QStringList ids = candidates(*s, table.name(), failed);
        if (ids.isEmpty())
            break;
        Result<QList<RemoteRow>> fetched = co_await callFetch(s->remote, table.name(), ids);
        if (!fetched) {
            out.errors.append(table.name() + QStringLiteral(": ") + fetched.error().text);
            co_return out;
        }
        QHash<QString, RemoteRow> server;
        server.reserve(fetched->size());
        for (const RemoteRow &row : std::as_const(*fetched))
            server.insert(row.id, row);

        for (const QString &id : ids) {
            const LocalRow *now = s->find(table.name(), id);
            if (!now)
                continue;
            const LocalRow sent = *now;
            RemoteRow body;
            Clocks ownWrites;
            std::optional<qint64> expected;
            const auto found = server.constFind(id);
            if (found != server.constEnd()) {
                const RemoteRow &copy = *found;
                receiveLatest(*s, copy.clocks);
                State *state = s.get();
                const Merged merged = mergeRows(localSide(sent, copy), RowInput{copy.data, copy.clocks},
                                                table.strategies(), [state] { return state->clock.tick(); });
                Clocks clocks = stripLocalFlags(merged.clocks);
                for (auto it = merged.winners.cbegin(); it != merged.winners.cend(); ++it) {
                    if (it.value() == Side::a && clocks.contains(it.key()))
                        ownWrites.insert(it.key(), clocks.value(it.key()));
                }
                if (merged.data == copy.data && clocks == stripLocalFlags(copy.clocks)) {
                    acknowledge(*s, table, sent, ownWrites, copy);
                    ++out.pushed;
                    continue;
                }
                body = RemoteRow(id, s->userId, merged.data, std::move(clocks), copy.rowVersion);
                expected = copy.rowVersion;
            } else {
                body = RemoteRow(id, s->userId, sent.data, stripLocalFlags(sent.clocks), 0);
                ownWrites = body.clocks;
            }
            Result<std::optional<RemoteRow>> stored = co_await callWrite(s->remote, table.name(), body, expected);
            if (!stored) {
                out.errors.append(table.name() + u'/' + id + QStringLiteral(": ") + stored.error().text);
                failed.insert(id);
            } else if (!stored->has_value()) {
                ++out.conflicts; // refused: the next pass fetches the newer copy
            } else {
                acknowledge(*s, table, sent, ownWrites, **stored);
                ++out.pushed;
            }
        }
    }
    co_return out;
}

// Returns the failure's text, or an empty optional when the pull went through.
QCoro::Task<std::optional<QString>> pullTable(std::shared_ptr<State> s, SyncTable table)
{
    Result<QList<RemoteRow>> all = co_await callAll(s->remote, table.name());
    if (!all)
        co_return all.error().text;
    // No suspension from here on: no edit lands between a merge and its store.
    TableRows *rows = nullptr;
    for (const RemoteRow &server : std::as_const(*all)) {
        receiveLatest(*s, server.clocks);
        if (!rows)
            rows = &s->rows[table.name()];
        const auto it = rows->find(server.id);
        if (it != rows->end()) {
            if (it->dirty || it->rowVersion.value_or(-1) < server.rowVersion)
                *it = mergePending(*it, server, table.strategies());
        } else {
            rows->insert(server.id, LocalRow(server.id, server.userId, server.data, stripLocalFlags(server.clocks),
                                             server.rowVersion, false, 0));
        }
    }
    co_return std::nullopt;
}

QCoro::Task<SyncReport> runRound(std::shared_ptr<State> s)
{
    SyncReport report;
    const QList<SyncTable> tables = s->tables;
    for (const SyncTable &table : tables) {
        PushOutcome pushed = co_await pushTable(s, table);
        report.pushed += pushed.pushed;
        report.conflicts += pushed.conflicts;
        report.errors += pushed.errors;
        std::optional<QString> pullError = co_await pullTable(s, table);
        if (pullError) {
            report.errors.append(table.name() + QStringLiteral(": ") + *pullError);
            report.pullFailed = true;
        }
    }
    co_return report;
}

// Runs rounds for as long as calls keep asking for another, then hands the
// last report to everyone who joined. Nobody needs to await this task.
QCoro::Task<> runRounds(std::shared_ptr<State> s, std::shared_ptr<Run> run)
{
    SyncReport report = co_await runRound(s);
    while (s->again) {
        s->again = false;
        SyncReport next = co_await runRound(s);
        report = std::move(next);
    }
    // Checking `again` and clearing `running` happen with no suspension between.
    s->running.reset();
    run->report = std::move(report);
    run->finished = true;
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(run->waiters);
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

QCoro::Task<SyncReport> joinOrStart(std::shared_ptr<State> s)
{
    std::shared_ptr<Run> run = s->running;
    if (run) {
        s->again = true;
    } else {
        run = std::make_shared<Run>();
        s->running = run;
        runRounds(s, run); // detached: it finishes even if every caller goes away
    }
    RunAwaiter wait{run.get()};
    SyncReport report = co_await wait;
    co_return report;
}

} // namespace

SyncEngine::SyncEngine(std::shared_ptr<Remote> remote, QString userId, HybridClock clock, QList<SyncTable> tables,
                       RowStore rows)
    : m_state(std::make_shared<State>(std::move(remote), std::move(userId), std::move(clock), std::move(tables),
                                      std::move(rows)))
{
}

SyncEngine::~SyncEngine() = default;

const QString &SyncEngine::userId() const
{
    return m_state->userId;
}

const QList<SyncTable> &SyncEngine::tables() const
{
    return m_state->tables;
}

const HybridClock &SyncEngine::clock() const
{
    return m_state->clock;
}

std::optional<LocalRow> SyncEngine::row(const QString &table, const QString &id) const
{
    const LocalRow *row = m_state->find(table, id);
    if (!row)
        return std::nullopt;
    return *row;
}

QList<LocalRow> SyncEngine::rows(const QString &table) const
{
    return m_state->rows.value(table).values();
}

SyncEngine::Unsent SyncEngine::unsent() const
{
    Unsent unsent;
    for (auto table = m_state->rows.cbegin(); table != m_state->rows.cend(); ++table) {
        TableRows dirty;
        for (const LocalRow &row : *table) {
            if (row.dirty)
                dirty.insert(row.id, row);
        }
        if (!dirty.isEmpty())
            unsent.rows.insert(table.key(), std::move(dirty));
    }
    unsent.clock = m_state->clock.last();
    return unsent;
}

Result<LocalRow, SyncEngine::EditError> SyncEngine::edit(const QString &table, const QString &id, const Data &patch)
{
    State &s = *m_state;
    const SyncTable *synced = nullptr;
    for (const SyncTable &t : std::as_const(s.tables)) {
        if (t.name() == table) {
            synced = &t;
            break;
        }
    }
    if (!synced)
        return EditError{EditError::Kind::table, table};
    for (auto it = patch.cbegin(); it != patch.cend(); ++it) {
        if (!synced->accepts(it.key()))
            return EditError{EditError::Kind::field, it.key()};
    }

    TableRows &rows = s.rows[table];
    auto it = rows.find(id);
    if (it == rows.end())
        it = rows.insert(id, LocalRow(id, s.userId, {}, {}, std::nullopt, false, 0));
    LocalRow &row = *it;
    // The patch is a map: fields are stamped in ascending name order.
    for (auto field = patch.cbegin(); field != patch.cend(); ++field) {
        std::optional<QString> base;
        const auto old = row.clocks.constFind(field.key());
        if (old != row.clocks.constEnd())
            base = old->p ? old->b : std::optional<QString>(old->c);
        row.clocks.insert(field.key(), FieldClock(s.clock.tick(), std::move(base), 1));
        row.data.insert(field.key(), field.value());
    }
    row.dirty = true;
    row.localRev += 1;
    return row;
}

Result<LocalRow, SyncEngine::EditError> SyncEngine::edit(const QString &table, const QString &id,
                                                         const Transform &transform)
{
    const LocalRow *current = m_state->find(table, id);
    const Data patch = transform(current ? current->data : Data());
    return edit(table, id, patch);
}

Result<LocalRow, SyncEngine::EditError> SyncEngine::edit(const Change &change)
{
    return edit(change.table, change.id, change.patch);
}

QCoro::Task<SyncReport> SyncEngine::sync()
{
    return joinOrStart(m_state);
}

bool SyncEngine::isSyncing() const
{
    return bool(m_state->running);
}

} // namespace Sync
