/*
 * Turns a habit row and its logged value into what views show: a symbol name, a status line and a
 * ring fraction. The optional value that habitValue finds has the form that habitStatusText and
 * habitProgress take. Both of these ask Account::isDone before they look at amounts, so the
 * wording and the ring share one rule for a finished habit.
 */
#include "app/shared/HabitText.h"

#include "account/Day.h"
#include "account/Text.h"

#include <QHash>

#include <algorithm>

namespace Plenwick {

QString habitSymbol(const Account::HabitRow &habit)
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("dumbbell"), QStringLiteral("dumbbell.fill")},
        {QStringLiteral("book"), QStringLiteral("book.fill")},
        {QStringLiteral("droplets"), QStringLiteral("drop.fill")},
        {QStringLiteral("brain"), QStringLiteral("brain.head.profile")},
        {QStringLiteral("code"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("footprints"), QStringLiteral("figure.walk")},
        {QStringLiteral("moon"), QStringLiteral("moon.fill")},
        {QStringLiteral("pen"), QStringLiteral("pencil")},
        {QStringLiteral("heart"), QStringLiteral("heart.fill")},
        {QStringLiteral("leaf"), QStringLiteral("leaf.fill")},
        {QStringLiteral("sparkles"), QStringLiteral("sparkles")},
        {QStringLiteral("sun"), QStringLiteral("sun.max.fill")},
    };
    return symbols.value(habit.icon.value_or(QString()), QStringLiteral("checkmark"));
}

std::optional<double> habitValue(const Account::AccountData &data, const Account::HabitRow &habit, const QString &day)
{
    // A missing entry gives no value, which stays distinct from a logged 0.
    const auto it = data.habitValues.constFind(Account::logKey(habit, day));
    return it == data.habitValues.cend() ? std::nullopt : std::optional<double>(*it);
}

QString localeNumber(const QLocale &locale, double value, int digits)
{
    QString text = locale.toString(value, 'f', digits);
    const QString point = locale.decimalPoint();
    // Zeros are cut only behind a decimal point: 1.50 becomes 1.5 and 2.00 becomes 2, while 100
    // with no fraction digits keeps its zeros.
    if (digits > 0 && text.contains(point)) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QString habitStatusText(const Account::HabitRow &habit, std::optional<double> value, const QString &day,
                        const QLocale &locale)
{
    // The schedule is tested first, so a habit completed on a day it is not planned for still
    // reads "Not today".
    if (!Account::isScheduled(habit, day))
        return QStringLiteral("Not today");
    if (Account::isDone(habit, value))
        return QStringLiteral("Done today");
    // A habit without a kind counts as a check habit. This test also guards the dereference of
    // daily_target below.
    if (habit.kind.value_or(QStringLiteral("check")) == QLatin1String("check") || !habit.daily_target)
        return QStringLiteral("Not done yet");
    const qint64 target = *habit.daily_target;
    double amount = value.value_or(0);
    // With a target of 1 or less and nothing logged, words replace a bare "0 of 1".
    if (target <= 1 && !(amount > 0))
        return QStringLiteral("Not done yet");
    const QString unit = Account::trimBlanks(habit.unit.value_or(QString()));
    // Millilitres in any letter case are shown as litres: 1250 against a target of 2000 gives
    // "1.25 of 2 L" in an English locale.
    if (unit.toLower() == QLatin1String("ml"))
        return localeNumber(locale, amount / 1000, 2) + QStringLiteral(" of ") + localeNumber(locale, double(target) / 1000, 2)
               + QStringLiteral(" L");
    QString text = localeNumber(locale, amount, 1) + QStringLiteral(" of ") + QString::number(target);
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}

double habitProgress(const Account::HabitRow &habit, std::optional<double> value)
{
    if (Account::isDone(habit, value))
        return 1;
    // Targets of 0 or 1 divide by 1, so there is no division by zero; 3 logged against a target of
    // 8 gives 0.375.
    const double divisor = habit.daily_target && *habit.daily_target >= 2 ? double(*habit.daily_target) : 1.0;
    const double p = value.value_or(0) / divisor;
    // Written as p > 0 so that a negative value and NaN both end as an empty ring.
    return p > 0 ? std::min(p, 1.0) : 0.0;
}

} // namespace Plenwick
