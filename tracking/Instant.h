#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <compare>

namespace Tracking {

// A point in absolute time, kept as the files keep it: seconds since 2001-01-01 00:00:00 UTC,
// with a fraction where there is one.
struct Instant {
    double sinceReference = 0;

    // 2001-01-01 00:00:00 UTC in Unix seconds.
    static constexpr double referenceUnixSeconds = 978307200.0;

    static Instant fromDateTime(const QDateTime &dateTime);
    static Instant fromUnixSeconds(double unixSeconds);
    double unixSeconds() const { return sinceReference + referenceUnixSeconds; }
    // UTC, millisecond precision; instants outside the years 1 to 9999 are clamped to them.
    QDateTime toDateTime() const;

    friend Instant operator+(Instant t, double seconds) { return {t.sinceReference + seconds}; }
    friend Instant operator-(Instant t, double seconds) { return {t.sinceReference - seconds}; }
    // Seconds from b to a.
    friend double operator-(Instant a, Instant b) { return a.sinceReference - b.sinceReference; }
    friend bool operator==(Instant a, Instant b) = default;
    friend auto operator<=>(Instant a, Instant b) = default;
};

// The local calendar fields of an instant in a time zone (Gregorian calendar).
struct LocalTime {
    int year = 2001;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};
LocalTime localTime(Instant t, const QTimeZone &calendar);

} // namespace Tracking
