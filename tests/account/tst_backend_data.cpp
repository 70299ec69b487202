// Loading the read-only tables and the sync engine's remote, against the stand-in server.
#include "BackendFixture.h"

#include "account/Loading.h"
#include "account/SupabaseRemote.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Account;
using namespace BackendTest;
using StandIn::match;

// A Result that failed shows its text.
#define VERIFY_OK(result) QVERIFY2((result).ok(), (result).ok() ? "" : qPrintable((result).error().text))

namespace {

// The number is padded to twelve decimal digits, so uuid(42) ends in 000000000042 and text order
// equals numeric order. The tests that rely on the server's id order for ties depend on that.
QString uuid(int i)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore kept in the task and comes out where the task is awaited, not at the call.
QCoro::Task<QString> refuseToken()
{
    throw AccountError(QStringLiteral("You're signed out."));
    co_return QString();
}

// Gives one entry for each request in the log, with a marker where the parameter is absent, so the
// list lines up with the log and its length is also the number of requests.
QStringList column(const QList<StandIn::LoggedRequest> &log, const QString &name)
{
    QStringList values;
    for (const auto &r : log)
        values.append(r.queryValue(name).value_or(QStringLiteral("<none>")));
    return values;
}

// Joins the parameter names of each request in the order they were sent, so comparing with the
// result also fixes that order.
QStringList names(const QList<StandIn::LoggedRequest> &log)
{
    QStringList values;
    for (const auto &r : log) {
        QStringList keys;
        for (const auto &item : r.query)
            keys.append(item.first);
        values.append(keys.join(u','));
    }
    return values;
}

// Shared by the sync pull and the load, which have to give up with the same text.
const QString tooManyRows = QStringLiteral("The server sent more rows than expected.");

// A test backend with one signed-in user.
struct Signed : Backend {
    // The token is made by the server for this user, so its rows are visible to requests that
    // carry it. The session's expiry is counted from the fixture's clock, one hour ahead.
    Signed()
    {
        user = server.addUser(QStringLiteral("ann@example.com"));
        session.accessToken = server.accessToken(user);
        session.expiresAt = clock.now().addSecs(3600);
    }
    // The callback captures this, so the Signed must outlive the remote. It reads the session's
    // token at each call, so a token changed later is used by the next request.
    SupabaseRemote remote()
    {
        return SupabaseRemote(supabase(), [this] {
            ++tokensAsked;
            return giveToken(session.accessToken);
        });
    }
    // The title has both a value and a clock, the clock being a fixed stamp far in the past. Tests
    // change the returned row before sending it to try other ids, owners and versions.
    Sync::RemoteRow task(const QString &id, const QString &title)
    {
        return Sync::RemoteRow(id, user, {{QStringLiteral("title"), Sync::Value(title)}},
                               {{QStringLiteral("title"), Sync::FieldClock(QStringLiteral("0000000000001-0000-mac_a"))}}, 0);
    }
    QString user;
    Session session;
    // Counts calls of the token callback made through remote(). Remotes built by hand in a test
    // have their own callbacks and don't show up here.
    int tokensAsked = 0;
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each test builds its own Signed, so no server state or log passes from one to the
// next.
class BackendDataTest : public QObject {
    Q_OBJECT

private slots:
    void loadPagesEachTable_data();
    void loadPagesEachTable();
    void loadFiltersAndOrders();
    void dayProfile_data();
    void dayProfile();
    void loadFailsWithTheFirstFailureInOrder();
    void loadCancelsTheOthers();

