#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Sync {

// How concurrent writes of one field are decided.
enum class Strategy {
    lww,            // "lww": the later stamp wins
    completionWins, // "completion-wins": a completed/dismissed/done value wins, else the later stamp
};

std::optional<Strategy> strategyFromRaw(const QString &raw);
QString rawText(Strategy strategy);

// Field name to strategy; a field without an entry uses lww.
using Strategies = QMap<QString, Strategy>;

// One synced table: its name, the fields a local edit may write (besides
// "deleted_at", which every table accepts) and the non-default strategies.
class SyncTable {
public:
    SyncTable(QString name, QStringList fields, Strategies strategies);

    const QString &name() const { return m_name; }
    const QStringList &fields() const { return m_fields; }
    const Strategies &strategies() const { return m_strategies; }

    // Whether a local edit may write this field ("deleted_at" included).
    bool accepts(const QString &field) const;
    Strategy strategy(const QString &field) const;

    bool operator==(const SyncTable &) const = default;

    // tasks, task_occurrences, habit_logs, in round order. Made once, shared read-only.
    static const QList<SyncTable> &all();
    // The catalogue entry of that name, or null.
    static const SyncTable *find(const QString &name);

    static inline const QString deletedAt = QStringLiteral("deleted_at");

private:
    QString m_name;
    QStringList m_fields;
    Strategies m_strategies;
};

} // namespace Sync
