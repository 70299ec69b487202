/*
 * Turns ticks and habit amounts into Change values and rebuilds the in-memory tasks, occurrence
 * statuses and habit values from local rows. tick and log only build a Change; storing or sending
 * it is left to the caller. log names its row with logKey, and take files each value under its row
 * id, so the week report finds an amount again by the same key.
 */
#include "account/Edits.h"

#include "account/Day.h"
#include "account/Text.h"

#include "sync/Catalogue.h"

#include <QTimeZone>

#include <cmath>

namespace Account {

namespace {

// A row without deleted_at counts as live, just like one holding null; any other value there hides
// it.
bool isLive(const Sync::LocalRow &row)
{
    const auto deleted = row.data.constFind(Sync::SyncTable::deletedAt);
    return deleted == row.data.cend() || deleted->isNull();
}

} // namespace

QString isoText(const QDateTime &moment)
{
    // The Z in the pattern is literal text, so the conversion must come first: 22:38 at +02:00
    // would otherwise be written as 22:38Z instead of 20:38Z.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

Change tick(const TaskRow &task, const QString &day, bool done, const QDateTime &moment)
{
    const QString id = uuidText(task.id);
    // Undoing writes an explicit null, so an earlier completion time does not linger beside
    // "not_started".
    Sync::Data patch{
        {QStringLiteral("status"), Sync::Value(done ? QStringLiteral("completed") : QStringLiteral("not_started"))},
        {QStringLiteral("completed_at"), done ? Sync::Value(isoText(moment)) : Sync::Value::null()},
    };
    if (!task.recurrence)
        return Change{QStringLiteral("tasks"), id, patch};
    patch.insert(QStringLiteral("task_id"), Sync::Value(id));
    patch.insert(QStringLiteral("occurrence_date"), Sync::Value(day));
    return Change{QStringLiteral("task_occurrences"), occurrenceKey(task, day), patch};
}

Change log(const HabitRow &habit, const QString &day, double value)
{
    // Written as is, an infinity would have no JSON form and block the unsent file.
    const double amount = std::isfinite(value) && value >= 0 ? value : 0.0;
    return Change{QStringLiteral("habit_logs"), logKey(habit, day),
                  Sync::Data{
                      {QStringLiteral("habit_id"), Sync::Value(uuidText(habit.id))},
                      {QStringLiteral("date"), Sync::Value(day)},
                      {QStringLiteral("value"), Sync::Value(amount)},
                      {Sync::SyncTable::deletedAt, Sync::Value::null()},
                  }};
}

std::optional<double> step(const HabitRow &habit)
{
    const QString kind = habit.kind.value_or(QStringLiteral("check"));
    if (kind == QLatin1String("check"))
        return 1.0;
    if (kind == QLatin1String("count")) {
        // Blanks around the unit and its case don't matter: " ML " steps by 250, while a count
        // without a unit steps by 1.
        if (habit.unit && trimBlanks(*habit.unit).toLower() == QLatin1String("ml"))
            return 250.0;
        return 1.0;
    }
    return std::nullopt;
}

// Replaces the three collections rather than merging into them, so a row that is gone or deleted
// disappears. Habits, projects and items are not touched.
void AccountData::take(const QList<Sync::LocalRow> &tasks, const QList<Sync::LocalRow> &occurrences,
                       const QList<Sync::LocalRow> &logs)
{
    QList<TaskRow> taken;
    for (const Sync::LocalRow &row : tasks) {
        if (!isLive(row))
            continue;
        Sync::Data fields = row.data;
        // The row id is held beside the fields, so it is added for the decoder to find.
        fields.insert(QStringLiteral("id"), Sync::Value(row.id));
        // Through the JSON form, so a synced task decodes exactly as a server reply would.
        const Sync::Result<QJsonObject> json = Sync::dataToJson(fields);
        // One row that cannot be converted or decoded is left out alone; the rest still load.
        if (!json)
            continue;
        if (std::optional<TaskRow> task = TaskRow::fromJson(*json))
            taken.append(std::move(*task));
    }

    QHash<QString, QString> statuses;
    for (const Sync::LocalRow &row : occurrences) {
        const auto status = row.data.constFind(QStringLiteral("status"));
        if (isLive(row) && status != row.data.cend() && status->isString())
            statuses.insert(row.id, status->toString());
    }

    QHash<QString, double> values;
    for (const Sync::LocalRow &row : logs) {
        const auto value = row.data.constFind(QStringLiteral("value"));
        if (isLive(row) && value != row.data.cend() && value->isNumber())
            values.insert(row.id, value->toNumber());
    }

    // The parameters hide the members of the same name, hence this->.
    this->tasks = std::move(taken);
    this->occurrences = std::move(statuses);
    habitValues = std::move(values);
}

} // namespace Account
