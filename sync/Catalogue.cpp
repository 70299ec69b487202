#include "sync/Catalogue.h"

namespace Sync {

std::optional<Strategy> strategyFromRaw(const QString &raw)
{
    if (raw == QLatin1String("lww"))
        return Strategy::lww;
    if (raw == QLatin1String("completion-wins"))
        return Strategy::completionWins;
    return std::nullopt;
}

QString rawText(Strategy strategy)
{
    switch (strategy) {
    case Strategy::lww:
        return QStringLiteral("lww");
    case Strategy::completionWins:
        return QStringLiteral("completion-wins");
    }
    return QString();
}

SyncTable::SyncTable(QString name, QStringList fields, Strategies strategies)
    : m_name(std::move(name)), m_fields(std::move(fields)), m_strategies(std::move(strategies))
{
}

bool SyncTable::accepts(const QString &field) const
{
    return field == deletedAt || m_fields.contains(field);
}

Strategy SyncTable::strategy(const QString &field) const
{
    return m_strategies.value(field, Strategy::lww);
}

const QList<SyncTable> &SyncTable::all()
{
    static const QList<SyncTable> tables{
        SyncTable(QStringLiteral("tasks"),
                  {QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("category"),
                   QStringLiteral("priority"), QStringLiteral("status"), QStringLiteral("date"),
                   QStringLiteral("start_time"), QStringLiteral("duration_min"), QStringLiteral("due_date"),
                   QStringLiteral("due_time"), QStringLiteral("recurrence"), QStringLiteral("reminders"),
                   QStringLiteral("project_id"), QStringLiteral("parent_id"), QStringLiteral("notes"),
                   QStringLiteral("completed_at"), QStringLiteral("sort_order")},
                  {{QStringLiteral("status"), Strategy::completionWins}}),
        SyncTable(QStringLiteral("task_occurrences"),
                  {QStringLiteral("task_id"), QStringLiteral("occurrence_date"), QStringLiteral("status"),
                   QStringLiteral("completed_at")},
                  {{QStringLiteral("status"), Strategy::completionWins}}),
        SyncTable(QStringLiteral("habit_logs"),
                  {QStringLiteral("habit_id"), QStringLiteral("date"), QStringLiteral("value"),
                   QStringLiteral("note")},
                  {}),
    };
    return tables;
}

const SyncTable *SyncTable::find(const QString &name)
{
    for (const SyncTable &table : all()) {
        if (table.name() == name)
            return &table;
    }
    return nullptr;
}

} // namespace Sync
