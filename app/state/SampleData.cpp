/*
 * Supplies made-up figures for one day's plan, tasks and recorded use from fixed tables, and
 * computes 28 days of hourly use from a seeded generator. The application list ties them together:
 * recorded rows refer to it by index, and the hourly figures keep one row per application in the
 * same order. Reordering that list therefore changes what both of them show.
 */
#include "app/state/SampleData.h"

#include <algorithm>
#include <array>

namespace Plenwick {

const QList<TrackedApp> &sampleApps()
{
    // Each id equals the entry's position, which lets an index into this list and an id be used
    // alike.
    static const QList<TrackedApp> apps{
        {0, QStringLiteral("Xcode"), QStringLiteral("com.apple.dt.Xcode"), QStringLiteral("Building"), 0x0B5C8F, 0x3A93CC},
        {1, QStringLiteral("Notes"), QStringLiteral("com.apple.Notes"), QStringLiteral("Writing"), 0xD9A72E, 0xE3B94F},
        {2, QStringLiteral("FaceTime"), QStringLiteral("com.apple.FaceTime"), QStringLiteral("Meetings"), 0x3E9E78, 0x57BB93},
        {3, QStringLiteral("Safari"), QStringLiteral("com.apple.Safari"), QStringLiteral("Browsing"), 0x7FBCE0, 0x9FD2F0},
        {4, QStringLiteral("Messages"), QStringLiteral("com.apple.MobileSMS"), QStringLiteral("Chat"), 0x93A3B0, 0x7F909E},
    };
    return apps;
}

QList<PlanBlock> makeSamplePlan()
{
    struct Row {
        const char *title;
        double start, end;
        const char *project;
        bool isBreak;
    };
    // Times are minutes after midnight: 540 is 09:00 and 630 is 10:30. The rows leave 930 to 960
    // and 1020 to 1050 unplanned.
    static const Row rows[] = {
        {"Draft the proposal", 540, 630, "Client work", false},
        {"Team call", 630, 660, "Meetings", false},
        {"Build the sync screen", 660, 780, "Mac app", false},
        {"Lunch", 780, 840, "", true},
        {"Review pull requests", 840, 930, "Mac app", false},
        {"Design review call", 960, 1020, "Meetings", false},
        {"Plan tomorrow", 1050, 1080, "Personal", false},
    };
    QList<PlanBlock> plan;
    for (const Row &row : rows)
        plan.append({QUuid::createUuid(), QString::fromUtf8(row.title), row.start, row.end,
                     QString::fromUtf8(row.project), row.isBreak});
    return plan;
}

QList<TaskItem> makeSampleTasks()
{
    struct Row {
        const char *title;
        const char *note;
        bool done;
    };
    static const Row rows[] = {
        {"Draft the proposal", "Client work", true},
        {"Team call", "Meetings", true},
        {"Build the sync screen", "Mac app", true},
        {"Review pull requests", "Mac app", false},
        {"Send proposal to client", "Client work, due 17:00", false},
        {"Plan tomorrow", "Personal", false},
    };
    QList<TaskItem> tasks;
    for (const Row &row : rows)
        tasks.append({QUuid::createUuid(), QString::fromUtf8(row.title), QString::fromUtf8(row.note), row.done});
    return tasks;
}

QList<ActualBlock> makeSampleRecorded()
{
    struct Row {
        double start, end;
        int app; // index into sampleApps, -1 for none
    };
    // The rows run on without a gap from 545 to 860. The stretch from 770 to 825 has no
    // application, yet still becomes a block, with its app left empty.
    static const Row rows[] = {
        {545, 620, 1}, {620, 630, 4}, {630, 665, 2}, {665, 770, 0}, {770, 825, -1}, {825, 840, 3}, {840, 860, 0},
    };
    QList<ActualBlock> recorded;
    for (const Row &row : rows) {
        ActualBlock block{QUuid::createUuid(), row.start, row.end, std::nullopt};
        if (row.app >= 0)
            block.app = sampleApps().at(row.app);
        recorded.append(block);
    }
    return recorded;
}

QDate sampleDate()
{
    return QDate(2026, 12, 21);
}

double SampleGenerator::next()
{
    // Unsigned arithmetic wraps modulo 2^64, which is the generator's modulus, so the overflow is
    // intended. Changing either constant or the type changes every sample figure.
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(m_state >> 33) * 0x1p-31;
}

namespace {

// The share of an hour spent in use, before variation. The last return also catches hours outside
// 8 to 21, so the caller's loop has to stay within them.
double baseShare(int hour, bool weekend)
{
    if (weekend)
        return hour >= 10 && hour <= 12 ? 0.35 : 0.0;
    if (hour == 8)
        return 0.2;
    if ((hour >= 9 && hour <= 12) || (hour >= 14 && hour <= 17))
        return 0.82;
    if (hour == 13)
        return 0.25;
    if (hour == 18 || hour == 19)
        return 0.15;
    return 0.22; // 20 and 21
}

// Relative use of the five applications, in the order of sampleApps(). The caller divides by the
// sum, so only the proportions matter.
std::array<double, 5> weights(int hour)
{
    if (hour == 10)
        return {0.2, 0.2, 0.5, 0.05, 0.05};
    if (hour >= 12 && hour <= 18)
        return {0.6, 0.1, 0.1, 0.12, 0.08};
    if (hour >= 19)
        return {0.1, 0.1, 0, 0.6, 0.2};
    return {0.45, 0.35, 0.05, 0.1, 0.05}; // 8, 9 and 11
}

} // namespace

QList<DayUsage> makeSampleDays(const LocalCalendar &calendar)
{
    const QDateTime fixed = calendar.startOfDay(sampleDate());
    const qsizetype appCount = sampleApps().size();
    SampleGenerator generator;
    QList<DayUsage> days;
    for (int i = 0; i <= 28; ++i) {
        DayUsage day;
        day.id = i;
        day.date = calendar.addDays(fixed, -i);
        // Outer index is the application, inner index the hour, values in minutes. The loops below
        // write five rows, so the application list must not get shorter than that.
        day.hours = QList<QList<double>>(appCount, QList<double>(24, 0.0));
        if (i > 0) {
            const bool weekend = calendar.isWeekend(day.date);
            for (int h = 8; h <= 21; ++h) {
                const double base = baseShare(h, weekend);
                // Six numbers are drawn for every hour, even when base is 0, so the weekends a
                // calendar reports don't shift the figures of other days. This factor runs from
                // 0.7 to just under 1.2.
                const double f = generator.next() * 0.5 + 0.7;
                const auto w = weights(h);
                std::array<double, 5> v{};
                for (size_t j = 0; j < w.size(); ++j)
                    v[j] = w[j] * (generator.next() + 0.5);
                double sum = 0;
                for (double x : v)
                    sum += x;
                // A weekday's hour 9 has base 0.82, giving 49.2 minutes times f: from 34.44 to
                // just under 59.04. The cap keeps an hour within 60 minutes should a share be
                // raised.
                const double target = std::min(base * 60 * f, 60.0);
                // Scaling by target / sum makes the five values add up to target. The sum can't be
                // 0, as each hour has positive weights and their factors are at least 0.5.
                for (size_t j = 0; j < v.size(); ++j)
                    day.hours[qsizetype(j)][h] = v[j] * target / sum;
            }
        }
        days.append(day);
    }
    return days;
}

} // namespace Plenwick
