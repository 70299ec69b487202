#pragma once

#include "account/Rows.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace Account {

// Operations on day texts ("2025-03-09"). Arithmetic is Gregorian in UTC, so a day text always
// names the same 24 hours; only today() looks at the user's time zone.
namespace Day {
    // UTC midnight of the day, or nothing unless the text is exactly the canonical form of a real date.
    std::optional<QDateTime> date(const QString &text);
    // The day text of the instant's UTC date.
    QString key(const QDateTime &instant);
    // The day text of the instant's date in the given zone (the user's own by default).
    QString today(const QDateTime &instant, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // 0 = Sunday ... 6 = Saturday; 0 for a text that is not a valid day.
    int weekday(const QString &text);
    // The day that many days later; the text unchanged when it is not a valid day.
    QString add(const QString &text, qint64 days);
    // Whole days from a to b (negative when b comes first). Both must be valid; otherwise 0.
    qint64 between(const QString &a, const QString &b);
} // namespace Day

// "<habit id>_<day>": the habit's log row id and the key of AccountData::habitValues.
QString logKey(const HabitRow &habit, const QString &day);
// "<task id>_<day>": a repeating task's row id in task_occurrences and key of AccountData::occurrences.
QString occurrenceKey(const TaskRow &task, const QString &day);

// Whether the repeat rule starting on `start` falls on `day`.
bool occurs(const Recurrence &rule, const QString &start, const QString &day);

// Whether the habit is due on the day.
bool isScheduled(const HabitRow &habit, const QString &day);
// Whether a day's logged value counts as done for the habit.
bool isDone(const HabitRow &habit, std::optional<double> value);

struct Streak {
    qint64 current = 0;
    bool missedLast = false;
    friend bool operator==(const Streak &, const Streak &) = default;
};
// The habit's streak counted back from today over at most 730 days.
Streak streak(const HabitRow &habit, const QHash<QString, double> &values, const QString &today);

// One task on one day with its status there.
struct DayTask {
    TaskRow task;
    QString status;

    QUuid id() const { return task.id; }
    bool done() const { return status == QLatin1String("completed"); }
};

// The day's tasks in the order the screens show them: by start time (untimed last), then title.
QList<DayTask> tasks(const QString &day, const AccountData &data);

} // namespace Account
