/*
 * Drives the limits engine by hand on fake services and checks the banners it shows and the quit
 * requests it sends. The tests build a Rig, change settings, move the fake clock and call check(),
 * so one call stands for one tick of the tracker and countdowns need no real time; only the test
 * of the banner's life waits. Banners are collected from bannerShown into shown, quit requests by
 * the fake workspace. A change of the front application or the clock has its effect at the next
 * check, so it has to come before it.
 */
#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/fake/FakeServices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Plenwick;
using Tracking::Instant;

namespace {

const QString web = QStringLiteral("org.example.Web");
const QString chat = QStringLiteral("org.example.Chat");

using Shown = QList<QStringList>; // title, message

// A limits engine and a tracker on fake services; `used` seconds of the web browser today.
struct Rig {
    // Declared first so that the fakes and the folder are destroyed after the tracker and the
    // limits that were built on them.
    Platform::FakeServices fakes;
    QTemporaryDir dir;
    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<Limits> limits;
    Shown shown;

    explicit Rig(qint64 used = 0, QTimeZone calendar = QTimeZone::utc(), int bannerLifeMs = Banner::lifeMs)
    {
        // The file is written before the tracker is made with the same path. With nothing used
        // there is no file at all.
        if (used > 0) {
            Tracking::UsageStore store;
            store.add(now(), web, QStringLiteral("Web"), used, calendar);
            QVERIFY(!store.save(usagePath()));
        }
        // The tick callback is empty and start() is not called here: the tests call check()
        // themselves, and the used time stays what was saved however far the clock moves.
        tracker = std::make_unique<Tracker>(fakes.services(),
                                            TrackerOptions{usagePath(), calendar, [](Instant, Tracker &) {}});
        limits = std::make_unique<Limits>(fakes.services(), LimitsOptions{limitsPath(), calendar, bannerLifeMs});
        QObject::connect(limits.get(), &Limits::bannerShown,
                         [this](const QString &t, const QString &m) { shown.append({t, m}); });
        fakes.workspace.setFront(web, QStringLiteral("Web"));
    }
    QString usagePath() const { return dir.filePath(QStringLiteral("Plenwick/usage.json")); }
    QString limitsPath() const { return dir.filePath(QStringLiteral("Plenwick/limits.json")); }
    Instant now() const { return Instant::fromDateTime(fakes.clock.now()); }
    void check() { limits->check(now(), *tracker); }
    // One jump and one check, however long the jump: after(10) is a single tick, not ten.
    void after(double seconds)
    {
        fakes.clock.advance(seconds);
        check();
    }
    void setLimit(qint64 minutes, bool block)
    {
        limits->changeSettings([&](Tracking::LimitSettings &s) { s.set({web, QStringLiteral("Web"), minutes, block}); });
    }
    // The time is taken as UTC and the date stays, so it matches local time only in a rig with the
    // UTC calendar.
    void setNow(QTime time) { fakes.clock.setNow(QDateTime(fakes.clock.now().date(), time, QTimeZone::utc())); }
};

QString countdown(const QString &name, int seconds)
{
    return name + QStringLiteral(" will be asked to quit in ") + QString::number(seconds) + QStringLiteral(" seconds.");
}

} // namespace

class TestLimits : public QObject {
    Q_OBJECT
private slots:
    void equalSettingsNeitherNotifyNorSave();
    void failedSaveLogsOneLinePerChange();
    void onceAPerAppTagAndLocalDay();
    void bannerPlacementAndPlainText();
    void secondBannerReplacesTheFirst();

    void warningTitle_data();
    void warningTitle();
    void timeUpWithoutBlockingOnlyTells();
    void blockingCountdownThenOneRequest();
    void focusCountdownIsAlwaysShort();
    void switchingAppsCancelsCountdown();
    void focusEndingMidCountdown();
    void sessionEndsWithoutFrontApp_data();
    void sessionEndsWithoutFrontApp();
    void bedtimeSoonThenBedtime();
    void neverClosedAndUnnamedApps();
};

