#include "app/state/LocalCalendar.h"

#include "platform/Clock.h"

namespace Plenwick {

LocalCalendar::LocalCalendar(QTimeZone zone, QLocale locale)
    : m_zone(std::move(zone))
    , m_locale(std::move(locale))
{
}

LocalCalendar LocalCalendar::current()
{
    return LocalCalendar(Platform::localTimeZone(), QLocale::system());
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

} // namespace Plenwick
