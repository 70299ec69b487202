/*
 * Checks the stamp text and counting rules of HybridClock, and how syncDevice() makes and keeps a
 * device id. Clocks get their time from a function, mostly a lambda over a local variable, so time
 * stands still until the test moves it. A clock keeps a last position of milliseconds and counter;
 * tick() moves it forward, and receive() may raise it to a stamp seen elsewhere. Most expected
 * values are built with stamp(), so a change of layout shows up in the tests that use literal
 * text.
 */
#include "sync/Clock.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/MemoryDefaults.h"

#include <QRegularExpression>
#include <QTest>

using Sync::HybridClock;

namespace {
constexpr qint64 M = 1'767'225'600'000; // 2026-01-01 00:00 UTC
const QString dev = QStringLiteral("mac_0123456789ab");

QString stamp(qint64 ms, int counter, const QString &device = dev)
{
    return HybridClock::format(ms, counter, device);
}
} // namespace

class TestSyncClock : public QObject {
    Q_OBJECT

private slots:
    void stampFormat()
    {
        // The literals fix the layout: 13 digits of milliseconds, 4 of counter, then the device.
        // Both numbers are padded with zeros, which makes text order agree with time order.
        QCOMPARE(stamp(M, 7), QString("1767225600000-0007-mac_0123456789ab"));
        QCOMPARE(stamp(5, 0), QString("0000000000005-0000-mac_0123456789ab"));
        qint64 now = 0;
        HybridClock fresh(dev, std::nullopt, [&] { return now; });
        QCOMPARE(fresh.last(), QString("0000000000000-0000-mac_0123456789ab"));
        QCOMPARE(fresh.device(), dev);
    }

    void ticksWithinOneMillisecond()
    {
        qint64 now = M;
        // Time is 10 ms past the last stamp, so the counter starts again at 0 instead of going on
        // from 3. Within the same millisecond it counts up.
        HybridClock clock(dev, stamp(M - 10, 3), [&] { return now; });
        QCOMPARE(clock.tick(), stamp(M, 0));
        QCOMPARE(clock.tick(), stamp(M, 1));
        QCOMPARE(clock.tick(), stamp(M, 2));
        QCOMPARE(clock.last(), stamp(M, 2));
        now = M + 5;
        QCOMPARE(clock.tick(), stamp(M + 5, 0));
    }

    void frozenTimeAcrossCounterRollover()
    {
        const qint64 now = M;
        // The counter has room for four digits, so after 9999 the clock moves to M + 1 with
        // counter 0. Time still says M, which is now behind, so the clock stays at M + 1 and
        // counts on.
        HybridClock clock(dev, stamp(M, 9997), [&] { return now; });
        QStringList stamps;
        for (int i = 0; i < 5; ++i)
            stamps << clock.tick();
        QCOMPARE(stamps, QStringList({stamp(M, 9998), stamp(M, 9999), stamp(M + 1, 0), stamp(M + 1, 1),
                                      stamp(M + 1, 2)}));
        for (int i = 1; i < stamps.size(); ++i)
            QVERIFY(stamps[i - 1] < stamps[i]);
    }

    void timeGoingBackAnHour()
    {
        qint64 now = M;
        HybridClock clock(dev, std::nullopt, [&] { return now; });
        QString previous = clock.tick();
        // One hour back in milliseconds. The clock keeps to M and only counts, so 20 more ticks
        // after counter 0 end at 20.
        now -= 3'600'000;
        for (int i = 0; i < 20; ++i) {
            const QString next = clock.tick();
            QVERIFY2(previous < next, qPrintable(previous + " !< " + next));
            QVERIFY(next.startsWith(QString::number(M)));
            previous = next;
        }
        QCOMPARE(previous, stamp(M, 20));
    }

    void startsFromAnotherDevicesLast()
    {
        qint64 now = M - 1000;
        // The position is taken over, but stamps carry this clock's own device. Time is a second
        // behind, so the counter goes on to 6, and to 7 once time has merely caught up with M.
        HybridClock clock(dev, stamp(M, 5, "mac_ffffffffffff"), [&] { return now; });
        QCOMPARE(clock.last(), stamp(M, 5));
        QCOMPARE(clock.tick(), stamp(M, 6));
        now = M;
        QCOMPARE(clock.tick(), stamp(M, 7));
    }

    // Near misses in width, digits and device part. parse() rejects each of them, and a clock
    // given one starts from zero as if it had no last stamp.
    void unparseableLast_data()
    {
        QTest::addColumn<QString>("last");
        QTest::newRow("empty") << QString();
        QTest::newRow("12 digit ms") << QString("176722560000-0005-mac_a");
        QTest::newRow("14 digit ms") << QString("01767225600000-0005-mac_a");
        QTest::newRow("3 digit counter") << QString("1767225600000-005-mac_a");
        QTest::newRow("no device part") << QString("1767225600000-0005");
        QTest::newRow("empty device part") << QString("1767225600000-0005-");
        QTest::newRow("letters in ms") << QString("17672256000x0-0005-mac_a");
        QTest::newRow("sign only") << QString("+-0005-mac_a");
        QTest::newRow("negative counter") << QString("1767225600000--005-mac_a");
        QTest::newRow("garbage") << QString("hello");
    }
    void unparseableLast()
    {
        QFETCH(QString, last);
        QVERIFY(!HybridClock::parse(last));
        qint64 now = 0;
        HybridClock clock(dev, last, [&] { return now; });
        QCOMPARE(clock.last(), stamp(0, 0));
    }

