#pragma once

#include "app/state/LocalCalendar.h"
#include "app/state/UsageSummaries.h"
#include "app/state/ViewTypes.h"
#include "tracking/UsageStore.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace Plenwick {

// What the user chose on the screen-time screen: one day or the last seven, which day (days back
// from today), and the application singled out.
struct ScreenTimeChoice {
    bool week = false;
    qint64 dayID = 0;
    std::optional<qint64> picked;
};

// The 29 days the screen-time screen draws from, with each day's sums, kept from one snapshot to
// the next: a day is made again only when its record changed (or the applications did), and at
// midnight the days move back a row rather than being made again. Past days cost nothing while
// today's use grows.
class ScreenTimeDays {
public:
    ScreenTimeDays(const Tracking::UsageStore &snapshot, const QDateTime &now, const LocalCalendar &calendar);
    // Brings the days up to the snapshot and the present day; true when any of them changed.
    bool update(const Tracking::UsageStore &snapshot, const QDateTime &now);

    const Usage &usage() const { return m_usage; }
    // A row's DayUsage::total(), and its minutes of all applications in each hour.
    const QList<double> &totals() const { return m_totals; }
    using HourSums = std::array<double, 24>;
    const QList<HourSums> &hourSums() const { return m_hourSums; }

private:
    LocalCalendar m_calendar;
    QList<Tracking::AppRecord> m_records;
    QList<Tracking::DayApps> m_sources; // each row's day of the record, shared with the snapshot
    QList<QString> m_keys;
    Usage m_usage;
    QList<double> m_totals;
    QList<HourSums> m_hourSums;
};

// Everything the screen-time screen shows, worked out from a usage snapshot, the present moment
// and the user's choice. A plain value: the widgets draw from it and never compute on their own.
class ScreenTimeState {
public:
    ScreenTimeState(const Tracking::UsageStore &snapshot, const QDateTime &now, const LocalCalendar &calendar,
                    const ScreenTimeChoice &choice);
    ScreenTimeState(const ScreenTimeDays &days, const QDateTime &now, const LocalCalendar &calendar,
                    const ScreenTimeChoice &choice);

    const Usage &usage() const { return m_usage; }
    const DayUsage &day() const { return m_usage.days.at(m_dayRow); }
    const QList<DayUsage> &range() const { return m_range; }
    const ScreenTimeChoice &choice() const { return m_choice; }
    // The picked application when it names one of the usage's applications.
    std::optional<qint64> shownApp() const { return m_shownApp; }
    // Minutes in the range, of the shown application or of all.
    double total() const { return m_total; }
    const QDateTime &now() const { return m_now; }
    const LocalCalendar &calendar() const { return m_calendar; }

    // An application's minutes over some days.
    static double minutes(qint64 app, const QList<DayUsage> &days);

    bool canGoBack() const;    // "Previous Day"
    bool canGoForward() const; // "Next Day"
    // Counting has just started: no day of the last 29 has a minute of use.
    bool showsStartNote() const;

    QString subtitle() const;
    QString dayLabel(const DayUsage &day) const;
    QString comparison() const;
    // "on this computer today, 25m less than usual by now"
    QString sentence() const;

    // The apps card: applications with at least a minute in the range, longest first.
    struct AppRow {
        TrackedApp app;
        double minutes = 0;

        friend bool operator==(const AppRow &, const AppRow &) = default;
    };
    QList<AppRow> appRows() const;
    double appScale() const;

    // The most-used ring: every application with its minutes, the total and the top one.
    struct MostUsed {
        QList<AppRow> rows;
        double all = 0;
        std::optional<AppRow> top;
        int share = 0; // percent of the top one, rounded
        QString sentence;
    };
    MostUsed mostUsed() const;

    // The hour chart's stacked pieces of the shown day.
    struct Piece {
        TrackedApp app;
        int hour = 0;
        double from = 0;
        double to = 0;

        friend bool operator==(const Piece &, const Piece &) = default;
    };
    QList<Piece> pieces() const;
    // The usual minutes of each hour of the shown day, for the shown application or all.
    const std::optional<QList<double>> &usual() const { return m_usual; }
    QString hourCaption() const;
    // The hover box's lines for an hour: applications with at least half a minute, longest first.
    QList<AppRow> hourLines(int hour) const;

    // The week chart: the last seven days, oldest first.
    struct WeekDay {
        qint64 id = 0;
        QString label;
        double minutes = 0;
        QList<AppRow> bars; // in application order
    };
    QList<WeekDay> weekDays() const;
    // The average of the days before today that had any use; absent when none had.
    std::optional<double> weekAverage() const;
    QString weekCaption() const;

    // The weekly pattern: average minutes per weekday (0 Monday) and hour, and the peak (at least 1).
    using Grid = std::array<std::array<double, 24>, 7>;
    Grid pattern() const;
    static double peak(const Grid &grid);
    static QString cellText(const QString &weekdayName, int hour, double minutes);

    // The pointer's x in the hour chart's plot (as hours, from 0) as an hour of the day, or absent.
    static std::optional<int> hourAt(double hours);

private:
    // Minutes of the shown application, or of all, over rows first to first + count - 1.
    double shownMinutes(int first, int count) const;

    Usage m_usage;
    QList<double> m_totals;
    QList<ScreenTimeDays::HourSums> m_hourSums;
    QDateTime m_now;
    LocalCalendar m_calendar;
    ScreenTimeChoice m_choice;
    int m_dayRow = 0;
    QList<DayUsage> m_range;
    std::optional<qint64> m_shownApp;
    double m_total = 0;
    std::optional<QList<double>> m_usual;
};

} // namespace Plenwick
