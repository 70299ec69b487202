#include "account/BackendFixture.h"

#include "account/SupabaseRemote.h"

#include "sync/Catalogue.h"
#include "sync/SyncEngine.h"

#include "BenchApp.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

void ensureApplication() { ensureBenchApplication(); }

// A task row as the server keeps it, with a clock for every column.
QJsonObject serverTask(int i, const QString &user)
{
    QJsonObject row{{"id", QStringLiteral("0000%1-7c1e-4a7b-9f00-3d2c1b0a9e8f").arg(i, 6, 10, QLatin1Char('0'))},
                    {"user_id", user},
                    {"title", QStringLiteral("Task number %1").arg(i)},
                    {"description", "Something to do today, with a few words about it."},
                    {"category", "work"},
                    {"priority", "medium"},
                    {"status", i % 3 == 0 ? "done" : "todo"},
                    {"date", "2026-01-05"},
                    {"start_time", "09:30"},
                    {"duration_min", 45},
                    {"recurrence", QJsonObject{{"freq", "weekly"}, {"byWeekday", QJsonArray{1, 3, 5}}}},
                    {"reminders", QJsonArray{10, 60}},
                    {"sort_order", i},
                    {"deleted_at", QJsonValue::Null},
                    {"row_version", 3},
                    {"created_at", "2026-01-01T08:00:00.000Z"},
                    {"updated_at", "2026-01-02T08:00:00.000Z"}};
    QJsonObject clocks;
    int counter = 0;
    for (const char *key : {"title", "description", "category", "priority", "status", "date", "start_time",
                            "duration_min", "recurrence", "reminders", "sort_order", "deleted_at"})
        clocks.insert(QLatin1String(key),
                      QJsonObject{{"c", QStringLiteral("1767225600000-%1-mac_bbbbbbbbbbbb").arg(counter++, 4, 10, QLatin1Char('0'))}});
    row.insert("field_clocks", clocks);
    return row;
}

} // namespace

// One full sync round of a new device pulling 10,000 task rows from the stand-in server over
// loopback HTTP: ten pages of JSON decoded, merged into the engine's store.
static void BM_BackendSyncRoundPull(benchmark::State &state)
{
    ensureApplication();
    const int rows = int(state.range(0));
    BackendTest::Backend backend;
    const QString user = backend.server.addUser(QStringLiteral("bench@example.com"));
    for (int i = 0; i < rows; ++i)
        backend.server.putRow("tasks", serverTask(i, user));
    const QString token = backend.server.accessToken(user, 86'400);
    auto remote = std::make_shared<Account::SupabaseRemote>(backend.supabase(), [token] { return BackendTest::giveToken(token); });

    for (auto _ : state) {
        auto engine = std::make_unique<Sync::SyncEngine>(
            remote, user,
            Sync::HybridClock(QStringLiteral("mac_aaaaaaaaaaaa"), std::nullopt, [] { return qint64(1'767'225'700'000); }),
            Sync::SyncTable::all());
        auto out = BackendTest::run(engine->sync());
        state.PauseTiming();
        if (!out.ok() || !out.value->errors.isEmpty() || engine->rows("tasks").size() != rows)
            state.SkipWithError("the round did not pull every row");
        engine.reset(); // tearing the store down is not part of the round
        backend.server.clearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}
BENCHMARK(BM_BackendSyncRoundPull)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding one page of 1,000 such rows as the server sends them. Arg 0: the quick reader the
// round uses; arg 1: the QJsonDocument decoder it falls back to.
static void BM_DecodeRowPage(benchmark::State &state)
{
    QJsonArray rows;
    for (int i = 0; i < 1000; ++i)
        rows.append(serverTask(i, QStringLiteral("0b4cd0a6-3f0e-4a8e-9d6c-1c2b3a4d5e6f")));
    const QByteArray page = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    const QStringList columns = Account::SupabaseRemote::columns(QStringLiteral("tasks"));
    const bool quick = state.range(0) == 0;
    for (auto _ : state) {
        if (quick) {
            auto decoded = Account::SupabaseRemote::decodeRowsQuickly(page, columns);
            benchmark::DoNotOptimize(decoded);
        } else {
            auto decoded = Account::SupabaseRemote::decodeRowsFromDocument(page, columns);
            benchmark::DoNotOptimize(decoded);
        }
    }
    state.counters["bytes"] = double(page.size());
}
BENCHMARK(BM_DecodeRowPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