    void fetchInBatches();
    void idsAreQuotedInTheFilter();
    void allPages();
    void aRefusedTokenIsRenewedAndSentAgain();
    void pagingStopsAServerThatWillNot_data();
    void pagingStopsAServerThatWillNot();
    void insertSendsColumnsOnly();
    void insertOfAnExistingRowIsAbsent();
    void updateIsConditional();
    void replyRows_data();
    void replyRows();
    void refusedBeforeSending();
};

// A page holds 1000 rows, and only a shorter page ends the paging. With 2500 rows the third page
// brings 500 and is the last; exactly 1000 rows fill the first page, so a second request is needed
// to learn that nothing follows.
void BackendDataTest::loadPagesEachTable_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("offsets");
    QTest::newRow("2500") << 2500 << QStringList{"0", "1000", "2000"};
    QTest::newRow("exactly 1000") << 1000 << QStringList{"0", "1000"};
    QTest::newRow("999") << 999 << QStringList{"0"};
    QTest::newRow("none") << 0 << QStringList{"0"};
}

void BackendDataTest::loadPagesEachTable()
{
    QFETCH(int, rows);
    QFETCH(QStringList, offsets);
    Signed b;
    for (int i = 0; i < rows; ++i)
        b.server.putRow("habits", {{"id", uuid(i)}, {"user_id", b.user}, {"name", QStringLiteral("h%1").arg(i)}});
    const auto out = run(load(b.supabase(), b.session));
    QVERIFY2(out.ok(), qPrintable(out.description()));
    QCOMPARE(out.value->habits.size(), rows);
    const auto habits = b.server.log(match("GET", "/rest/v1/habits"));
    // The offsets also prove the number of habit requests: 999 rows must give a single one.
    QCOMPARE(column(habits, "offset"), offsets);
    QCOMPARE(names(habits).first(), QStringLiteral("select,deleted_at,order,limit,offset"));
    QCOMPARE(column(habits, "deleted_at").first(), QStringLiteral("is.null"));
    QCOMPARE(column(habits, "limit").first(), QStringLiteral("1000"));
    const auto settings = b.server.log(match("GET", "/rest/v1/user_settings"));
    // The list has one entry, so the settings are asked for once, and the id filter comes after
    // the paging parameters.
    QCOMPARE(names(settings), QStringList{"select,deleted_at,order,limit,offset,id"});
    QCOMPARE(column(settings, "id"), QStringList{"eq.day_profile"});
    for (const auto &r : b.server.log())
        QCOMPARE(r.header("authorization"), "Bearer " + b.session.accessToken.toUtf8());
    // The habit pages plus one request each for projects, project items and settings, which fit in
    // one page here. With 2500 habits that makes 3 + 3 = 6.
    QCOMPARE(b.server.log().size(), offsets.size() + 3);
}

// Puts the same six rows into three tables, so that differences in the result come from how load()
// treats each table.
void BackendDataTest::loadFiltersAndOrders()
{
    Signed b;
    // Undefined marks a field to leave out of the row, which is different from storing a JSON
    // null. Both forms occur for deleted_at, and both must count as not deleted.
    const QJsonValue absent = QJsonValue::Undefined;
    struct H { int id; QJsonValue archived, order, deleted; };
    // Row 1 is archived and row 5 deleted. Of the others, row 3 sorts first with -1, rows 2 and 4
    // tie at 0 because a missing order counts as 0, and row 6 comes last with 2.5.
    const QList<H> habits{{1, true, 0, QJsonValue::Null},  {2, false, 0, QJsonValue::Null}, {3, absent, -1, QJsonValue::Null},
                          {4, absent, absent, QJsonValue::Null}, {5, absent, 0, "2026-01-01T00:00:00Z"}, {6, absent, 2.5, absent}};
    for (const H &h : habits) {
        QJsonObject row{{"id", uuid(h.id)}, {"user_id", b.user}, {"name", QStringLiteral("h%1").arg(h.id)}};
        for (const auto &[key, value] : {std::pair{"archived", h.archived}, {"sort_order", h.order}, {"deleted_at", h.deleted}}) {
            if (!value.isUndefined())
                row.insert(QLatin1String(key), value);
        }
        b.server.putRow("habits", row);
        QJsonObject project = row;
        b.server.putRow("projects", project);
        // Items carry their text as title where habits and projects have a name, so the copied
        // name is replaced.
        QJsonObject item = row;
        item.remove("name");
        item.insert("title", QStringLiteral("i%1").arg(h.id));
        b.server.putRow("project_items", item);
    }
    // Another user's rows never show.
    b.server.putRow("habits", {{"id", uuid(99)}, {"user_id", uuid(98)}, {"name", "theirs"}});
    const auto out = run(load(b.supabase(), b.session));
    QVERIFY2(out.ok(), qPrintable(out.description()));
    QStringList got;
    for (const auto &h : out.value->habits)
        got.append(h.name);
    // -1 first; absent and 0 alike in the server's id order; archived and deleted rows gone.
    QCOMPARE(got, (QStringList{"h3", "h2", "h4", "h6"}));
    got.clear();
    for (const auto &p : out.value->projects)
        got.append(p.name);
    QCOMPARE(got, (QStringList{"h3", "h2", "h4", "h6"}));
    got.clear();
    for (const auto &i : out.value->items)
        got.append(i.title);
    // Row 1 stays and ties with rows 2 and 4 at order 0, so id order puts it right after i3. Only
    // the deleted row 5 is gone.
    QCOMPARE(got, (QStringList{"i3", "i1", "i2", "i4", "i6"})); // items keep archived rows
    QVERIFY(out.value->tasks.isEmpty());
    QVERIFY(out.value->habitValues.isEmpty());
}

void BackendDataTest::dayProfile_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("sleep");
    QTest::addColumn<QString>("wake");
    QTest::newRow("both") << QJsonValue(QJsonObject{{"sleepTime", "23:15"}, {"wakeTime", "07:00"}}) << "23:15" << "07:00";
    QTest::newRow("wake missing") << QJsonValue(QJsonObject{{"sleepTime", "23:15"}}) << "" << "";
    QTest::newRow("sleep a number") << QJsonValue(QJsonObject{{"sleepTime", 23}, {"wakeTime", "07:00"}}) << "" << "";
    QTest::newRow("not an object") << QJsonValue("23:15") << "" << "";
    // Undefined makes dayProfile() skip putRow(), so this case has no day_profile row at all.
    QTest::newRow("no row") << QJsonValue(QJsonValue::Undefined) << "" << "";
}

