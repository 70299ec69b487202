/*
 * Answers fetches and writes from maps in memory while the test decides when and how each call
 * ends. The four coroutines take the same path: admit() logs the call and may return a gate to
 * wait at, then a queued fault is used up, then, for writes, a queued refusal, and only after that
 * are rows read or written. Since all this follows the wait, a held call meets the faults and rows
 * present at its release. put() and writeFromOtherDevice() skip this path and change rows
 * directly.
 */
#include "MemoryRemote.h"

using Sync::Failure;
using Sync::RemoteRow;
using Sync::Result;

namespace SyncTest {

MemoryRemote::MemoryRemote() = default;

// Held calls must be released before the remote goes: their coroutines point into it.
MemoryRemote::~MemoryRemote()
{
    Q_ASSERT(m_held.isEmpty());
}

// Logs the call before anything can stop it, so count() includes held, failed and refused calls. A
// null result means go on without waiting.
std::shared_ptr<MemoryRemote::Gate> MemoryRemote::admit(const Call &call)
{
    calls.append(call);
    const int op = int(call.op);
    bool hold = m_holdAll;
    // The counter goes down even when m_holdAll would hold the call anyway.
    if (m_holdNext[op] > 0) {
        --m_holdNext[op];
        hold = true;
    }
    if (!hold)
        return nullptr;
    auto gate = std::make_shared<Gate>();
    gate->call = call;
    m_held.append(gate);
    return gate;
}

// Uses up one queued fault. After failNext(op, 2) two calls get a copy and the third gets nothing.
std::optional<MemoryRemote::Fault> MemoryRemote::takeFault(Op op)
{
    Fault &fault = m_faults[int(op)];
    if (fault.remaining <= 0)
        return std::nullopt;
    --fault.remaining;
    return fault;
}

bool MemoryRemote::takeRefusal(Op op)
{
    int &remaining = m_refuse[int(op)];
    if (remaining <= 0)
        return false;
    --remaining;
    return true;
}

QCoro::Task<Result<QList<RemoteRow>>> MemoryRemote::fetch(QString table, QStringList ids)
{
    // This shared pointer lives in the coroutine frame and keeps the gate alive for the awaiter's
    // plain pointer after release() has taken it off the list.
    std::shared_ptr<Gate> gate = admit(Call{Op::fetch, table, ids});
    if (gate) {
        GateAwaiter wait{gate.get()};
        co_await wait;
    }
    if (std::optional<Fault> fault = takeFault(Op::fetch))
        co_return Failure{fault->text};
    QList<RemoteRow> rows;
    // value() gives an empty map for an unknown table without creating it. Rows come back in the
    // order of ids, and missing ids are left out.
    const QMap<QString, RemoteRow> stored = tables.value(table);
    for (const QString &id : std::as_const(ids)) {
        const auto it = stored.constFind(id);
        if (it != stored.constEnd())
            rows.append(*it);
    }
    co_return rows;
}

QCoro::Task<Result<std::optional<RemoteRow>>> MemoryRemote::insert(QString table, RemoteRow row)
{
    std::shared_ptr<Gate> gate = admit(Call{Op::insert, table, {row.id}});
    if (gate) {
        GateAwaiter wait{gate.get()};
        co_await wait;
    }
    if (std::optional<Fault> fault = takeFault(Op::insert)) {
        // The row is stored although the caller sees a failure, so repeating the insert is then
        // refused because the id exists.
        if (fault->applied)
            applyInsert(table, row);
        co_return Failure{fault->text};
    }
    // A refusal is a successful result with no row in it, unlike a Failure.
    if (takeRefusal(Op::insert))
        co_return std::optional<RemoteRow>();
    std::optional<RemoteRow> stored = applyInsert(table, row);
    co_return stored;
}

QCoro::Task<Result<std::optional<RemoteRow>>> MemoryRemote::update(QString table, RemoteRow row,
                                                                   qint64 expectedVersion)
{
    std::shared_ptr<Gate> gate = admit(Call{Op::update, table, {row.id}, expectedVersion});
    if (gate) {
        GateAwaiter wait{gate.get()};
        co_await wait;
    }
    if (std::optional<Fault> fault = takeFault(Op::update)) {
        if (fault->applied)
            applyUpdate(table, row, expectedVersion);
        co_return Failure{fault->text};
    }
    if (takeRefusal(Op::update))
        co_return std::optional<RemoteRow>();
    std::optional<RemoteRow> stored = applyUpdate(table, row, expectedVersion);
    co_return stored;
}

QCoro::Task<Result<QList<RemoteRow>>> MemoryRemote::all(QString table)
{
    std::shared_ptr<Gate> gate = admit(Call{Op::all, table, {}});
    if (gate) {
        GateAwaiter wait{gate.get()};
        co_await wait;
    }
    if (std::optional<Fault> fault = takeFault(Op::all))
        co_return Failure{fault->text};
    QList<RemoteRow> rows = tables.value(table).values();
    co_return rows;
}

std::optional<RemoteRow> MemoryRemote::applyInsert(const QString &table, const RemoteRow &row)
{
    QMap<QString, RemoteRow> &stored = tables[table];
    if (stored.contains(row.id))
        return std::nullopt;
    RemoteRow written = row;
    written.rowVersion = 1;
    stored.insert(row.id, written);
    return written;
}

std::optional<RemoteRow> MemoryRemote::applyUpdate(const QString &table, const RemoteRow &row, qint64 expectedVersion)
{
    QMap<QString, RemoteRow> &stored = tables[table];
    const auto it = stored.find(row.id);
    // A missing row, another version and another owner all give the same empty result. With
    // version 3 stored, an update expecting 3 stores 4, and a second one expecting 3 is refused.
    if (it == stored.end() || it->rowVersion != expectedVersion || it->userId != row.userId)
        return std::nullopt;
    RemoteRow written = row;
    written.rowVersion = expectedVersion + 1;
    *it = written;
    return written;
}

std::optional<RemoteRow> MemoryRemote::row(const QString &table, const QString &id) const
{
    const auto t = tables.constFind(table);
    if (t == tables.constEnd())
        return std::nullopt;
    const auto r = t->constFind(id);
    if (r == t->constEnd())
        return std::nullopt;
    return *r;
}

void MemoryRemote::put(const QString &table, RemoteRow row)
{
    QMap<QString, RemoteRow> &stored = tables[table];
    const auto it = stored.constFind(row.id);
    // No version is checked here: the row replaces what is stored, and any version it carries is
    // overwritten. A stored 4 becomes 5, a new id gets 1.
    row.rowVersion = it == stored.constEnd() ? 1 : it->rowVersion + 1;
    stored.insert(row.id, row);
}

void MemoryRemote::writeFromOtherDevice(const QString &table, const QString &id, const QString &userId,
                                        const Sync::Data &patch, const QString &stamp)
{
    // userId matters only when the row is missing; an existing row keeps its owner.
    RemoteRow current = this->row(table, id).value_or(RemoteRow(id, userId, {}, {}, 0));
    for (auto it = patch.cbegin(); it != patch.cend(); ++it) {
        std::optional<QString> base;
        const auto old = current.clocks.constFind(it.key());
        if (old != current.clocks.constEnd())
            base = old->c;
        current.clocks.insert(it.key(), Sync::FieldClock(stamp, base));
        current.data.insert(it.key(), it.value());
    }
    put(table, current);
}

void MemoryRemote::failNext(Op op, int n, const QString &text, bool applied)
{
    // Replaces what is left of an earlier setting instead of adding to it; n of 0 clears it.
    m_faults[int(op)] = Fault{n, text, applied};
}

void MemoryRemote::holdNext(Op op, int n)
{
    m_holdNext[int(op)] = n;
}

MemoryRemote::Call MemoryRemote::heldCall(int index) const
{
    return m_held.at(index)->call;
}

void MemoryRemote::release(int index)
{
    // Taken off the list before resuming, because the resumed code may make new calls that are
    // held in turn. Later gates move down by one index.
    std::shared_ptr<Gate> gate = m_held.takeAt(index);
    gate->open = true;
    if (gate->handle)
        gate->handle.resume();
}

void MemoryRemote::releaseAll()
{
    // Checks the list again each time, so calls that become held during a release are released
    // too.
    while (!m_held.isEmpty())
        release(0);
}

int MemoryRemote::count(Op op) const
{
    int n = 0;
    for (const Call &call : calls) {
        if (call.op == op)
            n += 1;
    }
    return n;
}

} // namespace SyncTest
