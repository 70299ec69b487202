/*
 * Drives one SyncEngine through edits and sync rounds against a server kept in memory, and checks
 * the rows, the clocks, the round's report and the calls the server received. A test arranges
 * local edits and direct writes to the server's tables, sets calls to fail, be refused or be held,
 * then starts a round. While a call is held the round stands still, so the test can edit or change
 * the server in the middle of it and then release the call. The tests share no state: each builds
 * its own engine and remote.
 */
#include "MemoryRemote.h"
#include "SyncTestSupport.h"

#include "sync/SyncEngine.h"

#include <QTest>

#include <stdexcept>

using namespace Sync;
using SyncTest::MemoryRemote;
using Op = SyncTest::MemoryRemote::Op;

namespace {

const QString kDevice = QStringLiteral("mac_aaaaaaaaaaaa");
const QString kOther = QStringLiteral("mac_bbbbbbbbbbbb");
const QString kUser = QStringLiteral("u1");

// An engine against an in-memory server, with a time source the test moves.
struct Fixture {
    explicit Fixture(RowStore rows = {}, QList<SyncTable> tables = SyncTable::all())
        : engine(std::make_unique<SyncEngine>(remote, kUser, HybridClock(kDevice, std::nullopt, time.source()),
                                              std::move(tables), std::move(rows)))
    {
    }

    // Starts a round; done at once unless the remote holds a call.
    std::shared_ptr<SyncTest::Outcome<SyncReport>> startSync() { return SyncTest::start(engine->sync()); }

    LocalRow edit(const QString &table, const QString &id, const Data &patch)
    {
        // For edits a test expects to succeed. A refusal ends the whole program instead of failing
        // one check, so the tests of refusals call the engine directly.
        Result<LocalRow, SyncEngine::EditError> row = engine->edit(table, id, patch);
        if (!row.ok())
            qFatal("edit refused");
        return *row;
    }

    // A stamp of the other device, some seconds from the engine's now.
    QString otherStamp(qint64 offsetMs = 0, int counter = 0) const
    {
        // Counted from the fixture's current time, so an offset of -5000 gives a stamp five
        // seconds older than that time and +30000 one half a minute ahead of it.
        return HybridClock::format(time.ms + offsetMs, counter, kOther);
    }

    // The order of these members matters: the initialiser of engine uses remote and time.source(),
    // so both must be declared above it.
    SyncTest::ManualTime time;
    std::shared_ptr<MemoryRemote> remote = std::make_shared<MemoryRemote>();
    std::unique_ptr<SyncEngine> engine;
};

// The report is declared outside the do block so that the test can read it afterwards, which also
// means a different name for each use in one test. QVERIFY2 leaves the calling function with a
// plain return, so this works only in functions that return void. If a call is held, the test
// fails here instead of waiting.
#define SYNC(fixture, report)                                                                                        \
    SyncReport report;                                                                                               \
    do {                                                                                                             \
        auto out_ = (fixture).startSync();                                                                           \
        QVERIFY2(out_->done(), "the round waits on a held call");                                                   \
        report = *out_->value;                                                                                       \
    } while (false)

// A remote whose every call throws, as a careless adapter might.
class ThrowingRemote final : public Remote {
public:
    // These bodies contain no co_await or co_return, so they are plain functions and the exception
    // leaves at the call itself, before there is a task to await. all() throws another text so
    // that a test can tell the pull from the push.
    QCoro::Task<Result<QList<RemoteRow>>> fetch(QString, QStringList) override { throw std::runtime_error("boom"); }
    QCoro::Task<Result<std::optional<RemoteRow>>> insert(QString, RemoteRow) override
    {
        throw std::runtime_error("boom");
    }
    QCoro::Task<Result<std::optional<RemoteRow>>> update(QString, RemoteRow, qint64) override
    {
        throw std::runtime_error("boom");
    }
    QCoro::Task<Result<QList<RemoteRow>>> all(QString) override { throw std::runtime_error("no network"); }
};

} // namespace

namespace Sync {
// Readable reports in failed comparisons.
char *toString(const SyncReport &r)
{
    // QTest finds this through the namespace of SyncReport and frees the result with delete[],
    // hence qstrdup.
    return qstrdup(qPrintable(QStringLiteral("pushed %1 conflicts %2 pullFailed %3 errors [%4]")
                                  .arg(r.pushed)
                                  .arg(r.conflicts)
                                  .arg(r.pullFailed)
                                  .arg(r.errors.join(" | "))));
}
} // namespace Sync

class TestSyncEngine : public QObject {
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------- store and edits

