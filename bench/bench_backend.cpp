#include "account/BackendFixture.h"

#include "account/SupabaseRemote.h"

#include "sync/Catalogue.h"
#include "sync/SyncEngine.h"

#include "BenchApp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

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

// A stand-in server holding `rows` task rows of one user, and a remote signed in as that user.
struct PulledServer {
    BackendTest::Backend backend;
    QString user;
    std::shared_ptr<Account::SupabaseRemote> remote;

    explicit PulledServer(int rows)
    {
        user = backend.server.addUser(QStringLiteral("bench@example.com"));
        for (int i = 0; i < rows; ++i)
            backend.server.putRow("tasks", serverTask(i, user));
        const QString token = backend.server.accessToken(user, 86'400);
        remote = std::make_shared<Account::SupabaseRemote>(backend.supabase(), [token] { return BackendTest::giveToken(token); });
    }

    std::unique_ptr<Sync::SyncEngine> newDevice() const
    {
        return std::make_unique<Sync::SyncEngine>(
            remote, user,
            Sync::HybridClock(QStringLiteral("mac_aaaaaaaaaaaa"), std::nullopt, [] { return qint64(1'767'225'700'000); }),
            Sync::SyncTable::all());
    }
};

// The bytes of a logged request sent again as they were, on a connection that stays open.
QByteArray rawRequest(const StandIn::LoggedRequest &request, const QUrl &server)
{
    QByteArray query;
    for (const auto &[name, value] : request.query) {
        query += query.isEmpty() ? '?' : '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QByteArray out = request.method + ' ' + QUrl::toPercentEncoding(request.path, "/") + query + " HTTP/1.1\r\n";
    out += "Host: " + server.authority().toLatin1() + "\r\n";
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        if (it.key() != "host" && it.key() != "connection")
            out += it.key() + ": " + it.value() + "\r\n";
    }
    return out + "Connection: keep-alive\r\n\r\n";
}

// Reads one answer whole from the socket and drops it, its body without keeping it; false when
// the server did not give one. `head` holds what came of the answer before its body.
bool readAnswer(QTcpSocket &socket, QByteArray &head)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    guard.start(20'000);
    qint64 bodyLeft = -1;
    static char scratch[1 << 16];
    for (;;) {
        if (bodyLeft < 0) {
            head += socket.read(qMin<qint64>(socket.bytesAvailable(), 4096));
            const qsizetype headEnd = head.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                const QByteArray lines = head.left(headEnd).toLower();
                const qsizetype at = lines.indexOf("content-length:");
                if (!lines.startsWith("http/1.1 200") || at < 0)
                    return false;
                const qsizetype lineEnd = lines.indexOf("\r\n", at);
                bodyLeft = lines.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toLongLong()
                           - (head.size() - headEnd - 4);
                head.clear();
            }
        }
        while (bodyLeft > 0 && socket.bytesAvailable() > 0)
            bodyLeft -= socket.read(scratch, qMin<qint64>(bodyLeft, sizeof scratch));
        if (bodyLeft == 0)
            return true;
        if (!guard.isActive() || socket.state() != QAbstractSocket::ConnectedState)
            return false;
        if (socket.bytesAvailable() == 0)
            loop.exec();
    }
}

} // namespace

// One full sync round of a new device pulling 10,000 task rows from the stand-in server over
// loopback HTTP: ten pages of JSON decoded, merged into the engine's store.
static void BM_BackendSyncRoundPull(benchmark::State &state)
{
    ensureApplication();
    const int rows = int(state.range(0));
    PulledServer server(rows);
    for (auto _ : state) {
        auto engine = server.newDevice();
        auto out = BackendTest::run(engine->sync());
        state.PauseTiming();
        if (!out.ok() || !out.value->errors.isEmpty() || engine->rows("tasks").size() != rows)
            state.SkipWithError("the round did not pull every row");
        engine.reset(); // tearing the store down is not part of the round
        server.backend.server.clearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}
BENCHMARK(BM_BackendSyncRoundPull)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stand-in's own share of that round: the same requests, as a round sent them, answered to a
// bare client that only reads each answer's bytes off one open connection and drops them. The
// round's time less this one is what the client spends (its HTTP handling, decoding and merging).
static void BM_BackendServeRoundPages(benchmark::State &state)
{
    ensureApplication();
    const int rows = int(state.range(0));
    PulledServer server(rows);
    {
        auto engine = server.newDevice();
        if (!BackendTest::run(engine->sync()).ok() || engine->rows("tasks").size() != rows) {
            state.SkipWithError("the round to copy did not pull every row");
            return;
        }
    }
    QByteArrayList requests;
    for (const StandIn::LoggedRequest &request : server.backend.server.log())
        requests.append(rawRequest(request, server.backend.server.url()));
    QTcpSocket socket;
    socket.connectToHost(server.backend.server.url().host(), quint16(server.backend.server.url().port()));
    if (!socket.waitForConnected(5'000)) {
        state.SkipWithError("no connection to the stand-in server");
        return;
    }
    QByteArray head;
    for (auto _ : state) {
        for (const QByteArray &request : std::as_const(requests)) {
            socket.write(request);
            if (!readAnswer(socket, head)) {
                state.SkipWithError("the stand-in server did not answer a page");
                return;
            }
        }
        state.PauseTiming();
        server.backend.server.clearLog();
        state.ResumeTiming();
    }
    state.counters["requests"] = double(requests.size());
}
BENCHMARK(BM_BackendServeRoundPages)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
