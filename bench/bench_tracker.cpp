#include "app/state/Limits.h"
#include "app/state/Tracker.h"
#include "platform/fake/FakeServices.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using Tracking::Instant;

// A year of use: 20 applications on each of 365 days, every hour filled, and two days of spans.
Tracking::UsageStore yearOfUse(Instant end)
{
    Tracking::UsageStore store;
    const QDate last = end.toDateTime().date();
    for (int a = 0; a < 20; ++a)
        store.apps.append({QStringLiteral("org.example.App%1").arg(a), QStringLiteral("App %1").arg(a)});
    for (int d = 0; d < 365; ++d) {
        Tracking::DayApps apps;
        for (int a = 0; a < 20; ++a) {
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
        spans.append({store.apps[i % 20].id, start, start + 300});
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

    Bench()
    {
        const QString usage = dir.filePath(QStringLiteral("Plenwick/usage.json"));
        (void)yearOfUse(Instant::fromDateTime(fakes.clock.now())).save(usage);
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

// One tick between the cadences: the limits check, one sample and one addition.
static void BM_TrackerTick(benchmark::State &state)
{
    Bench b;
    for (auto _ : state) {
        b.fakes.clock.advance(1.0);
        if ((b.tracker->ticks() + 1) % Plenwick::Tracker::snapshotEvery == 0) {
            // The 10th/60th ticks publish or save; BM_TrackerTickWithCadence counts them.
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
BENCHMARK(BM_TrackerTick)->Unit(benchmark::kMicrosecond);

// Every tick, the snapshot of every 10th and the save of every 60th spread over all of them.
static void BM_TrackerTickWithCadence(benchmark::State &state)
{
    Bench b;
    for (auto _ : state) {
        b.fakes.clock.advance(1.0);
        b.tracker->tick();
    }
}
BENCHMARK(BM_TrackerTickWithCadence)->Unit(benchmark::kMicrosecond);

// The save alone: a year-sized store written whole.
static void BM_TrackerSaveYear(benchmark::State &state)
{
    Bench b;
    for (auto _ : state)
        b.tracker->save();
}
BENCHMARK(BM_TrackerSaveYear)->Unit(benchmark::kMillisecond);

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
    Tracking::UsageStore store = yearOfUse(now);
    const QString app = QStringLiteral("org.example.App3");
    const QString name = QStringLiteral("App 3");
    for (auto _ : state) {
        now = now + 1;
        store.add(now, app, name, 1, calendar());
    }
}
BENCHMARK(BM_UsageAddYear)->Unit(benchmark::kMicrosecond);
