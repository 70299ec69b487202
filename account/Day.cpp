/*
 * Decides what falls on a given day: which tasks repeat onto it, which habits are due and how long
 * a habit's streak is. Days travel as fixed-width texts, so plain text comparison orders them by
 * date, and parse() turns them into real dates where arithmetic is needed. The per-day state of
 * habits and repeating tasks is looked up in maps under keys made of the row's id and the day.
 * Nothing is stored between calls, and an invalid day text leads to a neutral result instead of an
 * exception.
 */
#include "account/Day.h"

#include "account/TextOrder.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace Account {

namespace {

// Reads the pieces between hyphens (empty ones dropped) that are whole decimal numbers.
QList<qint64> numbers(const QString &text)
{
    QList<qint64> out;
    for (const QStringView piece : QStringView(text).split(u'-', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok, 10);
        if (ok)
            out.append(n);
    }
    return out;
}

QString format(const QDate &d)
{
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

// The date of a valid day text.
std::optional<QDate> parse(const QString &text)
{
    const QList<qint64> parts = numbers(text);
    if (parts.size() != 3)
        return std::nullopt;
    // Checked before the casts to int below, which would otherwise change a larger number
    // silently.
    for (qint64 p : parts) {
        if (p < std::numeric_limits<int>::min() || p > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    const QDate d{int(parts[0]), int(parts[1]), int(parts[2])};
    // Formatting the date again and comparing enforces the one canonical spelling: "2025-3-9" is a
    // real date but comes back as "2025-03-09" and is refused, while "2025-02-30" already fails
    // isValid().
    if (!d.isValid() || format(d) != text)
        return std::nullopt;
    return d;
}

int weekdayOf(const QDate &d)
{
    return d.dayOfWeek() % 7; // Qt counts Monday 1 .. Sunday 7
}

bool textLess(const QString &a, const QString &b)
{
    return codePointLess(a, b);
}

// Set of weekday numbers 0..6 as bits; other numbers never match a weekday.
unsigned weekdayBits(const QList<qint64> &days)
{
    unsigned bits = 0;
    for (qint64 d : days) {
        if (d >= 0 && d <= 6)
            bits |= 1u << d;
    }
    return bits;
}

// How many weekdays of the set lie before the given weekday in the same Sunday-first week.
int countBefore(unsigned bits, int weekday)
{
    // The mask keeps the bits below the weekday. For Monday, Wednesday and Friday (bits 1, 3 and
    // 5, value 42) and weekday 3, the mask is 7, 42 & 7 is 2, and the answer is 1.
    return std::popcount(bits & ((1u << weekday) - 1u));
}

} // namespace

namespace Day {

std::optional<QDateTime> date(const QString &text)
{
    const std::optional<QDate> d = parse(text);
    if (!d)
        return std::nullopt;
    return QDateTime(*d, QTime(0, 0), QTimeZone::utc());
}

QString key(const QDateTime &instant)
{
    return format(instant.toUTC().date());
}

QString today(const QDateTime &instant, const QTimeZone &zone)
{
    // A zone Qt cannot read (TZ naming no known zone) would give no date at all; the C library's
    // local time, which every other program on the machine uses, still has one.
    return format((zone.isValid() ? instant.toTimeZone(zone) : instant.toLocalTime()).date());
}

int weekday(const QString &text)
{
    const std::optional<QDate> d = parse(text);
    return d ? weekdayOf(*d) : 0;
}

QString add(const QString &text, qint64 days)
{
    const std::optional<QDate> d = parse(text);
    if (!d)
        return text;
    const QDate moved = d->addDays(days);
    // A shift beyond the dates Qt can hold also returns the text unchanged.
    return moved.isValid() ? format(moved) : text;
}

qint64 between(const QString &a, const QString &b)
{
    const std::optional<QDate> from = parse(a);
    const std::optional<QDate> to = parse(b);
    if (!from || !to)
        return 0;
    return from->daysTo(*to);
}

} // namespace Day

QString logKey(const HabitRow &habit, const QString &day)
{
    return uuidText(habit.id) + QLatin1Char('_') + day;
}

QString occurrenceKey(const TaskRow &task, const QString &day)
{
    return uuidText(task.id) + QLatin1Char('_') + day;
}

// Tests the cheap limits first, then whether the day fits the rule's pattern, and last its
// position against the count. The start day is the first candidate, and with a weekly list that
// leaves out its weekday it is no occurrence.
bool occurs(const Recurrence &rule, const QString &start, const QString &day)
{
    const std::optional<QDate> s = parse(start);
    if (!s)
        return false;
    if (textLess(day, start))
        return false;
    // The last day is inclusive: a day equal to until passes.
    if (rule.until && textLess(*rule.until, day))
        return false;
    const std::optional<QDate> d = parse(day);
    if (!d)
        return false;
    // A missing, zero or negative interval counts as 1, so the remainders below never divide by
    // zero and the month loop always advances.
    const qint64 interval = rule.interval && *rule.interval > 0 ? *rule.interval : 1;
    if (rule.count && *rule.count <= 0)
        return false;

    // Index of this occurrence among all occurrences; only needed to test the count.
    qint64 index = 0;
    if (rule.freq == QLatin1String("daily")) {
        const qint64 n = s->daysTo(*d);
        if (n % interval != 0)
            return false;
        // Positions start at 0. From 2025-03-01 with interval 3, 2025-03-07 is 6 days on and has
        // index 2, so a count of 3 includes it and a count of 2 does not.
        index = n / interval;
    } else if (rule.freq == QLatin1String("weekly")) {
        // Without a list the start's own weekday is used; an empty list gives an empty set, and
        // the rule then never occurs.
        const unsigned set = rule.byWeekday ? weekdayBits(*rule.byWeekday) : 1u << weekdayOf(*s);
        // Weeks are counted from the Sunday on or before the start, not in spans of seven days
        // from it. A start on Wednesday 2025-03-05 has origin 2025-03-02, so with interval 2 the
        // next active week begins on 2025-03-16.
        const QDate origin = s->addDays(-weekdayOf(*s));
        const qint64 week = origin.daysTo(*d) / 7;
        if (!(set & (1u << weekdayOf(*d))) || week % interval != 0)
            return false;
        if (rule.count) {
            // Qualifying weeks before this one hold the whole set, less the start week's days
            // before the start; this week adds its set days before the asked day.
            const qint64 earlierWeeks = week == 0 ? 0 : (week - 1) / interval + 1;
            // Example: Monday, Wednesday and Friday every 2 weeks from Wednesday 2025-03-05, asked
            // for Friday 2025-03-21. That is week 2 with one earlier active week, so 1 * 3 - 1 + 2
            // = 4, after the 5th, 7th, 17th and 19th.
            index = earlierWeeks * std::popcount(set) - countBefore(set, weekdayOf(*s)) + countBefore(set, weekdayOf(*d));
        }
    } else if (rule.freq == QLatin1String("monthly") || rule.freq == QLatin1String("yearly")) {
        qint64 step = interval;
        // Yearly rules run as monthly ones with a step of 12 months per year; an interval too
        // large for that never occurs.
        if (rule.freq == QLatin1String("yearly") && __builtin_mul_overflow(interval, qint64(12), &step))
            return false;
        const qint64 months = (qint64(d->year()) - s->year()) * 12 + (d->month() - s->month());
        // The day of the month must match exactly, so a start on the 31st is not moved to the 30th
        // or 28th in shorter months.
        if (d->day() != s->day() || months % step != 0)
            return false;
        if (rule.count) {
            // Each month has at least 28 days, so up to there no month is skipped and a division
            // is enough.
            if (s->day() <= 28) {
                index = months / step;
            } else {
                // Months without the start's day are skipped and do not use up the count.
                for (qint64 k = 0; k < months && index < *rule.count; k += step) {
                    // m counts months from January of the start's year. From 2025-01-31, monthly,
                    // to 2025-05-31 the loop sees January to April, finds a 31st in two of them
                    // and gives index 2. It stops once the count is reached, as the answer is then
                    // settled.
                    const qint64 m = s->month() - 1 + k;
                    if (QDate::isValid(int(s->year() + m / 12), int(m % 12 + 1), s->day()))
                        ++index;
                }
            }
        }
    } else {
        return false;
    }
    return !rule.count || index < *rule.count;
}

namespace {

QString firstDay(const HabitRow &habit)
{
    return habit.start_date.value_or(QStringLiteral("1970-01-01"));
}

} // namespace

bool isScheduled(const HabitRow &habit, const QString &day)
{
    if (textLess(day, firstDay(habit)))
        return false;
    // A missing or empty list means the habit is due daily, unlike the weekday list of a weekly
    // rule, where empty means never.
    if (!habit.days || habit.days->isEmpty())
        return true;
    return habit.days->contains(Day::weekday(day));
}

bool isDone(const HabitRow &habit, std::optional<double> value)
{
    // Written as a negated comparison so that NaN is rejected together with zero and negative
    // values.
    if (!value || !(*value > 0))
        return false;
    const QString kind = habit.kind.value_or(QStringLiteral("check"));
    // Without a target, progress accepts any positive value such as 0.5, while count and timer
    // need at least 1. Other kinds ignore the target and need 1.
    if (kind == QLatin1String("progress"))
        return !habit.daily_target || *value >= double(*habit.daily_target);
    if (kind == QLatin1String("count") || kind == QLatin1String("timer"))
        return *value >= (habit.daily_target ? double(*habit.daily_target) : 1.0);
    return *value >= 1.0;
}

// Counts done days backwards and forgives a single missed one; two scheduled misses in a row end
// the streak. With today open and then done, missed, done, missed, missed going back, current is
// 2.
Streak streak(const HabitRow &habit, const QHash<QString, double> &values, const QString &today)
{
    Streak result;
    // Needed because Day::add returns an invalid text unchanged, so the loop would look at the
    // same text again and again.
    if (!Day::date(today))
        return result;
    const QString first = firstDay(habit);
    bool marked = false;      // the scheduled day just after, in time, was missed
    bool reachedEarlier = false;
    for (int k = 0; k < 730; ++k) {
        const QString day = Day::add(today, -k);
        if (textLess(day, first))
            break;
        // Days off neither add to the streak nor clear a pending miss, so misses on both sides of
        // them still count as consecutive.
        if (!isScheduled(habit, day))
            continue;
        const auto found = values.constFind(logKey(habit, day));
        const bool done = isDone(habit, found == values.cend() ? std::nullopt : std::optional<double>(*found));
        if (k == 0) {
            if (done)
                ++result.current;
            // Today can still be done, so leaving it open is no miss.
            continue;
        }
        const bool firstEarlier = !reachedEarlier;
        reachedEarlier = true;
        if (done) {
            ++result.current;
            marked = false;
            continue;
        }
        // missedLast speaks only of the latest scheduled day before today.
        if (firstEarlier)
            result.missedLast = true;
        if (marked)
            break;
        marked = true;
    }
    return result;
}

// Only dated top-level tasks are listed. A repeating task takes its status from the occurrence of
// that day, and the status in its own row is not consulted.
QList<DayTask> tasks(const QString &day, const AccountData &data)
{
    QList<DayTask> out;
    for (const TaskRow &task : data.tasks) {
        if (task.parent_id || !task.date)
            continue;
        if (task.recurrence) {
            if (!occurs(*task.recurrence, *task.date, day))
                continue;
            out.append(DayTask{task, data.occurrences.value(occurrenceKey(task, day), QStringLiteral("not_started"))});
        } else if (*task.date == day) {
            out.append(DayTask{task, task.status.value_or(QStringLiteral("not_started"))});
        }
    }
    // Sorts after any "HH:MM" time, as hours stop at 23.
    static const QString untimed = QStringLiteral("99");
    // The sort is stable, so tasks equal in both start and title keep their order from data.tasks.
    std::stable_sort(out.begin(), out.end(), [](const DayTask &a, const DayTask &b) {
        const int byStart = compareCodePoints(a.task.start_time.value_or(untimed), b.task.start_time.value_or(untimed));
        if (byStart != 0)
            return byStart < 0;
        return codePointLess(a.task.title, b.task.title);
    });
    return out;
}

} // namespace Account
