/*
 * Computes the minutes and the week report from AccountData already in memory. weekReport collects
 * the tasks of seven days, adds up planned, done and per-project minutes, and then gives each
 * habit one cell per day. The minute totals leave out days after today, while the day lists and
 * habit cells cover the whole week. Day texts are compared as text, which relies on their sorting
 * in date order.
 */
#include "account/Reports.h"

#include "account/TextOrder.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace Account {

namespace {

// Lengths come from the server; a sum past the 64-bit range stops at its end instead of wrapping.
qint64 addMinutes(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Addition can overflow only when both numbers have the same sign, so the sign of b alone
    // tells which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 sumMinutes(const QList<DayTask> &tasks, bool doneOnly)
{
    qint64 total = 0;
    for (const DayTask &task : tasks) {
        if (!doneOnly || task.done())
            total = addMinutes(total, minutes(task));
    }
    return total;
}

} // namespace

qint64 minutes(const DayTask &task)
{
    // A task without a length counts as 30 minutes; a stored 0 stays 0.
    return task.task.duration_min.value_or(30);
}

qint64 DayReport::planned() const
{
    return sumMinutes(tasks, false);
}

qint64 DayReport::done() const
{
    return sumMinutes(tasks, true);
}

qint64 WeekReport::habitsKept() const
{
    qint64 n = 0;
    for (const HabitWeek &habit : habits)
        n += std::count(habit.cells.cbegin(), habit.cells.cend(), HabitWeek::Cell::done);
    return n;
}

qint64 WeekReport::habitsDue() const
{
    qint64 n = 0;
    for (const HabitWeek &habit : habits) {
        // Off and open cells are not due. A habit done on an unscheduled day has a done cell and
        // counts here as well, so kept never exceeds due.
        for (HabitWeek::Cell cell : habit.cells)
            n += cell == HabitWeek::Cell::done || cell == HabitWeek::Cell::missed;
    }
    return n;
}

QString monday(const QString &day)
{
    // Steps back 0 days for weekday 1, 2 days for weekday 3 and 6 days for weekday 0.
    return Day::add(day, -((Day::weekday(day) + 6) % 7));
}

WeekReport weekReport(const AccountData &data, const QString &from, const QString &today)
{
    WeekReport report;
    for (int i = 0; i < 7; ++i) {
        const QString date = Day::add(from, i);
        report.days.append(DayReport{date, tasks(date, data)});
    }

    QHash<QUuid, QString> projectNames;
    for (const ProjectRow &project : data.projects) {
        // With a repeated id the first project's name stands.
        if (!projectNames.contains(project.id))
            projectNames.insert(project.id, project.name);
    }

    static const QString noProject = QStringLiteral("No project");
    QList<ProjectMinutes> projects; // in order of first completion, so the stable sort below is deterministic
    QHash<QString, qsizetype> projectIndex;
    for (const DayReport &day : std::as_const(report.days)) {
        if (codePointLess(today, day.date))
            continue;
        report.planned = addMinutes(report.planned, day.planned());
        report.done = addMinutes(report.done, day.done());
        for (const DayTask &task : day.tasks) {
            if (!task.done())
                continue;
            // A task whose project is not in the list, such as an archived one dropped while
            // loading, falls under "No project" together with tasks that have none.
            const auto named = task.task.project_id ? projectNames.constFind(*task.task.project_id) : projectNames.cend();
            const QString &name = named != projectNames.cend() ? *named : noProject;
            // Grouped by name, not id, so projects sharing a name share one entry.
            auto found = projectIndex.constFind(name);
            if (found == projectIndex.cend()) {
                // The hash holds a position rather than a pointer, because appending may move the
                // list's elements.
                found = projectIndex.insert(name, projects.size());
                projects.append(ProjectMinutes{name, 0});
            }
            ProjectMinutes &entry = projects[*found];
            entry.minutes = addMinutes(entry.minutes, minutes(task));
        }
    }
    std::stable_sort(projects.begin(), projects.end(), [](const ProjectMinutes &a, const ProjectMinutes &b) {
        if (a.minutes != b.minutes)
            return a.minutes > b.minutes;
        return codePointLess(a.name, b.name);
    });
    report.projects = projects;

    for (const HabitRow &habit : data.habits) {
        HabitWeek week{habit.id, habit.name, {}, streak(habit, data.habitValues, today).current};
        for (const DayReport &day : std::as_const(report.days)) {
            const auto logged = data.habitValues.constFind(logKey(habit, day.date));
            // No log stays distinct from a logged 0; isDone receives nothing in the first case.
            const std::optional<double> value =
                logged == data.habitValues.cend() ? std::nullopt : std::optional<double>(*logged);
            // The order of the tests matters. Done comes first, so a habit kept on an unscheduled
            // day shows as done, not off. An undone scheduled day is missed only once it is past;
            // today and later days stay open.
            if (isDone(habit, value))
                week.cells.append(HabitWeek::Cell::done);
            else if (!isScheduled(habit, day.date))
                week.cells.append(HabitWeek::Cell::off);
            else if (codePointLess(day.date, today))
                week.cells.append(HabitWeek::Cell::missed);
            else
                week.cells.append(HabitWeek::Cell::open);
        }
        report.habits.append(week);
    }
    return report;
}

} // namespace Account
