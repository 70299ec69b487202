/*
 * Checks how minutes become duration and clock texts, how dates are ordered in several locales,
 * and how the spring behind the animations behaves. Table-driven slots read their rows from a
 * partner with the suffix _data; the date table names each form by a string, which dateText turns
 * into the matching call. Locales are passed in explicitly, so the system's own settings do not
 * decide the expected texts. The slots share no members and do not depend on each other's order.
 */
#include "app/look/DateTexts.h"
#include "app/look/Look.h"
#include "app/look/Motion.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Plenwick;

// Qt Test runs a slot once for each row that its _data partner adds, and it finds the partner by
// name, so the two must be renamed together.
class TestLook : public QObject {
    Q_OBJECT
private slots:
    void durationText_data();
    void durationText();
    void clockText_data();
    void clockText();
    void dates_data();
    void dates();
    void germanOrder();
    void invalidDate();
    void spring_data();
    void spring();
};

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

void TestLook::durationText_data()
{
    // Column names and types must match the QFETCH lines in durationText, or the fetch fails when
    // the test runs.
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("hour and a half") << 90.0 << "1h 30m";
    QTest::newRow("whole hours") << 120.0 << "2h";
    QTest::newRow("minutes only") << 45.0 << "45m";
    QTest::newRow("under half a minute") << 0.4 << "0m";
    QTest::newRow("zero") << 0.0 << "0m";
    QTest::newRow("59 stays minutes") << 59.0 << "59m";
    QTest::newRow("59.4 rounds down") << 59.4 << "59m";
    // Rounding comes before the split into hours: 59.5 becomes 60 and then 1h, not 60m.
    QTest::newRow("59.5 rounds up to an hour") << 59.5 << "1h";
    QTest::newRow("half rounds up") << 2.5 << "3m";
    QTest::newRow("just under a half") << 2.49 << "2m";
    QTest::newRow("warning of 300 s") << 300.0 / 60 << "5m";
    QTest::newRow("warning of 90 s") << 90.0 / 60 << "2m";
    QTest::newRow("warning of 29 s") << 29.0 / 60 << "0m";
    QTest::newRow("61 minutes") << 61.0 << "1h 1m";
    QTest::newRow("125 minutes") << 125.0 << "2h 5m";
    QTest::newRow("a day") << 1440.0 << "24h";
    QTest::newRow("hours are not capped") << 1500.0 << "25h";
    // Halves move away from zero on both sides: 2.5 gives 3 above, and -0.5 gives -1 here.
    QTest::newRow("negative half away from zero") << -0.5 << "-1m";
    QTest::newRow("small negative rounds to zero") << -0.4 << "0m";
    QTest::newRow("negative minutes") << -5.0 << "-5m";
    // Only positive counts are split into hours, so -90 does not become -1h 30m.
    QTest::newRow("negative hours stay minutes") << -90.0 << "-90m";
    // NaN and the infinities read as zero, while 1e300 below is finite and is clamped to the
    // 64-bit range instead.
    QTest::newRow("NaN") << notANumber << "0m";
    QTest::newRow("infinity") << infinity << "0m";
    QTest::newRow("minus infinity") << -infinity << "0m";
    // The clamped count 9223372036854775807 is 153722867280912930 * 60 + 7.
    QTest::newRow("beyond 64 bits") << 1e300 << "153722867280912930h 7m";
    QTest::newRow("beyond 64 bits below") << -1e300 << "-9223372036854775808m";
    QTest::newRow("minus one") << -1.0 << "-1m";
}

void TestLook::durationText()
{
    QFETCH(double, minutes);
    QFETCH(QString, text);
    QCOMPARE(Plenwick::durationText(minutes), text);
}

