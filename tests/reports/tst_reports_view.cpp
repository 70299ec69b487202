/*
 * Checks the weekly reports screen at three levels: the whole ReportsView on a signed-in rig, a
 * bare ReportPage fed with hand-made models, and ReportPageState by itself. ReportRig fills tasks,
 * screen time and limits around Wednesday 23 December 2026, and open() then puts a view on a shown
 * frame. WeekFixture builds small models that go to a page through setModels(), the shown week
 * first and the week before it second. Days are indexed from Monday as 0, and a picked day lives
 * in the page's state, so it is lost when another week brings a new page.
 */
#include "ReportFixture.h"

#include "rigs/SeededAccount.h"
#include "rigs/Shots.h"

#include "app/look/Backdrop.h"
#include "app/look/Look.h"
#include "app/look/ScreenHeader.h"
#include "app/reports/ReportCards.h"
#include "app/reports/ReportsView.h"
#include "app/state/AccountStore.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace Plenwick;

namespace {

// A fixed moment in UTC, so which days are past, present or to come doesn't depend on the
// machine's clock or zone. Its week runs from Monday 21 to Sunday 27 December.
const QDateTime wednesday(QDate(2026, 12, 23), QTime(14, 20), QTimeZone::utc());

// The seeded account on Wednesday, with a week of tasks, screen time and two limits.
struct ReportRig : SeededAccount {
    // Owns the view as well, through Qt's parent and child tie, so `view` below is a plain pointer
    // that must not be deleted.
    std::unique_ptr<Backdrop> frame;
    // Null until open() has run, so cards() may only be called after it.
    ReportsView *view = nullptr;

    // Task rows go to the server before signIn(), so that the first load brings them in. Screen
    // time and limits are set on the tracker and limits objects directly and need no server.
    explicit ReportRig(const QDateTime &now = wednesday) : SeededAccount(true, now)
    {
        // Starts well above the ids of the seeded rows, which run up to 32, so no row here shares
        // an id with one of them.
        int n = 100;
        const auto task = [&](const QString &day, const QString &title, int minutes, bool done, const char *start) {
            QJsonObject row{{"id", id(n++)}, {"title", title}, {"date", day}, {"duration_min", minutes},
                            {"status", done ? "completed" : "not_started"}, {"category", "work"}, {"priority", "medium"}};
            // A null start leaves the key out of the row altogether, which makes an untimed task
            // such as "Tidy the desk".
            if (start)
                row.insert("start_time", start);
            put(QStringLiteral("tasks"), row);
        };
        // These join the three tasks that seedRows() already put on Monday the 21st.
        task("2026-12-21", "Plan the quarter", 120, true, "09:00");
        task("2026-12-21", "Inbox", 30, true, "14:00");
        task("2026-12-22", "Design review", 90, true, "10:00");
        task("2026-12-22", "Write the proposal", 120, false, "13:00");
        task("2026-12-23", "Team call", 45, true, "11:00");
        task("2026-12-23", "Tidy the desk", 20, false, nullptr);
        task("2026-12-24", "Wrap presents", 60, false, "16:00");
        // Waits until the first load has finished, so a view made later finds the rows in the
        // store.
        signIn();

        Tracking::UsageStore usage;
        const QStringList apps{"firefox", "org.gnome.TextEditor", "thunderbird", "code"};
        const QStringList names{"Firefox", "Text Editor", "Thunderbird", "Code"};
        for (int a = 0; a < apps.size(); ++a)
            usage.apps.append({apps[a], names[a]});
        // Covers the whole week before, 14 to 20 December, and this week up to Wednesday. Thursday
        // to Sunday stay without screen time.
        for (int d = 14; d <= 23; ++d) {
            const QString day = QStringLiteral("2026-12-%1").arg(d);
            for (int a = 0; a < apps.size(); ++a) {
                Tracking::HourList hours(24, 0);
                // Gives varied but repeatable seconds for the hours 8 to 18. For day 22, hour 8
                // and app 0 the sum is 154 + 40 + 0 = 194, 194 % 23 = 10, so 400 seconds. The most
                // is 22 * 40 = 880, so four apps together stay under the 3600 seconds of an hour.
                for (int h = 8; h < 19; ++h)
                    hours[h] = ((d * 7 + h * 5 + a * 13) % 23) * 40;
                // The only use outside 8 to 18: 1500 seconds on Tuesday, which hourMap() reads
                // back as 25m at 23:00.
                if (d == 22 && a == 0)
                    hours[23] = 1500; // after bedtime
                usage.days[day].insert(apps[a], hours);
            }
        }
        tracker->setSnapshot(usage);
        Tracking::LimitSettings settings = limits->settings();
        settings.limits = {{"firefox", "Firefox", 60, true}, {"code", "Code", 90, false}};
        settings.past = QList<Tracking::FocusRecord>{{Tracking::Instant::fromDateTime(QDateTime(QDate(2026, 12, 22), QTime(9, 0), QTimeZone::utc())), 3000}};
        limits->setSettings(settings);
    }
    // Takes the widgets down first, while the store, tracker and limits that the view was built on
    // still exist in the base.
    ~ReportRig() override { frame.reset(); }