    void firstEditOfNewRow()
    {
        Fixture f;
        const LocalRow row = f.edit("tasks", "t1", {{"status", "done"}});
        QCOMPARE(row.id, QString("t1"));
        QCOMPARE(row.userId, kUser);
        QCOMPARE(row.data, (Data{{"status", "done"}}));
        QCOMPARE(row.clocks.size(), 1);
        const FieldClock clock = row.clocks.value("status");
        // p marks a write the server has not acknowledged. It is 1 from the edit on and disappears
        // once the write is accepted.
        QCOMPARE(clock.p, std::optional<qint64>(1));
        QVERIFY(!clock.b);
        QCOMPARE(clock.c, f.engine->clock().last());
        // No version yet: only the server gives one, and this row has not been there.
        QVERIFY(!row.rowVersion);
        QVERIFY(row.dirty);
        QCOMPARE(row.localRev, qint64(1));
        QCOMPARE(f.engine->row("tasks", "t1"), std::optional<LocalRow>(row));
    }

    void baseRules()
    {
        Fixture f;
        // Two edits before any acknowledgement keep the first base (none for a new row).
        const LocalRow first = f.edit("tasks", "t1", {{"title", "A"}});
        // The base names the server state a write was built on, not the device's own earlier
        // value. Using the stamp of "A" here would point at something the server has not taken.
        const LocalRow second = f.edit("tasks", "t1", {{"title", "B"}});
        QVERIFY(!second.clocks.value("title").b);
        QVERIFY(first.clocks.value("title").c < second.clocks.value("title").c);
        QCOMPARE(second.localRev, qint64(2));

        // A field whose clock came from the server is the base of the next write, and stays so until acknowledged.
        f.remote->writeFromOtherDevice("tasks", "t2", kUser, {{"title", "Server"}}, f.otherStamp(-5000));
        SYNC(f, pulled);
        const QString serverStamp = f.engine->row("tasks", "t2")->clocks.value("title").c;
        // After the pull the title carries the server's stamp, which becomes the base. The fourth
        // edit overwrites a pending write, so it inherits that base and does not take the third
        // edit's stamp.
        const LocalRow third = f.edit("tasks", "t2", {{"title", "Local"}});
        QCOMPARE(third.clocks.value("title").b, std::optional<QString>(serverStamp));
        const LocalRow fourth = f.edit("tasks", "t2", {{"title", "Local again"}});
        QCOMPARE(fourth.clocks.value("title").b, std::optional<QString>(serverStamp));
    }

    void patchFieldsStampedInNameOrder()
    {
        Fixture f;
        const LocalRow row = f.edit("tasks", "t1", {{"title", "Run"}, {"status", "todo"}});
        // The patch lists title first, yet status has the lower stamp: fields are stamped in the
        // order of their names, each with a stamp of its own.
        QVERIFY(row.clocks.value("status").c < row.clocks.value("title").c);
    }

    void deletedAtAcceptedEverywhere_data()
    {
        QTest::addColumn<QString>("table");
        for (const SyncTable &table : SyncTable::all())
            QTest::newRow(qPrintable(table.name())) << table.name();
    }
    void deletedAtAcceptedEverywhere()
    {
        QFETCH(QString, table);
        Fixture f;
        Result<LocalRow, SyncEngine::EditError> row = f.engine->edit(table, "r1", Data{{"deleted_at", Value()}});
        QVERIFY(row.ok());
        // A null is a value here: the key stays in the data and gets a pending clock, so the null
        // can be sent like other writes.
        QVERIFY(row->data.contains("deleted_at"));
        QVERIFY(row->data.value("deleted_at").isNull());
        QCOMPARE(row->clocks.value("deleted_at").p, std::optional<qint64>(1));
    }