void TestLook::clockText_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << 0.0 << "00:00";
    QTest::newRow("padded") << 545.0 << "09:05";
    QTest::newRow("afternoon") << 930.0 << "15:30";
    // Unlike durationText, the clock drops the fraction, so 59.9 does not reach 01:00 early.
    QTest::newRow("truncated, not rounded") << 59.9 << "00:59";
    QTest::newRow("last minute") << 1439.0 << "23:59";
    QTest::newRow("a full day wraps") << 1440.0 << "00:00";
    QTest::newRow("past a day") << 1500.0 << "01:00";
    QTest::newRow("minus one wraps into the day") << -1.0 << "23:59";
    // The fraction is cut toward zero; rounding down would give -1 and therefore 23:59.
    QTest::newRow("just below zero truncates to zero") << -0.5 << "00:00";
    // The remainder of -1441 by 1440 is -1, which needs a day added to land in range: 1439
    // minutes, or 23:59.
    QTest::newRow("minus a day and a bit") << -1441.0 << "23:59";
    QTest::newRow("NaN") << notANumber << "00:00";
    QTest::newRow("infinity") << infinity << "00:00";
    QTest::newRow("minus infinity") << -infinity << "00:00";
    // Clamped to the largest 64-bit count of minutes, 9223372036854775807 = 1440 k + 1087.
    QTest::newRow("beyond 64 bits") << 1e300 << "18:07";
    // The smallest, -9223372036854775808 = 1440 k - 1088, wraps to 352 minutes into the day.
    QTest::newRow("beyond 64 bits below") << -1e300 << "05:52";
}

void TestLook::clockText()
{
    QFETCH(double, minutes);
    QFETCH(QString, text);
    QCOMPARE(Plenwick::clockText(minutes), text);
}

void TestLook::dates_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    const QDate monday(2026, 12, 21);
    QTest::newRow("weekday, day and month") << "weekdayDayMonth" << monday << "Monday, 21 December";
    QTest::newRow("day and month") << "dayMonth" << monday << "21 December";
    QTest::newRow("with the year") << "dayMonthYear" << QDate(2027, 1, 31) << "31 January 2027";
    QTest::newRow("short month") << "shortDayMonth" << QDate(2027, 3, 5) << "5 Mar";
    QTest::newRow("short weekday") << "shortWeekday" << monday << "Mon";
    QTest::newRow("weekday") << "weekday" << monday << "Monday";
    QTest::newRow("weekday and day") << "weekdayDay" << monday << "Monday 21";
}

namespace {
// Picks the DateTexts function for a row of dates_data. The last form is the fallback, so a
// misspelt form name is formatted as weekdayDay and shows up as a wrong text, not as an unknown
// form.
QString dateText(const QString &form, const QLocale &locale, QDate date)
{
    using namespace DateTexts;
    if (form == QLatin1String("weekdayDayMonth"))
        return weekdayDayMonth(locale, date);
    if (form == QLatin1String("dayMonth"))
        return dayMonth(locale, date);
    if (form == QLatin1String("dayMonthYear"))
        return dayMonthYear(locale, date);
    if (form == QLatin1String("shortDayMonth"))
        return shortDayMonth(locale, date);
    if (form == QLatin1String("shortWeekday"))
        return shortWeekday(locale, date);
    if (form == QLatin1String("weekday"))
        return weekday(locale, date);
    return weekdayDay(locale, date);
}
} // namespace

void TestLook::dates()
{
    QFETCH(QString, form);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(dateText(form, QLocale(QStringLiteral("en_GB")), date), text);
}

void TestLook::germanOrder()
{
    const QLocale de(QStringLiteral("de_DE"));
    const QDate monday(2026, 12, 21);
    QCOMPARE(DateTexts::weekdayDayMonth(de, monday), QStringLiteral("Montag, 21. Dezember"));
    QCOMPARE(DateTexts::dayMonth(de, monday), QStringLiteral("21. Dezember"));
    QCOMPARE(DateTexts::dayMonthYear(de, QDate(2027, 1, 31)), QStringLiteral("31. Januar 2027"));
    QCOMPARE(DateTexts::weekdayDay(de, monday), QStringLiteral("Montag 21."));
    // The abbreviated month is taken from shortDayMonth, so this line checks only what
    // shortDateTime adds: the year, the comma and the time.
    QCOMPARE(DateTexts::shortDateTime(de, QDateTime(monday, QTime(14, 20))),
             DateTexts::shortDayMonth(de, monday) + QStringLiteral(" 2026, 14:20"));
    // The month comes first where the locale puts it first, and literal words stay.
    const QDate may(2026, 5, 4);
    QCOMPARE(DateTexts::weekdayDayMonth(QLocale(QStringLiteral("en_US")), may), QStringLiteral("Monday, May 4"));
    QCOMPARE(DateTexts::weekdayDay(QLocale(QStringLiteral("en_US")), may), QStringLiteral("Monday 4"));
    QCOMPARE(DateTexts::dayMonthYear(QLocale(QStringLiteral("en_US")), may), QStringLiteral("May 4, 2026"));
    QCOMPARE(DateTexts::dayMonth(QLocale(QStringLiteral("es_ES")), may), QStringLiteral("4 de mayo"));
    // The Japanese day and month are joined by their own characters, with no space put between
    // them.
    QCOMPARE(DateTexts::dayMonth(QLocale(QStringLiteral("ja_JP")), may), QStringLiteral("5月4日"));
    QCOMPARE(DateTexts::dayMonth(QLocale(QStringLiteral("ru_RU")), may), QStringLiteral("4 мая"));
    QCOMPARE(DateTexts::dayMonth(QLocale(QStringLiteral("hu_HU")), may), QStringLiteral("május 4."));
}

