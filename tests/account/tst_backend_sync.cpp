// End to end: sync engines of one user converge through the stand-in server over HTTP.
#include "BackendFixture.h"

#include "account/SupabaseRemote.h"

#include "sync/Catalogue.h"
#include "sync/SyncEngine.h"

#include <QDateTime>
#include <QTest>

using namespace Account;
using namespace BackendTest;
using StandIn::match;

namespace {

// One computer of a user: its engine talking to the server through its own remote.
struct Device {
    // The token callback captures this, so a Device must stay where it was built and not be copied
    // or moved. The members are initialised in the order they are declared: the token and counter
    // before the remote that uses them, and the remote before the engine.
    Device(Backend &backend, const QString &userId, const QString &name, qint64 lifetime)
        : token(backend.server.accessToken(userId, lifetime)),
          remote(std::make_shared<SupabaseRemote>(backend.supabase(), [this] {
              ++tokensAsked;
              return giveToken(token);
          })),
          engine(remote, userId, Sync::HybridClock(name, std::nullopt, [] { return QDateTime::currentMSecsSinceEpoch(); }),
                 Sync::SyncTable::all())
    {
    }

    // Trouble with the server belongs in the report's errors, so an exception out of sync() breaks
    // the engine's contract and ends the run at once.
    Sync::SyncReport sync()
    {
        auto out = run(engine.sync());
        if (!out.ok())
            qFatal("sync() failed, which it never should");
        return *out.value;
    }
    // Returns a marker text for a missing row, so that a failed comparison shows whether the row
    // or only the field was wrong.
    Sync::Value field(const QString &table, const QString &id, const QString &name) const
    {
        const auto row = engine.row(table, id);
        return row ? row->data.value(name) : Sync::Value(QStringLiteral("<no row>"));
    }
    // True once no local edit is waiting to be sent.
    bool clean() const { return engine.unsent().rows.isEmpty(); }

    QString token;
    int tokensAsked = 0;
    std::shared_ptr<SupabaseRemote> remote;
    Sync::SyncEngine engine;
};

const QString t1 = QStringLiteral("6f1c9a52-0d6e-4b7e-9a3c-1e2f3a4b5c6d");
const QString t2 = QStringLiteral("7a2d0b63-1e7f-4c8f-8b4d-2f3a4b5c6d7e");

// Builds a clock stamp from the time in milliseconds, padded to 13 digits, a zero counter and the
// device name, for example 1700000000000-0000-web.
QString stamp(qint64 aheadMs, const QString &device)
{
    return QStringLiteral("%1-0000-%2").arg(QDateTime::currentMSecsSinceEpoch() + aheadMs, 13, 10, QLatin1Char('0')).arg(device);
}

} // namespace

class BackendSyncTest : public QObject {
    Q_OBJECT

private slots:
    void twoDevicesConverge();
    void lostReplyAndOtherUsers();
};

