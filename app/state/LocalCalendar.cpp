#include "app/state/LocalCalendar.h"

#include "account/Text.h"
#include "platform/Clock.h"

#include <QList>

#include <limits>

namespace Plenwick {

LocalCalendar::LocalCalendar(QTimeZone zone, QLocale locale)
    : m_zone(std::move(zone))
    , m_locale(std::move(locale))
{
}

LocalCalendar LocalCalendar::current()
{
    // Without a configured locale (LANG unset: the POSIX "C" locale) dates, times and lists are
    // written in plain English rather than in the C locale's machine forms ("06:53:33").
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return LocalCalendar(Platform::localTimeZone(), locale);
}

QDate LocalCalendar::date(const QDateTime &t) const
{
    return t.toTimeZone(m_zone).date();
}

QDateTime LocalCalendar::startOfDay(const QDateTime &t) const
{
    return startOfDay(date(t));
}

QDateTime LocalCalendar::startOfDay(QDate day) const
{
    return day.startOfDay(m_zone);
}

QDateTime LocalCalendar::addDays(const QDateTime &t, int n) const
{
    return startOfDay(date(t).addDays(n));
}

bool LocalCalendar::isWeekend(const QDateTime &t) const
{
    const auto weekday = Qt::DayOfWeek(date(t).dayOfWeek());
    return !m_locale.weekdays().contains(weekday);
}

QDateTime LocalCalendar::dateOfDay(const QString &text, const QDateTime &now) const
{
    QList<qint64> numbers;
    for (const QStringView piece : QStringView(text).split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        if (const auto n = Account::wholeNumber(piece))
            numbers.append(*n);
    }
    if (numbers.size() != 3)
        return now;
    // QDate takes ints; a year beyond them is no date rather than a wrapped one.
    constexpr qint64 lowest = std::numeric_limits<int>::min();
    constexpr qint64 highest = std::numeric_limits<int>::max();
    for (const qint64 n : numbers) {
        if (n < lowest || n > highest)
            return now;
    }
    const QDate day(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(numbers[2]));
    if (!day.isValid())
        return now;
    const QDateTime start = startOfDay(day);
    return start.isValid() ? start : now;
}

} // namespace Plenwick
