/*
 * Checks how the tracker turns ticks into counted seconds, snapshots, limits checks and saved
 * files. Each test builds a Rig, moves its fake clock by hand and calls tick(), then reads the
 * store, the check counter, what the fakes recorded or the file on disk. Only the last test relies
 * on the real timer. Tick numbers matter: snapshots come on every tenth tick and a save on the
 * sixtieth, so loop lengths are chosen to land on those points or just before them.
 */
#include "app/state/Tracker.h"
#include "platform/fake/FakeServices.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Plenwick;
using Tracking::Instant;

namespace {

const QString editor = QStringLiteral("org.example.Editor");

// A tracker on fake services, with the limits check replaced by a counter.
struct Rig {
    // The tracker is declared last and so destroyed first, while the fakes, the folder and the
    // counter its callback uses still exist.
    Platform::FakeServices fakes;
    QTemporaryDir dir;
    int checks = 0;
    std::unique_ptr<Tracker> tracker;

    // The editor is in front from the beginning, so a test that sets no other application counts
    // towards it. The callback holds this Rig's address, so a Rig has to stay where it was built.
    Rig()
    {
        fakes.workspace.setFront(editor, QStringLiteral("Editor"));
        tracker = std::make_unique<Tracker>(
            fakes.services(),
            TrackerOptions{usagePath(), QTimeZone::utc(), [this](Instant, Tracker &) { ++checks; }});
    }
    QString usagePath() const { return dir.filePath(QStringLiteral("Plenwick/usage.json")); }
    Instant now() const { return Instant::fromDateTime(fakes.clock.now()); }
    qint64 counted(const QString &app = editor) const
    {
        return tracker->store().seconds(app, now(), QTimeZone::utc());
    }
    // One tick after `seconds` of real time.
    void tickAfter(double seconds)
    {
        // Moves the wall clock and the uptime together. A test that needs them to part sets each
        // one itself.
        fakes.clock.advance(seconds);
        tracker->tick();
    }
};

} // namespace

// Each test makes its own Rig, and so does each data row, so tick numbers, counts and files start
// afresh every time.
class TestTracker : public QObject {
    Q_OBJECT
private slots:
    void intervals_data();
    void intervals();
    void shortTickLeavesItsTimeToTheNext();
    void idle_data();
    void idle();
    void states_data();
    void states();
    void appWithoutBundleIdentifier();
    void snapshotAndSaveCadence();
    void equalValuesNotifyNobody();
    void lockSleepAndStart();
    void wallClockSetBackKeepsCounting();
    void firstTickAfterWakeCountsNothing();
    void failedSaveLogsOneLine();
    void timerDrivesTicks();
};

// Intervals are rounded to the nearest second: 1.49 gives 1 and 1.5 gives 2. Five seconds still
// count in full, while 5.01 is dropped whole and not cut down to five.
void TestTracker::intervals_data()
{
    QTest::addColumn<double>("interval");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("0.5") << 0.5 << qint64(1);
    QTest::newRow("1.0") << 1.0 << qint64(1);
    QTest::newRow("1.49") << 1.49 << qint64(1);
    QTest::newRow("1.5") << 1.5 << qint64(2);
    QTest::newRow("5.0") << 5.0 << qint64(5);
    QTest::newRow("5.01 is dropped") << 5.01 << qint64(0);
    QTest::newRow("an hour is dropped") << 3600.0 << qint64(0);
}

void TestTracker::intervals()
{
    QFETCH(double, interval);
    QFETCH(qint64, seconds);
    Rig rig;
    rig.tickAfter(interval);
    QCOMPARE(rig.counted(), seconds);
    // The check runs and `last` moves even when the interval is too long to count.
    QCOMPARE(rig.checks, 1);
    // Had the dropped hour left the starting point where it was, this interval would be 3601
    // seconds and would be dropped as well.
    rig.tickAfter(1.0);
    QCOMPARE(rig.counted(), seconds + 1);
}

