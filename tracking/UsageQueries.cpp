#include "tracking/Checked.h"
#include "tracking/UsageStore.h"
#include "tracking/Verdict.h"

#include <QHash>

#include <algorithm>

namespace Tracking {

namespace {
qint64 sum(const HourList &list)
{
    qint64 total = 0;
    for (const qint64 seconds : list)
        total = Checked::add(total, seconds);
    return total;
}

// Names ordered by code point after canonical (NFC) normalisation, without regard to locale.
bool nameBefore(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C).compare(b.normalized(QString::NormalizationForm_C),
                                                              Qt::CaseSensitive)
           < 0;
}
} // namespace

qint64 UsageStore::seconds(const QString &app, Instant on, const QTimeZone &calendar) const
{
    const auto day = days.constFind(dayKey(on, calendar));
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
        const qsizetype n = std::min<qsizetype>(list.size(), 24);
        for (qsizetype h = 0; h < n; ++h)
            totals[h] = Checked::add(totals[h], list[h]);
    }
    return totals;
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
            qint64 &total = totals[list.key()];
            total = Checked::add(total, sum(*list));
        }
    }
    QHash<QString, QString> names;
    for (const AppRecord &record : apps) {
        if (!names.contains(record.id))
            names.insert(record.id, record.name);
    }
    QList<TopApp> result;
    result.reserve(totals.size());
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        result.append(TopApp{it.key(), names.value(it.key(), it.key()), it.value()});
    std::sort(result.begin(), result.end(), [](const TopApp &a, const TopApp &b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return nameBefore(a.name, b.name);
    });
    return result;
}

qint64 UsageStore::bedtimeSeconds(const QString &dayKey, const QString &sleep, const QString &wake) const
{
    const auto s = clockMinutes(sleep);
    const auto w = clockMinutes(wake);
    if (!s || !w || *s == *w)
        return 0;
    const HourList hs = hours(dayKey);
    qint64 result = 0;
    for (int h = 0; h < 24; ++h) {
        qint64 minutes = 0;
        for (int j = 0; j < 60; ++j) {
            if (inBedtime(h * 60 + j, sleep, wake))
                ++minutes;
        }
        // Product first, then the fraction cut off, hour by hour; wide enough not to overflow.
        const __int128 share = __int128(hs[h]) * minutes / 60;
        result = Checked::add(result, qint64(share));
    }
    return result;
}

} // namespace Tracking