    void refusedEditsChangeNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<Data>("patch");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        const int T = int(SyncEngine::EditError::Kind::table), F = int(SyncEngine::EditError::Kind::field);
        // The title alone would be accepted. One bad name refuses the whole patch, so no edit is
        // stored by halves.
        QTest::newRow("unknown field") << "tasks" << Data{{"title", "x"}, {"colour", "red"}} << F << "colour";
        QTest::newRow("row-level column") << "habit_logs" << Data{{"user_id", "u2"}} << F << "user_id";
        QTest::newRow("field of another table") << "habit_logs" << Data{{"title", "x"}} << F << "title";
        QTest::newRow("read-only table") << "projects" << Data{{"title", "x"}} << T << "projects";
        QTest::newRow("table not given to this engine") << "task_occurrences" << Data{{"status", "done"}} << T
                                                        << "task_occurrences";
    }
    void refusedEditsChangeNothing()
    {
        QFETCH(QString, table);
        QFETCH(Data, patch);
        QFETCH(int, kind);
        QFETCH(QString, name);
        // Takes tasks and habit_logs and leaves out task_occurrences, which the last data row
        // needs. This relies on the order of SyncTable::all().
        Fixture f({}, {SyncTable::all()[0], SyncTable::all()[2]});
        f.edit("tasks", "t1", {{"title", "Keep"}});
        f.edit("habit_logs", "h1", {{"value", 1}});
        const auto before = f.engine->unsent();
        const QString last = f.engine->clock().last();
        const std::optional<LocalRow> t1 = f.engine->row("tasks", "t1");

        Result<LocalRow, SyncEngine::EditError> refused = f.engine->edit(table, "t1", patch);
        QVERIFY(!refused.ok());
        QCOMPARE(int(refused.error().kind), kind);
        QCOMPARE(refused.error().name, name);
        // An unchanged clock shows that the patch is checked before a stamp is drawn.
        QCOMPARE(f.engine->clock().last(), last);
        QCOMPARE(f.engine->row("tasks", "t1"), t1);
        QCOMPARE(f.engine->unsent().rows, before.rows);
        // This bites for the tables the engine does not have: a refused edit must not leave an
        // empty row behind. For habit_logs the comparison of the unsent rows above does that work.
        QVERIFY(!f.engine->row(table, "t1") || table == "tasks" || table == "habit_logs");

        // The transform form calls its function first, then refuses the same way.
        int calls = 0;
        // The function runs once even though the edit is refused, so a caller must not take its
        // being called as a sign that its result was stored.
        Result<LocalRow, SyncEngine::EditError> viaTransform = f.engine->edit(table, "t1", [&](const Data &) {
            ++calls;
            return patch;
        });
        QCOMPARE(calls, 1);
        QVERIFY(!viaTransform.ok());
        QCOMPARE(f.engine->clock().last(), last);
        QCOMPARE(f.engine->unsent().rows, before.rows);
    }

    void emptyPatchAndNull()
    {
        Fixture f;
        const LocalRow made = f.edit("tasks", "t1", {{"title", "Run"}, {"due_date", "2026-01-05"}});
        // An empty patch touches no value and no clock, but it still counts as an edit: the row
        // becomes dirty and localRev goes from 1 to 2.
        const LocalRow empty = f.edit("tasks", "t1", {});
        QCOMPARE(empty.data, made.data);
        QCOMPARE(empty.clocks, made.clocks);
        QVERIFY(empty.dirty);
        QCOMPARE(empty.localRev, qint64(2));

        // Clearing a field stores a null under its key. Dropping the key instead would leave no
        // value to go with the new stamp.
        const LocalRow cleared = f.edit("tasks", "t1", {{"due_date", Value()}});
        QVERIFY(cleared.data.contains("due_date"));
        QVERIFY(cleared.data.value("due_date").isNull());
        QCOMPARE(cleared.data.value("title"), Value("Run"));

        // Even an empty patch creates the row if the id is unknown, with no data, no clocks and
        // localRev 1.
        const LocalRow fresh = f.edit("habit_logs", "h1", {});
        QVERIFY(fresh.data.isEmpty());
        QVERIFY(fresh.clocks.isEmpty());
        QVERIFY(fresh.dirty);
        QCOMPARE(fresh.localRev, qint64(1));
    }

    void transformSeesCurrentData()
    {
        Fixture f;
        QList<Data> seen;
        const auto transform = [&](const Data &current) {
            seen << current;
            // The first call sees no value, which counts as 0, and stores 1. The second sees that
            // 1 and stores 2, so the function gets the row as the previous edit left it.
            return Data{{"value", current.value("value").toNumber() + 1}};
        };
        QVERIFY(f.engine->edit("habit_logs", "h1", transform).ok());
        QVERIFY(f.engine->edit("habit_logs", "h1", transform).ok());
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0].isEmpty());
        QCOMPARE(seen[1], (Data{{"value", 1}}));
        QCOMPARE(f.engine->row("habit_logs", "h1")->data.value("value"), Value(2));

        QVERIFY(f.engine->edit(Change{"tasks", "t9", {{"title", "From a change"}}}).ok());
        QCOMPARE(f.engine->row("tasks", "t9")->data.value("title"), Value("From a change"));
    }

    void rowsAndUnsent()
    {
        Fixture f;
        QVERIFY(f.engine->rows("tasks").isEmpty());
        QVERIFY(f.engine->rows("nope").isEmpty());
        QVERIFY(f.engine->unsent().rows.isEmpty());
        // An engine that has made and seen no stamp reports the zero position with its own device
        // id, not an empty string.
        QCOMPARE(f.engine->unsent().clock, HybridClock::format(0, 0, kDevice));

        for (const char *id : {"c", "a", "b"})
            f.edit("tasks", id, {{"title", id}});
        QStringList ids;
        for (const LocalRow &row : f.engine->rows("tasks"))
            ids << row.id;
        // Rows come back in the order of their ids, although they were made as c, a, b.
        QCOMPARE(ids, QStringList({"a", "b", "c"}));

        f.remote->writeFromOtherDevice("habit_logs", "h1", kUser, {{"value", 3}}, f.otherStamp(-1000));
        SYNC(f, report);
        QCOMPARE(report.errors, QStringList());
        // The round left all rows clean, so this edit makes "a" the only one that still has to be
        // saved. b and c are on the server and can be pulled again.
        f.edit("tasks", "a", {{"title", "again"}});
        const SyncEngine::Unsent unsent = f.engine->unsent();
        QCOMPARE(unsent.rows.keys(), QStringList({"tasks"})); // habit_logs holds only a clean row
        QCOMPARE(unsent.rows.value("tasks").keys(), QStringList({"a"}));
        QCOMPARE(unsent.clock, f.engine->clock().last());
        QCOMPARE(f.engine->rows("habit_logs").size(), 1);
    }

    // ---------------------------------------------------------------- rounds

    void newRowInsertedAndAcknowledged()
    {
        Fixture f;
        f.edit("tasks", "t1", {{"title", "Run"}});
        SYNC(f, report);
        // The fields are pushed, conflicts, errors and pullFailed, in that order.
        QCOMPARE(report, (SyncReport{1, 0, {}, false}));
        // Only a table with rows to push is fetched, here tasks. The pull asks for each of the
        // three tables whether or not it has changes.
        QCOMPARE(f.remote->count(Op::fetch), 1);
        QCOMPARE(f.remote->count(Op::insert), 1);
        QCOMPARE(f.remote->count(Op::update), 0);
        QCOMPARE(f.remote->count(Op::all), 3);
        const RemoteRow server = *f.remote->row("tasks", "t1");
        QCOMPARE(server.rowVersion, qint64(1));
        QCOMPARE(server.userId, kUser);
        // The pending mark belongs to this device and is stripped before the row is sent.
        QVERIFY(!server.clocks.value("title").p);
        const LocalRow local = *f.engine->row("tasks", "t1");
        QVERIFY(!local.dirty);
        QCOMPARE(local.rowVersion, std::optional<qint64>(1));
        QCOMPARE(local.data, server.data);
        QCOMPARE(local.clocks, server.clocks);
        // The acknowledgement clears the dirty flag but does not raise localRev, which counts
        // local edits.
        QCOMPARE(local.localRev, qint64(1));
    }

    void insertedRowCarriesVersionZeroAndStrippedClocks()
    {
        Fixture f;
        f.edit("tasks", "t1", {{"title", "Run"}});
        // Only the insert is held. The fetch before it runs through, so the one waiting call must
        // be the insert.
        f.remote->holdNext(Op::insert);
        auto out = f.startSync();
        QCOMPARE(f.remote->heldCount(), 1);
        QCOMPARE(f.remote->heldCall(0).op, Op::insert);
        f.remote->release();
        QVERIFY(out->done());
        QCOMPARE(f.remote->row("tasks", "t1")->clocks.value("title").p, std::optional<qint64>());
    }

    void serverAlreadyHoldsMergedState()
    {
        // The insert went through but its reply was lost: the next round finds it there and writes nothing.
        Fixture f;
        f.edit("tasks", "t1", {{"title", "Run"}});
        f.remote->failNext(Op::insert, 1, "Timed out.", true);
        SYNC(f, first);
        QCOMPARE(first.errors, QStringList({"tasks/t1: Timed out."}));
        QVERIFY(f.engine->row("tasks", "t1")->dirty);
        SYNC(f, second);
        // The row counts as pushed although this round wrote nothing: the fetch showed the server
        // already holding it, and that is as good as an acknowledgement. The insert counted below
        // is the one from the first round.
        QCOMPARE(second, (SyncReport{1, 0, {}, false}));
        QCOMPARE(f.remote->count(Op::insert), 1);
        QCOMPARE(f.remote->count(Op::update), 0);
        QVERIFY(!f.engine->row("tasks", "t1")->dirty);
    }

    void versionBumpBetweenFetchAndUpdate()
    {
        Fixture f;
        // The versions run as follows: this write makes 1 and the held update expects 1. The write
        // to notes makes 2, so the update is refused, which is the one conflict. The next pass
        // fetches again, merges both fields, sends the update expecting 2, and the server ends at
        // 3.
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"title", "Old"}, {"notes", ""}}, f.otherStamp(-60000));
        SYNC(f, pulled);
        f.time.ms += 1000;
        f.edit("tasks", "t1", {{"title", "Mine"}});
        f.remote->holdNext(Op::update);
        auto out = f.startSync();
        QCOMPARE(f.remote->heldCount(), 1);
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"notes", "Theirs"}}, f.otherStamp(500));
        f.remote->release();
        QVERIFY(out->done());
        QCOMPARE(*out->value, (SyncReport{1, 1, {}, false}));
        const RemoteRow server = *f.remote->row("tasks", "t1");
        QCOMPARE(server.data.value("title"), Value("Mine"));
        QCOMPARE(server.data.value("notes"), Value("Theirs"));
        QCOMPARE(server.rowVersion, qint64(3));
        const LocalRow local = *f.engine->row("tasks", "t1");
        QVERIFY(!local.dirty);
        QCOMPARE(local.data, server.data);
        // A round ends with three all() calls, one per table, so the fourth call from the end is
        // the update that went through.
        QCOMPARE(f.remote->calls.at(f.remote->calls.size() - 4).expectedVersion, qint64(2));
    }

    void insertOfExistingIdBecomesUpdate()
    {
        Fixture f;
        f.edit("task_occurrences", "t1_2026-01-01", {{"status", "done"}});
        f.remote->writeFromOtherDevice("task_occurrences", "t1_2026-01-01", kUser, {{"occurrence_date", "2026-01-01"}},
                                       f.otherStamp(-1000));
        // The fetch sees nothing (the other device's insert lands after it), so the insert collides.
        const RemoteRow theirs = *f.remote->row("task_occurrences", "t1_2026-01-01");
        // The row is taken away while the fetch runs and put back while the insert is held. The
        // insert then meets an existing id and is refused, one conflict, and the next pass finds
        // the row and sends the merged fields as an update.
        f.remote->tables["task_occurrences"].remove("t1_2026-01-01");
        f.remote->holdNext(Op::insert);
        auto out = f.startSync();
        f.remote->tables["task_occurrences"].insert(theirs.id, theirs);
        f.remote->release();
        QVERIFY(out->done());
        QCOMPARE(*out->value, (SyncReport{1, 1, {}, false}));
        const RemoteRow server = *f.remote->row("task_occurrences", "t1_2026-01-01");
        QCOMPARE(server.data, (Data{{"status", "done"}, {"occurrence_date", "2026-01-01"}}));
        QCOMPARE(f.remote->count(Op::update), 1);
    }

    void editWhileUpdateIsHeld()
    {
        Fixture f;
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"title", "Old"}}, f.otherStamp(-60000));
        SYNC(f, pulled);
        const LocalRow sent = f.edit("tasks", "t1", {{"title", "A"}});
        // Two updates are held so that the round stops again after the first acknowledgement and
        // the row can be looked at before "B" is sent.
        f.remote->holdNext(Op::update, 2);
        auto out = f.startSync();
        QCOMPARE(f.remote->heldCount(), 1);
        f.edit("tasks", "t1", {{"title", "B"}});
        f.remote->release();
        // The acknowledgement kept the newer write pending, now based on what the server took.
        QCOMPARE(f.remote->heldCount(), 1);
        QCOMPARE(f.remote->row("tasks", "t1")->data.value("title"), Value("A"));
        const LocalRow between = *f.engine->row("tasks", "t1");
        QVERIFY(between.dirty);
        QCOMPARE(between.data.value("title"), Value("B"));
        QCOMPARE(between.clocks.value("title").p, std::optional<qint64>(1));
        // The base has moved from the pulled stamp to that of "A", which the server now holds.
        // With the old base, "B" would look as if it had been written without knowing "A".
        QCOMPARE(between.clocks.value("title").b, std::optional<QString>(sent.clocks.value("title").c));
        QCOMPARE(between.rowVersion, std::optional<qint64>(2));
        f.remote->release();
        QVERIFY(out->done());
        // One row, but two accepted writes, and pushed counts writes: "A" made version 2 and "B"
        // version 3.
        QCOMPARE(*out->value, (SyncReport{2, 0, {}, false}));
        QCOMPARE(f.remote->row("tasks", "t1")->data.value("title"), Value("B"));
        QVERIFY(!f.engine->row("tasks", "t1")->dirty);
    }

    void untickWhileRestampedTickIsSent()
    {
        // The server's "todo" is later but unseen: the local "done" wins by completion and is restamped.
        // Un-ticking while that write travels is the user's newest word and must reach the server.
        Fixture f;
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"status", "todo"}}, f.otherStamp(-60000));
        SYNC(f, pulled);
        f.edit("tasks", "t1", {{"status", "done"}});
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"status", "todo"}}, f.otherStamp(+30000));
        f.remote->tables["tasks"]["t1"].clocks["status"].b.reset(); // written without having seen ours
        f.remote->holdNext(Op::update);
        auto out = f.startSync();
        QCOMPARE(f.remote->heldCount(), 1);
        // If the acknowledgement of the "done" in flight were taken as the row's newest state,
        // this edit would be undone. Both copies are checked below because the loss could show on
        // either side.
        f.edit("tasks", "t1", {{"status", "todo"}});
        f.remote->release();
        QVERIFY(out->done());
        QCOMPARE(out->value->errors, QStringList());
        QCOMPARE(f.remote->row("tasks", "t1")->data.value("status"), Value("todo"));
        QCOMPARE(f.engine->row("tasks", "t1")->data.value("status"), Value("todo"));
        QVERIFY(!f.engine->row("tasks", "t1")->dirty);
    }

    void settledLocalValueGivesWayToNewerServerCopy()
    {
        // This device's "done" was accepted at version 1. Since then another device replaced it with a
        // value that had seen it, and a third wrote "in_progress" over that. The local "done" looks
        // concurrent with "in_progress" by the clocks alone, but it is old news and must not come back.
        const QString doneStamp = HybridClock::format(1000, 0, kDevice);
        RowStore start;
        // The arguments after the clocks are rowVersion, dirty and localRev: accepted at version
        // 1, clean, edited once. No clock has a pending mark, and that is what tells a settled
        // value from an unsent one.
        start["tasks"]["t1"] = LocalRow("t1", kUser, {{"status", "done"}, {"title", "Run"}},
                                        {{"status", FieldClock(doneStamp)}, {"title", FieldClock(doneStamp)}}, 1,
                                        false, 1);
        start["tasks"]["t2"] = start["tasks"]["t1"];
        start["tasks"]["t2"].id = "t2";
        Fixture f(start);
        for (const char *id : {"t1", "t2"}) {
            // The status has no base, so its clock does not say that "done" was seen. The title
            // has the same stamp on both sides and differs in nothing.
            f.remote->tables["tasks"][id] =
                RemoteRow(id, kUser, {{"status", "in_progress"}, {"title", "Run"}},
                          {{"status", FieldClock(f.otherStamp())}, {"title", FieldClock(doneStamp)}}, 3);
        }
        f.edit("tasks", "t2", {{"title", "Run far"}}); // t2 is pushed with a pending title; t1 only pulled
        SYNC(f, report);
        // Only t2 is pushed, for its title. t1 is clean, so it takes the server's copy in the pull
        // and sends nothing.
        QCOMPARE(report, (SyncReport{1, 0, {}, false}));
        for (const char *id : {"t1", "t2"}) {
            const LocalRow local = *f.engine->row("tasks", id);
            const RemoteRow server = *f.remote->row("tasks", id);
            QCOMPARE(server.data.value("status"), Value("in_progress"));
            QVERIFY(!local.dirty);
            QCOMPARE(local.data, server.data);
            QCOMPARE(local.clocks, server.clocks);
        }
        QCOMPARE(f.remote->row("tasks", "t2")->data.value("title"), Value("Run far"));
    }

    void errorEntriesAndOtherTablesStillRun()
    {
        Fixture f;
        f.edit("tasks", "t1", {{"title", "x"}});
        f.edit("habit_logs", "h1", {{"value", 1}});
        f.edit("habit_logs", "h2", {{"value", 2}});
        f.edit("habit_logs", "h3", {{"value", 3}});
        f.remote->failNext(Op::fetch, 1, "The server said no.");
        f.remote->tables["habit_logs"]; // present, empty
        SYNC(f, first);
        // fetch(tasks) fails; insert h1 fails below.
        QCOMPARE(first.errors, QStringList({"tasks: The server said no."}));
        // The failed fetch costs only the push of tasks: h1, h2 and h3 go through, and the three
        // pulls still run, so pullFailed stays false. A failure of a whole table is reported under
        // the table's name, that of one row as table/id.
        QCOMPARE(first.pushed, 3);
        QVERIFY(!first.pullFailed);
        QCOMPARE(f.remote->count(Op::all), 3);
        QVERIFY(f.engine->row("tasks", "t1")->dirty);

        f.edit("habit_logs", "h2", {{"value", 20}});
        f.edit("habit_logs", "h3", {{"value", 30}});
        f.remote->failNext(Op::update, 1, "Row locked.");
        const int updatesBefore = f.remote->count(Op::update);
        SYNC(f, second);
        QCOMPARE(second.errors, QStringList({"habit_logs/h2: Row locked."}));
        QCOMPARE(second.pushed, 2); // t1 and h3
        // A row that fails is put aside for the rest of the round while the others go on. It stays
        // dirty, so a later round tries it again.
        QCOMPARE(f.remote->count(Op::update) - updatesBefore, 2); // h2 once, h3 once: h2 not retried
        QVERIFY(f.engine->row("habit_logs", "h2")->dirty);
        QVERIFY(!f.engine->row("habit_logs", "h3")->dirty);
        QCOMPARE(f.remote->row("habit_logs", "h3")->data.value("value"), Value(30));
    }

    void pullFailure()
    {
        Fixture f;
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"title", "One"}}, f.otherStamp(-9000));
        SYNC(f, first);
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"title", "Two"}}, f.otherStamp(-8000));
        f.remote->writeFromOtherDevice("habit_logs", "h1", kUser, {{"value", 5}}, f.otherStamp(-8000));
        f.remote->failNext(Op::all, 1, "Offline.");
        SYNC(f, second);
        // pullFailed is set as soon as one table could not be read, and the local copy keeps the
        // value of the last good pull.
        QCOMPARE(second, (SyncReport{0, 0, {"tasks: Offline."}, true}));
        QCOMPARE(f.engine->row("tasks", "t1")->data.value("title"), Value("One"));
        QVERIFY(f.engine->row("habit_logs", "h1")); // later tables still pulled
    }

    void remoteThatThrowsBecomesErrorEntries()
    {
        auto remote = std::make_shared<ThrowingRemote>();
        SyncTest::ManualTime time;
        // With a single table the error list is exactly one entry from the push and one from the
        // pull. Both come from exceptions, and sync() still returns a report.
        SyncEngine engine(remote, kUser, HybridClock(kDevice, std::nullopt, time.source()), {SyncTable::all()[0]});
        QVERIFY(engine.edit("tasks", "t1", Data{{"title", "x"}}).ok());
        auto out = SyncTest::start(engine.sync());
        QVERIFY(out->done());
        QCOMPARE(*out->value, (SyncReport{0, 0, {"tasks: boom", "tasks: no network"}, true}));
    }

    void callsDuringRoundFoldIntoOneMore()
    {
        Fixture f;
        f.remote->failNext(Op::all, 1, "First round fails.");
        // The round stops at the pull of its first table, after its pushes are over. That makes
        // the edit below too late for this round.
        f.remote->holdNext(Op::all);
        auto first = f.startSync();
        QVERIFY(f.engine->isSyncing());
        QList<std::shared_ptr<SyncTest::Outcome<SyncReport>>> later;
        for (int i = 0; i < 3; ++i)
            later << f.startSync();
        f.edit("tasks", "t1", {{"title", "made during the first round"}}); // its table was pushed already
        f.remote->release();
        QVERIFY(first->done());
        QVERIFY(!f.engine->isSyncing());
        // Three pulls per round make six: the three later calls share one extra round instead of
        // running three. That round pushes the edit, and its report goes to the first caller as
        // well, so the failure of the first round appears in none of them.
        QCOMPARE(f.remote->count(Op::all), 6); // exactly two rounds
        const SyncReport expected{1, 0, {}, false};
        QCOMPARE(*first->value, expected);
        for (const auto &out : later) {
            QVERIFY(out->done());
            QCOMPARE(*out->value, expected);
        }
        // With no round running, a call starts a new one, which brings the pulls to nine.
        SYNC(f, alone);
        QCOMPARE(f.remote->count(Op::all), 9);
    }

    void roundFinishesWhenNobodyWaits()
    {
        Fixture f;
        f.edit("tasks", "t1", {{"title", "x"}});
        f.remote->holdNext(Op::insert);
        {
            // Dropping the task does not cancel the round, as isSyncing() shows just after.
            auto dropped = f.engine->sync(); // task object dropped at once
        }
        QVERIFY(f.engine->isSyncing());
        std::shared_ptr<MemoryRemote> remote = f.remote;
        // The round still has to finish its insert and make three pulls after this, so it must
        // itself keep alive what it uses and cannot lean on the engine object.
        f.engine.reset(); // even the engine may go
        remote->release();
        QCOMPARE(remote->count(Op::all), 3);
        QVERIFY(remote->row("tasks", "t1"));
    }

    void fiftyPassCap()
    {
        Fixture f;
        f.edit("tasks", "t1", {{"title", "x"}});
        // More refusals than a round will accept. Each pass fetches, tries the insert and counts a
        // conflict; after 50 passes the round gives up on the row and leaves it dirty, so it
        // returns even if the server refuses without end.
        f.remote->refuseNext(Op::insert, 1000);
        SYNC(f, report);
        QCOMPARE(report.conflicts, 50);
        QCOMPARE(report.pushed, 0);
        QCOMPARE(f.remote->count(Op::fetch), 50);
        QVERIFY(f.engine->row("tasks", "t1")->dirty);
    }

    void tickDuringHeldPull()
    {
        Fixture f;
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"title", "Old"}, {"status", "todo"}},
                                       f.otherStamp(-9000));
        SYNC(f, first);
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"title", "Renamed"}}, f.otherStamp(-5000));
        f.remote->holdNext(Op::all);
        auto out = f.startSync();
        // The row changes between the request and its reply. The pull must therefore merge into
        // the row as it is when the reply arrives, or the tick would be overwritten.
        f.edit("tasks", "t1", {{"status", "done"}});
        f.remote->release();
        QVERIFY(out->done());
        const LocalRow merged = *f.engine->row("tasks", "t1");
        QCOMPARE(merged.data.value("title"), Value("Renamed"));
        QCOMPARE(merged.data.value("status"), Value("done"));
        QVERIFY(merged.dirty);
        QCOMPARE(merged.clocks.value("status").p, std::optional<qint64>(1));
        QVERIFY(!merged.clocks.value("title").p);
        // The version moves to 2 although the row is still dirty, because the merge has taken in
        // the server's state. Only the status is left to send.
        QCOMPARE(merged.rowVersion, std::optional<qint64>(2));
        SYNC(f, next);
        QCOMPARE(next.pushed, 1);
        QCOMPARE(f.remote->row("tasks", "t1")->data.value("status"), Value("done"));
    }

    void stampFarAheadIsIgnoredByTheClock()
    {
        Fixture f;
        f.edit("tasks", "t1", {{"title", "Mine"}});
        // Two days ahead. Following such a stamp would drag this device's own stamps two days
        // forward as well.
        const QString far = f.otherStamp(2 * 86'400'000);
        f.remote->writeFromOtherDevice("tasks", "t1", kUser, {{"title", "Future"}}, far);
        const QString before = f.engine->clock().last();
        SYNC(f, first);
        QCOMPARE(f.engine->clock().last(), before);
        // The merge still compares it as text: the concurrent local write loses to it...
        QCOMPARE(f.engine->row("tasks", "t1")->data.value("title"), Value("Future"));
        QVERIFY(!f.engine->row("tasks", "t1")->dirty);
        // ...while a write made after seeing it wins, although its stamp is lower.
        const LocalRow after = f.edit("tasks", "t1", {{"title", "After"}});
        QVERIFY(after.clocks.value("title").c < far);
        QCOMPARE(after.clocks.value("title").b, std::optional<QString>(far));
        SYNC(f, second);
        QCOMPARE(second.pushed, 1);
        QCOMPARE(f.remote->row("tasks", "t1")->data.value("title"), Value("After"));
    }

    void pullCases()
    {
        // r1 unknown locally; r2 clean at the same version with other data; r3 local without a version.
        RowStore start;
        // Version 1 on both sides means that the pull has nothing new for a clean row and leaves
        // it alone. The data differ on purpose, so that a merge or a copy would be noticed.
        start["tasks"]["r2"] = LocalRow("r2", kUser, {{"title", "Local"}}, {{"title", FieldClock("0-local")}}, 1,
                                        false, 0);
        // Having no version is not the same as having version 0, so this row is merged with the
        // server's and gets both fields. Its localRev of 4 must survive, since a pull is not an
        // edit.
        start["tasks"]["r3"] = LocalRow("r3", "other-user", {{"title", "Mine"}}, {}, std::nullopt, false, 4);
        Fixture f(start);
        f.remote->tables["tasks"]["r1"] = RemoteRow("r1", kUser, {{"title", "New"}},
                                                    {{"title", FieldClock(f.otherStamp())}}, 3);
        f.remote->tables["tasks"]["r2"] = RemoteRow("r2", kUser, {{"title", "Server"}},
                                                    {{"title", FieldClock(f.otherStamp())}}, 1);
        f.remote->tables["tasks"]["r3"] = RemoteRow("r3", "other-user", {{"notes", "n"}},
                                                    {{"notes", FieldClock(f.otherStamp())}}, 0);
        SYNC(f, report);
        QCOMPARE(report, SyncReport());
        // A row first seen in a pull starts clean, with the server's version and localRev 0.
        QCOMPARE(*f.engine->row("tasks", "r1"),
                 LocalRow("r1", kUser, {{"title", "New"}}, {{"title", FieldClock(f.otherStamp())}}, 3, false, 0));
        QCOMPARE(f.engine->row("tasks", "r2")->data.value("title"), Value("Local"));
        const LocalRow r3 = *f.engine->row("tasks", "r3");
        QCOMPARE(r3.data, (Data{{"title", "Mine"}, {"notes", "n"}}));
        QCOMPARE(r3.rowVersion, std::optional<qint64>(0));
        QCOMPARE(r3.localRev, qint64(4));
    }

    void otherUsersDirtyRowsAreNotPushed()
    {
        RowStore start;
        // Dirty, with a pending clock and no version: only its user keeps this row from being
        // sent. It stays dirty and is not reported as an error.
        start["tasks"]["x1"] = LocalRow("x1", "someone-else", {{"title", "Theirs"}},
                                        {{"title", FieldClock("s1", std::nullopt, 1)}}, std::nullopt, true, 1);
        Fixture f(start);
        SYNC(f, report);
        QCOMPARE(report, SyncReport());
        QCOMPARE(f.remote->count(Op::fetch), 0);
        QVERIFY(f.engine->row("tasks", "x1")->dirty);
    }

    void engineWithoutTables()
    {
        // With no tables there is nothing to push or pull, so the round returns an empty report
        // without a single call to the remote.
        Fixture f({}, {});
        SYNC(f, report);
        QCOMPARE(report, SyncReport());
        QVERIFY(f.remote->calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncEngine)
#include "tst_sync_engine.moc"