void TestLook::invalidDate()
{
    const QLocale gb(QStringLiteral("en_GB"));
    // An invalid date gives an empty text, without stray commas or spaces from the pattern.
    QCOMPARE(DateTexts::weekdayDayMonth(gb, QDate()), QString());
    QCOMPARE(DateTexts::shortWeekday(gb, QDate()), QString());
    QCOMPARE(DateTexts::shortDateTime(gb, QDateTime()), QString());
    // A valid value in the same locale shows that the empty text above comes from the date and not
    // from the locale.
    QCOMPARE(DateTexts::shortDateTime(gb, QDateTime(QDate(2026, 12, 21), QTime(14, 20))),
             QStringLiteral("21 Dec 2026, 14:20"));
}

void TestLook::spring_data()
{
    QTest::addColumn<double>("response");
    QTest::addColumn<double>("damping");
    QTest::addColumn<bool>("overshoots");
    // Damping below 1 overshoots. For a textbook damped step the excess is exp(-pi * d / sqrt(1 -
    // d * d)): about 0.006 at 0.85 and 0.37 at 0.3, both above the 0.001 that spring() counts as
    // overshoot.
    QTest::newRow("the usual spring") << 0.5 << 0.85 << true;
    QTest::newRow("sign-in steps") << 0.2 << 0.85 << true;
    QTest::newRow("critically damped ring") << 0.25 << 1.0 << false;
    QTest::newRow("slow reveal") << 0.7 << 1.0 << false;
    QTest::newRow("over-damped") << 0.5 << 2.0 << false;
    QTest::newRow("bouncy") << 0.5 << 0.3 << true;
}

void TestLook::spring()
{
    QFETCH(double, response);
    QFETCH(double, damping);
    QFETCH(bool, overshoots);
    const Spring s{response, damping};
    const QEasingCurve curve = s.curve();
    QCOMPARE(curve.valueForProgress(0), 0.0);
    QCOMPARE(curve.valueForProgress(1), 1.0);
    // It ends settled: the last step to the end value is no more than a thousandth.
    QVERIFY(std::abs(curve.valueForProgress(0.9999) - 1) <= 1.01e-3);
    double peak = 0;
    double previous = 0;
    bool monotonic = true;
    // Samples progress 0.005 to 1 in 200 steps. Both the easing curve and at() take progress as a
    // fraction of the whole duration, not a time in seconds.
    for (int i = 1; i <= 200; ++i) {
        const double v = curve.valueForProgress(i / 200.0);
        QCOMPARE(v, s.at(i / 200.0));
        peak = std::max(peak, v);
        // The tiny allowance keeps rounding noise on the flat tail from counting as a step back.
        monotonic = monotonic && v >= previous - 1e-12;
        previous = v;
    }
    // An overshooting curve must also come back down, so exactly one of the two findings holds for
    // each row.
    QCOMPARE(peak > 1 + 1e-3, overshoots);
    QCOMPARE(monotonic, !overshoots);
    // The response stretches time: half the response settles in half the time.
    const Spring half{response / 2, damping};
    // An error in the halved duration counts twice here, hence the slack of 2 ms.
    QVERIFY(std::abs(half.durationMs() * 2 - s.durationMs()) <= 2);
    QVERIFY(s.durationMs() > response * 1000 / 2);
}

// This main creates no GUI application, so a test that needs a window or pixmap belongs in the
// paint tests.
QTEST_GUILESS_MAIN(TestLook)
#include "tst_look.moc"
