#pragma once

#include "sync/Rows.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace Account {

// The repeat rule of a task. Compared field by field.
struct Recurrence {
    QString freq;
    std::optional<qint64> interval;
    std::optional<QList<qint64>> byWeekday;
    std::optional<QString> until;
    std::optional<qint64> count;

    friend bool operator==(const Recurrence &, const Recurrence &) = default;

    // Strict decoding from the server's JSON: see the rules in Rows.cpp.
    // On failure returns nothing and, when asked, says why in *error.
    static std::optional<Recurrence> fromJson(const QJsonValue &json, QString *error = nullptr);
};

// One row of `tasks`. Columns the program never reads (priority, sort_order, completed_at, ...)
// are not kept.
struct TaskRow {
    QUuid id;
    QString title;
    std::optional<QString> status;
    std::optional<QString> category;
    std::optional<QString> date;
    std::optional<QString> start_time;
    std::optional<QString> due_date;
    std::optional<QString> due_time;
    std::optional<qint64> duration_min;
    std::optional<Recurrence> recurrence;
    std::optional<QUuid> project_id;
    std::optional<QUuid> parent_id;

    static std::optional<TaskRow> fromJson(const QJsonValue &json, QString *error = nullptr);
};

// One row of `habits`. A missing kind means "check".
struct HabitRow {
    QUuid id;
    QString name;
    std::optional<QString> kind;
    std::optional<QString> unit;
    std::optional<QString> start_date;
    std::optional<QString> reminder_time;
    std::optional<QString> icon;
    std::optional<qint64> daily_target;
    std::optional<qint64> total_target;
    std::optional<QList<qint64>> days;
    std::optional<bool> archived;
    std::optional<double> sort_order;

    HabitRow() = default;
    HabitRow(QUuid id, QString name, std::optional<QString> kind, std::optional<QList<qint64>> days,
             std::optional<QString> start_date, std::optional<qint64> daily_target);

    static std::optional<HabitRow> fromJson(const QJsonValue &json, QString *error = nullptr);
};

// One row of `projects`.
struct ProjectRow {
    QUuid id;
    QString name;
    std::optional<QString> objective;
    std::optional<QString> status;
    std::optional<QString> deadline;
    std::optional<QString> next_action;
    std::optional<QString> blockers;
    std::optional<bool> archived;
    std::optional<double> sort_order;

    static std::optional<ProjectRow> fromJson(const QJsonValue &json, QString *error = nullptr);
};

// One row of `project_items`.
struct ProjectItemRow {
    QUuid id;
    std::optional<QUuid> project_id;
    std::optional<QString> kind;
    std::optional<QString> status;
    std::optional<QString> due_date;
    QString title;
    std::optional<double> sort_order;

    static std::optional<ProjectItemRow> fromJson(const QJsonValue &json, QString *error = nullptr);
};

// Lower-case 8-4-4-4-12 text, the form every row id and patch uses.
QString uuidText(const QUuid &id);
// Strict UUID reading: exactly 8-4-4-4-12 hexadecimal digits, either case, nothing around them.
std::optional<QUuid> parseUuid(const QString &text);

} // namespace Account

namespace Account {

// Everything the signed-in user's views show. A plain value.
struct AccountData {
    QList<TaskRow> tasks;
    // Occurrence key ("<task id>_<day>") to that day's status.
    QHash<QString, QString> occurrences;
    QList<HabitRow> habits;
    // Log key ("<habit id>_<day>") to the amount logged that day.
    QHash<QString, double> habitValues;
    QList<ProjectRow> projects;
    QList<ProjectItemRow> items;
    std::optional<QString> sleep;
    std::optional<QString> wake;

    // Fills tasks, occurrences and habitValues from the sync engine's local rows of tasks,
    // task_occurrences and habit_logs; the rest stays. Deleted rows, and task rows that do not
    // decode as a task, are left out. Defined with the edits (Edits.cpp).
    void take(const QList<Sync::LocalRow> &tasks, const QList<Sync::LocalRow> &occurrences,
              const QList<Sync::LocalRow> &logs);
};

} // namespace Account
