/*
 * Runs day texts through LocalCalendar::dateOfDay on a New York calendar and checks the moment
 * that comes back. A row with a valid QDate expects the start of that day in the calendar's zone.
 * A row with an invalid one expects the moment passed in as now, unchanged.
 */
#include "app/state/LocalCalendar.h"

#include <QTest>

using namespace Plenwick;

class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void dateOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day"); // invalid: the current moment

        QTest::newRow("a day") << "2026-12-21" << QDate(2026, 12, 21);
        QTest::newRow("doubled hyphens") << "2026--12--21" << QDate(2026, 12, 21);
        QTest::newRow("a plus sign") << "+2026-12-21" << QDate(2026, 12, 21);
        QTest::newRow("a leap day") << "2028-02-29" << QDate(2028, 2, 29);
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("two pieces") << "2026-12" << QDate();
        QTest::newRow("four pieces") << "2026-12-21-05" << QDate();
        QTest::newRow("a piece that is no number") << "2026-xx-21" << QDate();
        QTest::newRow("a leading blank") << " 2026-12-21" << QDate();
        QTest::newRow("30 February") << "2026-02-30" << QDate();
        QTest::newRow("month 13") << "2026-13-01" << QDate();
        QTest::newRow("a 25-digit year") << "1000000000000000000002026-12-21" << QDate();
        // 4294969322 is 2^32 + 2026, so a year cut down to 32 bits would turn into 2026 and pass
        // as a real day.
        QTest::newRow("a year beyond int") << "4294969322-12-21" << QDate();
        QTest::newRow("year 0") << "0-12-21" << QDate();
        QTest::newRow("only hyphens") << "---" << QDate();
    }
    void dateOfDay()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        const QTimeZone zone("America/New_York");
        const LocalCalendar calendar(zone, QLocale(QLocale::English, QLocale::UnitedKingdom));
        // No row names 28 December, so falling back to now can't be mistaken for a parsed day.
        const QDateTime now(QDate(2026, 12, 28), QTime(9, 30), QTimeZone::utc());
        const QDateTime got = calendar.dateOfDay(text, now);
        if (!day.isValid()) {
            QCOMPARE(got, now);
            return;
        }
        // The start of that day where the user is, not in UTC.
        QCOMPARE(got, QDateTime(day, QTime(0, 0), zone));
        // Midnight in New York is 05:00 UTC in winter; a valid row in summer time would need 04:00
        // here.
        QCOMPARE(got.toUTC().time(), QTime(5, 0));
    }
};

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