void BackendDataTest::dayProfile()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, sleep);
    QFETCH(QString, wake);
    Signed b;
    if (!value.isUndefined())
        b.server.putRow("user_settings", {{"id", "day_profile"}, {"user_id", b.user}, {"value", value}});
    // A second settings row with times of its own. Its x and y would show up in the result if
    // load() picked a row by anything but the id day_profile.
    b.server.putRow("user_settings", {{"id", "other"}, {"user_id", b.user}, {"value", QJsonObject{{"sleepTime", "x"}, {"wakeTime", "y"}}}});
    const auto out = run(load(b.supabase(), b.session));
    QVERIFY2(out.ok(), qPrintable(out.description()));
    QCOMPARE(out.value->sleep.value_or(QString()), sleep);
    QCOMPARE(out.value->wake.value_or(QString()), wake);
}

// Which failure is reported follows load()'s own order of requests, not the order in which the
// answers arrive. Otherwise the same outage could give a different message from one run to the
// next.
void BackendDataTest::loadFailsWithTheFirstFailureInOrder()
{
    Signed b;
    // Habits fail at once, the settings later: the settings' failure is the one reported.
    b.server.failNext(match("GET", "/rest/v1/habits"), 1, 500, R"({"message":"Habits are down"})");
    // The last argument delays this answer, so the habits have already failed when it comes.
    // load() must still wait for it, because the settings come before the habits in its order.
    b.server.failNext(match("GET", "/rest/v1/user_settings"), 1, 503, R"({"message":"Settings are down"})", 150);
    auto out = run(load(b.supabase(), b.session));
    QCOMPARE(out.description(), QStringLiteral("Settings are down"));

    // A page that does not decode (a habit without a name) fails the load too.
    b.server.putRow("habits", {{"id", uuid(1)}, {"user_id", b.user}});
    // Both failures were set for a single request, so this load gets real answers and gets as far
    // as decoding the habit.
    out = run(load(b.supabase(), b.session));
    QVERIFY(out.failure<DecodingError>());
}

// Holding both requests makes sure that the project items are really under way when the projects
// fail. Failing the projects straight away could leave nothing to cancel.
void BackendDataTest::loadCancelsTheOthers()
{
    Signed b;
    // Projects fail once both they and the project items have reached the server.
    const auto projects = match("GET", "/rest/v1/projects");
    b.server.holdNext(match("GET", "/rest/v1/project_items"));
    b.server.holdNext(projects);
    // Connected before load() runs, as the requests are made in there. The lambda refers to the
    // local b, but the connection ends when b.server is destroyed, so it can't fire afterwards.
    connect(&b.server, &StandIn::StandInServer::requestHeld, this, [&] {
        if (b.server.heldCount() == 2)
            b.server.failHeld(projects, 500, R"({"message":"Projects are down"})");
    });
    const auto out = run(load(b.supabase(), b.session));
    QCOMPARE(out.description(), QStringLiteral("Projects are down"));
    QVERIFY(out.failure<AccountError>());
    // The held request was given up by the client before the load returned.
    QTRY_COMPARE(b.server.abandonedCount(), 1);
    // The projects request was answered and the items request abandoned, so neither is held any
    // more.
    QCOMPARE(b.server.heldCount(), 0);
}