void TestLimits::equalSettingsNeitherNotifyNorSave()
{
    Rig rig;
    QSignalSpy changed(rig.limits.get(), &Limits::settingsChanged);
    // With no file to load, the engine already holds default settings, so these are equal to its
    // own.
    rig.limits->setSettings(Tracking::LimitSettings());
    QCOMPARE(changed.size(), 0);
    QVERIFY(!QFile::exists(rig.limitsPath()));

    // Changing bedtimeOn writes the file at once, making the missing folder.
    Tracking::LimitSettings on;
    on.bedtimeOn = true;
    rig.limits->setSettings(on);
    QCOMPARE(changed.size(), 1);
    QVERIFY(QFile::exists(rig.limitsPath()));
    QCOMPARE(Tracking::LimitSettings::load(rig.limitsPath()), on);

    // A change in place always notifies, and saves only a real change.
    QVERIFY(QFile::remove(rig.limitsPath()));
    // 22:30 is the bedtime already set, so the edit changes nothing; the file removed above stays
    // away, which shows that no save took place.
    rig.limits->changeSettings([](Tracking::LimitSettings &s) { s.sleep = QStringLiteral("22:30"); });
    QCOMPARE(changed.size(), 2);
    QVERIFY(!QFile::exists(rig.limitsPath()));
    rig.limits->changeSettings([](Tracking::LimitSettings &s) { s.sleep = QStringLiteral("23:00"); });
    QCOMPARE(changed.size(), 3);
    QCOMPARE(Tracking::LimitSettings::load(rig.limitsPath()).sleep, QStringLiteral("23:00"));

    // A new engine reads what was saved.
    Limits again(rig.fakes.services(), LimitsOptions{rig.limitsPath(), QTimeZone::utc()});
    QCOMPARE(again.settings(), rig.limits->settings());
}

void TestLimits::failedSaveLogsOneLinePerChange()
{
    Rig rig;
    // A plain file in the place of the folder makes it impossible to create the folder, so each
    // save fails.
    QFile blocker(rig.dir.filePath(QStringLiteral("Plenwick")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.setLimit(30, true);
    QCOMPARE(rig.fakes.log.lines.size(), 1);
    rig.limits->changeSettings([](Tracking::LimitSettings &s) { s.bedtimeOn = true; });
    QCOMPARE(rig.fakes.log.lines.size(), 2);
    // The prefix is 27 characters long, so a longer line must also carry a reason.
    for (const QString &line : rig.fakes.log.lines)
        QVERIFY2(line.startsWith(QStringLiteral("Limits could not be saved: ")) && line.size() > 27, qPrintable(line));
    // The application goes on with the changed settings.
    QVERIFY(rig.limits->settings().bedtimeOn);
    QCOMPARE(rig.limits->settings().limits.size(), 1);
}

void TestLimits::onceAPerAppTagAndLocalDay()
{
    // One hour east of UTC: local midnight is 23:00 UTC.
    Rig rig(0, QTimeZone(3600));
    // In local time this is 23:59:59 on 1 January, and one second later is 00:00:00 on 2 January,
    // while the UTC date is still the 1st.
    const Instant lateEvening = Instant::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(22, 59, 59), QTimeZone::utc()));
    const Instant midnight = lateEvening + 1;
    QVERIFY(rig.limits->once(QStringLiteral("warn"), web, lateEvening));
    QVERIFY(!rig.limits->once(QStringLiteral("warn"), web, lateEvening));
    // Twenty hours earlier is 03:59:59 local time on the same day, so the tag is already used: the
    // day counts, not the order of the moments.
    QVERIFY(!rig.limits->once(QStringLiteral("warn"), web, lateEvening - 3600 * 20));
    QVERIFY(rig.limits->once(QStringLiteral("up"), web, lateEvening));
    QVERIFY(rig.limits->once(QStringLiteral("warn"), chat, lateEvening));
    QVERIFY(rig.limits->once(QStringLiteral("warn"), web, midnight));
    QVERIFY(!rig.limits->once(QStringLiteral("warn"), web, midnight + 3600));
}

void TestLimits::bannerPlacementAndPlainText()
{
    Rig rig;
    rig.limits->show(QStringLiteral("<b>Web</b>: 2m left"), QStringLiteral("That's today's limit."));
    QWidget *panel = rig.limits->banner().panel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->width(), 332);
    // Top right corner 16 in from the right and top edges of the visible frame (0, 32, 1920 x 1048).
    QCOMPARE(panel->pos(), QPoint(1920 - 332 - 16, 32 + 16));
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    auto *title = panel->findChild<QLabel *>(QStringLiteral("title"));
    QVERIFY(title);
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->text(), QStringLiteral("<b>Web</b>: 2m left"));

    // Without a screen the banner still shows, at the origin.
    rig.fakes.screens.frame.reset();
    rig.limits->show(QStringLiteral("Focus finished"), QStringLiteral("Your apps are open to you again."));
    QCOMPARE(rig.limits->banner().panel()->pos(), QPoint(0, 0));
    QVERIFY(rig.limits->banner().isShowing());
}