void BackendSyncTest::twoDevicesConverge()
{
    Backend backend;
    const QString user = backend.server.addUser(QStringLiteral("ann@example.com"));
    Device a(backend, user, QStringLiteral("mac_aaaaaaaaaaaa"), 3600);
    // Both devices belong to one user, and the count at the end tells their requests apart by
    // token. The extra second of lifetime gives this token a different expiry.
    Device b(backend, user, QStringLiteral("mac_bbbbbbbbbbbb"), 3601);

    QVERIFY(a.engine.edit("tasks", t1, {{"title", Sync::Value("Plan")}, {"status", Sync::Value("todo")}}));
    QVERIFY(a.engine.edit("habit_logs", t2 + "_2026-01-05", {{"habit_id", Sync::Value(t2)}, {"value", Sync::Value(2)}}));
    auto report = a.sync();
    QVERIFY2(report.errors.isEmpty(), qPrintable(report.errors.join('\n')));
    QVERIFY(a.clean());
    b.sync();
    QCOMPARE(b.field("tasks", t1, "title"), Sync::Value("Plan"));
    QCOMPARE(b.field("habit_logs", t2 + "_2026-01-05", "value"), Sync::Value(2));

    // Both edit the same row, different fields.
    QVERIFY(a.engine.edit("tasks", t1, {{"title", Sync::Value("Plan A")}}));
    QVERIFY(b.engine.edit("tasks", t1, {{"status", Sync::Value("done")}}));
    // Three rounds are needed. The first sends the new title, the second merges it with b's status
    // and sends that, and the third brings the status back to a.
    a.sync();
    b.sync();
    a.sync();
    for (const Device *d : {&a, &b}) {
        QCOMPARE(d->field("tasks", t1, "title"), Sync::Value("Plan A"));
        QCOMPARE(d->field("tasks", t1, "status"), Sync::Value("done"));
        QVERIFY(d->clean());
    }
    QCOMPARE(backend.server.row("tasks", t1)->value("status").toString(), QStringLiteral("done"));

    // Another device writes directly to the server.
    QJsonObject clocks = backend.server.row("tasks", t1)->value("field_clocks").toObject();
    // A second ahead, so that this stamp is later than the one a gave its title moments ago and
    // the web's title wins the merge.
    clocks.insert("title", QJsonObject{{"c", stamp(1000, "web")}});
    backend.server.changeOutOfBand("tasks", t1, {{"title", "From the web"}, {"field_clocks", clocks}});
    a.sync();
    b.sync();
    QCOMPARE(a.field("tasks", t1, "title"), Sync::Value("From the web"));
    QCOMPARE(b.field("tasks", t1, "title"), Sync::Value("From the web"));

    // A failed update stays unsent and goes out with the next round.
    backend.server.failNext(match("PATCH", "/rest/v1/tasks"), 1, 503, R"({"message":"Try again later"})");
    // This edit has to win over the web's stamp as well, which may still be ahead of the
    // computer's clock.
    QVERIFY(a.engine.edit("tasks", t1, {{"title", Sync::Value("Retry")}}));
    report = a.sync();
    QCOMPARE(report.errors.size(), 1);
    QVERIFY2(report.errors.first().contains("Try again later"), qPrintable(report.errors.first()));
    QVERIFY(!a.clean());
    // Only one PATCH was set to fail, so the same edit gets through now without being made again.
    report = a.sync();
    QVERIFY2(report.errors.isEmpty(), qPrintable(report.errors.join('\n')));
    QVERIFY(a.clean());
    b.sync();
    QCOMPARE(b.field("tasks", t1, "title"), Sync::Value("Retry"));

    // Every request asked for its token once, and carried it.
    for (const Device *d : {&a, &b}) {
        int carried = 0;
        for (const auto &r : backend.server.log())
            carried += r.header("authorization") == "Bearer " + d->token.toUtf8();
        QCOMPARE(d->tokensAsked, carried);
        QVERIFY(carried > 0);
    }
}

void BackendSyncTest::lostReplyAndOtherUsers()
{
    Backend backend;
    const QString user = backend.server.addUser(QStringLiteral("bo@example.com"));
    const QString other = backend.server.addUser(QStringLiteral("cy@example.com"));
    Device a(backend, user, QStringLiteral("mac_aaaaaaaaaaaa"), 3600);
    Device stranger(backend, other, QStringLiteral("mac_cccccccccccc"), 3600);

    // The insert reaches the server but its answer is lost: the next round meets the row as a duplicate.
    backend.server.closeNext(match("POST", "/rest/v1/tasks"), -1, true);
    QVERIFY(a.engine.edit("tasks", t1, {{"title", Sync::Value("Lost answer")}}));
    auto report = a.sync();
    QVERIFY(!report.errors.isEmpty());
    // The row is stored although the device was told of an error, so sending the insert again will
    // collide with it.
    QVERIFY(backend.server.row("tasks", t1));
    backend.server.clearKnobs();
    // Recovery may take more than one round, since the device has to find out that the row exists
    // before it can settle its edit. Three is the limit, and the loop stops as soon as nothing is
    // unsent.
    for (int round = 0; round < 3 && !a.clean(); ++round)
        report = a.sync();
    QVERIFY2(a.clean(), qPrintable(report.errors.join('\n')));
    QCOMPARE(backend.server.row("tasks", t1)->value("title").toString(), QStringLiteral("Lost answer"));
    // A version shows that the device has taken in the server's row and not merely dropped its
    // edit.
    QVERIFY(a.engine.row("tasks", t1)->rowVersion.has_value());

    // Another user sees none of it, and cannot take the row over.
    report = stranger.sync();
    QVERIFY2(report.errors.isEmpty(), qPrintable(report.errors.join('\n')));
    QVERIFY(stranger.engine.rows("tasks").isEmpty());
    // The stranger can't see the row, so to its engine this id is a new one, and the edit clashes
    // with a row it has no access to.
    QVERIFY(stranger.engine.edit("tasks", t1, {{"title", Sync::Value("Mine now")}}));
    // What the stranger is told is left open here; what counts is that title and owner on the
    // server stay as they were.
    report = stranger.sync();
    QCOMPARE(backend.server.row("tasks", t1)->value("title").toString(), QStringLiteral("Lost answer"));
    QCOMPARE(backend.server.row("tasks", t1)->value("user_id").toString(), user);
}

QTEST_GUILESS_MAIN(BackendSyncTest)
#include "tst_backend_sync.moc"