void TestTracker::shortTickLeavesItsTimeToTheNext()
{
    Rig rig;
    rig.tickAfter(0.4);
    // The tick is numbered although it neither checks nor counts, so the snapshot and save cadence
    // does not depend on the length of an interval.
    QCOMPARE(rig.tracker->ticks(), 1);
    QCOMPARE(rig.checks, 0);
    QCOMPARE(rig.counted(), 0);
    rig.tickAfter(1.0); // 1.4 s since the last tick with effect
    QCOMPARE(rig.checks, 1);
    QCOMPARE(rig.counted(), 1);
}

void TestTracker::idle_data()
{
    QTest::addColumn<double>("idle");
    QTest::addColumn<bool>("keptAwake");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<bool>("powerAsked");
    // Below 600 seconds of idle the display makes no difference, so power is not queried. From 600
    // on the answer decides: 900 counts only because the display is kept awake. At 1200 even that
    // no longer helps.
    QTest::newRow("599") << 599.0 << false << true << false;
    QTest::newRow("600") << 600.0 << false << false << true;
    QTest::newRow("900 with the display kept awake") << 900.0 << true << true << true;
    QTest::newRow("1200 with the display kept awake") << 1200.0 << true << false << true;
}

void TestTracker::idle()
{
    QFETCH(double, idle);
    QFETCH(bool, keptAwake);
    QFETCH(bool, counted);
    QFETCH(bool, powerAsked);
    Rig rig;
    rig.fakes.idle.seconds = idle;
    rig.fakes.power.displayKeptAwake = keptAwake;
    rig.tickAfter(1.0);
    QCOMPARE(rig.counted(), counted ? 1 : 0);
    QCOMPARE(rig.fakes.power.queries > 0, powerAsked);
    // Idle time stops the counting but not the limits check, which runs in all four rows.
    QCOMPARE(rig.checks, 1);
}

void TestTracker::states_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("front");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("counted");
    // A lock stops both the check and the count, a pause only the count. With both set, the lock
    // decides.
    QTest::newRow("plain") << false << false << editor << true << true;
    QTest::newRow("locked") << true << false << editor << false << false;
    QTest::newRow("paused") << false << true << editor << true << false;
    QTest::newRow("locked and paused") << true << true << editor << false << false;
    // With the login window or the screen saver in front, the session is not locked here, so the
    // check runs but no time is counted for either.
    QTest::newRow("login window") << false << false << "com.apple.loginwindow" << true << false;
    QTest::newRow("screen saver") << false << false << "com.apple.ScreenSaver.Engine" << true << false;
}

void TestTracker::states()
{
    QFETCH(bool, locked);
    QFETCH(bool, paused);
    QFETCH(QString, front);
    QFETCH(bool, checked);
    QFETCH(bool, counted);
    Rig rig;
    rig.fakes.workspace.setFront(front, QStringLiteral("Front"));
    // Has to come before the lock: start() connects the session handlers through which the tracker
    // hears of it.
    rig.tracker->start();
    if (locked)
        rig.fakes.session.lock();
    rig.tracker->setPaused(paused);
    rig.tickAfter(1.0);
    QCOMPARE(rig.checks, checked ? 1 : 0);
    QCOMPARE(rig.counted(front), counted ? 1 : 0);
    // When nothing is counted, not even an empty entry for the day may appear in the store.
    QCOMPARE(rig.tracker->store().days.isEmpty(), !counted);
}

void TestTracker::appWithoutBundleIdentifier()
{
    Rig rig;
    rig.fakes.workspace.setFront(std::nullopt, QStringLiteral("Scratch Pad"));
    rig.tickAfter(1.0);
    QCOMPARE(rig.counted(QStringLiteral("Scratch Pad")), 1);
    QCOMPARE(rig.tracker->store().apps.size(), 1);
    // With no identifier the name takes its place, so it serves as both the key and the shown
    // name.
    QCOMPARE(rig.tracker->store().apps.first(), (Tracking::AppRecord{"Scratch Pad", "Scratch Pad"}));

    // Neither an identifier nor a name, or nothing in front: nothing counted, the check still runs.
    rig.fakes.workspace.setFront(std::nullopt, std::nullopt);
    rig.tickAfter(1.0);
    rig.fakes.workspace.front.reset();
    rig.tickAfter(1.0);
    QCOMPARE(rig.counted(QStringLiteral("Scratch Pad")), 1);
    QCOMPARE(rig.tracker->store().apps.size(), 1);
    QCOMPARE(rig.checks, 3);

    // Only a bundle identifier: counted under it, named by it.
    rig.fakes.workspace.setFront(QStringLiteral("org.example.Nameless"), std::nullopt);
    rig.tickAfter(1.0);
    QCOMPARE(rig.tracker->store().apps.last(),
             (Tracking::AppRecord{"org.example.Nameless", "org.example.Nameless"}));
}

