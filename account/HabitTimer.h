#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace Account {

// A running habit timer: which habit, the day it was started on and when.
struct HabitTimer {
    QUuid habit;
    QString date;
    QDateTime started;

    HabitTimer() = default;
    HabitTimer(QUuid habit, QString date, QDateTime started)
        : habit(habit), date(std::move(date)), started(std::move(started)) {}

    friend bool operator==(const HabitTimer &, const HabitTimer &) = default;

    // Whole minutes since the start, never below 0.
    qint64 minutes(const QDateTime &at) const;
    // A run from another day, or of more than 240 whole minutes, is confirmed by the user first.
    bool needsAsking(const QDateTime &at, const QString &today) const;

    // {"habit": upper-case UUID, "date": day text, "started": seconds since 2001-01-01 UTC}.
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
    // All three keys required; others ignored.
    static std::optional<HabitTimer> fromJson(const QJsonValue &json);
    static std::optional<HabitTimer> fromJsonText(const QByteArray &text);
};

} // namespace Account
