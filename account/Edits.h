#pragma once

#include "account/Rows.h"

#include "sync/Rows.h"
#include "sync/Value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace Account {

// A user's edit of a synced table: table, row id and the fields to write (null clears one).
using Change = Sync::Change;

// Marks a task done or not done on a day. A repeating task's day becomes its own
// task_occurrences row ("<task id>_<day>"); the task row itself is left alone.
Change tick(const TaskRow &task, const QString &day, bool done, const QDateTime &moment);

// Sets the habit's total for the day (not an increment) and makes the day's log live again.
// An amount that is negative, not a number or infinite is written as 0.
Change log(const HabitRow &habit, const QString &day, double value);

// How much one tap adds to the habit: 1, 250 for a count in "ml", nothing for timed or progress habits.
std::optional<double> step(const HabitRow &habit);

// The instant as UTC text with whole seconds, as in 2026-12-25T20:38:29Z.
QString isoText(const QDateTime &moment);

} // namespace Account