    ReportsView &open(int width = 1080)
    {
        // A second call would destroy the earlier frame together with its view, so references from
        // an earlier open() must not be kept.
        frame = std::make_unique<Backdrop>();
        frame->resize(width, 1900);
        auto *layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Made without a parent; addWidget() makes it a child of the frame, which then deletes it.
        view = new ReportsView(store(), *tracker, *limits, fakes.clock, calendar, fakes.desktopEntries);
        layout->addWidget(view);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame.get()))
            qWarning("not exposed");
        return *view;
    }
    // Asks the view for its page on every call, because moving to another week replaces the page
    // and its cards.
    ReportPageCards &cards() { return view->page()->cards(); }
};

} // namespace

// Every test builds its own rig or models, so the tests share nothing and can run alone or in any
// order.
class TestReportsView : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with weekStartsOnMonday() by name and runs that test once for each row,
    // Monday 21 to Sunday 27.
    void weekStartsOnMonday_data()
    {
        QTest::addColumn<int>("day");
        for (int d = 21; d <= 27; ++d)
            QTest::newRow(qPrintable(QStringLiteral("December %1").arg(d))) << d;
    }
    void weekStartsOnMonday()
    {
        QFETCH(int, day);
        ViewRig rig(QDateTime(QDate(2026, 12, day), QTime(8, 0), QTimeZone::utc()));
        ReportsView view(rig.store(), *rig.tracker, *rig.limits, rig.fakes.clock, rig.calendar, rig.fakes.desktopEntries);
        // The same Monday is expected for all seven days. Sunday the 27th is the telling one:
        // weeks that began on Sunday would start there.
        QCOMPARE(view.start(), QStringLiteral("2026-12-21"));
        QCOMPARE(view.subtitle(), QStringLiteral("21 December to 27 December"));
    }

    void paging()
    {
        ViewRig rig(wednesday);
        // A United States locale turns the subtitle round to month before day. Its own weeks begin
        // on Sunday, yet the report must still run from Monday.
        rig.calendar = LocalCalendar(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates));
        ReportsView view(rig.store(), *rig.tracker, *rig.limits, rig.fakes.clock, rig.calendar, rig.fakes.desktopEntries);
        QCOMPARE(ScreenHeader::of(&view)->title(), QStringLiteral("Reports"));
        QCOMPARE(view.subtitle(), QStringLiteral("December 21 to December 27"));
        QVERIFY(!view.thisWeek().isEnabled());
        QVERIFY(!view.later().isEnabled());
        ReportPage *first = view.page();
        view.earlier().trigger();
        // The offset counts weeks from the current one, so -1 moves the start from 21 to 14
        // December, and the week compared with it starts on the 7th.
        QCOMPARE(view.offset(), -1);
        QCOMPARE(view.start(), QStringLiteral("2026-12-14"));
        QVERIFY(view.thisWeek().isEnabled());
        QVERIFY(view.later().isEnabled());
        QVERIFY(view.page() != first);
        // The week before the one shown is the one the tiles compare with.
        QCOMPARE(view.page()->before().days().first(), QStringLiteral("2026-12-07"));
        QCOMPARE(view.page()->now().today, QStringLiteral("2026-12-23")); // the real today
        view.later().trigger();
        QCOMPARE(view.offset(), 0);
        QVERIFY(!view.later().isEnabled());
        view.later().trigger(); // never past this week
        QCOMPARE(view.offset(), 0);
    }

    void ringsAndTiles()
    {
        // Holds no tasks or screen time yet, so the first checks pin the wording of an empty week.
        WeekFixture f;
        ReportPage page(*new Platform::MemoryDesktopEntries);
        // Copies both models into the page, so later changes to `f` don't show until set() is
        // called again.
        const auto set = [&](const ReportModel &now, const ReportModel &before) {
            page.setModels(std::make_shared<const ReportModel>(now), std::make_shared<const ReportModel>(before));
        };
        set(f.model(), f.model(QStringLiteral("2026-12-14")));
        auto rings = page.rings();
        // With nothing planned there is no fraction at all, which is different from a fraction of
        // 0.
        QCOMPARE(rings[0].fraction, std::nullopt);
        QCOMPARE(rings[0].caption, QStringLiteral("0m of 0m"));
        QCOMPARE(rings[1].caption, QStringLiteral("0 of 0"));
        QCOMPARE(rings[2].caption, QStringLiteral("No limits set"));
        QCOMPARE(page.summary(), QStringLiteral("Plan some tasks and they'll show here."));
        auto tiles = page.tiles();
        QCOMPARE(tiles[0].note, QStringLiteral("No week before to compare"));
        QCOMPARE(tiles[1].value, QStringLiteral("–"));
        QCOMPARE(tiles[1].note, QStringLiteral("Counted from the day you installed"));
        QCOMPARE(tiles[2].value, QStringLiteral("None yet"));
        QCOMPARE(tiles[2].note, QStringLiteral("Start one in Limits and focus"));
        QCOMPARE(tiles[3].value, QStringLiteral("–"));
        QCOMPARE(tiles[3].note, QStringLiteral("No screen time this week"));

        // More done than planned: a full arc and 125 %.
        ReportModel more = f.model();
        // Minutes: 300 / 240 = 1.25, so the fraction must not be cut off at 1.
        more.week.planned = 240;
        more.week.done = 300;
        set(more, f.model(QStringLiteral("2026-12-14")));
        rings = page.rings();
        QCOMPARE(ReportPage::percentText(*rings[0].fraction), QStringLiteral("125%"));
        QCOMPARE(rings[0].caption, QStringLiteral("5h of 4h"));
        QCOMPARE(page.summary(), QStringLiteral("You've finished 5h of the 4h planned so far."));

        // Screen time but none after bedtime reads 0m, not a dash.
        f.use(QStringLiteral("2026-12-21"), QStringLiteral("a"), 10, 600);
        set(f.model(), f.model(QStringLiteral("2026-12-14")));
        QCOMPARE(page.tiles()[3].value, QStringLiteral("0m"));
        QCOMPARE(page.tiles()[1].value, QStringLiteral("10m"));
        // The note changes because this week now has screen time, 600 seconds or 10m, while the
        // week before still has none.
        QCOMPARE(page.tiles()[1].note, QStringLiteral("No week before to compare"));
    }

    void rowsFitSideBySide()
    {
        ReportRig rig;
        rig.open();
        ReportPageCards &c = rig.cards();
        // Each row is tried one pixel below and exactly at the width where its cards fit next to
        // each other; the habits row needs 20 pixels more than the other two.
        QVERIFY(!c.summaryRow->sideBySide(835));
        QVERIFY(c.summaryRow->sideBySide(836));
        QVERIFY(!c.plannedRow->sideBySide(835));
        QVERIFY(c.plannedRow->sideBySide(836));
        QVERIFY(!c.habitsRow->sideBySide(855));
        QVERIFY(c.habitsRow->sideBySide(856));
    }

    void dayColumns()
    {
        WeekFixture f;
        f.task(QStringLiteral("2026-12-21"), QStringLiteral("a"), 45, true);
        ReportPage page(*new Platform::MemoryDesktopEntries);
        page.setModels(std::make_shared<const ReportModel>(f.model()), std::make_shared<const ReportModel>(f.model()));
        // Column heights are read only after this. The second setModels() below needs no further
        // reveal for its heights to show.
        page.reveal(); // motion off: at once
        auto *monday = page.cards().planned->columns().first();
        QCOMPARE(PlannedColumns::scaleOf(page.now()), 60.0);
        // The numbers fit 45 / 60 * 170 = 127.5, with 170 as the full height. Once Tuesday has 90
        // minutes, it fills the column at 170.
        QCOMPARE(monday->plannedHeight(), 127.5);
        QCOMPARE(monday->doneHeight(), 127.5);
        QCOMPARE(monday->doneLabel(), QStringLiteral("45m"));
        // A day with nothing done gets a dash as its label, while its tooltip spells out 0m.
        QCOMPARE(page.cards().planned->columns().at(1)->doneLabel(), QStringLiteral("–"));
        QCOMPARE(page.cards().planned->columns().at(1)->toolTip().contains(QStringLiteral("Tuesday: 0m done of 0m planned")), true);
        f.task(QStringLiteral("2026-12-22"), QStringLiteral("b"), 90, true);
        page.setModels(std::make_shared<const ReportModel>(f.model()), std::make_shared<const ReportModel>(f.model()));
        QCOMPARE(page.cards().planned->columns().at(1)->plannedHeight(), 170.0);
        QCOMPARE(ProjectList::fraction(30, 0), 0.0); // a first project of 0 minutes gives no scale
        QCOMPARE(ProjectList::fraction(-30, 60), 0.0);
    }

    void hoverAndPick()
    {
        ReportPageState s;
        s.hover(true, 2);  // Wednesday
        s.hover(true, 3);  // Thursday, entered before Wednesday's exit arrives
        // A late exit may only clear its own day; if it cleared whatever is hovered, Thursday
        // would lose its highlight here.
        s.hover(false, 2);
        QCOMPARE(s.hovered(), std::optional<int>(3));
        QCOMPARE(s.dayHighlight(3).alphaF() > 0, true);
        QCOMPARE(s.dayHighlight(2).alpha(), 0);
        s.pick(1);
        QCOMPARE(s.picked(), std::optional<int>(1));
        s.pick(4);
        QCOMPARE(s.picked(), std::optional<int>(4));
        // Picking the open day again closes it, while picking another day moves straight to that
        // one.
        s.pick(4);
        QCOMPARE(s.picked(), std::nullopt);
    }

    void dayPanel()
    {
        ReportRig rig;
        ReportsView &v = rig.open();
        v.page()->state().pick(2); // Wednesday
        DayPanel &panel = *rig.cards().dayPanel;
        QVERIFY(rig.cards().dayPanelCard->isVisible());
        QCOMPARE(panel.title(), QStringLiteral("Wednesday, 23 December"));
        const QStringList tasks = panel.taskLines();
        // Timed tasks come first, so the 11:00 call leads and the task without a start ends the
        // list.
        QCOMPARE(tasks.last(), QStringLiteral("Not done Tidy the desk 20m")); // untimed last
        QCOMPARE(tasks.first(), QStringLiteral("Done Team call 45m"));
        // Each of the four apps has some use on the 23rd.
        QCOMPARE(panel.appLines().size(), 4);
        // The panel stays open for an empty day and just lists nothing; only the second pick of
        // Sunday hides it.
        v.page()->state().pick(6); // Sunday: nothing
        QCOMPARE(panel.taskLines(), QStringList());
        QCOMPARE(panel.appLines(), QStringList());
        v.page()->state().pick(6);
        QVERIFY(!rig.cards().dayPanelCard->isVisible());
    }

    void hourMap()
    {
        ReportRig rig;
        rig.open();
        Tracking::LimitSettings s = rig.limits->settings();
        // Neither time is on the hour: every hour that the night touches counts whole, so both 22
        // and 4 are bedtime, and the range runs on past midnight.
        s.sleep = QStringLiteral("22:30");
        s.wake = QStringLiteral("04:45");
        rig.limits->setSettings(s);
        HourRow *tuesday = rig.cards().hourMap->rows().at(1);
        for (int h : {22, 23, 0, 1, 2, 3, 4})
            QVERIFY2(tuesday->isBedtime(h), qPrintable(QString::number(h)));
        QVERIFY(!tuesday->isBedtime(21));
        QVERIFY(!tuesday->isBedtime(5));
        // Nothing was used at 3 in the morning, so the cell has no opacity value even though it
        // lies in bedtime.
        QCOMPARE(tuesday->cellOpacity(3), std::nullopt); // pale
        QCOMPARE(tuesday->cellTip(23), QStringLiteral("Tue 23:00: 25m on the computer"));
        QVERIFY(tuesday->accessibleName().startsWith(QStringLiteral("Tuesday, ")));
        QVERIFY(tuesday->accessibleName().endsWith(QStringLiteral(" on the computer")));
        // Equal times mean no bedtime at all rather than a full day of it. The row fetched earlier
        // must take up the new settings.
        s.sleep = s.wake;
        rig.limits->setSettings(s);
        QVERIFY(!tuesday->isBedtime(23));
    }

    void cellOpacities()
    {
        WeekFixture f;
        // 36 seconds are a hundredth of 3600, and the expected value fits 0.2 + 0.8 * 0.01 =
        // 0.208, so even slight use stays visible.
        f.use(QStringLiteral("2026-12-21"), QStringLiteral("a"), 9, 36);
        f.use(QStringLiteral("2026-12-21"), QStringLiteral("a"), 10, 3600);
        f.use(QStringLiteral("2026-12-21"), QStringLiteral("a"), 11, 59);
        f.use(QStringLiteral("2026-12-21"), QStringLiteral("a"), 12, 119);
        ReportPage page(*new Platform::MemoryDesktopEntries);
        page.setModels(std::make_shared<const ReportModel>(f.model()), std::make_shared<const ReportModel>(f.model()));
        HourRow *monday = page.cards().hourMap->rows().first();
        QVERIFY(std::abs(*monday->cellOpacity(9) - 0.208) < 1e-9);
        QCOMPARE(*monday->cellOpacity(10), 1.0);
        // Minutes are rounded down: 59 seconds read 0m and 119 read 1m.
        QCOMPARE(monday->cellTip(11), QStringLiteral("Mon 11:00: 0m on the computer"));
        QCOMPARE(monday->cellTip(12), QStringLiteral("Mon 12:00: 1m on the computer"));
    }

    void habitsAppsAndLimits()
    {
        QCOMPARE(HabitGrid::streakText(0), QStringLiteral("0 days"));
        QCOMPARE(HabitGrid::streakText(1), QStringLiteral("1 day"));
        QCOMPARE(HabitGrid::streakText(12), QStringLiteral("12 days"));

        ReportRig rig;
        rig.open();
        QCOMPARE(rig.cards().habits->streaks().size(), 2); // the seeded habits
        const auto lines = rig.cards().limits->lines();
        // Both limits get a line, although the rig gives them different flags.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0]->accessibleName().startsWith(QStringLiteral("Firefox, kept ")));
        QVERIFY(lines[0]->accessibleName().endsWith(QStringLiteral(" of 3 days"))); // Monday to Wednesday
        QCOMPARE(lines[0]->markTip(5), QStringLiteral("Saturday: nothing counted"));
        QVERIFY(rig.cards().limitsCard->isVisible());
        rig.limits->setSettings(Tracking::LimitSettings{});
        // A QPointer turns null when its object is deleted, so a grid that was rebuilt would show
        // up below as empty pointers.
        QVERIFY(!rig.cards().limitsCard->isVisible());
        // New screen time leaves the habits as they are: the grid keeps its cells.
        QList<QPointer<HabitCell>> cells;
        for (HabitCell *cell : rig.cards().habits->cells())
            cells << cell;
        QVERIFY(!cells.isEmpty());
        rig.tracker->setSnapshot(Tracking::UsageStore{});
        for (const QPointer<HabitCell> &cell : std::as_const(cells))
            QVERIFY(cell);

        WeekFixture f;
        // Beta goes in first, so the expected order can't come from the order of insertion.
        f.use(QStringLiteral("2026-12-21"), QStringLiteral("b"), 9, 600, QStringLiteral("Beta"));
        f.use(QStringLiteral("2026-12-21"), QStringLiteral("a"), 9, 600, QStringLiteral("Alpha"));
        ReportPage page(*new Platform::MemoryDesktopEntries);
        page.setModels(std::make_shared<const ReportModel>(f.model()), std::make_shared<const ReportModel>(f.model()));
        const auto apps = page.cards().apps->apps();
        QCOMPARE(apps[0].name, QStringLiteral("Alpha")); // equal seconds by name
    }

    void clickingADay()
    {
        ReportRig rig;
        ReportsView &v = rig.open();
        // Kept across the new snapshot below and clicked again, so the column itself must survive
        // an update within the same week.
        DayColumn *wed = rig.cards().planned->columns().at(2);
        QTest::mouseClick(wed, Qt::LeftButton);
        QCOMPARE(v.page()->state().picked(), std::optional<int>(2));
        QVERIFY(rig.cards().dayPanelCard->isVisible());
        Shots::inBothLooks([&](bool) { Shots::take(*rig.frame, QStringLiteral("reports-week")); });
        // Every card's title keeps to one line, "Where your done time went" in its 300 px card too.
        const QList<QLabel *> titles = v.page()->findChildren<QLabel *>(QStringLiteral("cardTitle"));
        // Guards the loop below, which would pass without checking anything if no titles were
        // found.
        QVERIFY(titles.size() >= 6);
        // A title that wrapped would be at least two lines tall and so higher than its font's line
        // height.
        for (const QLabel *title : titles)
            QVERIFY2(title->height() == QFontMetrics(title->font()).height(), qPrintable(title->text()));
        // New numbers keep the page and its open day.
        ReportPage *page = v.page();
        rig.tracker->setSnapshot(Tracking::UsageStore{});
        QCOMPARE(v.page(), page);
        QCOMPARE(v.page()->state().picked(), std::optional<int>(2));
        QTest::mouseClick(wed, Qt::LeftButton);
        QCOMPARE(v.page()->state().picked(), std::nullopt);
        QTest::mouseClick(wed, Qt::LeftButton);
        // From here `wed` belongs to the page that was left, so it must not be clicked again.
        v.earlier().trigger(); // a new week starts closed, and reveals again
        QCOMPARE(v.page()->state().picked(), std::nullopt);
        QVERIFY(v.page() != page);
    }

    void narrow()
    {
        ReportRig rig;
        // 820 is below the 836 pixels that the summary row needs, so its cards must stack.
        ReportsView &v = rig.open(820);
        v.page()->state().pick(1);
        Shots::inBothLooks([&](bool) { Shots::take(*rig.frame, QStringLiteral("reports-narrow")); });
        QVERIFY(!rig.cards().summaryRow->sideBySide(v.page()->width()));
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so moc's output has to be included
// after it.
QTEST_MAIN(TestReportsView)
#include "tst_reports_view.moc"
