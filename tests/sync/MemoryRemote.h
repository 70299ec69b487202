#pragma once

#include "sync/Remote.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <coroutine>
#include <memory>

namespace SyncTest {

// An in-memory versioned server for the sync engine: rows per table with a
// row version, conditional updates, duplicate inserts refused, and knobs to
// fail calls, hold calls until released, and change rows "from another device".
class MemoryRemote final : public Sync::Remote {
public:
    enum class Op { fetch, insert, update, all };
    static constexpr int opCount = 4;

    struct Call {
        Op op;
        QString table;
        QStringList ids; // fetch: the ids asked for; insert/update: the row's id
        qint64 expectedVersion = -1;
    };

    MemoryRemote();
    ~MemoryRemote() override;

    QCoro::Task<Sync::Result<QList<Sync::RemoteRow>>> fetch(QString table, QStringList ids) override;
    QCoro::Task<Sync::Result<std::optional<Sync::RemoteRow>>> insert(QString table, Sync::RemoteRow row) override;
    QCoro::Task<Sync::Result<std::optional<Sync::RemoteRow>>> update(QString table, Sync::RemoteRow row,
                                                                     qint64 expectedVersion) override;
    QCoro::Task<Sync::Result<QList<Sync::RemoteRow>>> all(QString table) override;

    // --- server state
    QMap<QString, QMap<QString, Sync::RemoteRow>> tables;
    std::optional<Sync::RemoteRow> row(const QString &table, const QString &id) const;
    // Stores a row as another writer would, with the next version of that id.
    void put(const QString &table, Sync::RemoteRow row);
    // Another device writes fields: each gets a clock {c: stamp, b: the server's current c};
    // the row's version goes up. Creates the row (owned by userId) when missing.
    void writeFromOtherDevice(const QString &table, const QString &id, const QString &userId, const Sync::Data &patch,
                              const QString &stamp);

    // --- failure knobs
    // The next n calls of op fail with text. With applied, a write takes effect before failing
    // (the reply was lost).
    void failNext(Op op, int n, const QString &text = QStringLiteral("The server is unreachable."),
                  bool applied = false);

    // The next n inserts or updates are refused (absent result, nothing written).
    void refuseNext(Op op, int n) { m_refuse[int(op)] = n; }

    // --- holding calls
    // The next n calls of op (or every call, with holdAll) wait until released.
    void holdNext(Op op, int n = 1);
    void setHoldAll(bool hold) { m_holdAll = hold; }
    int heldCount() const { return int(m_held.size()); }
    Call heldCall(int index) const;
    // Resumes a held call: the call reaches the server now. The engine runs on
    // inside this call until it suspends again.
    void release(int index = 0);
    void releaseAll();

    // --- what was asked
    QList<Call> calls;
    int count(Op op) const;

private:
    struct Gate {
        Call call;
        std::coroutine_handle<> handle;
        bool open = false;
    };
    // Holds a plain pointer: the caller keeps the gate alive, and g++ 12 mishandles
    // awaiters that own resources.
    struct GateAwaiter {
        Gate *gate;
        bool await_ready() const noexcept { return gate->open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->handle = handle; }
        void await_resume() const noexcept {}
    };
    struct Fault {
        int remaining = 0;
        QString text;
        bool applied = false;
    };

    // Records the call and says whether it must wait first.
    std::shared_ptr<Gate> admit(const Call &call);
    std::optional<Fault> takeFault(Op op);
    bool takeRefusal(Op op);
    std::optional<Sync::RemoteRow> applyInsert(const QString &table, const Sync::RemoteRow &row);
    std::optional<Sync::RemoteRow> applyUpdate(const QString &table, const Sync::RemoteRow &row,
                                               qint64 expectedVersion);

    Fault m_faults[opCount];
    int m_holdNext[opCount] = {};
    int m_refuse[opCount] = {};
    bool m_holdAll = false;
    QList<std::shared_ptr<Gate>> m_held;
};

} // namespace SyncTest