// Ids go out in groups of at most 100, which splits 250 of them into 100, 100 and 50.
void BackendDataTest::fetchInBatches()
{
    Signed b;
    QStringList ids;
    for (int i = 0; i < 250; ++i) {
        ids.append(uuid(i));
        b.server.putRow("tasks", {{"id", uuid(i)}, {"user_id", b.user}, {"title", "t"}});
    }
    SupabaseRemote remote = b.remote();
    auto out = run(remote.fetch("tasks", ids));
    // There are two layers here. The outer result says whether the call ran to its end without an
    // exception; the inner one, out.value, is the remote's own Result, where its failures are
    // found.
    QVERIFY(out.ok());
    VERIFY_OK(*out.value);
    QCOMPARE(out.value->value().size(), 250);
    const auto log = b.server.log();
    QCOMPARE(log.size(), 3);
    QList<int> sizes;
    for (const auto &r : log) {
        QCOMPARE(names({r}), QStringList{"select,id"});
        // Counts the ids in a filter as commas plus one, which works because these ids contain no
        // commas themselves.
        sizes.append(int(r.queryValue("id")->count(u',')) + 1);
    }
    QCOMPARE(sizes, (QList<int>{100, 100, 50}));
    // The token is asked for again with each batch, not once for the whole fetch, so a long fetch
    // can pick up a renewed one.
    QCOMPARE(b.tokensAsked, 3);

    b.server.clearLog();
    // With no ids there is nothing to ask, so the answer is an empty list and no request is made.
    out = run(remote.fetch("tasks", {}));
    QVERIFY(out.value->ok());
    QVERIFY(out.value->value().isEmpty());
    QVERIFY(b.server.log().isEmpty());
}

// Checks the quoting twice: as text from idFilter(), and by sending the ids to the server and
// getting exactly those rows back.
void BackendDataTest::idsAreQuotedInTheFilter()
{
    Signed b;
    // A comma or bracket would end a value in the filter list, while a quote or backslash would
    // break the quoting. The space and plus check the encoding of the URL, where a bare plus can
    // be read as a space.
    const QStringList ids{"plain", "a,b", "c\"d", "e)f(", "g\\h", "x y+z"};
    for (const QString &id : ids)
        b.server.putRow("tasks", {{"id", id}, {"user_id", b.user}, {"title", id}});
    QCOMPARE(SupabaseRemote::idFilter({"plain"}), QStringLiteral("in.(\"plain\")"));
    // Inside the quotes, a quote and a backslash each get a backslash in front, so c"d is sent as
    // "c\"d". The comma needs nothing more than the quotes.
    QCOMPARE(SupabaseRemote::idFilter({"a,b", "c\"d", "g\\h"}), QStringLiteral(R"(in.("a,b","c\"d","g\\h"))"));
    SupabaseRemote remote = b.remote();
    const auto out = run(remote.fetch("tasks", ids));
    VERIFY_OK(*out.value);
    QStringList got;
    for (const auto &row : out.value->value())
        got.append(row.id);
    // The order in which fetch() returns rows isn't under test, so both lists are sorted before
    // they are compared.
    got.sort();
    QStringList expected = ids;
    expected.sort();
    QCOMPARE(got, expected);
}

void BackendDataTest::allPages()
{
    Signed b;
    for (int i = 0; i < 1000; ++i)
        b.server.putRow("habit_logs", {{"id", uuid(i)}, {"user_id", b.user}, {"value", i}});
    // Belongs to another user. If it were visible, the second page would bring one more row and
    // the total would be 1001.
    b.server.putRow("habit_logs", {{"id", uuid(5000)}, {"user_id", uuid(1)}, {"value", 1}});
    SupabaseRemote remote = b.remote();
    const auto out = run(remote.all("habit_logs"));
    VERIFY_OK(*out.value);
    QCOMPARE(out.value->value().size(), 1000);
    QCOMPARE(column(b.server.log(), "offset"), (QStringList{"0", "1000"}));
    // Unlike load(), the sync pull has no deleted_at filter, so deleted rows come along too and a
    // device can learn of deletions.
    QCOMPARE(names(b.server.log()).first(), QStringLiteral("select,order,limit,offset"));
    QCOMPARE(b.tokensAsked, 2);
}

