// The stand-in server's own rules, where the backend tests rely on them without showing them.
#include "backend/StandInServer.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

using StandIn::StandInServer;

namespace {

// What came back for one request. `status` is 0 when no HTTP answer arrived. rows() is empty for a
// body that is not a JSON array, such as an error object, and code() is empty for one that is not
// an object.
struct Answer {
    int status = 0;
    QByteArray body;
    QJsonArray rows() const { return QJsonDocument::fromJson(body).array(); }
    QString code() const { return QJsonDocument::fromJson(body).object().value(QStringLiteral("code")).toString(); }
};

// A plain request, without the account package, so that the server is tested on its own.
Answer call(QNetworkAccessManager &http, const StandInServer &server, const QByteArray &method, const QString &path,
            const QString &query, const QByteArray &token = {}, const QByteArray &body = {})
{
    QUrl url = server.url();
    url.setPath(path);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("apikey", server.apiKey().toUtf8());
    // An empty token sends no Authorization header at all, only the API key.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    // The Prefer header asks for the written rows in the reply. Without it the tests could not
    // read row_version from the answer to a write.
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Prefer", "return=representation");
    }
    // Takes the method as bytes, so GET, POST and PATCH go through the same call.
    QNetworkReply *reply = http.sendCustomRequest(request, method, body);
    // The server lives in this thread too. The nested loop lets it answer while the test waits; a
    // wait that blocked the thread would stop both sides.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The body is read before the reply is handed over for deletion.
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

} // namespace

class StandInTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function. The new server starts with empty tables, so "t1" from one
    // test cannot collide with rows of another.
    void init()
    {
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start());
        ann = server->addUser(QStringLiteral("ann@example.com"));
        bo = server->addUser(QStringLiteral("bo@example.com"));
        annToken = server->accessToken(ann).toUtf8();
    }

    void keyAndTokenAreChecked()
    {
        QUrl url = server->url();
        url.setPath(QStringLiteral("/rest/v1/tasks"));
        // Sent without call(), which would add the API key.
        QNetworkReply *reply = http.get(QNetworkRequest(url));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        delete reply;
        // A lifetime of -10 makes a token that expired ten seconds ago.
        QCOMPARE(call(http, *server, "GET", "/rest/v1/tasks", "select=*", server->accessToken(ann, -10).toUtf8()).status, 401);
        QByteArray forged = annToken;
        // Alters the signature at the end of the token. The last base64url character can hold bits
        // that decoding drops, so the one before it is changed. The choice between A and B
        // guarantees a different character.
        forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
        QCOMPARE(call(http, *server, "GET", "/rest/v1/tasks", "select=*", forged).status, 401);
    }

    // The steps build on each other: t1 is inserted at version 1, raised to 2 by the first update,
    // and left there by the refused ones.
    void rowLevelSecurityAndWrites()
    {
        const QByteArray row = QJsonDocument(QJsonObject{{"id", "t1"}, {"user_id", ann}, {"title", "A"}}).toJson();
        Answer a = call(http, *server, "POST", "/rest/v1/tasks", "select=*", annToken, row);
        QCOMPARE(a.status, 201);
        QCOMPARE(a.rows().first().toObject().value("row_version").toInt(), 1);
        // 23505 is PostgreSQL's code for a unique violation, here because t1 already exists.
        QCOMPARE(call(http, *server, "POST", "/rest/v1/tasks", "select=*", annToken, row).code(), QStringLiteral("23505"));
        // Another user's rows are invisible, and nobody inserts in another's name.
        const QByteArray boToken = server->accessToken(bo).toUtf8();
        QCOMPARE(call(http, *server, "GET", "/rest/v1/tasks", "select=*", boToken).rows().size(), 0);
        // The row still names ann as owner. Its id becomes t2, so the refusal comes from the owner
        // (42501, insufficient privilege) and not from a duplicate key.
        QCOMPARE(call(http, *server, "POST", "/rest/v1/tasks", "select=*", boToken, QByteArray(row).replace("t1", "t2")).code(),
                 QStringLiteral("42501"));
        // A conditional update matches only the expected version, and bumps it.
        const QString filter = QStringLiteral("id=eq.t1&user_id=eq.%1&row_version=eq.%2&select=*");
        a = call(http, *server, "PATCH", "/rest/v1/tasks", filter.arg(ann).arg(1), annToken, R"({"title":"B"})");
        QCOMPARE(a.rows().first().toObject().value("row_version").toInt(), 2);
        // The same filter again, but the row is now at version 2. Nothing matches, and the answer
        // is a 200 with an empty list, not an error.
        a = call(http, *server, "PATCH", "/rest/v1/tasks", filter.arg(ann).arg(1), annToken, R"({"title":"C"})");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.rows().size(), 0);
        QCOMPARE(server->row("tasks", "t1")->value("title").toString(), QStringLiteral("B"));
        // Uses the current version 2, so the unknown column is the only thing wrong with the
        // request.
        QCOMPARE(call(http, *server, "PATCH", "/rest/v1/tasks", filter.arg(ann).arg(2), annToken, R"({"nope":1})").code(),
                 QStringLiteral("PGRST204"));
    }

    void quotedListsAndPaging()
    {
        // The ids hold the characters that matter in a quoted list: a comma, a quote and a
        // backslash, plus a plain one.
        for (const QString &id : {QStringLiteral("a,b"), QStringLiteral("c\"d"), QStringLiteral("e\\f"), QStringLiteral("g")})
            server->putRow("tasks", {{"id", id}, {"user_id", ann}});
        QUrlQuery q;
        // Inside the quotes a comma is plain text and a backslash escapes the next character, so
        // the list names a,b and c"d and e\f. Three of the four rows match; g is not asked for.
        q.addQueryItem("id", QString::fromLatin1(QUrl::toPercentEncoding(R"(in.("a,b","c\"d","e\\f"))")));
        Answer a = call(http, *server, "GET", "/rest/v1/tasks", "select=*&" + q.toString(QUrl::FullyEncoded), annToken);
        QCOMPARE(a.rows().size(), 3);
        // A list without its closing bracket is refused, not read as a filter that matches
        // nothing.
        QCOMPARE(call(http, *server, "GET", "/rest/v1/tasks", "id=in.(a,b", annToken).status, 400);
        // In id order the rows are a,b then c"d then e\f then g. Skipping one and taking two
        // leaves c"d and e\f.
        a = call(http, *server, "GET", "/rest/v1/tasks", "select=*&order=id&limit=2&offset=1", annToken);
        QCOMPARE(a.rows().size(), 2);
        QCOMPARE(a.rows().at(0).toObject().value("id").toString(), QStringLiteral("c\"d"));
    }

private:
    QNetworkAccessManager http;
    std::unique_ptr<StandInServer> server;
    QString ann, bo;
    QByteArray annToken;
};

// Runs on a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(StandInTest)
#include "tst_standin.moc"
