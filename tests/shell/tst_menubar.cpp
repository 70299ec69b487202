/*
 * Tests the menu bar side of the application: the label's text and symbol, the tray icon, the list
 * of later blocks and the panel with its quick-add field and buttons. Time comes from the rig's
 * fake clock, and moving it changes nothing by itself: a label has to fire or the model has to
 * tick before the new time shows. Tests of one part build it straight on the rig's model, while
 * those that need windows or the label's own timer run the whole application.
 */
#include "AppRig.h"
#include "rigs/Shots.h"

#include "app/classictoday/NowCard.h"
#include "app/look/ApplicationIcon.h"
#include "app/look/Palette.h"
#include "app/look/Symbols.h"
#include "app/shell/MenuExtra.h"
#include "app/shell/MenuLabel.h"
#include "app/shell/MenuPanel.h"
#include "app/shell/ReloadLoop.h"
#include "app/shell/TrackingButton.h"
#include "app/state/AccountStore.h"
#include "app/state/Limits.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Plenwick;

namespace {

// Moves the rig's clock so that the sample clock reads `minute`.
void sampleClockAt(ViewRig &rig, double minute)
{
    // The sample clock reads 860, which is 14:20, at the moment the model was opened. Minute 960
    // therefore sets the clock 100 minutes, or 6,000,000 ms, after that moment. Rounding keeps a
    // fraction exact to the millisecond: 1020 - 1/3 gives 9,580,000 ms.
    rig.fakes.clock.setNow(rig.model->opened().addMSecs(qint64(std::llround((minute - 860) * 60'000))));
}

// Starts a focus session through the limit settings, ending the given number of seconds after the
// rig's time, not the wall clock's.
void focusUntil(ViewRig &rig, qint64 secondsFromNow)
{
    rig.limits->changeSettings([&](Tracking::LimitSettings &s) {
        Tracking::FocusSession session;
        session.until = Tracking::Instant::fromDateTime(rig.fakes.clock.now().addSecs(secondsFromNow));
        s.session = session;
    });
}

// Builds a block from minutes since midnight, so 900 is 15:00. Its id is new on every call, so
// blocks with equal times stay distinct.
PlanBlock at(const QString &title, double start, double end)
{
    return {QUuid::createUuid(), title, start, end, QString(), false};
}

// Keeps the order of the blocks, so that a comparison checks the sorting as well as the choice.
QStringList titles(const QList<PlanBlock> &blocks)
{
    QStringList t;
    for (const PlanBlock &b : blocks)
        t << b.title;
    return t;
}

// In milliseconds, about eleven and a half days, and still within the range of an int.
constexpr int never = 1'000'000'000; // a label whose timer does not fire during a test

} // namespace

class TestMenuBar : public QObject {
    Q_OBJECT
private slots:
    // The blocks run from their start up to but not including their end. The first ends at 930, so
    // minute 860 leaves 70 minutes; 940 falls in the gap before 960. The second shows its full
    // hour at 960 and is gone at 1020, yet with a third of a minute left it still shows, as "0m".
    void labelText_data()
    {
        QTest::addColumn<double>("minute");
        QTest::addColumn<QString>("text");
        QTest::newRow("running") << 860.0 << QStringLiteral("Review pull requests, 1h 10m");
        QTest::newRow("no block") << 940.0 << QString();
        QTest::newRow("at a start") << 960.0 << QStringLiteral("Design review call, 1h");
        QTest::newRow("at an end") << 1020.0 << QString();
        QTest::newRow("20 seconds left") << 1020 - 1 / 3.0 << QStringLiteral("Design review call, 0m");
    }
    void labelText()
    {
        QFETCH(double, minute);
        ViewRig rig;
        // Made before the clock moves, so that its first text belongs to 14:20.
        MenuLabel label(*rig.model, never);
        sampleClockAt(rig, minute);
        // Drawn for the last firing, not the clock.
        QCOMPARE(label.text(), QStringLiteral("Review pull requests, 1h 10m"));
        QSignalSpy changed(&label, &MenuLabel::changed);
        label.fire();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(label.tick(), rig.fakes.clock.now());
        QTEST(label.text(), "text");
        QCOMPARE(label.symbol(), QStringLiteral("sun.max"));
    }

    void focusSymbol()
    {
        ViewRig rig;
        MenuLabel label(*rig.model, never);
        QSignalSpy changed(&label, &MenuLabel::changed);
        focusUntil(rig, 600);
        // At once, without a firing.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(label.symbol(), QStringLiteral("moon.fill"));
        // Past its end while the engine has not cleared it yet: the sun again.
        rig.fakes.clock.advance(601);
        // The session is still stored, so the symbol must come from comparing its end with the
        // time, not merely from its presence.
        QVERIFY(rig.limits->settings().session.has_value());
        QCOMPARE(label.symbol(), QStringLiteral("sun.max"));
    }

    // Plenwick's own icon in the tray, on its windows and sheets; the moon while a focus session runs.
    void applicationIconInTheTrayAndTheWindows()
    {
        AppOn<ViewRig> a;
        MenuExtra extra(*a.app, a.app->menuLabel());
        // Icons cannot be compared directly, so both are drawn at one size and in one pixel format
        // and compared as images.
        const auto image = [](const QIcon &icon) {
            return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage own = image(applicationIcon());
        // Two null images would be equal, and the comparisons below would then pass without an
        // icon.
        QVERIFY(!own.isNull());
        QCOMPARE(image(extra.icon().icon()), own);
        // Drawn at all its sizes once the first window is up.
        Plenwick::MainWindow &window = a.open();
        QTRY_COMPARE(image(window.windowIcon()), own);
        QCOMPARE(image(QApplication::windowIcon()), own);
        focusUntil(a, 600);
        QCOMPARE(image(extra.icon().icon()), image(Symbols::icon(QStringLiteral("moon.fill"), Palette::primary())));
        a.fakes.clock.advance(601);
        // Fired by hand, so that the test need not wait for the label's own timer to notice that
        // the session is over.
        a.app->menuLabel().fire();
        QCOMPARE(image(extra.icon().icon()), own);
    }

    void everyFiringGrowsLiveWithoutAWindow()
    {
        ViewRig rig;
        // As in AppOn, the application makes its own model, so the rig's has to go first.
        rig.model.reset();
        PlenwickApp::Options options;
        options.menuLabelIntervalMs = 20;
        PlenwickApp app(rig.fakes.services(), rig.environment(), {}, options);
        QVERIFY(!app.window());
        QCOMPARE(app.menuLabel().interval(), 20);
        Model &model = app.model();
        rig.fakes.clock.advance(60);
        // Live time is in minutes: 60 seconds of the rig's clock make 1.0.
        QTRY_COMPARE(model.live(), 1.0);
        model.tracker().setPaused(true);
        rig.fakes.clock.advance(60);
        // Long enough for several firings at 20 ms, so an unchanged value is due to the pause and
        // not to a label that has not fired.
        QTest::qWait(100);
        QCOMPARE(model.live(), 1.0);
        model.tracker().setPaused(false);
        rig.fakes.clock.advance(30);
        // The paused minute must not be caught up later: 1.0 plus 30 seconds is 1.5, where
        // counting it would give 2.5.
        QTRY_COMPARE(model.live(), 1.5);
        QCOMPARE(app.menuLabel().tick(), rig.fakes.clock.now());
    }

    // The list holds at most three blocks, sorted by start, so "d" and "e" drop out of the
    // shuffled plan. A block must start strictly after the minute: one starting at 860 is already
    // running at 860. Blocks with equal starts keep their order in the plan, which calls for a
    // stable sort.
    void laterToday_data()
    {
        QTest::addColumn<QList<PlanBlock>>("plan");
        QTest::addColumn<double>("minute");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("five later") << QList<PlanBlock>{at("e", 1000, 1010), at("a", 900, 910), at("d", 990, 1000),
                                                        at("b", 920, 930), at("c", 950, 960)}
                                    << 860.0 << QStringList{"a", "b", "c"};
        QTest::newRow("running and past left out")
            << QList<PlanBlock>{at("past", 600, 700), at("running", 850, 900), at("starts now", 860, 900),
                                at("later", 870, 900)}
            << 860.0 << QStringList{"later"};
        QTest::newRow("equal starts keep plan order")
            << QList<PlanBlock>{at("second", 950, 960), at("first", 900, 910), at("third", 950, 1000)} << 860.0
            << QStringList{"first", "second", "third"};
        QTest::newRow("none") << QList<PlanBlock>{at("past", 600, 700)} << 860.0 << QStringList();
    }
    void laterToday()
    {
        QFETCH(QList<PlanBlock>, plan);
        QFETCH(double, minute);
        // The namespace is needed, because the test slot of the same name hides the free function
        // inside this class.
        QTEST(titles(Plenwick::laterToday(plan, minute)), "shown");
    }

    void laterTodayFollowsTheSampleClock()
    {
        // At 08:00 by the wall clock the sample clock still reads 14:20.
        ViewRig rig(QDateTime(QDate(2026, 12, 21), QTime(8, 0), QTimeZone::utc()));
        MenuPanel panel(*rig.model, rig.fakes.services(), {});
        using Row = QPair<QString, QString>;
        QCOMPARE(panel.laterRows(), (QList<Row>{{QStringLiteral("Design review call"), QStringLiteral("16:00")},
                                                {QStringLiteral("Plan tomorrow"), QStringLiteral("17:30")}}));
        // Minute 1000 is 16:40, so the 16:00 block has started and leaves the list, while the one
        // at 17:30 stays.
        sampleClockAt(rig, 1000);
        rig.model->tick(rig.fakes.clock.now());
        QCOMPARE(panel.laterRows(), (QList<Row>{{QStringLiteral("Plan tomorrow"), QStringLiteral("17:30")}}));
        // The sample clock stops at 17:59.
        sampleClockAt(rig, 1200);
        // Minute 1200 would be 20:00; even held at 17:59 the clock is past the last start at
        // 17:30, so the list is empty.
        rig.model->tick(rig.fakes.clock.now());
        QCOMPARE(panel.laterRows(), QList<Row>());
    }

    void quickAddSignedOut()
    {
        ViewRig rig;
        MenuPanel panel(*rig.model, rig.fakes.services(), {});
        QLineEdit &field = panel.quickAdd();
        QVERIFY(field.isVisibleTo(&panel));
        QCOMPARE(field.placeholderText(), QStringLiteral("Add a task, then press Return"));
        const qsizetype before = rig.model->tasks().size();
        // Spaces alone add no task, but Return still clears the field.
        QTest::keyClicks(&field, QStringLiteral("   "));
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(rig.model->tasks().size(), before);
        QCOMPARE(field.text(), QString());
        QTest::keyClicks(&field, QStringLiteral("  Buy milk "));
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(rig.model->tasks().size(), before + 1);
        // The spaces around the title are trimmed, and the new task goes to the end of the list.
        QCOMPARE(rig.model->tasks().last().title, QStringLiteral("Buy milk"));
        QCOMPARE(rig.model->tasks().last().note, QStringLiteral("Personal"));
        QCOMPARE(field.text(), QString());
    }

    void quickAddWaitsForTheFirstLoad()
    {
        SeededAccount rig;
        // Has to come before the sign-in, or the first load could be answered before the panel is
        // looked at.
        rig.holdNext();
        // The sign-in's own task waits for the held load; it is not waited for here.
        rig.store().signIn(rig.email, rig.password);
        QTRY_COMPARE(rig.server.heldCount(), 1);
        // The account already has its email while the load is still held, so the field must depend
        // on the load and not on the email.
        QVERIFY(rig.store().email());
        MenuPanel panel(*rig.model, rig.fakes.services(), {});
        // Asks whether the field would show if the panel did, so the panel need not be opened.
        QVERIFY(!panel.quickAdd().isVisibleTo(&panel));
        rig.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(rig.store().loadedAt().has_value(), 10000);
        QVERIFY(panel.quickAdd().isVisibleTo(&panel));
        QCOMPARE(panel.quickAdd().placeholderText(), QStringLiteral("Add a task for today, then press Return"));
    }

    void pausingShowsOnBothSides()
    {
        AppOn<ViewRig> a;
        a.open();
        MenuPanel panel(a.appModel(), a.fakes.services(), {});
        // The root view hands out a more general type; the cast relies on the button really being
        // a TrackingButton.
        auto &tracking = static_cast<TrackingButton &>(a.root().trackingButton());
        QCOMPARE(panel.pauseButton().text(), QStringLiteral("Pause Tracking"));
        panel.pauseButton().click();
        QVERIFY(a.appModel().tracker().paused());
        QVERIFY(tracking.paused());
        QCOMPARE(panel.pauseButton().text(), QStringLiteral("Resume Tracking"));
        // Resumed from the window's button this time, so both directions are tested: either button
        // changes the tracker and the other follows.
        tracking.click();
        QVERIFY(!a.appModel().tracker().paused());
        QCOMPARE(panel.pauseButton().text(), QStringLiteral("Pause Tracking"));
    }

    void openPlenwickMakesOneWindow()
    {
        AppOn<SeededAccount> a;
        a.open();
        a.signIn();
        a.window()->close();
        // The application forgets its window before the widget is necessarily deleted, so the
        // count of top-level windows is awaited separately below.
        QTRY_VERIFY(!a.window());
        const auto windows = [] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += qobject_cast<MainWindow *>(w) ? 1 : 0;
            return n;
        };
        QTRY_COMPARE(windows(), 0);
        MenuPanel panel(a.appModel(), a.fakes.services(), [&] { a.app->showMainWindow(); });
        QSignalSpy opened(&panel, &MenuPanel::opened);
        QCOMPARE(panel.openButton().text(), QStringLiteral("Open Plenwick"));
        panel.openButton().click();
        QCOMPARE(opened.count(), 1);
        QVERIFY(a.window());
        MainWindow *first = a.window();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // The new window's root view has the sign-in and reloads again.
        QVERIFY(a.root().reload().isRunning());
        QCOMPARE(a.store().email(), std::optional<QString>(a.email));
        // With a window already open the button must bring back that one: same pointer, and still
        // a single main window.
        panel.openButton().click();
        QCOMPARE(a.window(), first);
        QCOMPARE(windows(), 1);
    }

    void panelShot()
    {
        ViewRig rig;
        MenuPanel panel(*rig.model, rig.fakes.services(), {});
        // Set before the panel is shown, since transparency is settled when the native window is
        // created.
        panel.setAttribute(Qt::WA_TranslucentBackground);
        panel.adjustSize();
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.width(), 340);
        QVERIFY(panel.nowCard().compact());
        // A title that wraps makes the panel taller, not the title cut.
        auto *title = panel.findChild<QLabel *>(QStringLiteral("nowTitle"));
        // Retried, because the layout may need further events before the label has the full height
        // its wrapped text asks for.
        QTRY_COMPARE(title->height(), title->heightForWidth(title->width()));
        Shots::inBothLooks([&](bool) { Shots::take(panel, QStringLiteral("menubar-panel")); });
    }
};

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