    void parseAccepts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("counter");
        QTest::newRow("plain") << stamp(M, 42) << M << 42;
        // Only the first two hyphens separate parts; later ones belong to the device.
        QTest::newRow("hyphen in device") << QString("1767225600000-0003-mac-with-hyphens") << M << 3;
        // A leading plus sign counts towards the fixed width and is then accepted by the number
        // conversion: "+767225600000" has 13 characters and "+003" has 4.
        QTest::newRow("plus sign") << QString("+767225600000-+003-x") << qint64(767225600000) << 3;
    }
    void parseAccepts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QFETCH(int, counter);
        const auto parsed = HybridClock::parse(text);
        QVERIFY(parsed);
        QCOMPARE(parsed->ms, ms);
        QCOMPARE(parsed->counter, counter);
    }

    void receive_data()
    {
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("after");
        const qint64 now = M;
        const QString start = stamp(M, 10);
        // 86,400,000 ms is 24 hours. That limit is still accepted, one millisecond more is not. An
        // accepted position is stored under the clock's own device.
        QTest::newRow("exactly 24h ahead is taken")
            << stamp(now + 86'400'000, 2, "other") << stamp(now + 86'400'000, 2);
        QTest::newRow("one ms more is ignored") << stamp(now + 86'400'001, 2, "other") << start;
        QTest::newRow("equal position") << stamp(M, 10, "zzz") << start;
        QTest::newRow("lower counter") << stamp(M, 9, "zzz") << start;
        // Milliseconds are compared first, so a counter of 9999 cannot make up for being one
        // millisecond earlier.
        QTest::newRow("earlier ms") << stamp(M - 1, 9999, "zzz") << start;
        QTest::newRow("higher counter") << stamp(M, 11, "aaa") << stamp(M, 11);
        QTest::newRow("unparseable") << QString("1767225600001-0001") << start;
        // A later millisecond wins although its counter of 1 is lower than the clock's 10.
        QTest::newRow("device with hyphen") << QString("1767225600001-0001-a-b") << stamp(M + 1, 1);
    }
    void receive()
    {
        QFETCH(QString, seen);
        QFETCH(QString, after);
        const qint64 now = M;
        HybridClock clock(dev, stamp(M, 10), [&] { return now; });
        clock.receive(seen);
        QCOMPARE(clock.last(), after);
    }

    void tickAfterReceive()
    {
        qint64 now = M - 50;
        HybridClock clock(dev, std::nullopt, [&] { return now; });
        clock.tick();
        // The stamp is 50 ms ahead of local time and is taken, so the next tick continues from its
        // counter 3 with 4. Once time passes M, the counter is back at 0.
        clock.receive(stamp(M, 3, "mac_ffffffffffff"));
        QCOMPARE(clock.tick(), stamp(M, 4));
        now = M + 2;
        QCOMPARE(clock.tick(), stamp(M + 2, 0));
    }

    void millisecondsOfPlatformClock()
    {
        Platform::FakeClock platform(QDateTime::fromMSecsSinceEpoch(M, QTimeZone::utc()));
        HybridClock clock(dev, std::nullopt, HybridClock::millisecondsOf(platform));
        QCOMPARE(clock.tick(), stamp(M, 0));
        // advance() takes seconds, so 1.5 must arrive as 1500 ms with the fraction kept.
        platform.advance(1.5);
        QCOMPARE(clock.tick(), stamp(M + 1500, 0));
    }

    void deviceIds_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("valid");
        QTest::newRow("app form") << dev << true;
        QTest::newRow("one char") << "x" << true;
        // Forty characters is the longest valid id; the next row has one too many.
        QTest::newRow("forty") << QString(40, 'a') << true;
        QTest::newRow("forty-one") << QString(41, 'a') << false;
        QTest::newRow("empty") << "" << false;
        // Stricter than parse(), which accepts hyphens in the device part of a stamp.
        QTest::newRow("hyphen") << "mac-1" << false;
        QTest::newRow("non-ascii") << "mäc" << false;
        QTest::newRow("space") << "mac 1" << false;
    }
    void deviceIds()
    {
        QFETCH(QString, device);
        QFETCH(bool, valid);
        QCOMPARE(HybridClock::isValidDevice(device), valid);
    }

    void syncDeviceMadeOnceAndKept()
    {
        Platform::MemoryDefaults defaults;
        // The first call makes an id and stores it, so the second call on the same defaults must
        // return the same one.
        const QString made = Sync::syncDevice(defaults);
        QVERIFY2(QRegularExpression("^mac_[0-9a-f]{12}$").match(made).hasMatch(), qPrintable(made));
        QCOMPARE(defaults.string("syncDevice"), std::optional<QString>(made));
        QCOMPARE(Sync::syncDevice(defaults), made);

        Platform::MemoryDefaults other;
        other.setString("syncDevice", "mac_00000000beef");
        QCOMPARE(Sync::syncDevice(other), QString("mac_00000000beef"));

        // A stored text that cannot stamp anything is replaced rather than used.
        Platform::MemoryDefaults broken;
        broken.setString("syncDevice", "mac-not valid");
        const QString replaced = Sync::syncDevice(broken);
        QVERIFY(HybridClock::isValidDevice(replaced));
        // The replacement is also written back, so later calls keep it.
        QCOMPARE(broken.string("syncDevice"), std::optional<QString>(replaced));
    }
};

// Needs only a QCoreApplication, as nothing here uses windows.
QTEST_GUILESS_MAIN(TestSyncClock)
#include "tst_sync_clock.moc"