void BackendDataTest::aRefusedTokenIsRenewedAndSentAgain()
{
    Signed b;
    b.server.putRow("tasks", {{"id", uuid(1)}, {"user_id", b.user}, {"title", "t"}});
    const QString stale = b.server.accessToken(b.user, -10); // refused by the server: expired there
    QStringList renewedFrom;
    bool refuse = false;
    // The first callback keeps giving the stale token, so each call of all() starts with a
    // refusal. The second one is handed the refused token and returns a new one, or fails while
    // refuse is set.
    SupabaseRemote remote(b.supabase(), [stale] { return giveToken(stale); }, [&](QString refused) {
        renewedFrom.append(refused);
        return refuse ? refuseToken() : giveToken(b.session.accessToken);
    });
    auto out = run(remote.all("tasks"));
    VERIFY_OK(*out.value);
    QCOMPARE(out.value->value().size(), 1);
    QCOMPARE(renewedFrom, QStringList{stale});
    const auto log = b.server.log();
    // The refused request and its repeat with the renewed token. The single row makes a short
    // page, so no further page is asked for.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.last().header("authorization"), "Bearer " + b.session.accessToken.toUtf8());

    // The renewal's failure is the request's.
    refuse = true;
    out = run(remote.all("tasks"));
    QCOMPARE(out.value->error().text, QStringLiteral("You're signed out."));
    // A renewal that hands out tokens the server refuses as well is asked twice, no more.
    refuse = false;
    renewedFrom.clear();
    // The renewal reads the session when it is called, so from here on it hands out the stale
    // token again. Without the limit on renewals this would go round forever.
    b.session.accessToken = stale;
    out = run(remote.all("tasks"));
    QVERIFY(!out.value->ok());
    QCOMPARE(renewedFrom.size(), 2);
}

// Two separate stops are tried. Rows that repeat end the paging at the second page; rows that are
// always new end it after 1000 pages.
void BackendDataTest::pagingStopsAServerThatWillNot_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("newRows");
    QTest::addColumn<int>("requests");
    QTest::newRow("sync pull, the same rows again") << "tasks" << false << 2;
    QTest::newRow("sync pull, new rows without end") << "tasks" << true << 1000;
    QTest::newRow("load, the same rows again") << "habits" << false << 2;
    QTest::newRow("load, new rows without end") << "habits" << true << 1000;
}

void BackendDataTest::pagingStopsAServerThatWillNot()
{
    QFETCH(QString, table);
    QFETCH(bool, newRows);
    QFETCH(int, requests);
    Signed b;
    b.server.ignorePaging(table, b.user, newRows);
    QString failure;
    // Tasks go through the remote and habits through load(). The first reports its failure inside
    // its Result, the second as an AccountError that run() catches.
    if (table == QLatin1String("tasks")) {
        SupabaseRemote remote = b.remote();
        const auto out = run(remote.all(table));
        QVERIFY(out.ok() && !out.value->ok());
        failure = out.value->error().text;
    } else {
        const auto out = run(load(b.supabase(), b.session));
        QVERIFY(!out.ok());
        QVERIFY(out.failure<AccountError>());
        failure = out.description();
    }
    QCOMPARE(failure, tooManyRows);
    const auto pages = b.server.log(match("GET", QStringLiteral("/rest/v1/") + table));
    QCOMPARE(pages.size(), requests);
    // Offsets keep rising by 1000 even though the server ignores them: 1000 for the second
    // request, 999000 for the thousandth.
    QCOMPARE(pages.last().queryValue(QStringLiteral("offset")), std::optional(QString::number((requests - 1) * 1000)));
}

