#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace Plenwick {

// The user's calendar as the model and the usage summaries see it: a time zone for
// days and hours, and a locale for which days are the weekend. Injected, so tests pin both.
class LocalCalendar {
public:
    LocalCalendar(QTimeZone zone, QLocale locale);
    // The system's time zone and locale.
    static LocalCalendar current();

    const QTimeZone &zone() const { return m_zone; }
    const QLocale &locale() const { return m_locale; }

    // The local date of an instant.
    QDate date(const QDateTime &t) const;
    // The first instant of the local day that holds t.
    QDateTime startOfDay(const QDateTime &t) const;
    // The start of a local date; a midnight skipped by a clock change gives the day's first instant.
    QDateTime startOfDay(QDate day) const;
    // The start of the day that lies n local days after (negative: before) the day of t.
    QDateTime addDays(const QDateTime &t, int n) const;
    // Whether the local day of t is a weekend day by the locale's rule.
    bool isWeekend(const QDateTime &t) const;

    // A day text of the account data ("2026-12-21") as the start of that local day, for display
    // only: the pieces between hyphens that read as whole numbers must be exactly a year, month
    // and day of a real date; anything else gives `now`.
    QDateTime dateOfDay(const QString &text, const QDateTime &now) const;

private:
    QTimeZone m_zone;
    QLocale m_locale;
};

} // namespace Plenwick
