// End to end on a real wlroots compositor (a headless Sway): the session's own choice of backends,
// then the real tracker and limits engine on them, with native Wayland clients taking turns in
// front. Time is a fake clock moved one second per tick; windows, focus, close requests and idle
// reports are the compositor's.
#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/HeadlessSway.h"
#include "platform/fake/FakeServices.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/WaylandConnection.h"
#include "platform/linux/WaylandIdle.h"
#include "platform/linux/WlrootsWorkspace.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Plenwick;

namespace {

const QString writerId = QStringLiteral("org.example.Writer");
const QString sketchId = QStringLiteral("org.example.Sketch");

} // namespace

// A compositor and its clients share the machine with whatever else runs: waits are generous.
constexpr int compositorWait = 15000;

class TestEnforcementWlroots : public QObject {
    Q_OBJECT
private slots:
    void countsTurnsLimitsAndIdle();
};

void TestEnforcementWlroots::countsTurnsLimitsAndIdle()
{
    if (const QString missing = HeadlessSway::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    HeadlessSway sway;
    QVERIFY2(sway.start(), qPrintable(sway.error()));
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data/applications"))));
    for (const auto &[id, name] : {std::pair{writerId, "Writer"}, std::pair{sketchId, "Sketch"}}) {
        QFile f(dir.filePath(QStringLiteral("data/applications/%1.desktop").arg(id)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\n");
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("none"))));

    // The session as a wlroots desktop shows it; the choice is the system's own.
    qputenv("WAYLAND_DISPLAY", QFile::encodeName(sway.display()));
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", "sway");
    const Platform::Services system = Platform::linuxServices();
    auto *workspace = dynamic_cast<Platform::WlrootsWorkspace *>(&system.workspace);
    QVERIFY2(workspace, "the compositor's window list serves the workspace");
    QVERIFY(dynamic_cast<Platform::WaylandIdle *>(&system.idle));
    QVERIFY(system.workspace.countingNote().isEmpty());

    // The same compositor's idle reports, aged on the fake clock.
    Platform::FakeServices fakes;
    fakes.clock.setNow(QDateTime(QDate::currentDate(), QTime(10, 59), QTimeZone::utc()));
    Platform::WaylandConnection connection(sway.display());
    Platform::WaylandIdle idle(connection,
                               connection.hasGlobal("ext_idle_notifier_v1") ? Platform::WaylandIdle::Protocol::ExtIdleNotify
                                                                            : Platform::WaylandIdle::Protocol::KdeIdle,
                               fakes.clock);
    QVERIFY(idle.isAvailable());
    const Platform::Services services{fakes.clock, fakes.defaults, fakes.log, fakes.bundle, system.workspace, idle,
                                      fakes.session, fakes.power, fakes.keychain, fakes.hardwareKey, fakes.webAuth,
                                      fakes.urls, system.desktopEntries, fakes.screens, fakes.haptics,
                                      fakes.appearance};

    // Writer has two windows and, like a program with unsaved work, refuses to close.
    QProcess *writer = sway.client(writerId, 2, true);
    QProcess *sketch = sway.client(sketchId);
    QVERIFY(writer && sketch);
    QTRY_COMPARE_WITH_TIMEOUT(workspace->windows().size(), 3, compositorWait);

    Limits limits(services, LimitsOptions{dir.filePath(QStringLiteral("limits.json")), QTimeZone::utc()});
    limits.changeSettings([](Tracking::LimitSettings &s) { s.set({writerId, QStringLiteral("Writer"), 1, true}); });
    QStringList banners;
    connect(&limits, &Limits::bannerShown, this,
            [&](const QString &title, const QString &message) { banners.append(title + QStringLiteral(" | ") + message); });
    Tracker tracker(services, TrackerOptions{dir.filePath(QStringLiteral("usage.json")), QTimeZone::utc(),
                                             [&limits](Tracking::Instant now, Tracker &t) { limits.check(now, t); }});

    const auto front = [&](const QString &title, const QString &id) {
        if (!sway.focus(title))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            const auto app = system.workspace.frontmostApplication();
            if (app && app->bundleIdentifier == id)
                return true;
            QTest::qWait(10);
        }
        return false;
    };
    const auto run = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            fakes.clock.advance(1);
            tracker.tick();
            QCoreApplication::processEvents();
        }
    };
    const QString day = Tracking::UsageStore::dayKey(Tracking::Instant::fromDateTime(fakes.clock.now()), QTimeZone::utc());
    const auto hour = [&](const QString &id, int h) { return tracker.store().days.value(day).value(id).value(h); };
    QStringList writerCloses;
    QStringList sketchCloses;

    // Turns in front from 10:59:00; each tick counts the second that ends at it.
    QVERIFY(front(QStringLiteral("org.example.Sketch 1"), sketchId));
    run(20);
    QVERIFY(front(QStringLiteral("org.example.Writer 1"), writerId));
    run(30);
    QCOMPARE(banners, QStringList{QStringLiteral("Writer: 1m left | That's today's limit.")});
    QVERIFY(front(QStringLiteral("org.example.Sketch 1"), sketchId));
    run(20);
    QCOMPARE(hour(sketchId, 10), 29);
    QCOMPARE(hour(sketchId, 11), 11);
    QCOMPARE(hour(writerId, 10), 30);

    // Writer's other window: the minute runs out, the countdown banner, then one close per window.
    QVERIFY(front(QStringLiteral("org.example.Writer 2"), writerId));
    run(30);
    QCOMPARE(banners.size(), 1);
    run(1);
    QCOMPARE(banners.last(), QStringLiteral("Time's up for Writer | Writer will be asked to quit in 10 seconds."));
    run(9);
    QCOMPARE(limits.asked(), std::nullopt);
    run(1);
    QCOMPARE(limits.asked(), std::optional<QString>(writerId));
    QTRY_COMPARE_WITH_TIMEOUT(HeadlessSway::closes(*writer, writerCloses).size(), 2, compositorWait);
    writerCloses.sort();
    QCOMPARE(writerCloses, QStringList({QStringLiteral("close 1"), QStringLiteral("close 2")}));

    // It refused and stays in front: left alone, no second request, no new banner.
    run(20);
    QTest::qWait(300);
    QCOMPARE(HeadlessSway::closes(*writer, writerCloses).size(), 2);
    QCOMPARE(banners.size(), 2);
    QCOMPARE(writer->state(), QProcess::Running);
    QCOMPARE(workspace->windows().size(), 3);
    QVERIFY(HeadlessSway::closes(*sketch, sketchCloses).isEmpty());
    QCOMPARE(hour(writerId, 11), 61);

    // Away: the seat has had no input for ten minutes; nothing is counted until it has again.
    QTRY_VERIFY_WITH_TIMEOUT(idle.isIdle(), compositorWait);
    fakes.clock.advance(600);
    tracker.tick();
    run(10);
    QCOMPARE(hour(writerId, 11), 61);
    QVERIFY2(sway.touch(), qPrintable(sway.lastReply()));
    QTRY_VERIFY_WITH_TIMEOUT(!idle.isIdle(), compositorWait);
    run(3);
    QCOMPARE(hour(writerId, 11), 64);
    QCOMPARE(hour(sketchId, 11), 11);
}

QTEST_MAIN(TestEnforcementWlroots)
#include "tst_enforcement_wlroots.moc"