void TestLimits::secondBannerReplacesTheFirst()
{
    // The life is shortened so the test runs quickly; the real one is six seconds.
    QCOMPARE(Banner::lifeMs, 6000);
    const int life = 1500;
    Rig rig(0, QTimeZone::utc(), life);
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    rig.limits->show(QStringLiteral("First"), QStringLiteral("one"));
    // QPointer becomes null when the widget is deleted, so the check below holds whether the old
    // panel is deleted or just hidden.
    QPointer<QWidget> first = rig.limits->banner().panel();
    // The first banner would end at about 1500 ms and the second at about 1800 ms. Only in the gap
    // between them can a hide left over from the first be noticed.
    QTest::qWait(300);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    rig.limits->show(QStringLiteral("Second"), QStringLiteral("two"));
    QPointer<QWidget> second = rig.limits->banner().panel();
    QVERIFY(!first || !first->isVisible());
    QVERIFY(second->isVisible());
    // Past the first banner's end the second one is still up: the old hide was cancelled.
    while (sinceFirst.elapsed() < life + 100)
        QTest::qWait(20);
    // On a slow machine the loop may run past the second banner's own end, so this is checked only
    // while more than 50 ms of its life remain.
    if (sinceSecond.elapsed() < life - 50)
        QVERIFY(second->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!second->isVisible(), 3000);
    QVERIFY(sinceSecond.elapsed() >= life - 100); // coarse timers may fire a little early
    QVERIFY(!rig.limits->banner().isShowing());
    QCOMPARE(rig.limits->banner().title(), QStringLiteral("Second"));
}

void TestLimits::warningTitle_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("title");
    // Seconds are rounded to the nearest minute: 90 s is 1.5 and gives 2, 29 s is 0.48 and gives
    // 0.
    QTest::newRow("300 s") << qint64(300) << "Web: 5m left";
    QTest::newRow("90 s") << qint64(90) << "Web: 2m left";
    QTest::newRow("29 s") << qint64(29) << "Web: 0m left";
    QTest::newRow("1 s") << qint64(1) << "Web: 0m left";
}

void TestLimits::warningTitle()
{
    QFETCH(qint64, left);
    QFETCH(QString, title);
    Rig rig(600 - left);
    rig.setLimit(10, true);
    rig.check();
    QCOMPARE(rig.shown, (Shown{{title, "That's today's limit."}}));
    // Once a day: the next ticks say nothing and start no countdown.
    rig.after(1);
    rig.after(1);
    QCOMPARE(rig.shown.size(), 1);
    QVERIFY(!rig.limits->pending());
    QVERIFY(rig.fakes.workspace.quitRequests.isEmpty());
}

void TestLimits::timeUpWithoutBlockingOnlyTells()
{
    Rig rig(600);
    rig.setLimit(10, false);
    for (int i = 0; i < 20; ++i)
        rig.after(1);
    QCOMPARE(rig.shown, (Shown{{"Time's up for Web", "You've used today's limit."}}));
    QVERIFY(rig.fakes.workspace.quitRequests.isEmpty());
    QVERIFY(!rig.limits->pending());
}

void TestLimits::blockingCountdownThenOneRequest()
{
    Rig rig(600);
    rig.setLimit(10, true);
    rig.check();
    QCOMPARE(rig.shown, (Shown{{"Time's up for Web", countdown("Web", 10)}}));
    // The deadline is fixed at the check that opens the countdown, as a moment and not as a number
    // of ticks.
    QCOMPARE(rig.limits->pending(), (Limits::Pending{web, rig.now() + 10}));

    for (int i = 0; i < 9; ++i)
        rig.after(1);
    rig.after(0.9); // 9.9 s: still counting down
    QVERIFY(rig.fakes.workspace.quitRequests.isEmpty());
    // The deadline itself counts as reached, so the request goes out at 10.0 seconds and not a
    // tick later.
    rig.after(0.1); // at the moment
    QCOMPARE(rig.fakes.workspace.quitRequests, QStringList{web});
    QCOMPARE(rig.limits->asked(), std::optional<QString>(web));
    QVERIFY(!rig.limits->pending());

    // It refused: while it stays in front it is not asked again and gets no new banner.
    for (int i = 0; i < 30; ++i)
        rig.after(1);
    QCOMPARE(rig.fakes.workspace.quitRequests.size(), 1);
    QCOMPARE(rig.shown.size(), 1);

    // Away and back: a new countdown, the short one now.
    rig.fakes.workspace.setFront(chat, QStringLiteral("Chat"));
    // This tick is what lets the engine see the other application in front and forget the request.
    rig.after(1);
    QVERIFY(!rig.limits->asked());
    rig.fakes.workspace.setFront(web, QStringLiteral("Web"));
    rig.after(1);
    // The 10 second countdown was used up by the first time today, which leaves 3 seconds.
    QCOMPARE(rig.shown.last(), (QStringList{"Time's up for Web", countdown("Web", 3)}));
    rig.after(2.9);
    QCOMPARE(rig.fakes.workspace.quitRequests.size(), 1);
    rig.after(0.1);
    QCOMPARE(rig.fakes.workspace.quitRequests, (QStringList{web, web}));
}

