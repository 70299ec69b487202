#pragma once

#include "sync/Catalogue.h"
#include "sync/Clock.h"
#include "sync/Remote.h"
#include "sync/Result.h"
#include "sync/Rows.h"
#include "sync/SyncReport.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Sync {

// The signed-in user's editable rows, keyed by table and id, with their
// reconciliation against the server.
//
// An actor confined to the main thread: row(), rows(), unsent() and edit()
// run to completion without suspending; sync() suspends only while it waits
// for the remote, and edits made meanwhile are folded in by the round.
// The engine may be destroyed while a round runs: the round finishes on its
// own state and its callers still get their report.
class SyncEngine {
public:
    // Why an edit was refused; nothing was changed.
    struct EditError {
        enum class Kind { table, field };
        Kind kind;
        QString name; // the table or the field

        bool operator==(const EditError &) const = default;
    };

    struct Unsent {
        RowStore rows; // dirty rows only; tables without any left out
        QString clock; // the clock's last stamp
    };

    using Transform = std::function<Data(const Data &current)>;

    SyncEngine(std::shared_ptr<Remote> remote, QString userId, HybridClock clock, QList<SyncTable> tables,
               RowStore rows = {});
    ~SyncEngine();
    SyncEngine(const SyncEngine &) = delete;
    SyncEngine &operator=(const SyncEngine &) = delete;

    const QString &userId() const;
    const QList<SyncTable> &tables() const;
    const HybridClock &clock() const;

    std::optional<LocalRow> row(const QString &table, const QString &id) const;
    // Every stored row of the table, sorted by id.
    QList<LocalRow> rows(const QString &table) const;
    Unsent unsent() const;

    // Writes the patch: every field stamped and pending, the row dirty, localRev + 1.
    Result<LocalRow, EditError> edit(const QString &table, const QString &id, const Data &patch);
    // The transform gets the row's current data (empty for a new row) and returns the patch.
    Result<LocalRow, EditError> edit(const QString &table, const QString &id, const Transform &transform);
    Result<LocalRow, EditError> edit(const Change &change);

    // Runs rounds until no further request came in meanwhile; returns the last round's report.
    // Calls made while a round runs fold into exactly one more round. Never fails.
    QCoro::Task<SyncReport> sync();

    // Whether a run of rounds is in progress.
    bool isSyncing() const;

    struct State; // shared with a running round

private:
    std::shared_ptr<State> m_state;
};

} // namespace Sync
