#pragma once

#include "app/state/LocalCalendar.h"
#include "tracking/Instant.h"
#include "tracking/UsageStore.h"

#include <QDateTime>
#include <QTimeZone>

// A usage record built by hand: minutes of an application in an hour of a day so many days back.
struct UsageFixture {
    QDateTime now = QDateTime(QDate(2026, 12, 21), QTime(14, 20), QTimeZone::utc()); // a Monday
    Plenwick::LocalCalendar calendar{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    Tracking::UsageStore store;

    // Adds an application record (in order of first use) and returns its index.
    int app(const QString &id, const QString &name)
    {
        for (int i = 0; i < store.apps.size(); ++i)
            if (store.apps[i].id == id)
                return i;
        store.apps.append(Tracking::AppRecord{id, name});
        return int(store.apps.size() - 1);
    }
    QString key(int daysBack) const
    {
        const QDateTime day = calendar.addDays(calendar.startOfDay(now), -daysBack);
        return Tracking::UsageStore::dayKey(Tracking::Instant::fromDateTime(day), calendar.zone());
    }
    // Sets the seconds of one hour (a fraction of a minute is allowed).
    void use(int daysBack, const QString &id, int hour, double minutes)
    {
        app(id, id);
        Tracking::HourList &hours = store.days[key(daysBack)][id];
        if (hours.size() < 24)
            hours.resize(24, 0);
        hours[hour] = qint64(std::llround(minutes * 60));
    }
};