void TestLimits::focusCountdownIsAlwaysShort()
{
    Rig rig(600);
    // Both reasons to close Web hold at once, the used-up limit and the focus session; the banner
    // shows that focus goes first.
    rig.limits->changeSettings([&](Tracking::LimitSettings &s) {
        s.focusApps = {{web, QStringLiteral("Web")}};
        s.set({web, QStringLiteral("Web"), 10, true});
        s.startFocus(25, rig.now());
    });
    rig.check();
    QCOMPARE(rig.shown, (Shown{{"You're in a focus session", countdown("Web", 3)}}));
    rig.after(3);
    QCOMPARE(rig.fakes.workspace.quitRequests, QStringList{web});

    // The focus countdown left the day's long countdown unused for the used-up limit.
    rig.limits->changeSettings([&](Tracking::LimitSettings &s) { s.endFocus(rig.now()); });
    // Going away for one tick clears the earlier request; without that Web would count as already
    // asked and get no new banner.
    rig.fakes.workspace.setFront(chat, QStringLiteral("Chat"));
    rig.after(1);
    rig.fakes.workspace.setFront(web, QStringLiteral("Web"));
    rig.after(1);
    QCOMPARE(rig.shown.last(), (QStringList{"Time's up for Web", countdown("Web", 10)}));
}

void TestLimits::switchingAppsCancelsCountdown()
{
    Rig rig(600);
    rig.setLimit(10, true);
    rig.check();
    rig.after(5);
    rig.fakes.workspace.setFront(chat, QStringLiteral("Chat"));
    rig.after(1);
    QVERIFY(!rig.limits->pending());
    // This goes well past the old deadline, so a cancelled countdown that still fired would be
    // seen here.
    rig.after(10);
    QVERIFY(rig.fakes.workspace.quitRequests.isEmpty());

    // Coming back starts a new countdown with a new banner.
    rig.fakes.workspace.setFront(web, QStringLiteral("Web"));
    rig.after(1);
    QCOMPARE(rig.shown.size(), 2);
    QCOMPARE(rig.shown.last(), (QStringList{"Time's up for Web", countdown("Web", 3)}));
    // The deadline is counted from this check, not carried over from the 5 seconds already run.
    QCOMPARE(rig.limits->pending(), (Limits::Pending{web, rig.now() + 3}));
}

void TestLimits::focusEndingMidCountdown()
{
    Rig rig;
    const Instant started = rig.now();
    rig.limits->changeSettings([&](Tracking::LimitSettings &s) {
        s.focusApps = {{web, QStringLiteral("Web")}};
        s.startFocus(25, started);
    });
    // One second before the end of the 1500 second session. The 3 second countdown started here
    // would end 2 seconds after it.
    rig.fakes.clock.advance(25 * 60 - 1);
    rig.check();
    QCOMPARE(rig.shown.last(), (QStringList{"You're in a focus session", countdown("Web", 3)}));
    // With the file gone, a later load can match the settings only if the end of the session was
    // saved again.
    QVERIFY(QFile::remove(rig.limitsPath()));

    rig.after(1); // the session's end, within the countdown
    QCOMPARE(rig.shown.last(), (QStringList{"Focus finished", "Your apps are open to you again."}));
    QVERIFY(!rig.limits->settings().session);
    QCOMPARE(rig.limits->settings().past, (std::optional<QList<Tracking::FocusRecord>>{{{started, 25 * 60}}}));
    QVERIFY(!rig.limits->pending());
    // The ended session was saved.
    QCOMPARE(Tracking::LimitSettings::load(rig.limitsPath()), rig.limits->settings());
    rig.after(5);
    QVERIFY(rig.fakes.workspace.quitRequests.isEmpty());
    QCOMPARE(rig.shown.size(), 2);
}

