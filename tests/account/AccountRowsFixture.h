/*
 * Builds task and habit rows whose ids come from a small number, so a test can name a row again by
 * that number alone.
 */
#pragma once

// Small builders for account rows in tests.

#include "account/Rows.h"

#include <QUuid>

namespace AccountFixture {

// uuid(7) gives 00000000-0000-4000-8000-000000000007: n is written in decimal, zero-padded to
// twelve places.
inline QUuid uuid(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

inline Account::TaskRow task(int n, const QString &title, std::optional<QString> date,
                             std::optional<QString> start = std::nullopt)
{
    Account::TaskRow row;
    row.id = uuid(n);
    row.title = title;
    row.date = std::move(date);
    row.start_time = std::move(start);
    return row;
}

// A habit and a task built from the same n share one id.
inline Account::HabitRow habit(int n, std::optional<QString> kind = std::nullopt,
                               std::optional<QList<qint64>> days = std::nullopt,
                               std::optional<QString> start = std::nullopt,
                               std::optional<qint64> target = std::nullopt)
{
    return Account::HabitRow(uuid(n), QStringLiteral("Habit %1").arg(n), std::move(kind), std::move(days),
                             std::move(start), target);
}

} // namespace AccountFixture
