#include "StoreServer.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

using Plenwick::AccountStore;

namespace {

const QString notSent = QStringLiteral("Not sent yet. It will be tried again.");
// Load failures show the message from this body as it stands, while a failed edit round shows the
// notSent sentence instead. The tests tell the two paths apart by that difference.
const QByteArray unavailable = R"({"message":"Service unavailable"})";

// Writes a new task for 2026-01-01 (the fake clock's day); returns its id.
QString addTask(AccountStore &store, const QString &title, bool *accepted = nullptr)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Sync::Data patch{{QStringLiteral("title"), title},
                           {QStringLiteral("date"), QStringLiteral("2026-01-01")},
                           {QStringLiteral("status"), QStringLiteral("not_started")}};
    // The id comes back even when the edit is refused, so a caller that cares must pass accepted.
    // The callback ignores its argument and returns the same patch each time, holding its own copy
    // of it.
    const bool ok = store.edit(QStringLiteral("tasks"), id, [patch](const Sync::Data &) { return patch; });
    if (accepted)
        *accepted = ok;
    return id;
}

// Looks only at the store's data in memory. Whether the server has the row is a separate question,
// asked with f.server.row().
bool hasTask(const AccountStore &store, const QString &id)
{
    for (const Account::TaskRow &t : store.data().tasks)
        if (Account::uuidText(t.id) == id)
            return true;
    return false;
}