void BackendDataTest::insertSendsColumnsOnly()
{
    Signed b;
    Sync::RemoteRow row = b.task(uuid(1), "Write");
    // None of these may upset the insert: bogus is no column and is dropped, the null deleted_at
    // is still sent, the id in the data must not replace the row's own, and version 4 is not sent.
    row.data.insert("bogus", Sync::Value(1));
    row.data.insert("deleted_at", Sync::Value());
    row.data.insert("id", Sync::Value("spoofed"));
    row.rowVersion = 4;
    SupabaseRemote remote = b.remote();
    const auto out = run(remote.insert("tasks", row));
    VERIFY_OK(*out.value);
    const auto stored = out.value->value();
    QVERIFY(stored);
    // The version comes from the server's answer, where a new row starts at 1, and not from the 4
    // set above.
    QCOMPARE(stored->rowVersion, 1);
    QCOMPARE(stored->id, uuid(1));
    QCOMPARE(stored->data.value("title"), Sync::Value("Write"));
    QVERIFY(!stored->data.contains("created_at")); // a server column outside the table's own
    QCOMPARE(stored->clocks, row.clocks);

    const auto sent = b.server.log().first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.query, (QList<std::pair<QString, QString>>{{"select", "*"}}));
    // Asks the server to answer with the stored row, from which insert() builds the row it
    // returns.
    QCOMPARE(sent.header("prefer"), QByteArray("return=representation"));
    QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
    // QJsonObject::keys() is sorted, so the order in this list says nothing about the order in
    // which the fields were sent.
    QCOMPARE(sent.json().keys(), (QStringList{"deleted_at", "field_clocks", "id", "title", "user_id"}));
    QCOMPARE(sent.json().value("id").toString(), uuid(1));
}

// An insert has three outcomes: the stored row, a success without a row when the id exists
// already, and a failure. The engine needs the second to be no error, since a repeated insert can
// meet its own earlier row.
void BackendDataTest::insertOfAnExistingRowIsAbsent()
{
    Signed b;
    SupabaseRemote remote = b.remote();
    QVERIFY(run(remote.insert("tasks", b.task(uuid(1), "A"))).value->value());
    const auto again = run(remote.insert("tasks", b.task(uuid(1), "B")));
    VERIFY_OK(*again.value);
    QVERIFY(!again.value->value());
    // Refused for another reason (in another user's name): a failure, not absent.
    Sync::RemoteRow theirs = b.task(uuid(2), "C");
    theirs.userId = uuid(77);
    const auto refused = run(remote.insert("tasks", theirs));
    QVERIFY(!refused.value->ok());
    QCOMPARE(refused.value->error().text, QStringLiteral("new row violates row-level security policy for table \"tasks\""));
}

void BackendDataTest::updateIsConditional()
{
    Signed b;
    b.server.putRow("tasks", {{"id", uuid(1)}, {"user_id", b.user}, {"title", "A"}, {"row_version", 3}});
    SupabaseRemote remote = b.remote();
    Sync::RemoteRow row = b.task(uuid(1), "B");
    row.rowVersion = 99; // the expected version is what counts
    // The expected version goes into the filter as row_version=eq.3. The stored row has version 3,
    // so it matches, and the server moves it on to 4.
    auto out = run(remote.update("tasks", row, 3));
    VERIFY_OK(*out.value);
    QVERIFY(out.value->value());
    QCOMPARE(out.value->value()->rowVersion, 4);
    const auto sent = b.server.log().first();
    QCOMPARE(sent.method, QByteArray("PATCH"));
    QCOMPARE(sent.query, (QList<std::pair<QString, QString>>{
                             {"id", "eq." + uuid(1)}, {"user_id", "eq." + b.user}, {"row_version", "eq.3"}, {"select", "*"}}));
    // Only the fields and their clocks are in the body. The id and user are there to find the row,
    // and the version is left to the server.
    QCOMPARE(sent.json().keys(), (QStringList{"field_clocks", "title"}));

    // The row is at version 4 now, so a filter on 3 matches nothing. That is a success without a
    // row, which tells the caller to fetch and merge, and the stored title stays B.
    out = run(remote.update("tasks", b.task(uuid(1), "C"), 3)); // stale now
    QVERIFY(out.value->ok());
    QVERIFY(!out.value->value());
    QCOMPARE(b.server.row("tasks", uuid(1))->value("title").toString(), QStringLiteral("B"));
}

