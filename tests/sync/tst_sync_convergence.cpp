// Seeded random schedules of several engines of one user against one server:
// edits (also during rounds), held and failing remote calls, writes by another
// device and restarts from the saved unsent rows. After everyone syncs cleanly,
// all copies must be equal and no write may be lost.
//
// PLENWICK_SYNC_SCHEDULES=<n> runs more schedules; PLENWICK_SYNC_SEED=<s> runs one.

#include "MemoryRemote.h"
#include "SyncTestSupport.h"

#include "sync/Merge.h"
#include "sync/SyncEngine.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Sync;
using SyncTest::MemoryRemote;
using Op = SyncTest::MemoryRemote::Op;

namespace {

const QString kUser = QStringLiteral("user-1");
const QString kWeb = QStringLiteral("web_device");

// One entry of the history check() judges the server by. A list holds the writes in the order they
// were made, which need not be the order of their stamps because the clocks disagree.
struct Write {
    QString c;          // the write's stamp
    Value value;
    QString lastBefore; // the writer's clock position just before: no base it uses is later
    QString writer;
};

// timeOf() puts a pointer to skew into the engine's clock, so a Device must stay at one address
// while its engine lives. m_devices therefore holds it through a unique_ptr: growing the vector
// moves the pointer, not the Device.
struct Device {
    QString id;
    qint64 skew = 0; // ms from the shared time
    std::unique_ptr<SyncEngine> engine;
};

// Totals over the schedules of one test run, meant as evidence that cases were reached, not as
// exact counts: check() runs at least twice in a converging schedule, so completionChecks counts
// the same field more than once.
struct Stats {
    qint64 schedules = 0;
    qint64 completionChecks = 0;
    qint64 conflicts = 0;
    qint64 editsDuringRounds = 0;
};

// One seeded run, good for a single call of run(), since the server, devices and history build up
// in members that are not reset. The random choices all come from m_rng in a fixed order, so a
// seed replays its steps; adding or removing a draw gives old seeds different schedules.
class Schedule {
public:
    explicit Schedule(quint64 seed) : m_rng(seed), m_seed(seed) {}