void TestTracker::snapshotAndSaveCadence()
{
    Rig rig;
    QSignalSpy snapshots(rig.tracker.get(), &Tracker::snapshotChanged);
    QList<int> published;
    QList<int> saved;
    for (int i = 1; i <= 70; ++i) {
        rig.tickAfter(1.0);
        // A new signal since the last look means that this very tick published, so its number is
        // noted.
        if (snapshots.size() > published.size())
            published.append(i);
        if (saved.isEmpty() && QFile::exists(rig.usagePath()))
            saved.append(i);
    }
    QCOMPARE(published, (QList<int>{10, 20, 30, 40, 50, 60, 70}));
    QCOMPARE(saved, QList<int>{60});
    QCOMPARE(rig.tracker->snapshot(), rig.tracker->store());
    // The file holds 60 seconds while the store holds 70: the save on tick 60 includes that tick's
    // own second, and the ten later ones are still only in memory.
    const Tracking::UsageStore onDisk = Tracking::UsageStore::load(rig.usagePath());
    QCOMPARE(onDisk.seconds(editor, rig.now(), QTimeZone::utc()), 60);
}

void TestTracker::equalValuesNotifyNobody()
{
    Rig rig;
    QSignalSpy snapshots(rig.tracker.get(), &Tracker::snapshotChanged);
    QSignalSpy paused(rig.tracker.get(), &Tracker::pausedChanged);

    // Nothing counted in ten ticks: the 10th-tick copy equals the previous one.
    rig.tracker->setPaused(true);
    rig.tracker->setPaused(true);
    for (int i = 0; i < 10; ++i)
        rig.tickAfter(1.0);
    QCOMPARE(snapshots.size(), 0);
    QCOMPARE(paused.size(), 1);

    rig.tracker->setPaused(false);
    rig.tickAfter(1.0);
    // The eleventh tick counted a second but published nothing, so the first call brings a change
    // and the second an equal value. Together they give one signal.
    rig.tracker->setSnapshot(rig.tracker->store());
    rig.tracker->setSnapshot(rig.tracker->store());
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(paused.size(), 2);
}

void TestTracker::lockSleepAndStart()
{
    Rig rig;
    // Sets the state without an event, as if the screen had been locked before the tracker
    // started.
    rig.fakes.session.locked = true;
    rig.tracker->start();
    rig.tracker->start();
    QVERIFY(rig.tracker->isRunning());
    QVERIFY(rig.tracker->locked()); // read from the session at start
    // Two starts begin one power activity, and it is still held.
    QCOMPARE(rig.fakes.power.begun, 1);
    QCOMPARE(rig.fakes.power.active, 1);
    QCOMPARE(rig.fakes.power.lastReason, QStringLiteral("Counting screen time"));

    rig.fakes.session.unlock();
    QVERIFY(!rig.tracker->locked());
    rig.tickAfter(1.0);
    QCOMPARE(rig.counted(), 1);

    // Locking saves at once; a second start did not connect the handlers twice.
    QSignalSpy snapshots(rig.tracker.get(), &Tracker::snapshotChanged);
    rig.fakes.session.lock();
    QVERIFY(rig.tracker->locked());
    QVERIFY(QFile::exists(rig.usagePath()));
    // The second counted above had not been published yet, so the save made by the lock also
    // brings one snapshot.
    QCOMPARE(snapshots.size(), 1);
    // The file is removed so that its return proves a new save. The same is done before the sleep
    // below.
    QFile::remove(rig.usagePath());

    // While locked, ticks neither check nor count but the cadence goes on.
    const int checks = rig.checks;
    for (int i = 0; i < 58; ++i)
        rig.tickAfter(1.0);
    // One tick before the lock and 58 after it make 59, so the next one is the sixtieth and saves.
    QCOMPARE(rig.tracker->ticks(), 59);
    QVERIFY(!QFile::exists(rig.usagePath()));
    rig.tickAfter(1.0);
    QVERIFY(QFile::exists(rig.usagePath()));
    QCOMPARE(rig.checks, checks);
    QCOMPARE(rig.counted(), 1);

    // Going to sleep saves.
    QFile::remove(rig.usagePath());
    rig.fakes.session.sleep();
    QVERIFY(QFile::exists(rig.usagePath()));
}

