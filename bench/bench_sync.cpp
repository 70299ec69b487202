/*
 * Times the sync engine on 10,000 synthetic task rows: pulling and merging them, editing single
 * rows, and collecting unsent rows as JSON. The helpers build the same rows for an in-memory
 * server or a local store, and every clock is an offset from one fixed time, so runs see the same
 * data. Each benchmark hands its data to an engine and times only the engine's work; just the pull
 * benchmark talks to the server, since the other two never call sync().
 */
#include "sync/MemoryRemote.h"
#include "sync/SyncTestSupport.h"

#include "sync/RowsText.h"
#include "sync/SyncEngine.h"


#include <benchmark/benchmark.h>

using namespace Sync;

namespace {

const QString kDevice = QStringLiteral("mac_aaaaaaaaaaaa");
const QString kUser = QStringLiteral("user-1");
constexpr qint64 kNow = 1'767'225'600'000;

QString rowId(int i)
{
    // The index is zero-padded to six digits, so 42 gives 0000000042-7c1e-... and ids keep one
    // length and sort by index up to 999,999.
    return QStringLiteral("0000%1-7c1e-4a7b-9f00-3d2c1b0a9e8f").arg(i, 6, 10, QLatin1Char('0'));
}

// A task as the account package writes it: a dozen columns, each with a clock.
Data taskData(int i)
{
    return Data{{"title", QStringLiteral("Task number %1").arg(i)},
                {"description", "Something to do today, with a few words about it."},
                {"category", "work"},
                {"priority", "medium"},
                {"status", i % 3 == 0 ? "done" : "todo"},
                {"date", "2026-01-05"},
                {"start_time", "09:30"},
                {"duration_min", 45},
                {"due_date", Value()},
                {"recurrence", Value(Value::Object{{"kind", "weekly"}, {"days", Value(Value::List{1, 3, 5})}})},
                {"reminders", Value(Value::List{10, 60})},
                {"sort_order", i},
                {"deleted_at", Value()}};
}

Clocks clocksFor(const Data &data, qint64 ms, const QString &device)
{
    // All fields share one millisecond, so the counter is what tells their clocks apart: the
    // thirteen fields of taskData get 0 to 12.
    Clocks clocks;
    int counter = 0;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        clocks.insert(it.key(), FieldClock(HybridClock::format(ms, counter++, device)));
    return clocks;
}

HybridClock clockAt(qint64 *now)
{
    // The engine's clock reads through the pointer at each call, so a benchmark moves time by
    // changing its variable, which must outlive the engine.
    return HybridClock(kDevice, std::nullopt, [now] { return *now; });
}

std::shared_ptr<SyncTest::MemoryRemote> serverWith(int rows, qint64 version)
{
    auto remote = std::make_shared<SyncTest::MemoryRemote>();
    auto &tasks = remote->tables["tasks"];
    for (int i = 0; i < rows; ++i) {
        const Data data = taskData(i);
        // Stamped one second before kNow by another device, thus four seconds later than the local
        // rows of storeWith.
        tasks.insert(rowId(i), RemoteRow(rowId(i), kUser, data, clocksFor(data, kNow - 1000, "mac_bbbbbbbbbbbb"),
                                         version));
    }
    return remote;
}

RowStore storeWith(int rows, bool dirtyEvery, qint64 version)
{
    RowStore store;
    TableRows &tasks = store["tasks"];
    for (int i = 0; i < rows; ++i) {
        const Data data = taskData(i);
        Clocks clocks = clocksFor(data, kNow - 5000, kDevice);
        if (dirtyEvery)
            clocks["title"].p = 1;
        tasks.insert(rowId(i), LocalRow(rowId(i), kUser, data, clocks, version, dirtyEvery, 1));
    }
    return store;
}

} // namespace

// One round's pull of 10,000 task rows. Arg 0: into an empty store. Arg 1: every row
// was pulled before and has since changed on the server (a new title from another
// device), so every row is merged.
static void BM_SyncPullAndMerge10k(benchmark::State &state)
{
    const bool merge = state.range(0) == 1;
    auto remote = serverWith(10'000, 1);
    qint64 now = kNow;
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new engine each round starts with an empty store, while the server is shared and keeps
        // the renames of earlier rounds.
        auto engine = std::make_unique<SyncEngine>(remote, kUser, clockAt(&now), QList<SyncTable>{SyncTable::all()[0]});
        if (merge) {
            // This untimed pull fills the store, so the timed one below meets rows it already
            // holds.
            auto first = SyncTest::start(engine->sync());
            ++round;
            for (RemoteRow &row : remote->tables["tasks"]) {
                row.data.insert("title", QStringLiteral("Renamed %1").arg(round));
                // The round number makes each rename later than the last: round 1 stamps kNow + 1,
                // against kNow - 1000 on the seeded rows.
                row.clocks.insert("title", FieldClock(HybridClock::format(kNow + round, 0, "mac_bbbbbbbbbbbb"),
                                                      row.clocks.value("title").c));
                row.rowVersion += 1;
            }
        }
        state.ResumeTiming();
        auto out = SyncTest::start(engine->sync());
        benchmark::DoNotOptimize(out->value);
        state.PauseTiming();
        // Freeing 10,000 rows is kept out of the measured time.
        engine.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10'000);
}
BENCHMARK(BM_SyncPullAndMerge10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One edit of two fields of a row in a store of 10,000 rows.
static void BM_SyncEditIn10kStore(benchmark::State &state)
{
    auto remote = std::make_shared<SyncTest::MemoryRemote>();
    qint64 now = kNow;
    SyncEngine engine(remote, kUser, clockAt(&now), SyncTable::all(), storeWith(10'000, false, 1));
    int i = 0;
    for (auto _ : state) {
        const Data patch{{"status", "done"}, {"completed_at", "2026-01-05T10:00:00Z"}};
        auto row = engine.edit(QStringLiteral("tasks"), rowId(i), patch);
        benchmark::DoNotOptimize(row);
        // 7919 shares no factor with 10,000, so the walk (0, 7919, 5838, 3757...) visits every row
        // once before it repeats one.
        i = (i + 7919) % 10'000;
        now += 1;
    }
}
BENCHMARK(BM_SyncEditIn10kStore)->Unit(benchmark::kMicrosecond);

// Taking the unsent rows out of a store of 10,000 rows of which 1,000 are dirty,
// and encoding them as the unsent-rows file's JSON, as the account store writes it.
static void BM_SyncUnsentAndEncode1k(benchmark::State &state)
{
    auto remote = std::make_shared<SyncTest::MemoryRemote>();
    qint64 now = kNow;
    RowStore store = storeWith(10'000, false, 1);
    const RowStore dirty = storeWith(1'000, true, 1);
    // These ids are the first 1,000 of the store, so the dirty rows replace clean ones and the
    // total stays 10,000.
    for (const LocalRow &row : dirty.value("tasks"))
        store["tasks"].insert(row.id, row);
    SyncEngine engine(remote, kUser, clockAt(&now), SyncTable::all(), store);
    qint64 bytes = 0;
    for (auto _ : state) {
        const SyncEngine::Unsent unsent = engine.unsent();
        const std::optional<QByteArray> json = unsentFileText(unsent.rows, unsent.clock);
        bytes = json->size();
        benchmark::DoNotOptimize(json->constData());
    }
    // The size of the last encoding, not a sum over the iterations.
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SyncUnsentAndEncode1k)->Unit(benchmark::kMillisecond);
