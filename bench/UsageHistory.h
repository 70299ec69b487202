#pragma once

#include "tracking/UsageStore.h"

#include <QTimeZone>

// Generated screen time for the benchmarks: `years` of use of 40 applications ending on the day
// of `end`, every hour list 24 entries long, and two days of spans (300 of them).
namespace UsageHistory {

inline QString appId(int i)
{
    return QStringLiteral("org.example.Application%1").arg(i);
}

inline Tracking::UsageStore make(int years, Tracking::Instant end, const QTimeZone &zone)
{
    Tracking::UsageStore store;
    for (int a = 0; a < 40; ++a)
        store.apps.append(Tracking::AppRecord{appId(a), QStringLiteral("Application %1").arg(a)});
    for (int d = 0; d < 365 * years; ++d) {
        Tracking::DayApps &day = store.days[Tracking::UsageStore::dayKey(end - double(d) * 86400, zone)];
        for (int a = 0; a < 40; ++a) {
            Tracking::HourList hours(24, 0);
            for (int h = 0; h < 24; ++h)
                hours[h] = (a * 37 + h * 101 + d * 7) % 900;
            day.insert(appId(a), hours);
        }
    }
    QList<Tracking::Span> spans;
    for (int i = 0; i < 300; ++i) {
        const Tracking::Instant stop = end - double(300 - i) * 500;
        spans.append(Tracking::Span{appId(i % 40), stop - 200, stop});
    }
    store.spans = spans;
    return store;
}

} // namespace UsageHistory