void TestTracker::wallClockSetBackKeepsCounting()
{
    Rig rig;
    rig.tickAfter(1.0);
    // The wall clock goes back an hour while one real second passes.
    const QDateTime back = rig.fakes.clock.now().addSecs(-3600);
    // The two clocks are set separately: the wall clock ends 3599 seconds back, the uptime one
    // second on. The interval has to come from the uptime, or it would be negative and the tick
    // would have no effect.
    rig.fakes.clock.setNow(back.addSecs(1));
    rig.fakes.clock.setUptime(rig.fakes.clock.uptime() + 1);
    rig.tracker->tick();
    QCOMPARE(rig.checks, 2);
    QCOMPARE(rig.tracker->store().days.first().value(editor).value(11), 1); // the new local hour
    QCOMPARE(rig.tracker->store().days.first().value(editor).value(12), 1);
    rig.tickAfter(1.0);
    QCOMPARE(rig.checks, 3);
    QCOMPARE(rig.tracker->store().days.first().value(editor).value(11), 2);
}

void TestTracker::firstTickAfterWakeCountsNothing()
{
    Rig rig;
    rig.tracker->start();
    rig.tickAfter(1.0);
    // Asleep for ten minutes: both clocks move on, the timer did not fire.
    rig.fakes.clock.advance(600);
    // The interval is 600 seconds, far above the five that still count, so the time asleep is
    // dropped. The check runs all the same.
    rig.tracker->tick();
    QCOMPARE(rig.counted(), 1);
    QCOMPARE(rig.checks, 2);
    rig.tickAfter(1.0);
    QCOMPARE(rig.counted(), 2);
}

void TestTracker::failedSaveLogsOneLine()
{
    Rig rig;
    // A plain file where the folder should be.
    QFile blocker(rig.dir.filePath(QStringLiteral("Plenwick")));
    // Opening for writing creates the file. It occupies the path of the folder that holds
    // usage.json, so the save has to fail.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.tickAfter(1.0);
    rig.tracker->save();
    QCOMPARE(rig.fakes.log.lines.size(), 1);
    QVERIFY2(rig.fakes.log.lines.first().startsWith(QStringLiteral("Screen time could not be saved: ")),
             qPrintable(rig.fakes.log.lines.first()));
    // The snapshot is brought up to date even when the write fails, and the counted second stays
    // in the store.
    QCOMPARE(rig.tracker->snapshot(), rig.tracker->store());
    QCOMPARE(rig.counted(), 1);

    // The next save tries again and succeeds once the way is clear.
    QVERIFY(QFile::remove(blocker.fileName()));
    rig.tracker->save();
    // Still one line: a save that succeeds logs nothing.
    QCOMPARE(rig.fakes.log.lines.size(), 1);
    QVERIFY(QFile::exists(rig.usagePath()));
}

void TestTracker::timerDrivesTicks()
{
    Rig rig;
    rig.tracker->start();
    // Waits in the event loop, without which the timer could not fire. The fake clock stands
    // still, which does not matter because ticks() also numbers ticks without effect.
    QTRY_VERIFY_WITH_TIMEOUT(rig.tracker->ticks() >= 1, 3000);
}

QTEST_GUILESS_MAIN(TestTracker)
#include "tst_tracker.moc"
