// The screen-time screen takes in every published snapshot (each ten seconds) and paints its
// charts on every hover: both must stay far below a frame, and the snapshot at any history.
#include "BenchApp.h"

#include "UsageHistory.h"

#include "app/screentime/HourChart.h"
#include "app/screentime/PatternMap.h"
#include "app/screentime/ScreenTimeState.h"
#include "app/screentime/ScreenTimeView.h"
#include "app/screentime/WeekChart.h"
#include "app/state/Tracker.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeServices.h"

#include <QTemporaryDir>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace Plenwick;

namespace {

const QDateTime now(QDate(2026, 12, 21), QTime(14, 20), QTimeZone::utc());
const LocalCalendar calendar(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedKingdom));

// A year of 40 applications, each used a little in most working hours.
const Tracking::UsageStore &yearOfUse()
{
    static const Tracking::UsageStore store = [] {
        Tracking::UsageStore s;
        for (int a = 0; a < 40; ++a)
            s.apps.append({QStringLiteral("app.number%1").arg(a), QStringLiteral("App %1").arg(a)});
        for (int day = 0; day < 365; ++day) {
            const QDateTime date = calendar.addDays(now, -day);
            auto &apps = s.days[Tracking::UsageStore::dayKey(Tracking::Instant::fromDateTime(date), calendar.zone())];
            for (int a = 0; a < 40; ++a) {
                Tracking::HourList hours(24, 0);
                for (int h = 8; h < 20; ++h)
                    hours[h] = (day * 13 + a * 7 + h * 3) % 240;
                apps.insert(s.apps[a].id, hours);
            }
        }
        return s;
    }();
    return store;
}

void BM_ScreenTimeDerivedValues(benchmark::State &state)
{
    const Tracking::UsageStore &store = yearOfUse();
    for (auto _ : state) {
        const ScreenTimeState s(store, now, calendar, ScreenTimeChoice{});
        benchmark::DoNotOptimize(s.sentence());
        benchmark::DoNotOptimize(s.appRows());
        benchmark::DoNotOptimize(s.mostUsed());
        benchmark::DoNotOptimize(s.pieces());
        benchmark::DoNotOptimize(s.weekDays());
        benchmark::DoNotOptimize(s.weekAverage());
        benchmark::DoNotOptimize(s.pattern());
    }
}
BENCHMARK(BM_ScreenTimeDerivedValues)->Unit(benchmark::kMillisecond);

void BM_ScreenTimeChartsPaint(benchmark::State &state)
{
    ensureBenchApplication();
    Platform::MemoryDesktopEntries entries;
    const auto s = std::make_shared<const ScreenTimeState>(yearOfUse(), now, calendar, ScreenTimeChoice{});
    HourChart hour(entries);
    WeekChart week([](qint64) {});
    PatternMap pattern;
    hour.resize(1200, 250);
    week.resize(1200, 250);
    pattern.resize(340, pattern.heightForWidth(340));
    hour.setState(s);
    week.setState(s);
    pattern.setState(s);
    QImage image(1200, 250, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        hour.render(&image);
        week.render(&image);
        pattern.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ScreenTimeChartsPaint)->Unit(benchmark::kMillisecond);

// A tracker on fake services over `years` of generated history, one application in front.
struct CountingRig {
    Platform::FakeServices fakes;
    QTemporaryDir dir;
    std::unique_ptr<Tracker> tracker;

    explicit CountingRig(int years)
    {
        fakes.clock.setNow(now);
        const QString file = dir.filePath(QStringLiteral("Plenwick/usage.json"));
        (void)UsageHistory::make(years, Tracking::Instant::fromDateTime(now), calendar.zone()).save(file);
        tracker = std::make_unique<Tracker>(fakes.services(),
                                            TrackerOptions{file, calendar.zone(), [](Tracking::Instant, Tracker &) {}});
        fakes.workspace.setFront(UsageHistory::appId(3), QStringLiteral("Application 3"));
    }

    // Ten ticks of counting; with the screen open, its taking in of the snapshot and the repaint.
    [[gnu::noinline]] void snapshotRound()
    {
        for (int i = 0; i < Tracker::snapshotEvery; ++i) {
            fakes.clock.advance(1);
            tracker->tick();
        }
        QCoreApplication::processEvents();
    }
};

// The screen open on the tracker: each iteration is ten ticks of counting, whose snapshot the
// screen takes in, and the repaint that follows.
void BM_ScreenTimeSnapshot(benchmark::State &state)
{
    ensureBenchApplication();
    CountingRig rig(int(state.range(0)));
    ScreenTimeView view(*rig.tracker, rig.fakes.clock, calendar, rig.fakes.desktopEntries);
    view.resize(1060, 1120);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        rig.snapshotRound();
}
BENCHMARK(BM_ScreenTimeSnapshot)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The same ten ticks without the screen, to tell the screen's share from the tracker's.
void BM_ScreenTimeSnapshotClosed(benchmark::State &state)
{
    CountingRig rig(int(state.range(0)));
    for (auto _ : state)
        rig.snapshotRound();
}
BENCHMARK(BM_ScreenTimeSnapshotClosed)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace
