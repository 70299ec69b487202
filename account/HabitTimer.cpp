/*
 * Measures a running habit timer in whole minutes and carries it to and from JSON. The text forms
 * wrap the object forms, so the checks on fields sit in one fromJson, which gives nothing rather
 * than a partly filled timer.
 */
#include "account/HabitTimer.h"

#include "account/Rows.h"
#include "account/Session.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace Account {

namespace {

// The reference instant of stored instants, in milliseconds since 1970.
constexpr qint64 referenceMs = referenceEpochOffset * 1000;

qint64 wholeMinutes(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 60000; // integer division drops the fraction toward zero
}

} // namespace

qint64 HabitTimer::minutes(const QDateTime &at) const
{
    // If the clock was set back, say started 10:00 and now 09:50, the difference is -10 and 0 is
    // reported.
    return std::max<qint64>(0, wholeMinutes(started, at));
}

bool HabitTimer::needsAsking(const QDateTime &at, const QString &today) const
{
    // Seconds are dropped before comparing: 240 min 59 s does not ask, 241 min does.
    return date != today || wholeMinutes(started, at) > 240;
}

QJsonObject HabitTimer::toJson() const
{
    return QJsonObject{
        {QStringLiteral("habit"), habit.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("date"), date},
        {QStringLiteral("started"), double(started.toMSecsSinceEpoch() - referenceMs) / 1000.0},
    };
}

QByteArray HabitTimer::toJsonText() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<HabitTimer> HabitTimer::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue habit = object.value(QLatin1String("habit"));
    const QJsonValue date = object.value(QLatin1String("date"));
    const QJsonValue started = object.value(QLatin1String("started"));
    if (!habit.isString() || !date.isString() || !started.isDouble())
        return std::nullopt;
    const std::optional<QUuid> id = parseUuid(habit.toString());
    // Rounded because a decimal fraction of a second times 1000 may land just beside the whole
    // millisecond, and the later cast would cut it off. For example, 1.5 becomes 1500 ms past the
    // reference instant.
    const double ms = std::round(started.toDouble() * 1000.0) + double(referenceMs);
    // Keep to instants a date can hold; anything wilder is not a timer this program wrote.
    if (!id || !std::isfinite(ms) || std::fabs(ms) > 8.0e15)
        return std::nullopt;
    // The cast relies on the range check above: converting a double outside the 64-bit range is
    // undefined.
    return HabitTimer(*id, date.toString(), QDateTime::fromMSecsSinceEpoch(qint64(ms), QTimeZone::utc()));
}

std::optional<HabitTimer> HabitTimer::fromJsonText(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace Account
