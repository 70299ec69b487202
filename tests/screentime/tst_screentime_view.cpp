/*
 * Drives the screen time screen with mouse moves and clicks in a window of fixed size, and reads
 * back its texts, charts and pixels. A ScreenRig writes hand-made use to a file, lets a tracker
 * read it and puts the screen on that tracker. Later changes go in through a copy of the tracker's
 * snapshot, which is altered and set again, and the screen refreshes from it. Hover, fades and
 * timers take effect through the event loop, hence the QTRY checks that wait for them.
 */
#include "ScreenTimeFixture.h"

#include "rigs/Shots.h"
#include "rigs/ViewRig.h"

#include "app/look/Backdrop.h"
#include "app/look/ScreenHeader.h"
#include "app/screentime/AppCards.h"
#include "app/screentime/HourChart.h"
#include "app/screentime/PatternMap.h"
#include "app/screentime/ScreenTimeView.h"
#include "app/screentime/WeekChart.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

using namespace Plenwick;

namespace {

// A rig whose tracker reads a usage file written beforehand, and the screen on it over the backdrop.
struct ScreenRig : ViewRig {
    // Input for the file alone: changing it after the constructor has no effect on the screen.
    UsageFixture usage;
    // The tracker that the screen reads, apart from the base rig's own one, which has a different
    // file.
    std::unique_ptr<Tracker> counted;
    std::unique_ptr<Backdrop> frame;
    // Owned by the frame, since adding it to the layout makes it the frame's child.
    ScreenTimeView *view = nullptr;

    explicit ScreenRig(const std::function<void(UsageFixture &)> &fill = {}, const QDateTime &now = ViewRig::start())
        : ViewRig(now)
    {
        // Set before fill runs, because use() counts days back from this clock. It must equal the
        // fake clock, or today in the file would be another day on the screen.
        usage.now = now;
        // An empty function counts as false; the file is then written with no use in it.
        if (fill)
            fill(usage);
        const QString file = dir.filePath(QStringLiteral("Plenwick/usage-fixture.json"));
        // Saved before the tracker is made, which reads the file. Without the file no test could
        // mean anything, so an error ends the program.
        if (const auto error = usage.store.save(file))
            qFatal("%s", qPrintable(*error));
        Tracker::Options options;
        options.file = file;
        options.calendar = calendar.zone();
        // A check that does nothing keeps the limits engine out of these tests.
        options.check = [](Tracking::Instant, Tracker &) {};
        counted = std::make_unique<Tracker>(fakes.services(), options);
        frame = std::make_unique<Backdrop>();
        // Pointer positions and saved pictures depend on this size.
        frame->resize(1060, 1120);
        auto *layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ScreenTimeView(*counted, fakes.clock, calendar, fakes.desktopEntries);
        layout->addWidget(view);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame.get()))
            qWarning("not exposed");
    }
    // The screen goes while the tracker and the fake clock it was given still exist.
    ~ScreenRig() override { frame.reset(); }
};

// Six applications over four weeks, in a pattern a person might make.
void busyMonth(UsageFixture &f)
{
    const QStringList apps{"org.gnome.TextEditor", "firefox", "org.gnome.Nautilus", "thunderbird", "code", "org.gnome.Calculator"};
    const QStringList names{"Text Editor", "Firefox", "Files", "Thunderbird", "Code", "Calculator"};
    // Records with proper names come first. use() then finds each id and leaves its name alone,
    // where it would otherwise take the id as the name. Firefox becomes number 1, which the tests
    // with a picked application count on.
    for (int i = 0; i < apps.size(); ++i)
        f.store.apps.append(Tracking::AppRecord{apps[i], names[i]});
    for (int day = 0; day <= 28; ++day) {
        const QDate date = f.calendar.date(f.calendar.addDays(f.now, -day));
        const bool weekend = date.dayOfWeek() >= 6;
        // The default clock says 14:20, so today must have nothing after hour 14.
        const int lastHour = day == 0 ? 14 : 19;
        for (int hour = weekend ? 10 : 8; hour <= (weekend ? 16 : lastHour); ++hour) {
            for (int a = 0; a < apps.size(); ++a) {
                // A fixed formula instead of random numbers, so that each run gives the same
                // figures and pictures. Day 0, hour 8, application 0: 40 * 1.37 = 54.8, less three
                // times 17 leaves 3.8 minutes. Firefox gets 1.6 times its value, and weekends get
                // half.
                const double m = std::fmod((day * 7 + hour * 5 + a * 11) * 1.37, 17.0) * (a == 1 ? 1.6 : 1.0) / (weekend ? 2 : 1);
                // A minute or less is left out, which makes gaps in the pattern. In today's hour
                // 14 a third is kept, as 20 of its 60 minutes have passed.
                if (m > 1)
                    f.use(day, apps[a], hour, day == 0 && hour == 14 ? m / 3 : m);
            }
        }
    }
}

