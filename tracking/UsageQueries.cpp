/*
 * Answers questions about the stored use and changes nothing in the store. A day or application
 * without an entry counts as zero use, not as an error. seconds() and topApps() add up whole
 * lists, while hours() and daySeconds() stop at the 24th entry, so the two groups differ for a
 * list that is longer. total() and bedtimeSeconds() build on hours() and share its limit.
 */
#include "tracking/Checked.h"
#include "tracking/UsageStore.h"
#include "tracking/Verdict.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace Tracking {

namespace {
qint64 sum(const HourList &list)
{
    qint64 total = 0;
    for (const qint64 seconds : list)
        total = Checked::add(total, seconds);
    return total;
}

// The order of names: UTF-8 bytes of the canonical (NFC) form compare as the code points do,
// without regard to locale (UTF-16 units would put characters above U+FFFF too early).
QByteArray nameKey(const QString &name)
{
    // Normalising first gives one key to both spellings of an accented letter, the single code
    // point and the letter with a combining accent.
    return name.normalized(QString::NormalizationForm_C).toUtf8();
}
} // namespace

qint64 UsageStore::seconds(const QString &app, Instant on, const QTimeZone &calendar) const
{
    // The view points into a temporary that lives until the end of this statement, which is long
    // enough for the lookup.
    const auto day = findDay(days, dayKeyText(on, calendar).view());
    if (day == days.cend())
        return 0;
    const auto list = day->constFind(app);
    return list == day->cend() ? 0 : sum(*list);
}

HourList UsageStore::hours(const QString &dayKey) const
{
    HourList totals(24, 0);
    const auto day = days.constFind(dayKey);
    if (day == days.cend())
        return totals;
    for (const HourList &list : *day) {
        // A list of 3 entries adds to hours 0 to 2 only; entries past the 24th would index outside
        // totals.
        const qsizetype n = std::min<qsizetype>(list.size(), 24);
        for (qsizetype h = 0; h < n; ++h)
            totals[h] = Checked::add(totals[h], list[h]);
    }
    return totals;
}

qint64 UsageStore::daySeconds(const QString &app, const QString &dayKey) const
{
    const auto day = days.constFind(dayKey);
    if (day == days.cend())
        return 0;
    const auto list = day->constFind(app);
    if (list == day->cend())
        return 0;
    qint64 total = 0;
    const qsizetype n = std::min<qsizetype>(list->size(), 24);
    for (qsizetype h = 0; h < n; ++h)
        total = Checked::add(total, (*list)[h]);
    return total;
}

qint64 UsageStore::total(const QString &dayKey) const
{
    return sum(hours(dayKey));
}

QList<TopApp> UsageStore::topApps(const QStringList &dayKeys) const
{
    QHash<QString, qint64> totals;
    for (const QString &key : dayKeys) {
        const auto day = days.constFind(key);
        if (day == days.cend())
            continue;
        for (auto list = day->cbegin(); list != day->cend(); ++list) {
            // The first use of an id inserts a zero. A day key passed twice is counted twice.
            qint64 &total = totals[list.key()];
            total = Checked::add(total, sum(*list));
        }
    }
    QHash<QString, QString> names;
    for (const AppRecord &record : apps) {
        // The first record of an id gives the name, even if a later one repeats the id.
        if (!names.contains(record.id))
            names.insert(record.id, record.name);
    }
    struct Entry {
        TopApp app;
        QByteArray key;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(totals.size()));
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        // An application without a record is listed under its id. The key is made once per entry,
        // before the name is moved away, so sorting need not normalise at each comparison.
        QString name = names.value(it.key(), it.key());
        QByteArray key = nameKey(name);
        entries.push_back(Entry{TopApp{it.key(), std::move(name), it.value()}, std::move(key)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.app.seconds != b.app.seconds)
            return a.app.seconds > b.app.seconds;
        return a.key < b.key;
    });
    QList<TopApp> result;
    result.reserve(qsizetype(entries.size()));
    for (Entry &entry : entries)
        result.append(std::move(entry.app));
    return result;
}

qint64 UsageStore::bedtimeSeconds(const QString &dayKey, const QString &sleep, const QString &wake) const
{
    const auto s = clockMinutes(sleep);
    const auto w = clockMinutes(wake);
    // Equal times mean an empty window, not a full day.
    if (!s || !w || *s == *w)
        return 0;
    const HourList hs = hours(dayKey);
    qint64 result = 0;
    for (int h = 0; h < 24; ++h) {
        qint64 minutes = 0;
        for (int j = 0; j < 60; ++j) {
            if (inWindow(h * 60 + j, *s, *w))
                ++minutes;
        }
        // Product first, then the fraction cut off, hour by hour; wide enough not to overflow.
        const __int128 share = __int128(hs[h]) * minutes / 60;
        // With 1000 seconds in an hour and 20 of its minutes in the window, the share is 20000 /
        // 60 = 333. As minutes is at most 60, the share is never larger than the hour's own value
        // and fits qint64 again.
        result = Checked::add(result, qint64(share));
    }
    return result;
}

} // namespace Tracking
