#pragma once

#include "account/Rows.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace Plenwick {

// The symbol that stands for a habit: its icon key looked up exactly as stored, "checkmark" for
// any other key or none.
QString habitSymbol(const Account::HabitRow &habit);

// The value logged for the habit on the day, none when nothing was.
std::optional<double> habitValue(const Account::AccountData &data, const Account::HabitRow &habit, const QString &day);

// The habit's one-line status on a day ("Done today", "3 of 8 pages", "1.25 of 2 L", ...), given
// the value logged that day (none when nothing was). Numbers follow the locale.
QString habitStatusText(const Account::HabitRow &habit, std::optional<double> value, const QString &day,
                        const QLocale &locale);

// How far the badge's ring runs, 0 to 1: full when done, else the value over the daily target
// (over 1 when the target is below 2 or absent).
double habitProgress(const Account::HabitRow &habit, std::optional<double> value);

// A number in the locale with at most `digits` fraction digits and no trailing zeros, with the
// locale's grouping.
QString localeNumber(const QLocale &locale, double value, int digits);

} // namespace Plenwick