// A change of the record between two snapshots, as the tracker's counting would make it.
using Change = std::function<void(Tracking::UsageStore &, Tracking::Instant now)>;

// The id serves as the name too, which matters for an application that is new to the record. The
// zone matches the rig's UTC calendar, so the use falls on the day that the screen expects.
void addUse(Tracking::UsageStore &store, Tracking::Instant at, const QString &app, qint64 seconds)
{
    store.add(at, app, app, seconds, QTimeZone::utc());
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Plenwick::ScreenTimeChoice)

class TestScreenTimeView : public QObject {
    Q_OBJECT
private slots:
    void startNoteAndEmptyStore()
    {
        ScreenRig rig;
        ScreenTimeView &v = *rig.view;
        QVERIFY(v.startNoteShown());
        QCOMPARE(v.totalText(), QStringLiteral("0m"));
        QVERIFY(!v.previousAction().isEnabled());
        QVERIFY(!v.nextAction().isEnabled());
        QCOMPARE(ScreenHeader::of(&v)->title(), QStringLiteral("Screen Time"));
        QCOMPARE(v.mostUsedCard().sentence(), QStringLiteral("Nothing counted yet."));
        QCOMPARE(v.mostUsedCard().shareText(), QStringLiteral("0%"));
        QVERIFY(v.mostUsedCard().sectors().isEmpty());
        Shots::inBothLooks([&](bool) { Shots::take(*rig.frame, QStringLiteral("screentime-empty")); });
    }

    // A desktop whose windows cannot all be counted says so once, above the figures; the sentence
    // is read again at each refresh, so it goes when the desktop's helper starts answering.
    void desktopCountingNote()
    {
        ScreenRig rig(busyMonth);
        ScreenTimeView &v = *rig.view;
        QVERIFY(v.countingNoteText().isEmpty());
        const QString note = QStringLiteral("Only X11 windows can be counted on this desktop. Time in programs that run "
                                            "natively on Wayland is not counted, and limits cannot ask them to quit.");
        rig.fakes.workspace.note = note;
        // Setting a snapshot is what makes the screen read the note again. The added seconds make
        // the snapshot differ from the one before.
        const auto refresh = [&](qint64 seconds) {
            Tracking::UsageStore more = rig.counted->snapshot();
            more.add(Tracking::Instant::fromDateTime(rig.fakes.clock.now()), QStringLiteral("firefox"),
                     QStringLiteral("Firefox"), seconds, QTimeZone::utc());
            rig.counted->setSnapshot(more);
        };
        refresh(30);
        QCOMPARE(v.countingNoteText(), note);
        const auto labels = v.findChildren<QLabel *>();
        // Looks through the labels themselves, since the accessor alone could not tell a note
        // shown twice or one that is hidden.
        QCOMPARE(std::count_if(labels.cbegin(), labels.cend(), [&](QLabel *l) { return l->text() == note && l->isVisible(); }), 1);
        Shots::inBothLooks([&](bool) { Shots::take(*rig.frame, QStringLiteral("screentime-counting-note")); });

        rig.fakes.workspace.note.clear();
        // Clearing the note has no effect on the screen until this next snapshot.
        refresh(30);
        QVERIFY(v.countingNoteText().isEmpty());
    }

    void hoverShowsTheHour()
    {
        ScreenRig rig(busyMonth);
        ScreenTimeView &v = *rig.view;
        HourChart &chart = v.hourChart();
        const PlotFrame f = chart.frame();
        // 9.5 is the middle of hour 9, well away from its edges when the position is cut to whole
        // pixels.
        QTest::mouseMove(&chart, QPoint(int(f.xPos(9.5)), int(f.plot.center().y())));
        QTRY_COMPARE(chart.hour(), std::optional<int>(9));
        QVERIFY(chart.box()->isVisible());
        QCOMPARE(chart.boxLines().first(), QStringLiteral("09:00 to 10:00"));
        QVERIFY(chart.boxLines().last().startsWith(QStringLiteral("Usually ")));
        // Left half: the box stands to the right of the hour.
        const auto boxCentre = [&] { return chart.mapFrom(chart.box()->parentWidget(), chart.box()->geometry().center()); };
        QVERIFY(boxCentre().x() > f.xPos(9.5));
        QVERIFY(qAbs(boxCentre().y() - 82) <= 1);
        Shots::inBothLooks([&](bool) { Shots::take(*rig.frame, QStringLiteral("screentime-day")); });
        QTest::mouseMove(&chart, QPoint(int(f.xPos(20.5)), int(f.plot.center().y())));
        QTRY_COMPARE(chart.hour(), std::optional<int>(20));
        // In the right half the box changes sides, as there is less room to the right of hour 20.
        QVERIFY(boxCentre().x() < f.xPos(20.5));
    }

