#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/fake/FakeServices.h"

#include "UsageHistory.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using Tracking::Instant;

// The tracker and a real limits engine on fake services, one application in front with a limit
// that a day cannot use up, so no banner is ever shown however long the benchmark runs.
// A zone with summer time, as a user's calendar has.
const QTimeZone &calendar()
{
    static const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    return zone;
}

struct Bench {
    Platform::FakeServices fakes;
    QTemporaryDir dir;
    std::unique_ptr<Plenwick::Limits> limits;
    std::unique_ptr<Plenwick::Tracker> tracker;

    explicit Bench(int years = 1)
    {
        const QString usage = dir.filePath(QStringLiteral("Plenwick/usage.json"));
        (void)UsageHistory::make(years, Instant::fromDateTime(fakes.clock.now()), calendar()).save(usage);
        limits = std::make_unique<Plenwick::Limits>(
            fakes.services(), Plenwick::LimitsOptions{dir.filePath(QStringLiteral("Plenwick/limits.json")), calendar()});
        Tracking::LimitSettings settings;
        for (int a = 0; a < 10; ++a)
            settings.set({UsageHistory::appId(a), QStringLiteral("Application %1").arg(a), 25 * 60, true});
        settings.bedtimeOn = true;
        settings.bedtimeApps = {{UsageHistory::appId(5), QStringLiteral("Application 5")}};
        settings.focusApps = {{UsageHistory::appId(4), QStringLiteral("Application 4")}};
        limits->setSettings(settings);
        tracker = std::make_unique<Plenwick::Tracker>(
            fakes.services(), Plenwick::TrackerOptions{usage, calendar(), [this](Instant now, Plenwick::Tracker &t) {
                                 limits->check(now, t);
                             }});
        fakes.workspace.setFront(UsageHistory::appId(3), QStringLiteral("Application 3"));
    }
};

} // namespace

// One tick between the cadences: the limits check, one sample and one addition. Arg: years of history.
static void BM_TrackerTick(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    for (auto _ : state) {
        b.fakes.clock.advance(1.0);
        if ((b.tracker->ticks() + 1) % Plenwick::Tracker::snapshotEvery == 0) {
            // The 10th/60th ticks publish or save; they are measured below.
            state.PauseTiming();
            b.tracker->tick();
            state.ResumeTiming();
            continue;
        }
        b.tracker->tick();
    }
    state.counters["stored"] = double(b.tracker->store().seconds(UsageHistory::appId(3),
                                                                 Instant::fromDateTime(b.fakes.clock.now()), calendar()));
}
BENCHMARK(BM_TrackerTick)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// Only the ticks that publish the snapshot (every 10th but the 60th, which saves), and only the
// tick right after one, which is the first to change the store the snapshot shares.
static void BM_TrackerSnapshotTick(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    const bool after = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (;;) {
            const qint64 next = b.tracker->ticks() + 1;
            const bool snapshot = next % Plenwick::Tracker::snapshotEvery == 0 && next % Plenwick::Tracker::saveEvery != 0;
            const bool afterSnapshot = (next - 1) % Plenwick::Tracker::snapshotEvery == 0
                                       && (next - 1) % Plenwick::Tracker::saveEvery != 0 && next > 1;
            if (after ? afterSnapshot : snapshot)
                break;
            b.fakes.clock.advance(1.0);
            b.tracker->tick();
        }
        b.fakes.clock.advance(1.0);
        state.ResumeTiming();
        b.tracker->tick();
    }
}
BENCHMARK(BM_TrackerSnapshotTick)->ArgsProduct({{1, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Every tick, the snapshot of every 10th and the save of every 60th spread over all of them.
static void BM_TrackerTickWithCadence(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    for (auto _ : state) {
        b.fakes.clock.advance(1.0);
        b.tracker->tick();
    }
}
BENCHMARK(BM_TrackerTickWithCadence)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The once-a-minute save after a minute of counting, as the 60th tick does it.
static void BM_TrackerSave(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    b.tracker->save(); // the first save writes every day; later ones only what changed
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 59; ++i) {
            b.fakes.clock.advance(1.0);
            b.tracker->tick();
        }
        state.ResumeTiming();
        b.tracker->save();
    }
}
BENCHMARK(BM_TrackerSave)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The parts of a tick: the limits check alone, and one addition alone.
static void BM_LimitsCheck(benchmark::State &state)
{
    Bench b;
    const Instant now = Instant::fromDateTime(b.fakes.clock.now());
    for (auto _ : state)
        b.limits->check(now, *b.tracker);
}
BENCHMARK(BM_LimitsCheck)->Unit(benchmark::kMicrosecond);

static void BM_UsageAddYear(benchmark::State &state)
{
    Platform::FakeClock clock;
    Instant now = Instant::fromDateTime(clock.now());
    Tracking::UsageStore store = UsageHistory::make(1, now, calendar());
    const QString app = UsageHistory::appId(3);
    const QString name = QStringLiteral("Application 3");
    for (auto _ : state) {
        now = now + 1;
        store.add(now, app, name, 1, calendar());
    }
}
BENCHMARK(BM_UsageAddYear)->Unit(benchmark::kMicrosecond);
