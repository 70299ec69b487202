// The local calendar fields of an instant, computed from an offset kept until the zone's next
// transition, against QDateTime's own conversion.
#include "tracking/Instant.h"

#include <QRandomGenerator>
#include <QtTest>

using Tracking::Instant;
using Tracking::LocalTime;

namespace {

LocalTime throughQDateTime(qint64 ms, const QTimeZone &zone)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, zone.isValid() ? zone : QTimeZone::utc());
    return {local.date().year(), local.date().month(), local.date().day(), local.time().hour(), local.time().minute()};
}

QString text(const LocalTime &t)
{
    return QStringLiteral("%1-%2-%3 %4:%5").arg(t.year).arg(t.month).arg(t.day).arg(t.hour).arg(t.minute);
}

} // namespace

class LocalTimeTest : public QObject {
    Q_OBJECT

private slots:
    void agreesWithQDateTime_data()
    {
        QTest::addColumn<QTimeZone>("zone");
        for (const char *id : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu",
                               "America/St_Johns", "Pacific/Chatham", "Africa/Casablanca", "America/Sao_Paulo",
                               "Europe/Dublin", "Antarctica/Troll", "Pacific/Apia", "UTC"})
            QTest::newRow(id) << QTimeZone(id);
        QTest::newRow("fixed +05:30") << QTimeZone(19800);
        QTest::newRow("invalid: UTC") << QTimeZone();
    }

    void agreesWithQDateTime()
    {
        QFETCH(QTimeZone, zone);
        QList<qint64> instants;
        // Around every transition from 1900 to 2200, where an offset kept too long would show.
        if (zone.isValid()) {
            const auto transitions = zone.transitions(QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                                      QDateTime(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc()));
            for (const QTimeZone::OffsetData &t : transitions) {
                const qint64 at = t.atUtc.toMSecsSinceEpoch();
                for (const qint64 delta : {-7200000LL, -60001LL, -1LL, 0LL, 1LL, 59999LL, 3600000LL})
                    instants.append(at + delta);
            }
        }
        // Anywhere from year 1 to 9999, also far outside the span the quick way covers.
        QRandomGenerator random(42);
        for (int i = 0; i < 20000; ++i) {
            const bool near = i % 4 != 0;
            const double low = near ? -2208988800000.0 : -62135596800000.0;
            const double high = near ? 7258118400000.0 : 253402300799000.0;
            instants.append(qint64(low + random.generateDouble() * (high - low)));
        }
        // Asked in an order that leaves the kept offset behind again and again.
        std::shuffle(instants.begin(), instants.end(), std::mt19937(7));
        for (const qint64 ms : std::as_const(instants)) {
            const LocalTime quick = Tracking::localTime(Instant::fromUnixSeconds(double(ms) / 1000.0), zone);
            const LocalTime slow = throughQDateTime(ms, zone);
            QVERIFY2(text(quick) == text(slow),
                     qPrintable(QStringLiteral("%1 ms: %2, QDateTime says %3").arg(ms).arg(text(quick), text(slow))));
        }
    }

    void twoZonesTakeTurns()
    {
        // The kept offset belongs to one zone: another zone asked in between gets its own.
        const QTimeZone berlin("Europe/Berlin");
        const QTimeZone tokyo("Asia/Tokyo");
        const qint64 ms = QDateTime(QDate(2026, 7, 1), QTime(22, 30), QTimeZone::utc()).toMSecsSinceEpoch();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(text(Tracking::localTime(Instant::fromUnixSeconds(ms / 1000.0), berlin)), QStringLiteral("2026-7-2 0:30"));
            QCOMPARE(text(Tracking::localTime(Instant::fromUnixSeconds(ms / 1000.0), tokyo)), QStringLiteral("2026-7-2 7:30"));
        }
    }
};

QTEST_GUILESS_MAIN(LocalTimeTest)
#include "tst_local_time.moc"
