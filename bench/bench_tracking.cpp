#include "tracking/LimitSettings.h"
#include "tracking/UsageStore.h"

#include "UsageHistory.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/MemoryLog.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace Tracking;

namespace {

const QTimeZone &zone()
{
    static const QTimeZone berlin("Europe/Berlin");
    return berlin;
}

QString appId(int i)
{
    return UsageHistory::appId(i);
}

// A year of use of 40 applications, every hour list 24 entries long, with two days of spans.
UsageStore yearOfUse(Instant end)
{
    return UsageHistory::make(1, end, zone());
}

Instant benchStart()
{
    return Instant::fromDateTime(QDateTime(QDate(2026, 6, 30), QTime(9, 0), zone()));
}

} // namespace

// One tracker tick: one second of the frontmost application, which changes every range(0) seconds
// (every minute keeps about 2,880 spans of the last 48 hours, every ten minutes about 290).
static void BM_UsageAddTick(benchmark::State &state)
{
    const qint64 every = state.range(0);
    Instant t = benchStart();
    UsageStore store = yearOfUse(t);
    QStringList ids;
    for (int a = 0; a < 40; ++a)
        ids.append(appId(a));
    const QString name = QStringLiteral("Application");
    qint64 tick = 0;
    for (auto _ : state) {
        t = t + 1;
        store.add(t, ids[int(tick / every % 40)], name, 1, zone());
        ++tick;
    }
    benchmark::DoNotOptimize(store.spans);
}
BENCHMARK(BM_UsageAddTick)->Arg(60)->Arg(600);

// The tick right after the store was published to the views: the copy shares its data.
static void BM_UsageAddTickAfterSnapshot(benchmark::State &state)
{
    Instant t = benchStart();
    UsageStore store = yearOfUse(t);
    UsageStore snapshot;
    const QString id = appId(3);
    const QString name = QStringLiteral("Application");
    for (auto _ : state) {
        state.PauseTiming();
        snapshot = store;
        state.ResumeTiming();
        t = t + 1;
        store.add(t, id, name, 1, zone());
    }
    benchmark::DoNotOptimize(snapshot);
}
BENCHMARK(BM_UsageAddTickAfterSnapshot);

static void BM_UsageSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Plenwick/usage.json"));
    const UsageStore store = yearOfUse(benchStart());
    for (auto _ : state) {
        auto error = store.save(path);
        benchmark::DoNotOptimize(error);
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_UsageSave)->Unit(benchmark::kMillisecond);

static void BM_UsageLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Plenwick/usage.json"));
    const UsageStore store = yearOfUse(benchStart());
    if (store.save(path)) {
        state.SkipWithError("could not write the file");
        return;
    }
    Platform::FakeClock clock;
    Platform::MemoryLog log;
    for (auto _ : state) {
        UsageStore loaded = UsageStore::load(path, clock, log);
        benchmark::DoNotOptimize(loaded);
        if (loaded.days.size() != store.days.size())
            state.SkipWithError("the file did not load");
    }
}
BENCHMARK(BM_UsageLoad)->Unit(benchmark::kMillisecond);

// A verdict for an application with a limit, against settings with 20 limits and a running session.
static void BM_Verdict(benchmark::State &state)
{
    LimitSettings settings;
    settings.bedtimeOn = true;
    for (int a = 0; a < 20; ++a)
        settings.set(AppLimit{appId(a), QStringLiteral("Application"), 30 + a, a % 2 == 0});
    for (int a = 20; a < 30; ++a) {
        settings.bedtimeApps.append(LimitedApp{appId(a), QStringLiteral("Application")});
        settings.focusApps.append(LimitedApp{appId(a + 10), QStringLiteral("Application")});
    }
    const Instant now = benchStart();
    settings.startFocus(60, now - 600);
    const QString app = appId(19);
    qint64 used = 0;
    for (auto _ : state) {
        Verdict verdict = settings.verdict(app, used, now, zone());
        benchmark::DoNotOptimize(verdict);
        used = (used + 7) % 4000;
    }
}
BENCHMARK(BM_Verdict);
