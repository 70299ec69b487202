#pragma once

#include "account/Day.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace Account {

// A task's planned length: its duration_min, or 30 minutes when it has none.
qint64 minutes(const DayTask &task);

// One day of a week report.
struct DayReport {
    QString date;
    QList<DayTask> tasks;

    const QString &id() const { return date; }
    qint64 planned() const;
    qint64 done() const;
};

// One habit's week, Monday first.
struct HabitWeek {
    enum class Cell { done, missed, off, open };

    QUuid id;
    QString name;
    QList<Cell> cells;
    qint64 streak = 0;
    friend bool operator==(const HabitWeek &, const HabitWeek &) = default;
};

struct ProjectMinutes {
    QString name;
    qint64 minutes = 0;
    friend bool operator==(const ProjectMinutes &, const ProjectMinutes &) = default;
};

// A week from Monday to Sunday. Totals cover only the days up to and including today.
struct WeekReport {
    QList<DayReport> days;
    qint64 planned = 0;
    qint64 done = 0;
    QList<ProjectMinutes> projects; // most minutes first, ties by name
    QList<HabitWeek> habits;

    qint64 habitsKept() const; // done cells
    qint64 habitsDue() const;  // done and missed cells
};

WeekReport weekReport(const AccountData &data, const QString &from, const QString &today);

// The Monday on or before the day; a text that is not a valid day comes back unchanged.
QString monday(const QString &day);

} // namespace Account
