#pragma once

#include "account/Edits.h"
#include "account/Rows.h"

#include "sync/Value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace Account {

// The editable form of a task: the six fields a user sets when adding or editing one.
struct TaskDraft {
    QString title;
    QString category = QStringLiteral("personal");
    std::optional<QString> date;
    std::optional<QString> start;
    std::optional<qint64> minutes;
    std::optional<QUuid> project;

    // A new draft for the day, or for no day.
    explicit TaskDraft(std::optional<QString> date = std::nullopt) : date(std::move(date)) {}
    // The stored task as a draft; a task without category counts as "personal".
    explicit TaskDraft(const TaskRow &row);

    friend bool operator==(const TaskDraft &, const TaskDraft &) = default;

    // The categories offered to the user, in order.
    static const QStringList &categories();

    // The first thing wrong with the draft as a sentence for the user; nothing when it can be saved.
    std::optional<QString> problem() const;
    // The six fields as columns: title trimmed, absent fields as null.
    Sync::Data patch() const;
};

// A new time-ordered row id (UUID version 7) for the moment, from the secure random source.
QString newId(const QDateTime &moment);

// The whole new task row. Callers check problem() first.
Change newTask(const TaskDraft &draft, const QDateTime &moment);

// Only the fields the draft changes on the stored task; nothing when it changes none.
std::optional<Change> edit(const TaskRow &row, const TaskDraft &draft);

// Moves a clock text by minutes, held within 00:00 to 23:45 (never wrapping past midnight).
// Nothing when the text holds no time or the sum leaves the 64-bit range.
std::optional<QString> shift(const QString &time, qint64 minutes);

} // namespace Account
