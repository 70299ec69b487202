#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/fake/FakeServices.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using Tracking::Instant;

// `years` of use: 40 applications on each day, every hour filled, and two days of spans.
Tracking::UsageStore historyOf(int years, Instant end)
{
    Tracking::UsageStore store;
    const QDate last = end.toDateTime().date();
    for (int a = 0; a < 40; ++a)
        store.apps.append({QStringLiteral("org.example.App%1").arg(a), QStringLiteral("App %1").arg(a)});
    for (int d = 0; d < 365 * years; ++d) {
        Tracking::DayApps apps;
        for (int a = 0; a < 40; ++a) {
            Tracking::HourList hours(24);
            for (int h = 0; h < 24; ++h)
                hours[h] = (a * 37 + h * 11 + d) % 180;
            apps.insert(store.apps[a].id, hours);
        }
        store.days.insert(last.addDays(-d).toString(Qt::ISODate), apps);
    }
    QList<Tracking::Span> spans;
    for (int i = 0; i < 400; ++i) {
        const Instant start = end - 172000 + i * 400;
        spans.append({store.apps[i % 40].id, start, start + 300});
    }
    store.spans = spans;
    return store;
}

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
        (void)historyOf(years, Instant::fromDateTime(fakes.clock.now())).save(usage);
        limits = std::make_unique<Plenwick::Limits>(
            fakes.services(), Plenwick::LimitsOptions{dir.filePath(QStringLiteral("Plenwick/limits.json")), calendar()});
        Tracking::LimitSettings settings;
        for (int a = 0; a < 10; ++a)
            settings.set({QStringLiteral("org.example.App%1").arg(a), QStringLiteral("App %1").arg(a), 25 * 60, true});
        settings.bedtimeOn = true;
        settings.bedtimeApps = {{QStringLiteral("org.example.App5"), QStringLiteral("App 5")}};
        settings.focusApps = {{QStringLiteral("org.example.App4"), QStringLiteral("App 4")}};
        limits->setSettings(settings);
        tracker = std::make_unique<Plenwick::Tracker>(
            fakes.services(), Plenwick::TrackerOptions{usage, calendar(), [this](Instant now, Plenwick::Tracker &t) {
                                 limits->check(now, t);
                             }});
        fakes.workspace.setFront(QStringLiteral("org.example.App3"), QStringLiteral("App 3"));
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
    state.counters["stored"] = double(b.tracker->store().seconds(QStringLiteral("org.example.App3"),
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
    Tracking::UsageStore store = historyOf(1, now);
    const QString app = QStringLiteral("org.example.App3");
    const QString name = QStringLiteral("App 3");
    for (auto _ : state) {
        now = now + 1;
        store.add(now, app, name, 1, calendar());
    }
}
BENCHMARK(BM_UsageAddYear)->Unit(benchmark::kMicrosecond);