void TestLimits::sessionEndsWithoutFrontApp_data()
{
    QTest::addColumn<int>("ranSeconds");
    QTest::addColumn<bool>("recorded");
    // A session has to run for a whole minute to be recorded; 59 seconds leave past without a
    // value.
    QTest::newRow("59 s") << 59 << false;
    QTest::newRow("60 s") << 60 << true;
}

void TestLimits::sessionEndsWithoutFrontApp()
{
    QFETCH(int, ranSeconds);
    QFETCH(bool, recorded);
    Rig rig;
    // No application in front: the end of a session must still be noticed, though there is nothing
    // to close.
    rig.fakes.workspace.front.reset();
    const Instant started = rig.now();
    rig.limits->changeSettings([&](Tracking::LimitSettings &s) {
        s.startFocus(25, started);
        // startFocus() takes minutes, so the end is moved by hand to reach 59 and 60 seconds.
        s.session->until = started + ranSeconds;
    });
    rig.after(ranSeconds + 30); // the first tick after `until`
    QVERIFY(!rig.limits->settings().session);
    QCOMPARE(rig.limits->settings().past.has_value(), recorded);
    // The length runs to until, not to the late tick: 60 and not 90.
    if (recorded)
        QCOMPARE(rig.limits->settings().past->first().seconds, qint64(ranSeconds));
    QCOMPARE(rig.shown, (Shown{{"Focus finished", "Your apps are open to you again."}}));
}

void TestLimits::bedtimeSoonThenBedtime()
{
    Rig rig;
    rig.limits->changeSettings([](Tracking::LimitSettings &s) {
        s.bedtimeOn = true;
        s.bedtimeApps = {{web, QStringLiteral("Web")}};
    });
    // Bedtime is at 22:30 by default, so this is six minutes before and one too early for the
    // notice.
    rig.setNow(QTime(22, 24));
    rig.check();
    QVERIFY(rig.shown.isEmpty());
    rig.setNow(QTime(22, 25));
    rig.check();
    rig.setNow(QTime(22, 27));
    rig.check();
    QCOMPARE(rig.shown, (Shown{{"Bedtime in 5 min", "Web will close then."}}));
    rig.setNow(QTime(22, 30));
    rig.check();
    QCOMPARE(rig.shown.last(), (QStringList{"It's bedtime", countdown("Web", 10)}));
    rig.after(10);
    QCOMPARE(rig.fakes.workspace.quitRequests, QStringList{web});
}

void TestLimits::neverClosedAndUnnamedApps()
{
    // This application itself has a blocking limit used up: it is told, never asked to quit.
    Rig rig(600);
    const QString own = QString::fromLatin1(Tracking::ownAppId);
    Tracking::UsageStore store;
    store.add(rig.now(), own, QStringLiteral("Plenwick"), 600, QTimeZone::utc());
    // The rig's own tracker was made before this was written, so a second tracker is made below to
    // read the new usage.
    QVERIFY(!store.save(rig.usagePath()));
    Tracker tracker(rig.fakes.services(), TrackerOptions{rig.usagePath(), QTimeZone::utc(), [](Instant, Tracker &) {}});
    rig.limits->changeSettings([&](Tracking::LimitSettings &s) { s.set({own, QStringLiteral("Plenwick"), 10, true}); });
    rig.fakes.workspace.setFront(own, std::nullopt);
    // Runs past a 10 second countdown. check() is called directly because rig.check() would pass
    // the rig's own tracker.
    for (int i = 0; i < 15; ++i) {
        rig.fakes.clock.advance(1);
        rig.limits->check(rig.now(), tracker);
    }
    // Without a localized name the identifier stands in for it.
    QCOMPARE(rig.shown, (Shown{{"Time's up for " + own, "You've used today's limit."}}));
    QVERIFY(rig.fakes.workspace.quitRequests.isEmpty());

    // Without a bundle identifier nothing is enforced.
    rig.setLimit(10, true);
    // Web's limit is used up in the rig's tracker and blocks, so only the missing identifier can
    // keep the check quiet.
    rig.fakes.workspace.setFront(std::nullopt, QStringLiteral("Web"));
    rig.after(1);
    rig.after(20);
    QCOMPARE(rig.shown.size(), 1);
    QVERIFY(!rig.limits->pending());
}

QTEST_MAIN(TestLimits)
#include "tst_limits.moc"
