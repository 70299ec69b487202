#pragma once

#include "account/Reports.h"
#include "app/state/LocalCalendar.h"
#include "tracking/LimitSettings.h"
#include "tracking/UsageStore.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Plenwick {

// One week's report: the account's week, the real today, this computer's screen-time record and the
// limit settings, with every figure the report page shows worked out from them on demand.
struct ReportModel {
    Account::WeekReport week;
    QString today;
    Tracking::UsageStore usage; // shared, not copied: the store is implicitly shared
    Tracking::LimitSettings limits;
    LocalCalendar calendar;
    QDateTime now;

    struct Focus {
        qint64 count = 0;
        qint64 seconds = 0;
    };
    struct LimitDays {
        Tracking::AppLimit limit;
        QList<std::optional<bool>> days; // kept, went over, or nothing counted that day
    };
    struct Kept {
        qint64 kept = 0;
        qint64 counted = 0;
    };
    struct Highlight {
        QString title;
        QString value;
        QString note;
    };

    QStringList days() const;
    QStringList daysSoFar() const;
    qint64 screenSeconds(const QStringList &days) const;
    qint64 bedtimeSeconds(const QStringList &days) const;
    // Focus sessions that started (in the local calendar) on one of the days.
    Focus focus(const QStringList &days) const;
    QList<LimitDays> limitDays() const;
    Kept limitsKept() const;
    QString biggestDay() const;
    QList<Highlight> highlights() const;

    // A day text as the start of that local day, for names and dates; the present moment when the
    // text is no real day.
    QDateTime date(const QString &day) const { return calendar.dateOfDay(day, now); }
    QDate localDate(const QString &day) const { return calendar.date(date(day)); }
    // The weekday as the locale writes it in full ("Wednesday").
    QString weekdayName(const QString &day) const;
};

} // namespace Plenwick