    void weekAndOpeningADay()
    {
        ScreenRig rig(busyMonth);
        ScreenTimeView &v = *rig.view;
        v.setWeek(true);
        QVERIFY(v.weekAction().isChecked());
        QVERIFY(!v.previousAction().isEnabled());
        WeekChart &chart = v.weekChart();
        QTRY_VERIFY(chart.isVisible());
        // Read once the chart is visible, because a widget gets its final size from the layout
        // when it is shown.
        const PlotFrame f = chart.frame();
        // Oldest first: three days back is the fourth band.
        const QPoint wednesday = f.band(3, 7).center().toPoint();
        // Band 3 holds day 6 - 3 = 3, which is Friday 18 December, as the label below confirms.
        QTest::mouseMove(&chart, wednesday);
        QTRY_VERIFY(chart.over());
        QCOMPARE(*chart.over(), QStringLiteral("Fri"));
        Shots::inBothLooks([&](bool) { Shots::take(*rig.frame, QStringLiteral("screentime-week")); });
        // One click does two things: it leaves the week and makes the clicked day the chosen one.
        QTest::mouseClick(&chart, Qt::LeftButton, {}, wednesday);
        QVERIFY(!v.choice().week);
        QCOMPARE(v.choice().dayID, 3);
        QVERIFY(v.previousAction().isEnabled());
        QVERIFY(v.nextAction().isEnabled());
        // Outside the bands nothing opens.
        v.setWeek(true);
        // Five pixels from the right edge is still on the chart but past the last band.
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(chart.width() - 5, int(f.plot.center().y())));
        QVERIFY(v.choice().week);
    }

    void pickingAnApp()
    {
        ScreenRig rig(busyMonth);
        ScreenTimeView &v = *rig.view;
        const auto rows = v.appsCard().rows();
        QVERIFY(rows.size() >= 3);
        // The pointer is used again after the clicks, so picking must keep the row widgets and not
        // make new ones.
        AppUseRow *second = rows[1];
        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(v.choice().picked, std::optional<qint64>(second->appId()));
        QVERIFY(v.showAllShown());
        QVERIFY(second->isChecked());
        QCOMPARE(rows[0]->dimmed(), 0.5);
        QVERIFY(v.sentenceText().startsWith(QStringLiteral("in ")));
        // Picking dims the other sectors, so exactly one may be left at full opacity. Each true
        // comparison adds 1.
        int bright = 0;
        for (const auto &s : v.mostUsedCard().sectors())
            bright += s.opacity == 1;
        QCOMPARE(bright, 1);
        Shots::inBothLooks([&](bool) { Shots::take(*rig.frame, QStringLiteral("screentime-picked")); });
        QTest::mouseClick(second, Qt::LeftButton); // again: all apps
        QCOMPARE(v.choice().picked, std::nullopt);
        QVERIFY(!v.showAllShown());
    }

    // A snapshot repaints only the parts it changed: what is then on the screen must be what a
    // whole new drawing of the window gives.
    void repaintsLeaveTheWindowAsAWholeDrawing_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<ScreenTimeChoice>("choice");
        // Copies its arguments into the function it returns, because that runs in the test, long
        // after this data function has ended.
        const auto more = [](const QString &app, qint64 seconds) {
            return Change([=](Tracking::UsageStore &s, Tracking::Instant now) { addUse(s, now, app, seconds); });
        };
        QTest::newRow("today, a little more") << more(QStringLiteral("firefox"), 10) << ScreenTimeChoice{};
        QTest::newRow("today, a minute more") << more(QStringLiteral("code"), 60) << ScreenTimeChoice{};
        QTest::newRow("today, the top app") << more(QStringLiteral("firefox"), 3000) << ScreenTimeChoice{};
        QTest::newRow("a new application") << more(QStringLiteral("org.gnome.Maps"), 90) << ScreenTimeChoice{};
        QTest::newRow("a past day") << Change([](Tracking::UsageStore &s, Tracking::Instant now) {
            // Use dated three days back: the day shown keeps its figures, while parts that draw on
            // past days may change.
            addUse(s, now - 3 * 86400.0, QStringLiteral("thunderbird"), 600);
        }) << ScreenTimeChoice{};
        QTest::newRow("week") << more(QStringLiteral("firefox"), 120) << ScreenTimeChoice{true, 0, {}};
        QTest::newRow("picked") << more(QStringLiteral("firefox"), 120) << ScreenTimeChoice{false, 0, 1};
        QTest::newRow("picked, another grows") << more(QStringLiteral("code"), 120) << ScreenTimeChoice{false, 0, 1};
    }

    void repaintsLeaveTheWindowAsAWholeDrawing()
    {
        QFETCH(Change, change);
        QFETCH(ScreenTimeChoice, choice);
        ScreenRig rig(busyMonth);
        ScreenTimeView &v = *rig.view;
        // The choice is made through the screen's own methods. Its day is 0 in each row and needs
        // no step.
        if (choice.week)
            v.setWeek(true);
        if (choice.picked)
            v.toggleApp(*choice.picked);
        // Reads the pixels that the window really shows. The events are processed first, so that
        // waiting repaints have reached it.
        const auto shown = [&] {
            QCoreApplication::processEvents();
            return QGuiApplication::primaryScreen()->grabWindow(rig.frame->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        // Paints everything anew into a picture of its own. Both sides are converted to the same
        // format, so that the comparison is about colours.
        const auto whole = [&] { return rig.frame->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QTRY_COMPARE(shown(), whole()); // the cross-fade, if any, has ended
        const Tracking::Instant now = Tracking::Instant::fromDateTime(rig.fakes.clock.now());
        for (int i = 0; i < 3; ++i) {
            Tracking::UsageStore next = rig.counted->snapshot();
            // Each round is dated a second after the last and adds to what the earlier ones left,
            // so a stale part from one round is still there to be found in the next.
            change(next, now + i);
            rig.counted->setSnapshot(next);
            // A line of its own fixes the order: the screen is read before the fresh painting. As
            // two arguments of one call they could be evaluated either way round.
            const QImage after = shown();
            QCOMPARE(after, whole());
        }
    }

    void rowsAreKeptAcrossSnapshots()
    {
        ScreenRig rig(busyMonth);
        ScreenTimeView &v = *rig.view;
        const auto before = v.appsCard().rows();
        rig.counted->setSnapshot(rig.counted->store()); // the same numbers published again
        v.rebuild();
        // These are lists of pointers, so equality means the same row widgets in the same order,
        // not rows that look alike.
        QCOMPARE(v.appsCard().rows(), before);
    }

    void midnightShiftsTheRows()
    {
        const QDateTime late(QDate(2026, 12, 21), QTime(23, 59, 30), QTimeZone::utc());
        ScreenRig rig([](UsageFixture &f) { f.use(0, QStringLiteral("a"), 10, 30); }, late);
        ScreenTimeView &v = *rig.view;
        QCOMPARE(v.totalText(), QStringLiteral("30m"));
        QVERIFY(v.midnight().isActive());
        // Thirty seconds remain until midnight, with one second of slack.
        QVERIFY(v.midnight().remainingTime() <= 31'000);
        // Moves the clock to 00:00:01 on 22 December. A QTimer runs on real time and does not
        // notice, so the timer is set to zero and started by hand to fire at the next turn of the
        // event loop.
        rig.fakes.clock.advance(31);
        v.midnight().setInterval(0);
        v.midnight().start();
        QTRY_COMPARE(v.totalText(), QStringLiteral("0m")); // a new day
        v.previousDay();
        // The half hour has moved from today to yesterday with no change to the record.
        QCOMPARE(v.totalText(), QStringLiteral("30m"));
        QCOMPARE(v.sentenceText(), QStringLiteral("on this computer yesterday"));
    }

    void patternHover()
    {
        ScreenRig rig(busyMonth);
        PatternMap &map = rig.view->patternMap();
        QCOMPARE(map.line(), QStringLiteral("Average of the days counted so far"));
        // Row 1 is Tuesday, as rows count from Monday as 0.
        QTest::mouseMove(&map, map.cellRect(1, 9).center().toPoint());
        QTRY_VERIFY(map.over());
        QVERIFY(map.line().startsWith(QStringLiteral("Tue 09:00, usually ")));
    }
};

// Makes a full QApplication, which the widgets, their painting and the grabbed pictures need.
QTEST_MAIN(TestScreenTimeView)
#include "tst_screentime_view.moc"
