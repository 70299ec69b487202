/*
 * Tests the classic Today screen at two levels. The lighter tests put a TodayView straight on a
 * ViewRig's model and check its header. The others start the whole application through ClassicApp,
 * open its main window and check the layout or take pictures in both looks. Each test builds its
 * own rig, so changes to the model, the settings or the clock do not carry over.
 */
#include "ClassicRig.h"
#include "rigs/Shots.h"
#include "rigs/ViewRig.h"

#include "app/classictoday/DayTimeline.h"
#include "app/classictoday/NowCard.h"
#include "app/classictoday/TodayView.h"
#include "app/look/ScreenHeader.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PlenwickApp.h"
#include "app/shell/RootView.h"
#include "app/state/Limits.h"

#include <QAction>
#include <QScrollArea>
#include <QTest>

using namespace Plenwick;

namespace {

// The application with the classic Today screen on and its real view.
struct ClassicApp : ViewRig {
    std::unique_ptr<PlenwickApp> app;

    ClassicApp()
    {
        // The application brings its own model, so the rig's is dropped first. Tests on a
        // ClassicApp must use app->model(), not `model`.
        model.reset();
        // Set before the application is constructed, so that the choice is already there when it
        // starts.
        fakes.defaults.setBool(QStringLiteral("classicToday"), true);
        // The inner function keeps a reference to the application and makes the view from its
        // model and services, so it must not be called once the application is gone.
        app = std::make_unique<PlenwickApp>(fakes.services(), environment(), [](PlenwickApp &a) {
            ViewMakers m;
            m.todayView = [&a] { return new TodayView(a.model(), a.services()); };
            return m;
        });
    }
    // Ends the application while the fakes in the base, whose services it was given, still exist.
    ~ClassicApp() override { app.reset(); }

    // Call this before today(). A window that is not exposed in time only gives a warning, and the
    // test goes on.
    MainWindow &open()
    {
        app->showMainWindow();
        if (!QTest::qWaitForWindowExposed(app->window()))
            qWarning("the main window was not exposed");
        return *app->window();
    }
    // Valid only while the window's detail view is a TodayView, because the result of the cast is
    // dereferenced at once.
    TodayView &today() { return *qobject_cast<TodayView *>(app->window()->root().detail()); }
};

} // namespace

class TestClassicToday : public QObject {
    Q_OBJECT
private slots:
    // Live minutes count towards both figures: ten more turn 3h 50m of 4h 20m into 4h of 4h 30m.
    void subtitleFollowsLive_data()
    {
        QTest::addColumn<double>("live");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("at launch") << 0.0 << QStringLiteral("3h 50m of 4h 20m went to your plan \u00B7 sample data");
        QTest::newRow("ten minutes on") << 10.0 << QStringLiteral("4h of 4h 30m went to your plan \u00B7 sample data");
    }
    void subtitleFollowsLive()
    {
        QFETCH(double, live);
        QFETCH(QString, subtitle);
        // The rig's clock stands in March 2027, so a title built from it would differ from the
        // sample's December date.
        ViewRig rig(QDateTime(QDate(2027, 3, 5), QTime(8, 0), QTimeZone::utc()));
        TodayView view(*rig.model, rig.fakes.services());
        // Set after the view is built, so the subtitle has to follow the change and not just read
        // the value once.
        rig.model->setLive(live);
        QCOMPARE(view.header().subtitle(), subtitle);
        // Any day: the sample's date.
        QCOMPARE(view.header().title(), QStringLiteral("Monday, 21 December"));
    }

