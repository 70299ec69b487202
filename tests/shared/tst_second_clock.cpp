#include "rigs/ViewRig.h"

#include "app/shared/SecondClock.h"
#include "tracking/Instant.h"

#include <QTest>

using namespace Plenwick;

namespace {

const QString editor = QStringLiteral("org.example.Editor");

} // namespace

class TestSecondClock : public QObject {
    Q_OBJECT

private slots:
    // A running tracker's tick is the beat, one for one, and the beat comes once the second is
    // counted: a screen that refreshes on it reads the second just added.
    void beatsWithTheTrackersTick()
    {
        ViewRig rig;
        rig.fakes.workspace.setFront(editor, QStringLiteral("Editor"));
        SecondClock clock(*rig.tracker);
        QList<qint64> seen;
        connect(&clock, &SecondClock::beat, this, [&] {
            seen << rig.tracker->store().seconds(editor, Tracking::Instant::fromDateTime(rig.fakes.clock.now()),
                                                 rig.calendar.zone());
        });
        rig.tracker->tick(); // the first tick counts nothing: no interval before it
        const qint64 first = seen.value(0);
        for (int i = 1; i <= 3; ++i) {
            rig.fakes.clock.advance(1);
            rig.tracker->tick();
            QCOMPARE(seen.size(), i + 1);
            QCOMPARE(seen.last(), first + i);
            QVERIFY(!clock.isStandingIn());
        }
    }

    // Without ticks (a tracker that never started or has stopped) a timer of its own beats
    // every second; a tick puts it off again.
    void standsInWithoutTicks()
    {
        ViewRig rig;
        QVERIFY(!rig.tracker->isRunning());
        SecondClock clock(*rig.tracker);
        QVERIFY(clock.isStandingIn());
        int beats = 0;
        connect(&clock, &SecondClock::beat, this, [&] { ++beats; });
        QTRY_VERIFY_WITH_TIMEOUT(beats >= 2, 20000);

        rig.tracker->tick();
        QVERIFY(!clock.isStandingIn());
        const int afterTick = beats;
        rig.tracker->tick();
        QCOMPARE(beats, afterTick + 1);

        // The ticks stop: the clock's own timer comes back.
        QTRY_VERIFY_WITH_TIMEOUT(clock.isStandingIn(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(beats >= afterTick + 3, 20000);
    }
};

QTEST_MAIN(TestSecondClock)
#include "tst_second_clock.moc"