    // Empty when the schedule converged correctly; otherwise what went wrong.
    QString run(Stats &stats);

private:
    QString fail(const QString &why) const
    {
        // With fewer than 25 steps the start is negative and mid() returns the whole log. The
        // two-argument arg() fills %2 and %3 in one pass, so placeholder-like text inside the
        // reason stays as it is.
        return QStringLiteral("seed %1: %2\n  last steps: %3").arg(m_seed).arg(why, m_log.mid(m_log.size() - 25).join("; "));
    }
    qint64 now() const { return m_time; }
    HybridClock::Now timeOf(qint64 *skew)
    {
        // Reads the time when called, not when made: a later change of m_time or of the skew
        // reaches a clock that already exists, which is how run() sets a running device back.
        return [this, skew] { return m_time + *skew; };
    }
    void makeEngine(Device &d, std::optional<QString> last, RowStore rows)
    {
        d.engine = std::make_unique<SyncEngine>(m_remote, kUser, HybridClock(d.id, std::move(last), timeOf(&d.skew)),
                                                SyncTable::all(), std::move(rows));
    }
    int pick(int n) { return int(m_rng.bounded(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    QString key(const QString &table, const QString &id, const QString &field) const
    {
        // check() splits this again at the slashes, so none of the three parts may contain one.
        return table + u'/' + id + u'/' + field;
    }
    Data randomPatch(const QString &table);
    void edit(Device &d, Stats &stats);
    void writeFromWeb();
    void restart(Device &d);
    QString check(Stats &stats) const;

    QRandomGenerator m_rng;
    quint64 m_seed;
    qint64 m_time = 1'767'225'600'000;
    std::shared_ptr<MemoryRemote> m_remote = std::make_shared<MemoryRemote>();
    std::vector<std::unique_ptr<Device>> m_devices;
    qint64 m_webSkew = 0;
    std::unique_ptr<HybridClock> m_web;
    QMap<QString, QList<Write>> m_writes; // table/id/field
    QSet<QString> m_rows;                 // table/id of every row written
    QList<std::shared_ptr<SyncTest::Outcome<SyncReport>>> m_outcomes;
    QStringList m_log;
};

const QStringList kStatuses = {"todo", "done", "completed", "dismissed", "in_progress", "Done"};

QString dump(const Data &data, const Clocks &clocks)
{
    QStringList fields;
    // Both key lists are joined so that a value without a clock, or a clock without a value, still
    // shows up in the message.
    QStringList names = data.keys() + clocks.keys();
    names.removeDuplicates();
    for (const QString &name : names) {
        const FieldClock clock = clocks.value(name);
        fields << QStringLiteral("%1=%2 [%3 b %4%5]")
                      .arg(name, QString::fromUtf8(data.value(name).toJsonText().value()), clock.c,
                           clock.b.value_or("-"), clock.p ? " p" : "");
    }
    return fields.join(", ");
}
QString dump(const LocalRow &row)
{
    return QStringLiteral("v%1%2 %3").arg(row.rowVersion.value_or(-1)).arg(row.dirty ? " dirty" : "").arg(dump(row.data, row.clocks));
}
QString dump(const RemoteRow &row)
{
    return QStringLiteral("v%1 %2").arg(row.rowVersion).arg(dump(row.data, row.clocks));
}

Data Schedule::randomPatch(const QString &table)
{
    Data patch;
    // One or two draws, which may land on the same field: a tasks patch that draws 0 twice keeps
    // only the second status and has one entry. The patch is not empty in either case.
    const int fields = 1 + pick(2);
    for (int i = 0; i < fields; ++i) {
        switch (pick(table == "habit_logs" ? 3 : 4)) {
        case 0:
            if (table == "habit_logs")
                patch.insert("value", Value(pick(5) * 0.5));
            else
                patch.insert("status", kStatuses[pick(kStatuses.size())]);
            break;
        case 1:
            patch.insert(table == "tasks" ? "title" : table == "habit_logs" ? "note" : "occurrence_date",
                         QStringLiteral("v%1").arg(pick(1000)));
            break;
        case 2:
            patch.insert("deleted_at", chance(50) ? Value() : Value("2026-01-02T10:00:00Z"));
            break;
        default:
            if (table == "tasks")
                patch.insert("reminders", Value(Value::List{pick(60), "min"}));
            else
                patch.insert("completed_at", chance(30) ? Value() : Value(QStringLiteral("t%1").arg(pick(10))));
            break;
        }
    }
    return patch;
}

void Schedule::edit(Device &d, Stats &stats)
{
    static const QStringList tables = {"tasks", "task_occurrences", "habit_logs"};
    const QString table = tables[pick(3)];
    const QString id = QStringLiteral("r%1").arg(pick(3));
    const Data patch = randomPatch(table);
    // Must be read before the edit, which moves the clock. check() uses it to decide whether this
    // writer could have known of a completion.
    const QString lastBefore = d.engine->clock().last();
    const std::optional<LocalRow> before = d.engine->row(table, id);
    Result<LocalRow, SyncEngine::EditError> row = d.engine->edit(table, id, patch);
    if (!row.ok())
        qFatal("the schedule made an edit the engine refuses");
    if (d.engine->isSyncing())
        stats.editsDuringRounds += 1;
    m_rows.insert(table + u'/' + id);
    for (auto it = patch.cbegin(); it != patch.cend(); ++it)
        m_writes[key(table, id, it.key())].append(Write{row->clocks.value(it.key()).c, it.value(), lastBefore, d.id});
    m_log << QStringLiteral("%1 edits %2/%3 %4").arg(d.id, table, id, QStringList(patch.keys()).join(","));
    Q_UNUSED(before);
}

// Another device of the user writes straight to the server, after reading it.
void Schedule::writeFromWeb()
{
    if (m_remote->tables.value("tasks").isEmpty())
        return;
    const QStringList ids = m_remote->tables.value("tasks").keys();
    const QString id = ids[pick(ids.size())];
    const RemoteRow current = *m_remote->row("tasks", id);
    // Taking in the stamps of the row it has just read moves the web clock on, so the position
    // noted below covers what this writer has seen. Without that, check() would take a knowingly
    // overwritten completion for an unseen one.
    for (const FieldClock &clock : current.clocks)
        m_web->receive(clock.c);
    const QString lastBefore = m_web->last();
    const Data patch = chance(50) ? Data{{"status", kStatuses[pick(kStatuses.size())]}}
                                  : Data{{"title", QStringLiteral("web%1").arg(pick(100))}};
    const QString stamp = m_web->tick();
    m_remote->writeFromOtherDevice("tasks", id, kUser, patch, stamp);
    for (auto it = patch.cbegin(); it != patch.cend(); ++it)
        m_writes[key("tasks", id, it.key())].append(Write{stamp, it.value(), lastBefore, kWeb});
    m_log << QStringLiteral("web writes tasks/%1").arg(id);
}

// A new engine from what would be on disk: the unsent rows through their JSON form and the last stamp.
void Schedule::restart(Device &d)
{
    // Clean rows are not part of unsent(), so the new engine starts without them and gets them
    // back from a later pull. The last stamp is handed over so that new stamps continue above it,
    // even if the device's time was set back meanwhile.
    const SyncEngine::Unsent unsent = d.engine->unsent();
    Result<QJsonObject> json = rowStoreToJson(unsent.rows);
    Q_ASSERT(json.ok());
    Result<RowStore> rows = rowStoreFromJson(*json);
    Q_ASSERT(rows.ok());
    makeEngine(d, unsent.clock, *rows);
    m_log << QStringLiteral("%1 restarts").arg(d.id);
}

QString Schedule::run(Stats &stats)
{
    // Runs in three phases: random steps with the remote calls held, then a quiet network on which
    // the open rounds must finish, then up to eight cycles of clean syncs until check() has
    // nothing to report. The first broken rule is returned as text, and stats.schedules counts
    // only runs that reach the end.
    const int deviceCount = 2 + pick(2);
    for (int i = 0; i < deviceCount; ++i) {
        auto d = std::make_unique<Device>();
        d->id = QStringLiteral("mac_%1").arg(i, 12, 10, QLatin1Char('0'));
        // pick() excludes its argument, so the draw is 0 to 7200000 and the skew -3600000 to
        // 3600000, both ends included. The web skew below is made the same way, with 300000 either
        // side.
        d->skew = qint64(pick(7200'001)) - 3600'000; // within an hour either way
        makeEngine(*d, std::nullopt, {});
        m_devices.push_back(std::move(d));
    }
    m_webSkew = qint64(pick(600'001)) - 300'000;
    m_web = std::make_unique<HybridClock>(kWeb, std::nullopt, timeOf(&m_webSkew));
    // From here a remote call waits until a step releases it, which lets edits, web writes and
    // other devices' calls fall in the middle of a round.
    m_remote->setHoldAll(true);

    // PLENWICK_SYNC_TRACE=<table>/<id> prints that row everywhere after every step.
    const QStringList trace = qEnvironmentVariable("PLENWICK_SYNC_TRACE").split(u'/');
    const auto traceRow = [&] {
        // An unset variable splits into one empty part, so tracing is off. Tracing only reads and
        // draws no random number, so a traced seed takes the same steps as an untraced one.
        if (trace.size() != 2)
            return;
        QString line = m_log.isEmpty() ? QString() : m_log.last();
        if (const auto s = m_remote->row(trace[0], trace[1]))
            line += "\n   server " + dump(*s);
        for (const auto &d : m_devices) {
            if (const auto l = d->engine->row(trace[0], trace[1]))
                line += "\n   " + d->id + " " + dump(*l);
        }
        qInfo("%s", qPrintable(line));
    };

    const int steps = 30 + pick(90);
    for (int step = 0; step < steps; ++step) {
        traceRow();
        Device &d = *m_devices[pick(int(m_devices.size()))];
        // Out of 100: 35 edits, 15 sync starts, 32 releases, 5 web writes, 9 time steps and 4
        // restarts. A step that finds nothing to do, such as a release with no call held, still
        // counts.
        const int action = pick(100);
        if (action < 35) {
            edit(d, stats);
        } else if (action < 50) {
            m_outcomes << SyncTest::start(d.engine->sync());
            m_log << d.id + " syncs";
        } else if (action < 82) {
            if (m_remote->heldCount() > 0) {
                const int index = pick(m_remote->heldCount());
                const MemoryRemote::Call call = m_remote->heldCall(index);
                if (chance(15)) {
                    // A failed write may have reached the server all the same, as when only the
                    // reply is lost. Reads change nothing there, so this is drawn for insert and
                    // update alone.
                    const bool applied = (call.op == Op::insert || call.op == Op::update) && chance(50);
                    m_remote->failNext(call.op, 1, QStringLiteral("Offline."), applied);
                    m_log << QStringLiteral("call %1 fails%2").arg(int(call.op)).arg(applied ? " after applying" : "");
                }
                m_log << QStringLiteral("release %1 %2").arg(int(call.op)).arg(call.table);
                m_remote->release(index);
            }
        } else if (action < 87) {
            writeFromWeb();
        } else if (action < 96) {
            m_time += pick(5000);
            if (chance(10))
                d.skew -= pick(3600'000); // the device's clock is set back
        } else if (!d.engine->isSyncing()) {
            restart(d);
        }
    }

    // Quiet the network and let every run finish.
    m_remote->setHoldAll(false);
    // Holding is off and leftover failures are cleared before the release, because the released
    // rounds go on to make new calls, and those must go straight through.
    for (Op op : {Op::fetch, Op::insert, Op::update, Op::all})
        m_remote->failNext(op, 0);
    m_remote->releaseAll();
    for (const auto &out : std::as_const(m_outcomes)) {
        if (!out->done())
            return fail(QStringLiteral("a sync() call never returned"));
        stats.conflicts += out->value->conflicts;
    }

    bool settled = false;
    // One cycle may not be enough: if the first device syncs and the second then pushes an edit,
    // the first holds an old copy until its turn in the next cycle.
    for (int cycle = 0; cycle < 8 && !settled; ++cycle) {
        for (auto &d : m_devices) {
            auto out = SyncTest::start(d->engine->sync());
            if (!out->done())
                return fail(QStringLiteral("a quiet round did not finish"));
            if (!out->value->errors.isEmpty())
                return fail(QStringLiteral("a quiet round reported errors: ") + out->value->errors.join(" | "));
        }
        settled = check(stats).isEmpty();
    }
    if (const QString problem = check(stats); !problem.isEmpty())
        return fail(problem);
    stats.schedules += 1;
    return QString();
}

// Whether a clock at `position` has come as far as `stamp` (the device parts aside).
bool reached(const QString &position, const QString &stamp)
{
    // Both stamps must parse. Equal time and counter count as reached: a position of 1000 ms with
    // counter 2 has reached 1000/1 and 1000/2 but not 1000/3. Leaving the device out errs towards
    // saying that a writer could have seen the stamp.
    const auto p = HybridClock::parse(position);
    const auto q = HybridClock::parse(stamp);
    return p->ms > q->ms || (p->ms == q->ms && p->counter >= q->counter);
}

QString Schedule::check(Stats &stats) const
{
    // Every copy equals the server.
    for (const SyncTable &table : SyncTable::all()) {
        // Equal row counts together with a match for each local row cover both directions: a row
        // the device lacks changes the count, and a row the server lacks is compared with an empty
        // one and differs.
        const QMap<QString, RemoteRow> server = m_remote->tables.value(table.name());
        for (const auto &d : m_devices) {
            const QList<LocalRow> rows = d->engine->rows(table.name());
            if (rows.size() != server.size())
                return QStringLiteral("%1 holds %2 rows of %3, the server %4")
                    .arg(d->id)
                    .arg(rows.size())
                    .arg(table.name())
                    .arg(server.size());
            for (const LocalRow &row : rows) {
                const RemoteRow s = server.value(row.id);
                if (row.dirty || row.data != s.data || row.clocks != stripLocalFlags(s.clocks) ||
                    row.rowVersion != std::optional<qint64>(s.rowVersion) || row.userId != s.userId)
                    return QStringLiteral("%1's %2/%3 differs from the server's\n    local  %4\n    server %5")
                        .arg(d->id, table.name(), row.id, dump(row), dump(s));
            }
        }
    }
    // The field loop below dereferences the server's row without a test and relies on this loop
    // having found it.
    for (const QString &row : m_rows) {
        const QStringList parts = row.split(u'/');
        if (!m_remote->row(parts[0], parts[1]))
            return QStringLiteral("row %1 never reached the server").arg(row);
    }

    // Field by field: the latest write wins, except that an unseen completion of a status stays.
    for (auto it = m_writes.cbegin(); it != m_writes.cend(); ++it) {
        const QStringList parts = it.key().split(u'/');
        const RemoteRow server = *m_remote->row(parts[0], parts[1]);
        const QString &field = parts[2];
        const std::optional<Value> final =
            server.data.contains(field) ? std::optional<Value>(server.data.value(field)) : std::nullopt;
        if (!final)
            return QStringLiteral("%1 lost its value").arg(it.key());
        const Write *latest = nullptr;
        const Write *latestDone = nullptr;
        for (const Write &w : *it) {
            if (!latest || w.c > latest->c)
                latest = &w;
            if (countsAsDone(w.value) && (!latestDone || w.c > latestDone->c))
                latestDone = &w;
        }
        const bool completion = SyncTable::find(parts[0])->strategy(field) == Strategy::completionWins;
        if (!completion) {
            if (*final != latest->value)
                return QStringLiteral("%1 does not hold its latest write (by %2 at %3)")
                    .arg(it.key(), latest->writer, latest->c);
            continue;
        }
        if (!latestDone)
            continue;
        // Only when no writer of a not-done status could have seen the completion.
        bool unseen = true;
        for (const Write &w : *it) {
            if (!countsAsDone(w.value) && reached(w.lastBefore, latestDone->c))
                unseen = false;
        }
        if (!unseen)
            continue;
        stats.completionChecks += 1;
        // Some done value is enough; it need not be the one latestDone wrote.
        if (!countsAsDone(final)) {
            QString history;
            for (const Write &w : *it)
                history += QStringLiteral("\n    %1 wrote %2 at %3 (clock was %4)")
                               .arg(w.writer, w.value.toString(), w.c, w.lastBefore);
            return QStringLiteral("%1 lost the completion written by %2 at %3; the server holds %4 at %5%6")
                .arg(it.key(), latestDone->writer, latestDone->c, final->toString(),
                     server.clocks.value(field).c + " based on " + server.clocks.value(field).b.value_or("nothing"),
                     history);
        }
    }
    return QString();
}

qint64 envNumber(const char *name, qint64 fallback)
{
    bool ok = false;
    // Unset, empty or non-numeric text makes toLongLong() report failure and gives the fallback.
    const qint64 n = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? n : fallback;
}

} // namespace

class TestSyncConvergence : public QObject {
    Q_OBJECT

private slots:
    void randomSchedulesConverge()
    {
        // A negative seed is treated like none. Without a seed the schedules use 1 to count, so a
        // default run repeats the same 3000 schedules.
        const qint64 single = envNumber("PLENWICK_SYNC_SEED", -1);
        const qint64 count = single >= 0 ? 1 : envNumber("PLENWICK_SYNC_SCHEDULES", 3000);
        const qint64 first = single >= 0 ? single : 1;
        Stats stats;
        for (qint64 seed = first; seed < first + count; ++seed) {
            Schedule schedule{quint64(seed)};
            const QString problem = schedule.run(stats);
            if (!problem.isEmpty())
                QFAIL(qPrintable(problem + QStringLiteral("\n  rerun with PLENWICK_SYNC_SEED=%1").arg(seed)));
        }
        qInfo("%lld schedules, %lld completion checks, %lld conflicts, %lld edits during rounds", stats.schedules,
              stats.completionChecks, stats.conflicts, stats.editsDuringRounds);
        // The schedules must reach the interesting cases, or the property says little.
        if (count >= 1000) {
            QVERIFY(stats.completionChecks > 0);
            QVERIFY(stats.conflicts > 0);
            QVERIFY(stats.editsDuringRounds > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestSyncConvergence)
#include "tst_sync_convergence.moc"
