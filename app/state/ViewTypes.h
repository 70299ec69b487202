#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace Plenwick {

// An application as the timelines and charts draw it.
struct TrackedApp {
    qint64 id = 0;   // position in the list it comes from, and its row in a DayUsage
    QString name;
    QString bundle;  // bundle identifier; for recorded use, the usage record's application id
    QString kind;    // what it is used for; empty for recorded applications
    quint32 light = 0; // 0xRRGGBB
    quint32 dark = 0;

    friend bool operator==(const TrackedApp &, const TrackedApp &) = default;
};

size_t qHash(const TrackedApp &app, size_t seed = 0);

// One planned block of today; times are minutes since local midnight.
struct PlanBlock {
    QUuid id;
    QString title;
    double start = 0;
    double end = 0;
    QString project;
    bool isBreak = false;

    friend bool operator==(const PlanBlock &, const PlanBlock &) = default;
};

// One stretch of today in which the computer was in use.
struct ActualBlock {
    QUuid id;
    double start = 0;
    double end = 0;
    std::optional<TrackedApp> app; // absent: a stretch that belongs to no application

    friend bool operator==(const ActualBlock &, const ActualBlock &) = default;
};

// One line of today's task list.
struct TaskItem {
    QUuid id;
    QString title;
    QString note;
    bool done = false;

    friend bool operator==(const TaskItem &, const TaskItem &) = default;
};

// One day's use hour by hour: hours[app id][hour] in minutes.
struct DayUsage {
    qint64 id = 0; // days before the reference day
    QDateTime date; // start of the day
    QList<QList<double>> hours;

    // Minutes over all applications and hours: row sums, added in row order.
    double total() const;
    // One application's minutes in one hour; 0 for an entry a damaged record does not have.
    double minutes(qint64 app, int hour) const;

    friend bool operator==(const DayUsage &, const DayUsage &) = default;
};

} // namespace Plenwick