// Each reply replaces the body of a real answer. For the replies that must fail, the version and
// clock count are not looked at, because replyRows() returns after comparing the failure.
void BackendDataTest::replyRows_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<qint64>("version");
    QTest::addColumn<int>("clocks");
    const QByteArray clocks = R"("field_clocks":{"title":{"c":"0000000000001-0000-mac_a","p":1}})";
    QTest::newRow("version 7.0") << QByteArray(R"([{"id":"r","user_id":"u","row_version":7.0,"title":"x",)" + clocks + "}]") << "" << qint64(7) << 1;
    // A fraction is cut off, not rounded: 7.9 gives 7.
    QTest::newRow("version 7.9") << QByteArray(R"([{"id":"r","user_id":"u","row_version":7.9}])") << "" << qint64(7) << 0;
    // Null clocks mean that there are none, whereas a value of the wrong type, such as the 5
    // further down, fails the whole reply.
    QTest::newRow("clocks null") << QByteArray(R"([{"id":"r","user_id":"u","row_version":2,"field_clocks":null}])") << "" << qint64(2) << 0;
    QTest::newRow("version as text") << QByteArray(R"([{"id":"r","user_id":"u","row_version":"7"}])")
                                     << "The server sent a row the app can't read." << qint64(0) << 0;
    // Far outside the range of qint64. Converting such a double is undefined in C++, so it has to
    // be turned down before the conversion.
    QTest::newRow("version too large") << QByteArray(R"([{"id":"r","user_id":"u","row_version":1e300}])")
                                       << "The server sent a row the app can't read." << qint64(0) << 0;
    QTest::newRow("no id") << QByteArray(R"([{"user_id":"u","row_version":1}])")
                           << "The server sent a row the app can't read." << qint64(0) << 0;
    QTest::newRow("bad clocks") << QByteArray(R"([{"id":"r","user_id":"u","row_version":1,"field_clocks":5}])")
                                << "The server sent field clocks the app can't read." << qint64(0) << 0;
    QTest::newRow("not an array") << QByteArray(R"({"id":"r"})") << "The server's answer could not be read." << qint64(0) << 0;
    QTest::newRow("array of texts") << QByteArray(R"(["r"])") << "The server's answer could not be read." << qint64(0) << 0;
}

void BackendDataTest::replyRows()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, failure);
    QFETCH(qint64, version);
    QFETCH(int, clocks);
    Signed b;
    // Only the next request is rewritten. That is enough, since each readable reply holds a single
    // row and a short page ends the paging.
    b.server.rewriteNext(match("GET", "/rest/v1/tasks"), 1, [reply](QByteArray) { return reply; });
    SupabaseRemote remote = b.remote();
    const auto out = run(remote.all("tasks"));
    if (!failure.isEmpty()) {
        QVERIFY(!out.value->ok());
        QCOMPARE(out.value->error().text, failure);
        return;
    }
    VERIFY_OK(*out.value);
    QCOMPARE(out.value->value().first().rowVersion, version);
    QCOMPARE(out.value->value().first().clocks.size(), clocks);
}

// The table is checked before the token, and the token is obtained before anything is sent. The
// log at the end must therefore be empty for the whole test.
void BackendDataTest::refusedBeforeSending()
{
    Signed b;
    SupabaseRemote remote = b.remote();
    // Habits and projects are read by load() but are not among the tables the remote syncs.
    auto out = run(remote.all("habits"));
    QCOMPARE(out.value->error().text, QStringLiteral("habits is not synced."));
    auto inserted = run(remote.insert("projects", b.task(uuid(1), "x")));
    QCOMPARE(inserted.value->error().text, QStringLiteral("projects is not synced."));
    QCOMPARE(b.tokensAsked, 0);

    SupabaseRemote signedOut(b.supabase(), [] { return refuseToken(); });
    // refuseToken() throws, yet the remote turns that into a failed Result, so a caller doesn't
    // have to catch it.
    out = run(signedOut.fetch("tasks", {"a"}));
    QCOMPARE(out.value->error().text, QStringLiteral("You're signed out."));
    QVERIFY(b.server.log().isEmpty());
}

// Runs the tests under a QCoreApplication, which provides the event loop without needing a
// display.
QTEST_GUILESS_MAIN(BackendDataTest)
#include "tst_backend_data.moc"
