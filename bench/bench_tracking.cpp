#include "tracking/LimitSettings.h"
#include "tracking/UsageStore.h"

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
    return QStringLiteral("org.example.Application%1").arg(i);
}

// A year of use of 40 applications, every hour list 24 entries long, with two days of spans.
UsageStore yearOfUse(Instant end)
{
    UsageStore store;
    for (int a = 0; a < 40; ++a)
        store.apps.append(AppRecord{appId(a), QStringLiteral("Application %1").arg(a)});
    for (int d = 0; d < 365; ++d) {
        const QString key = UsageStore::dayKey(end - double(d) * 86400, zone());
        DayApps &day = store.days[key];
        for (int a = 0; a < 40; ++a) {
            HourList hours(24, 0);
            for (int h = 0; h < 24; ++h)
                hours[h] = (a * 37 + h * 101 + d * 7) % 900;
            day.insert(appId(a), hours);
        }
    }
    QList<Span> spans;
    for (int i = 0; i < 300; ++i) {
        const Instant stop = end - double(300 - i) * 500;
        spans.append(Span{appId(i % 40), stop - 200, stop});
    }
    store.spans = spans;
    return store;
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
