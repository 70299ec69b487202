#pragma once

#include "tracking/Instant.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <iterator>
#include <optional>

namespace Platform {
class Clock;
class Log;
} // namespace Platform

namespace Tracking {

// Input idle time from which the user counts as away; longer while media plays.
inline constexpr double idleAfter = 600;
inline constexpr double mediaIdleAfter = 1200;
// Largest gap between a span's end and the next sample of the same application that extends it.
inline constexpr double longestGap = 5;

bool isIdle(double seconds, bool mediaPlaying);

// One application seen by the tracker.
struct AppRecord {
    QString id;   // desktop-file id, or the display name when there is none
    QString name; // display name given with the latest sample

    friend bool operator==(const AppRecord &, const AppRecord &) = default;
};

// One stretch of continuous use of one application.
struct Span {
    QString app;
    Instant start;
    Instant end; // the latest sample

    friend bool operator==(const Span &, const Span &) = default;
};

// One application's use over some days, for the lists of most used applications.
struct TopApp {
    QString id;
    QString name;
    qint64 seconds = 0;

    friend bool operator==(const TopApp &, const TopApp &) = default;
};

// Seconds of use in hours 0 to 23 of one day.
using HourList = QList<qint64>;
// Application id to its hours on one day.
using DayApps = QMap<QString, HourList>;

// A day of the record by its key: the newest day is looked at first, as it is the one every tick
// asks about (only a clock set back makes another day the current one), so the lookup does not
// walk years of days.
template <typename Days>
auto findDay(Days &days, QStringView key)
{
    if (!days.isEmpty()) {
        auto last = std::prev(days.end());
        if (last.key() == key)
            return last;
    }
    return days.find(key.toString());
}

// A day key held in place, for a lookup that needs no string of its own.
struct DayKeyText {
    char16_t text[10];
    QStringView view() const { return QStringView(text, 10); }
};

// The screen-time record: seconds per day, application and hour; recent spans; names.
struct UsageStore {
    QList<AppRecord> apps;
    QMap<QString, DayApps> days; // day key "%04d-%02d-%02d" (local calendar) to applications
    std::optional<QList<Span>> spans;

    friend bool operator==(const UsageStore &, const UsageStore &) = default;

    static QString dayKey(Instant t, const QTimeZone &calendar);
    static DayKeyText dayKeyText(Instant t, const QTimeZone &calendar);

    // Adds up to `seconds` of use of app at t to the hour of t (no bucket above 3600), extends or
    // starts a span, prunes spans older than 48 hours and records the name.
    void add(Instant at, const QString &app, const QString &name, qint64 seconds, const QTimeZone &calendar);

    // Reads the file at path. A missing file gives the empty store; a file that exists but cannot
    // be read or decoded is set aside ("usage.unreadable-<unix>.json") and the empty store returned,
    // with one log line that says where it went. The file is written owner-only (0600).
    static UsageStore load(const QString &path, const Platform::Clock &clock, Platform::Log &log);
    static UsageStore load(const QString &path);
    std::optional<QString> save(const QString &path) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<UsageStore> fromJson(const QByteArray &bytes);

    // Queries (UsageQueries.cpp). Sums saturate instead of overflowing.
    // All entries of app's list on the day of t.
    qint64 seconds(const QString &app, Instant on, const QTimeZone &calendar) const;
    // Exactly 24 totals over the day's applications (first 24 entries of each list).
    HourList hours(const QString &dayKey) const;
    // One application's seconds on one day: the first 24 entries of its list, saturating.
    qint64 daySeconds(const QString &app, const QString &dayKey) const;
    qint64 total(const QString &dayKey) const;
    // Most used first; equal seconds by name (code points after canonical normalisation).
    QList<TopApp> topApps(const QStringList &dayKeys) const;
    // The day's use inside the bedtime window, per hour pro rata by minutes.
    qint64 bedtimeSeconds(const QString &dayKey, const QString &sleep, const QString &wake) const;
};

} // namespace Tracking
