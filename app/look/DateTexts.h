#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Plenwick::DateTexts {

// Dates in the user's locale (views pass Model::calendar().locale()), cut from the locale's long
// date format. en_GB examples in the comments; an invalid date gives an empty text.
QString weekdayDayMonth(const QLocale &locale, QDate date); // "Monday, 21 December"
QString dayMonth(const QLocale &locale, QDate date);        // "21 December"
QString dayMonthYear(const QLocale &locale, QDate date);    // "31 January 2027"
QString shortDayMonth(const QLocale &locale, QDate date);   // "5 Mar"
QString shortWeekday(const QLocale &locale, QDate date);    // "Mon"
QString weekday(const QLocale &locale, QDate date);         // "Monday"
QString narrowWeekday(const QLocale &locale, QDate date);   // "M"
QString weekdayDay(const QLocale &locale, QDate date);      // "Monday 21"
QString shortDateTime(const QLocale &locale, const QDateTime &t); // "21 Dec 2026, 14:20"

} // namespace Plenwick::DateTexts
