#pragma once

#include "app/state/LocalCalendar.h"
#include "app/state/ViewTypes.h"
#include "tracking/UsageStore.h"

#include <QDateTime>
#include <QList>

#include <array>
#include <optional>

namespace Plenwick {

// Colour pairs (light, dark as 0xRRGGBB) of recorded applications, used in turn.
struct AppColours {
    quint32 light;
    quint32 dark;
};
const std::array<AppColours, 7> &appPalette();

// The usage record in the shape the charts draw: the applications seen, numbered and coloured,
// and the last 29 days of per-application minutes per hour. Made on demand, never stored.
class Usage {
public:
    // apps and days are the record's; now decides which day is today.
    Usage(const QList<Tracking::AppRecord> &apps, const QMap<QString, Tracking::DayApps> &days,
          const QDateTime &now, const LocalCalendar &calendar);
    // From applications and days already made (by the two helpers below).
    Usage(QList<TrackedApp> apps, QList<DayUsage> days, const LocalCalendar &calendar);

    // The record's applications, numbered and coloured in turn.
    static QList<TrackedApp> trackedApps(const QList<Tracking::AppRecord> &records);
    // One day of the record for those applications: a row of hourly minutes per application.
    static DayUsage dayUsage(const QList<TrackedApp> &apps, const Tracking::DayApps &day, qint64 id,
                             const QDateTime &date);

    // One per application record, in the record's order; the position is the id.
    QList<TrackedApp> apps;
    // Position i is the day i days before today.
    QList<DayUsage> days;

    // Earlier days with some use, of the same kind (weekend or working day) as day, most recent first.
    QList<DayUsage> comparableDays(const DayUsage &day) const;
    // The minutes of each hour averaged over the comparable days, for one application (by id) or
    // for all of them; absent without comparable days or for an id that names no application.
    std::optional<QList<double>> typicalHours(const DayUsage &day, std::optional<qint64> app) const;
    // How many days back the oldest day with use lies; 0 when no day has use.
    qint64 oldestActiveDay() const;

private:
    LocalCalendar m_calendar;
};

} // namespace Plenwick