    void addTaskClearsAPresetDay()
    {
        ViewRig rig;
        TodayView view(*rig.model, rig.fakes.services());
        QCOMPARE(view.header().actions().size(), 1);
        QAction *add = view.header().actions().first();
        QCOMPARE(add->text(), QStringLiteral("Add Task"));
        QCOMPARE(add->toolTip(), QStringLiteral("Add a task (Ctrl+N)"));
        rig.model->setAddingDate(QStringLiteral("2026-12-24"));
        // Records the date as it stands at each signal. The single "none" expected below shows
        // that the preset day is already gone when listeners hear of the change, and that they
        // hear of it once.
        QStringList seen;
        connect(rig.model.get(), &Model::addingChanged, this, [&] {
            seen << rig.model->addingDate().value_or(QStringLiteral("none"));
        });
        add->trigger();
        QVERIFY(rig.model->adding());
        QCOMPARE(seen, QStringList{QStringLiteral("none")});
    }

    void shownInTheWindow()
    {
        ClassicApp a;
        MainWindow &w = a.open();
        QCOMPARE(a.app->window()->root().detailKind(), QStringLiteral("todayView"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Monday, 21 December \u2014 Plenwick"));
        TodayView &today = a.today();
        QCOMPARE(today.side().width(), 292);
        // The card and the timeline share the main column, 20 points in from both sides.
        const QRect card = today.nowCard().geometry();
        QCOMPARE(card.left(), 20);
        QCOMPARE(card.top(), 8);
        // QRect::bottom() is the last row inside the card, hence the 1, followed by a gap of 16. A
        // card from 8 with a height of 100 ends at 107, and the timeline would start at 124.
        QCOMPARE(today.timeline().geometry().top(), card.bottom() + 1 + 16);
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("classic-today")); });
    }

    void focusSessionShot()
    {
        ClassicApp a;
        MainWindow &w = a.open();
        Limits &limits = a.app->model().limits();
        // Starts a session by way of the settings. Its end is counted from the rig's start time,
        // not the real clock, and lies 25 minutes after it.
        limits.changeSettings([&](Tracking::LimitSettings &s) {
            Tracking::FocusSession session;
            session.until = Tracking::Instant::fromDateTime(ViewRig::start().addSecs(25 * 60));
            s.session = session;
        });
        NowCard &card = a.today().nowCard();
        // Checked before the pictures, so that they cannot show the card without its session.
        QVERIFY(card.sky().focusing());
        Shots::inBothLooks([&](bool) { Shots::take(w, QStringLiteral("classic-focus")); });
    }

    void popoverAndDragShots()
    {
        ClassicApp a;
        MainWindow &w = a.open();
        DayTimeline &timeline = a.today().timeline();
        // Copies of the blocks, so they keep their original values whatever happens to the plan
        // during the drag.
        const PlanBlock review = Classic::block(a.app->model(), QStringLiteral("Review pull requests"));
        const PlanBlock design = Classic::block(a.app->model(), QStringLiteral("Design review call"));
        // Runs once for each look, so it has to leave the timeline as it found it for the second
        // pass. A failed QVERIFY leaves only this function, not the test around it.
        Shots::inBothLooks([&](bool) {
            timeline.setHovered(review.id);
            timeline.setOpened(review.id);
            QVERIFY(timeline.popover());
            QVERIFY(QTest::qWaitForWindowExposed(timeline.popover()));
            Shots::take(w, QStringLiteral("classic-hovered"));
            Shots::take(*timeline.popover(), QStringLiteral("classic-popover"));
            // Closes the popover, so it is not open in the drag picture.
            timeline.setOpened(std::nullopt);
            timeline.setHovered(design.id);
            timeline.dragChanged(design, true, 860, 36);
            // Scrolls the dragged block into view with 60 pixels to spare above and below.
            timeline.scrollArea()->ensureWidgetVisible(timeline.planView(design.id), 0, 60);
            Shots::take(w, QStringLiteral("classic-drag"));
            // Back to the top, then the drag to 0 and the hover off, so that the next look starts
            // from the same state.
            timeline.scrollArea()->ensureVisible(0, 0);
            timeline.dragChanged(design, true, 860, 0);
            timeline.setHovered(std::nullopt);
        });
        // Ends the drag only after both looks, when its last value is already back at 0.
        timeline.dragEnded();
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestClassicToday)
#include "tst_classic_today.moc"