// Returns the permission bits, or -1 when the file can't be examined, so a missing file never
// equals an expected mode. The mask drops the file type: a regular file's 0100600 becomes 0600.
int unixMode(const QString &path)
{
    // The word struct is needed here, because stat is also the name of the function called below.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data instead
// supplies the rows for the test it is named after, which then runs once per row.
class StoreSyncTest : public QObject {
    Q_OBJECT

private slots:
    void anEditBeforeTheFirstLoadIsRefused()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        // adopt() gives the store a session without loading anything, so the edit below meets a
        // signed-in store that has no engine yet.
        f.store->adopt(f.serverSession(ann));
        bool accepted = true;
        addTask(*f.store, QStringLiteral("Plan"), &accepted);
        QVERIFY(!accepted);
        QVERIFY(f.store->data().tasks.isEmpty());
        QCOMPARE(f.requests("", QStringLiteral("/rest/v1/*")), 0);
    }

    void anEditShowsAtOnceAndIsSent()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        QVERIFY(f.store->loadedAt());
        QVERIFY(f.store->hasEngine());

        // Planted so that the last check of this test proves something: a round that succeeds has
        // to clear an older message.
        f.store->setError(QStringLiteral("An earlier message."));
        // With this answer held, the round can't finish, so the counts below are read while the
        // row is surely still unsent. Set after the edit, the hold could miss the request.
        f.server.holdNext(StandIn::match("GET", QStringLiteral("/rest/v1/tasks")));
        QSignalSpy data(f.store.get(), &AccountStore::dataChanged);
        const int changes = f.changes;
        const QString id = addTask(*f.store, QStringLiteral("Plan the week"));
        // Shown before the server has answered anything.
        QVERIFY(hasTask(*f.store, id));
        QCOMPARE(data.count(), 3); // tasks, occurrences, habit values
        QCOMPARE(f.changes, changes + 1);
        QCOMPARE(f.store->unsent(), 1);

        QTRY_COMPARE(f.server.heldCount(), 1);
        f.server.releaseHeld();
        QTRY_COMPARE(f.store->unsent(), 0);
        const auto row = f.server.row(QStringLiteral("tasks"), id);
        QVERIFY(row);
        // addTask gives no user_id, so the owner has to be filled in between the edit and the
        // stored row.
        QCOMPARE(row->value(QStringLiteral("user_id")).toString(), ann);
        QCOMPARE(row->value(QStringLiteral("title")).toString(), QStringLiteral("Plan the week"));
        QCOMPARE(f.store->error(), std::nullopt);
    }

    void anEditTheEngineRefusesChangesNothing()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        // Taken after sign-in and compared byte for byte below, to show that a refused edit
        // doesn't rewrite the file.
        const QByteArray file = f.unsentFile(ann);
        // edit() returns true here although the change is refused. Its result is false when there
        // is no loaded engine to take the edit; a refusal by the engine shows only in error().
        QVERIFY(f.store->edit(QStringLiteral("projects"), QStringLiteral("p1"),
                              [](const Sync::Data &) { return Sync::Data{{QStringLiteral("name"), "x"}}; }));
        QCOMPARE(f.store->error(), std::optional<QString>(QStringLiteral("That change couldn't be made.")));
        QCOMPARE(f.unsentFile(ann), file);
        QCOMPARE(f.store->unsent(), 0);
    }

    void anOfflineEditIsKeptAcrossARestartAndSentLater()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        // The count of -1 keeps the failure going until clearKnobs(), so it hits the edit's round,
        // outlasts the restart and also stops the load after it. A count of 1 would spoil a single
        // request.
        f.server.failNext(StandIn::match("", QStringLiteral("/rest/v1/*")), -1, 503, unavailable);

        const QString id = addTask(*f.store, QStringLiteral("Offline"));
        QTRY_COMPARE(f.store->error(), std::optional<QString>(notSent));
        QCOMPARE(f.store->unsent(), 1);
        // Only the owner may read or write the file, since it holds the user's own content.
        QCOMPARE(unixMode(AccountStore::unsentPath(ann)), 0600);
        // The file nests its rows by table and then by id: rows, tasks, the id, and there a dirty
        // flag beside the data. An unsent row must be marked dirty.
        const QJsonObject saved = QJsonDocument::fromJson(f.unsentFile(ann)).object();
        QVERIFY(saved.value(QStringLiteral("clock")).isString());
        const QJsonObject row = saved.value(QStringLiteral("rows")).toObject().value(QStringLiteral("tasks"))
                                    .toObject().value(id).toObject();
        QCOMPARE(row.value(QStringLiteral("dirty")).toBool(), true);
        QCOMPARE(row.value(QStringLiteral("data")).toObject().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Offline"));

        // A new launch, still offline: the load stops at the read-only tables.
        f.restart();
        QCoro::waitFor(f.store->restore());
        QVERIFY(f.store->isSignedIn());
        QTRY_VERIFY(!f.store->loading());
        QVERIFY(!f.store->hasEngine());
        // The count comes from the engine, so without one it reads 0 even though the row still
        // waits in the file. Zero here doesn't mean that everything was sent; the count is 1 again
        // once the engine has read the file.
        QCOMPARE(f.store->unsent(), 0);
        QCOMPARE(f.store->error(), std::optional<QString>(QStringLiteral("Service unavailable")));
        bool accepted = true;
        addTask(*f.store, QStringLiteral("Refused"), &accepted);
        QVERIFY(!accepted);

        // Back online: the engine is made from the file, and its round sends the row.
        f.server.clearKnobs();
        // Stops the load in the middle, after the engine is made and before the row is sent, the
        // only moment when both checks below can hold.
        f.server.holdNext(StandIn::match("GET", QStringLiteral("/rest/v1/tasks")));
        auto loading = f.store->load();
        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(f.store->hasEngine());
        QCOMPARE(f.store->unsent(), 1);
        f.server.releaseHeld();
        QCoro::waitFor(std::move(loading));
        QCOMPARE(f.store->unsent(), 0);
        QVERIFY(f.store->loadedAt());
        QVERIFY(f.server.row(QStringLiteral("tasks"), id));
        QVERIFY(hasTask(*f.store, id));
    }

    void anotherUserSigningInNeverSeesTheFormerUsersRows()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        const QString bo = f.addUser(QStringLiteral("bo@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        const QString sent = addTask(*f.store, QStringLiteral("Ann's sent task"));
        // The first task must reach the server before the outage begins, so that Ann leaves behind
        // one sent row and one unsent row.
        QTRY_COMPARE(f.store->unsent(), 0);
        f.server.failNext(StandIn::match("", QStringLiteral("/rest/v1/*")), -1, 503, unavailable);
        const QString kept = addTask(*f.store, QStringLiteral("Ann's unsent task"));
        QTRY_COMPARE(f.store->error(), std::optional<QString>(notSent));
        // Lifted before Bo signs in, because the outage would otherwise fail his load as well.
        f.server.clearKnobs();

        QSignalSpy emails(f.store.get(), &AccountStore::emailChanged);
        QList<int> tasksSeenByBo;
        // Notes the task count at every change signalled while Bo is the user. Ann's rows showing
        // for a moment and then vanishing would be missed by checks of the end state alone. Bo has
        // no tasks yet, so a count other than 0 means rows that aren't his.
        connect(f.store.get(), &AccountStore::dataChanged, this, [&] {
            if (f.store->userId() == bo)
                tasksSeenByBo.append(int(f.store->data().tasks.size()));
        });
        f.signIn(QStringLiteral("bo@example.com")); // no sign-out in between
        QCOMPARE(f.store->userId(), std::optional<QString>(bo));
        QVERIFY(f.store->loadedAt());
        for (int n : tasksSeenByBo)
            QCOMPARE(n, 0);
        QVERIFY(!hasTask(*f.store, sent));
        QVERIFY(!hasTask(*f.store, kept));
        QVERIFY(!f.server.row(QStringLiteral("tasks"), kept)); // never sent under Bo's sign-in
        // The file is chosen by user id, so Ann's unsent row stays in hers and must not turn up in
        // Bo's.
        QVERIFY(f.unsentFile(ann).contains(kept.toUtf8()));
        QVERIFY(!f.unsentFile(bo).contains(kept.toUtf8()));

        const QString bos = addTask(*f.store, QStringLiteral("Bo's task"));
        QTRY_COMPARE(f.store->unsent(), 0);
        QCOMPARE(f.server.row(QStringLiteral("tasks"), bos)->value(QStringLiteral("user_id")).toString(), bo);
    }

    void aFailedPullKeepsDataAndLoadTime()
    {
        StoreServer f;
        f.addUser(QStringLiteral("ann@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        const QString id = addTask(*f.store, QStringLiteral("Kept"));
        QTRY_COMPARE(f.store->unsent(), 0);
        const auto loadedAt = f.store->loadedAt();
        // The fake clock has to move, or a load time wrongly updated by the failed pull would
        // equal the old one and pass unnoticed.
        f.fakes.clock.advance(60);

        f.server.failNext(StandIn::match("GET", QStringLiteral("/rest/v1/tasks")), 1, 500, R"({"message":"Boom"})");
        QCoro::waitFor(f.store->load());
        QVERIFY(f.store->error());
        // A failed pull names its table first and then gives the server's message, so the user
        // sees which part failed.
        QVERIFY(f.store->error()->startsWith(QStringLiteral("tasks: ")));
        QVERIFY(f.store->error()->contains(QStringLiteral("Boom")));
        QCOMPARE(f.store->loadedAt(), loadedAt);
        QVERIFY(hasTask(*f.store, id));
        QVERIFY(!f.store->loading());

        QCoro::waitFor(f.store->load()); // the next load completes and clears the message
        QCOMPARE(f.store->error(), std::nullopt);
        QVERIFY(f.store->loadedAt() != loadedAt);
    }

    // RapidJSON's own conversion of this number read past the end of its table of powers: the
    // first pull crashed the app. Now the page is refused like any other it cannot read.
    void aServerNumberNoDoubleHoldsFailsThePullOnly()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        const QString id = QStringLiteral("6f1c2a7e-0d4b-4c9e-9a51-3b8f2d6e7a10");
        f.server.putRow(QStringLiteral("tasks"), QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("user_id"), ann},
                                                             {QStringLiteral("title"), QStringLiteral("From the web")},
                                                             {QStringLiteral("date"), QStringLiteral("2026-01-01")},
                                                             {QStringLiteral("sort_order"), 7}});
        // The text of the answer is changed, not the stored row, because QJsonObject keeps numbers
        // as doubles and couldn't carry this one. The value is about 2.2e-401, far below the
        // smallest positive double of about 4.9e-324. The search text must match the body exactly,
        // without spaces.
        f.server.rewriteNext(StandIn::match("GET", QStringLiteral("/rest/v1/tasks")), 1, [](QByteArray body) {
            return body.replace(R"("sort_order":7)",
                                R"("sort_order":0.2202222322000666230000000000000000674066657054222300000000000000000030066651e-400)");
        });
        f.signIn(QStringLiteral("ann@example.com"));
        QVERIFY(f.store->error());
        QVERIFY2(f.store->error()->startsWith(QStringLiteral("tasks: ")), qPrintable(*f.store->error()));
        QCOMPARE(f.store->loadedAt(), std::nullopt);

        // The rewrite was good for one answer, so this load reads the plain 7 and completes. A bad
        // page must not leave anything behind that blocks the next try.
        QCoro::waitFor(f.store->load());
        QVERIFY(f.store->loadedAt());
        QVERIFY(hasTask(*f.store, id));
    }

    // A server that ignores limit and offset: the pull fails at a ceiling rather than growing
    // for ever, and what was not sent stays.
    void aServerThatIgnoresPagingFailsTheLoadOnly()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.server.ignorePaging(QStringLiteral("tasks"), ann, false);
        f.signIn(QStringLiteral("ann@example.com"));
        QCOMPARE(f.store->error(), std::optional<QString>(QStringLiteral("tasks: The server sent more rows than expected.")));
        QCOMPARE(f.store->loadedAt(), std::nullopt);
        // Two requests in all: the pull gives up after the second answer and doesn't go on asking
        // for pages.
        QCOMPARE(f.requests("GET", QStringLiteral("/rest/v1/tasks")), 2);

        // Rows not sent yet are kept through such loads.
        f.server.clearKnobs();
        QCoro::waitFor(f.store->load());
        QVERIFY(f.store->loadedAt());
        // Only POST fails, so pulls still get through and the row is left unsent by the sending
        // step alone.
        f.server.failNext(StandIn::match("POST", QStringLiteral("/rest/v1/tasks")), -1, 503, unavailable);
        const QString id = addTask(*f.store, QStringLiteral("Kept"));
        QTRY_COMPARE(f.store->error(), std::optional<QString>(notSent));
        f.server.ignorePaging(QStringLiteral("tasks"), ann, true);
        QCoro::waitFor(f.store->load());
        QVERIFY(!f.store->loading());
        QCOMPARE(f.store->unsent(), 1);
        QVERIFY(f.unsentFile(ann).contains(id.toUtf8()));
        QVERIFY(hasTask(*f.store, id));
    }

    // A body without end (here 64 MB a second) fails the load at the size cap with a clear
    // sentence, where it grew until memory ran out.
    void aServerAnswerWithoutEndFailsTheLoad()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        // The chunk size a0000 is hexadecimal for 655,360, the same as the number of spaces that
        // follow, so each chunk is well formed. No chunk of length zero comes to end the body.
        // Spaces are legal before a JSON value, so the content gives no reason to stop before the
        // size cap does.
        f.server.streamNext(StandIn::match("GET", QStringLiteral("/rest/v1/habits")), 1,
                            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
                            "a0000\r\n" + QByteArray(0xa0000, ' ') + "\r\n", 1);
        f.store->adopt(f.serverSession(ann));
        // Not awaited on purpose: if the load never ended, waiting for it would hang the test,
        // whereas the check below gives up after 15 seconds.
        f.store->load();
        QTRY_VERIFY_WITH_TIMEOUT(!f.store->loading(), 15000);
        QCOMPARE(f.store->error(), std::optional<QString>(QStringLiteral("The server's answer is too large.")));
        // The store must also drop the connection; reporting the error while the body kept
        // streaming would not be enough.
        QTRY_COMPARE(f.server.streamsOpen(), 0);
    }

    // A token refused while its own expiry is still ahead: refreshed once and sent again; where
    // the server keeps refusing, or refuses the refresh, the user is told to sign in again and
    // nothing unsent is lost. Never more than one refresh per load or edit round.
    void aRefusedTokenIsRefreshedOnce_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("a server clock two hours ahead") << "clock ahead";
        QTest::newRow("a server that refuses every token") << "refuses tokens";
        QTest::newRow("a server that refuses the refresh too") << "refuses the refresh";
    }
    void aRefusedTokenIsRefreshedOnce()
    {
        QFETCH(QString, server);
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        QVERIFY(f.store->loadedAt());
        const auto loadedAt = f.store->loadedAt();
        // Signing in posts to the same path as a refresh, so one request is taken off: two
        // requests seen means one refresh.
        const auto refreshes = [&] { return f.requests("POST", QStringLiteral("/auth/v1/token")) - 1; }; // less the sign-in
        const QByteArray badSignature = R"({"code":"PGRST301","details":null,"hint":null,"message":"JWSError JWSInvalidSignature"})";
        if (server == QLatin1String("clock ahead")) {
            // 7200 seconds is two hours. The server now holds the token to be expired while the
            // store, going by its own clock, still thinks it good. Only the server's refusal can
            // prompt the refresh.
            f.server.setClockOffset(7200);
        } else {
            f.server.failNext(StandIn::match("", QStringLiteral("/rest/v1/*")), -1, 401, badSignature);
            if (server == QLatin1String("refuses the refresh"))
                f.server.failNext(StandIn::match("POST", QStringLiteral("/auth/v1/token")), -1, 400,
                                  R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Refresh Token Not Found"})");
        }
        const bool works = server == QLatin1String("clock ahead");
        const std::optional<QString> ended(QStringLiteral("Your session has ended. Sign in again to keep syncing."));

        // An edit round.
        const QString id = addTask(*f.store, QStringLiteral("Kept"));
        // Each case has its own sign that the round is over: nothing left to send, or the message
        // that the session has ended. Only after that are the counts below settled.
        if (works)
            QTRY_COMPARE(f.store->unsent(), 0);
        else
            QTRY_COMPARE(f.store->error(), ended);
        QCOMPARE(f.store->error(), works ? std::nullopt : ended);
        QCOMPARE(refreshes(), 1);
        QCOMPARE(f.store->unsent(), works ? 0 : 1);
        // Reads as an either-or: when the row was sent the file must no longer hold its id, and
        // when it wasn't the file must still hold it.
        QVERIFY(f.unsentFile(ann).contains(id.toUtf8()) != works);

        // A load round: one more refresh at most, whatever the server does.
        f.fakes.clock.advance(60);
        QCoro::waitFor(f.store->load());
        QCOMPARE(f.store->error(), works ? std::nullopt : ended);
        // In the working case the token from the first refresh is still accepted, so the count
        // stays at 1. In the others this load is refused anew and may refresh once more, which
        // makes 2.
        QCOMPARE(refreshes(), works ? 1 : 2);
        // A refused session doesn't sign the user out. The data stays on screen and the unsent row
        // stays in its place until a later load succeeds.
        QVERIFY(f.store->isSignedIn());
        QVERIFY(hasTask(*f.store, id));
        // The load time moves only in the working case; a refused load must leave it as it was.
        QCOMPARE(f.store->loadedAt() != loadedAt, works);
        if (works)
            QCOMPARE(f.server.row(QStringLiteral("tasks"), id)->value(QStringLiteral("title")).toString(), QStringLiteral("Kept"));

        // Once the server takes the session again, what was kept goes out.
        f.server.clearKnobs();
        QCoro::waitFor(f.store->load());
        QCOMPARE(f.store->error(), std::nullopt);
        QCOMPARE(f.store->unsent(), 0);
        QVERIFY(f.server.row(QStringLiteral("tasks"), id));
    }

    void aLoadWhoseRoundFailedToSendStillCompletes()
    {
        StoreServer f;
        f.addUser(QStringLiteral("ann@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        // Covers one POST, the one from the edit's round. The load below sends the row again and
        // needs a failure of its own.
        f.server.failNext(StandIn::match("POST", QStringLiteral("/rest/v1/tasks")), 1, 500, R"({"message":"Refused"})");
        const QString id = addTask(*f.store, QStringLiteral("Later"));
        QTRY_COMPARE(f.store->error(), std::optional<QString>(notSent));
        f.fakes.clock.advance(60);
        const auto before = f.store->loadedAt();

        f.server.failNext(StandIn::match("POST", QStringLiteral("/rest/v1/tasks")), 1, 500, R"({"message":"Refused"})");
        QCoro::waitFor(f.store->load());
        // A load names the row and gives the server's reason, as in "tasks/<id>: Refused", where
        // the edit's round showed only the general sentence.
        QCOMPARE(f.store->error(), std::optional<QString>(QStringLiteral("tasks/") + id + QStringLiteral(": Refused")));
        // Sending and pulling are judged apart: the pull succeeded, so the load time moves on
        // though the row is still unsent. A failed pull, by contrast, leaves the time alone.
        QVERIFY(f.store->loadedAt() > before);
        QVERIFY(hasTask(*f.store, id));
        QCOMPARE(f.store->unsent(), 1);
    }

    void anUnreadableUnsentFileIsSetAside()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        const QString path = AccountStore::unsentPath(ann);
        // QFile doesn't create missing folders, and the store hasn't run for this user yet, so the
        // test makes the folder itself.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            // The inner block closes the file, and so writes out its contents, before signing in
            // makes the store read it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // This is valid JSON, so it is the content that gets refused: the row holds a bare
            // numeric id where a saved row has its dirty flag and data.
            file.write("{\"clock\": \"0000000000000-0000-mac_a\", \"rows\": {\"tasks\": {\"x\": {\"id\": 1}}}}");
        }
        f.signIn(QStringLiteral("ann@example.com"));
        QVERIFY(f.store->loadedAt());
        QCOMPARE(f.store->unsent(), 0);

        // The store picks the last part of the copy's name, so the test searches with a wildcard
        // and then expects exactly one match.
        const QStringList aside = QFileInfo(path).dir().entryList(
            {QStringLiteral("unsent-") + ann + QStringLiteral(".unreadable-*.json")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile copy(QFileInfo(path).dir().filePath(aside.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll().contains("\"id\": 1"));
        QCOMPARE(f.fakes.log.lines.filter(QStringLiteral("Unsent changes could not be read")).size(), 1);
        // The next save writes a fresh file beside the copy.
        const QJsonObject fresh = QJsonDocument::fromJson(f.unsentFile(ann)).object();
        QVERIFY(fresh.value(QStringLiteral("clock")).isString());
        QVERIFY(fresh.value(QStringLiteral("rows")).isObject());
    }

    void aLoadOutlivedByItsUser_data()
    {
        // The held path decides how far the load has come. Habits are read before there is an
        // engine, and tasks are read by the round of an engine already made. Both moments need
        // their own check.
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("otherUserSignsIn");
        QTest::newRow("signed out while the tables load") << "/rest/v1/habits" << false;
        QTest::newRow("signed out during the round") << "/rest/v1/tasks" << false;
        QTest::newRow("another user while the tables load") << "/rest/v1/habits" << true;
        QTest::newRow("another user during the round") << "/rest/v1/tasks" << true;
    }
    void aLoadOutlivedByItsUser()
    {
        QFETCH(QString, held);
        QFETCH(bool, otherUserSignsIn);
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        const QString bo = f.addUser(QStringLiteral("bo@example.com"));
        // Uses adopt() and a separate load() so that the hold can be set in between and the load
        // caught halfway.
        f.store->adopt(f.serverSession(ann));
        f.server.holdNext(StandIn::match("GET", held));
        auto loading = f.store->load();
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.store->signOut();
        if (otherUserSignsIn)
            f.store->adopt(f.serverSession(bo));
        // Released only after the user has changed, so the answer reaches a load whose user is
        // gone. The load must still end, and must store nothing.
        f.server.releaseHeld();
        QCoro::waitFor(std::move(loading));
        QVERIFY(!f.store->loading());
        QCOMPARE(f.store->loadedAt(), std::nullopt);
        QVERIFY(f.store->data().tasks.isEmpty());
        QVERIFY(!f.store->hasEngine()); // the earlier user's engine is not kept for anyone

        // The abandoned load must not stand in the way of the new user: Bo can load, edit and
        // send, and his row carries his own id.
        if (otherUserSignsIn) {
            QCoro::waitFor(f.store->load());
            QVERIFY(f.store->loadedAt());
            const QString id = addTask(*f.store, QStringLiteral("Bo's"));
            QTRY_COMPARE(f.store->unsent(), 0);
            QCOMPARE(f.server.row(QStringLiteral("tasks"), id)->value(QStringLiteral("user_id")).toString(), bo);
        }
    }

    void signingOutDuringARoundKeepsTheRowForTheNextSignIn()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        // The round waits for this answer before it sends the row, so signing out now falls
        // between the edit and its sending.
        f.server.holdNext(StandIn::match("GET", QStringLiteral("/rest/v1/tasks")));
        const QString id = addTask(*f.store, QStringLiteral("Just before sign-out"));
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.store->signOut();
        f.server.releaseHeld();
        // The earlier round gets no token any more and sends nothing.
        QTest::qWait(100);
        QVERIFY(!f.server.row(QStringLiteral("tasks"), id));
        QVERIFY(f.unsentFile(ann).contains(id.toUtf8()));

        // The same user's sign-in reads the kept file, and its load sends the row without a new
        // edit.
        f.signIn(QStringLiteral("ann@example.com"));
        QVERIFY(f.server.row(QStringLiteral("tasks"), id));
        QCOMPARE(f.store->unsent(), 0);
        QVERIFY(hasTask(*f.store, id));
    }

    void theDeviceIdIsMadeOnceAndShared()
    {
        StoreServer f;
        f.addUser(QStringLiteral("ann@example.com"));
        f.addUser(QStringLiteral("bo@example.com"));
        f.signIn(QStringLiteral("ann@example.com"));
        const auto device = f.fakes.defaults.string(QStringLiteral("syncDevice"));
        QVERIFY(device);
        // The id is mac_ and twelve lowercase hexadecimal digits, 16 characters in all.
        QVERIFY(QRegularExpression(QStringLiteral("^mac_[0-9a-f]{12}$")).match(*device).hasMatch());
        f.store->signOut();
        f.signIn(QStringLiteral("bo@example.com"));
        // The id belongs to the device and not to the user, so it must outlast a sign-out and be
        // the same for whoever signs in next.
        QCOMPARE(f.fakes.defaults.string(QStringLiteral("syncDevice")), device);
    }
};

// Runs the tests with an event loop but no display. The moc include after it is needed because a
// class with Q_OBJECT is defined in a .cpp file; without it the class's meta-object code would be
// missing at link time.
QTEST_GUILESS_MAIN(StoreSyncTest)
#include "tst_store_sync.moc"
