// The backend client: addresses, the error split of send, the session and its token, the sign-in
// calls as the server sees them, and reading email links.
#include "BackendFixture.h"

#include "account/Session.h"
#include "account/Supabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

using namespace Account;
using namespace BackendTest;
using StandIn::match;

// QFETCH carries column values through QVariant, so the optional needs a meta-type before it can
// be a data column. The macro specialises a Qt template in the global namespace, which is why it
// stands outside the anonymous namespace and ahead of its first use.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Wraps a payload as the middle of three dot-separated pieces, with a fixed first and last piece.
// The payload goes in exactly as given, so the caller decides its alphabet and padding, and "!!!!"
// can be passed to get a piece that doesn't decode.
QString tokenWithPayload(const QByteArray &payloadBase64)
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(payloadBase64) + QStringLiteral(".c2ln");
}

// Encodes the way tokens do: "-" and "_" in place of "+" and "/", and no "=" at the end. A reader
// has to work out the missing padding from the length.
QByteArray b64url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The plain authenticated read that the transport and error tests share. It has no co_await of its
// own and just hands on the task from send. Only the address is set on the request, and the
// scripted replies match "GET" on /rest/v1/habits, so they depend on GET being the default method.
QCoro::Task<QByteArray> getHabits(Supabase server)
{
    Request request;
    request.url = server.address(QStringLiteral("rest/v1/habits"), {{QStringLiteral("select"), QStringLiteral("*")}});
    return server.send(std::move(request));
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data isn't a test itself: it fills the table of rows for the slot of
// the same name, which then runs once per row. The class has no fields, so a test that needs a
// server makes its own Backend and no state passes from one test to the next.
class BackendClientTest : public QObject {
    Q_OBJECT

private slots:
    void addressJoinsPathAndEncodesQuery_data();
    void addressJoinsPathAndEncodesQuery();
    void acceptableServers_data();
    void acceptableServers();
    void unsafeServerIsRefusedBeforeSending();

    void errorReplies_data();
    void errorReplies();
    void successWithEmptyBody();
    void transportFailuresStayDistinct();
    void redirectToAnotherOriginIsNotFollowed();
    void repliesWithoutBoundsAreCut_data();
    void repliesWithoutBoundsAreCut();

    void userIdFromToken_data();
    void userIdFromToken();
    void sessionJson();

    void pkceVerifierAndChallenge();
    void googleAddress();
    void signInCallsAsTheServerSeesThem_data();
    void signInCallsAsTheServerSeesThem();
    void emailLinkAndCodeFlows();
    void passwordRefreshAndSetPassword();
    void tokenReplyShapes();
    void notInvited_data();
    void notInvited();

    void readLink_data();
    void readLink();
    void readLinkOfALocalServer_data();
    void readLinkOfALocalServer();
    void openLinkAgainstTheServer();
    void openLinkReadsRedirects_data();
    void openLinkReadsRedirects();
};

void BackendClientTest::addressJoinsPathAndEncodesQuery_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no slash") << "https://p.example.co" << "https://p.example.co/rest/v1/tasks?id=in.(%22a%2Cb%22)&q=x%2By%20z";
    QTest::newRow("trailing slash") << "https://p.example.co/" << "https://p.example.co/rest/v1/tasks?id=in.(%22a%2Cb%22)&q=x%2By%20z";
    QTest::newRow("base path") << "https://p.example.co/base/" << "https://p.example.co/base/rest/v1/tasks?id=in.(%22a%2Cb%22)&q=x%2By%20z";
}

void BackendClientTest::addressJoinsPathAndEncodesQuery()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    // The network manager can be null here because building an address sends nothing.
    const Supabase server(QUrl(base), QStringLiteral("k"), nullptr);
    const QUrl url = server.address(QStringLiteral("rest/v1/tasks"),
                                    {{QStringLiteral("id"), QStringLiteral("in.(\"a,b\")")},
                                     {QStringLiteral("q"), QStringLiteral("x+y z")}});
    // Parentheses are sent as written or encoded alike; what matters is the decoded value.
    QString encoded = QString::fromLatin1(url.toEncoded());
    // Both spellings of the parentheses are brought to the plain one before the comparison, so the
    // expected strings in the table need only that form.
    encoded.replace(QStringLiteral("%28"), QStringLiteral("(")).replace(QStringLiteral("%29"), QStringLiteral(")"));
    QCOMPARE(encoded, expected);
}

void BackendClientTest::acceptableServers_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("https") << "https://p.example.co" << true;
    QTest::newRow("http elsewhere") << "http://p.example.co" << false;
    QTest::newRow("http loopback") << "http://127.0.0.1:5000" << true;
    QTest::newRow("http localhost") << "http://localhost:5000" << true;
    QTest::newRow("http ipv6 loopback") << "http://[::1]:5000" << true;
    QTest::newRow("http private address") << "http://192.168.1.2" << false;
    QTest::newRow("other scheme") << "ftp://p.example.co" << false;
    QTest::newRow("no host") << "https:///path" << false;
}

void BackendClientTest::acceptableServers()
{
    QFETCH(QString, url);
    QFETCH(bool, acceptable);
    QCOMPARE(Supabase::isAcceptableServer(QUrl(url)), acceptable);
}

// The refusal is an AccountError with a sentence about the address, whereas a connection that was
// tried and failed is a TransportError. Receiving the former shows that the address check decided
// the outcome. The password given to signIn must not turn up in the message.
void BackendClientTest::unsafeServerIsRefusedBeforeSending()
{
    QNetworkAccessManager http;
    const Supabase server(QUrl(QStringLiteral("http://p.example.co")), QStringLiteral("k"), &http);
    const auto out = run(server.signIn(QStringLiteral("a@b.c"), QStringLiteral("secret-pw")));
    const auto error = out.failure<AccountError>();
    QVERIFY(error);
    QCOMPARE(error->message(), QStringLiteral("The server address must start with https://."));
    QVERIFY(!error->message().contains(QStringLiteral("secret-pw")));
}

// The message is taken from the first of error_description, msg and message that is present, and
// the code only from a string. So {"code":400,...} yields no code, while "23505" is kept. When no
// usable text is found, the sentence is built from the HTTP status, as in "The server answered
// with error 502."
void BackendClientTest::errorReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<std::optional<QString>>("code");
    const std::optional<QString> none;
    QTest::newRow("auth msg, numeric code") << 400 << QByteArray(R"({"code":400,"msg":"Invalid login credentials"})")
                                            << "Invalid login credentials" << none;
    QTest::newRow("rest message and code") << 409 << QByteArray(R"({"code":"23505","message":"duplicate key"})")
                                           << "duplicate key" << std::optional<QString>(QStringLiteral("23505"));
    // All three keys are present, and error_description wins over msg and message.
    QTest::newRow("error_description first") << 400
        << QByteArray(R"({"error_description":"Link expired","msg":"m","message":"x"})") << "Link expired" << none;
    // The keys are written in the opposite order to show that precedence, not position in the
    // body, decides between them.
    QTest::newRow("msg before message") << 422 << QByteArray(R"({"message":"x","msg":"Use a longer password"})")
                                        << "Use a longer password" << none;
    // Being present is what counts, not having a usable value: the null error_description ends the
    // search, so "m" is not used and the status sentence takes its place.
    QTest::newRow("null error_description hides msg") << 400 << QByteArray(R"({"error_description":null,"msg":"m"})")
                                                      << "The server answered with error 400." << none;
    // Message and code are judged separately. The number 5 is no message, so the sentence falls
    // back to the status, but the string code "P0001" is still reported.
    QTest::newRow("number message") << 500 << QByteArray(R"({"message":5,"code":"P0001"})")
                                    << "The server answered with error 500." << std::optional<QString>(QStringLiteral("P0001"));
    QTest::newRow("html 502") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                              << "The server answered with error 502." << none;
    // Only a JSON object is searched for a message. The text inside an array is ignored, even
    // though its element has the right shape.
    QTest::newRow("array body") << 404 << QByteArray(R"([{"message":"x"}])") << "The server answered with error 404." << none;
    QTest::newRow("empty body") << 503 << QByteArray() << "The server answered with error 503." << none;
}

// Scripts one failing reply with the row's status and body, and reads the error back through a
// real request. The message and errorDescription() must agree, since callers may show either one.
// The code is compared as an optional, so a missing code differs from an empty one.
void BackendClientTest::errorReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(std::optional<QString>, code);
    Backend backend;
    backend.server.failNext(match("GET", "/rest/v1/habits"), 1, status, body);
    const auto out = run(getHabits(backend.supabase()));
    const auto error = out.failure<AccountError>();
    QVERIFY2(error, qPrintable(out.description()));
    QCOMPARE(error->message(), message);
    QCOMPARE(error->errorDescription(), message);
    QCOMPARE(error->code, code);
}

void BackendClientTest::successWithEmptyBody()
{
    Backend backend;
    const auto out = run(backend.supabase().requestAccess(QStringLiteral("a@b.c"), QStringLiteral("A"), QString()));
    QVERIFY2(out.ok(), qPrintable(out.description()));
    // Every request carries the key; a bare 2xx with no body is success.
    QCOMPARE(backend.server.log().size(), 1);
    QCOMPARE(backend.server.log().first().header("apikey"), backend.server.apiKey().toUtf8());
}

void BackendClientTest::transportFailuresStayDistinct()
{
    Backend backend;
    // A closed port: nothing answers.
    QTcpServer probe;
    // Port 0 lets the system choose a free port, which is then closed again so that connecting to
    // it is refused. The number has to be read before close(), because a server that isn't
    // listening reports port 0.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    // Starts from the working client and changes only the address, so the dead port is the one
    // difference. The new address must stay on loopback: plain http to another host would be
    // refused as an AccountError before a connection was tried.
    Supabase nowhere = backend.supabase();
    nowhere.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    auto out = run(getHabits(nowhere));
    auto transport = out.failure<TransportError>();
    QVERIFY2(transport, qPrintable(out.description()));
    QCOMPARE(transport->kind, TransportError::Kind::Unreachable);
    // The two error types must not overlap, since callers tell "the server said no" from "the
    // server wasn't reached" by type.
    QVERIFY(!out.failure<AccountError>());

    // The server closes the connection without answering (every retry too).
    backend.server.closeNext(match("GET", "/rest/v1/habits"), -1);
    out = run(getHabits(backend.supabase()));
    transport = out.failure<TransportError>();
    QVERIFY2(transport, qPrintable(out.description()));
    // Qt's own error text can name the address requested. The description is a sentence for
    // people, so the address must be kept out of it.
    QVERIFY(!transport->description().contains(QStringLiteral("127.0.0.1")));

    // A 200 whose body is cut off by a closed connection is a transport failure, not an answer.
    backend.server.clearKnobs();
    // The header promises 500 bytes, but only the 7 of [{"id": arrive before the connection
    // closes. Had the client looked at the status alone, it would have returned those 7 bytes as a
    // success. The knobs were cleared first because the closing rule above was set with -1 and
    // doesn't run out after one request.
    backend.server.serveRawNext(match("GET", "/rest/v1/habits"), -1,
                                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n[{\"id\":");
    out = run(getHabits(backend.supabase()));
    QVERIFY2(out.failure<TransportError>(), qPrintable(out.description()));
}

void BackendClientTest::redirectToAnotherOriginIsNotFollowed()
{
    Backend backend;
    StandIn::StandInServer other;
    QVERIFY(other.start());
    const QByteArray location = other.url().toEncoded() + "/rest/v1/habits?select=*";
    // The 307 is written out as raw bytes, and Content-Length: 0 lets the reply end at once.
    // Without it the client would wait for a body and the test would measure something else.
    backend.server.serveRawNext(match("GET", "/rest/v1/habits"), 1,
                                "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + location
                                    + "\r\nContent-Length: 0\r\n\r\n");
    const auto out = run(getHabits(backend.supabase()));
    QVERIFY(!out.ok());
    QVERIFY(other.log().isEmpty()); // neither the key nor anything else went there
}

// Four ways of never finishing, tried on two paths: /rest/v1/habits goes through send, and
// /auth/v1/verify through open, so both are held to the same limits. The kind travels as an int,
// which QCOMPARE can print when a row fails.
void BackendClientTest::repliesWithoutBoundsAreCut_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("kind");
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A chunk starts with its size in hex, so "10000" must match the 0x10000 (65,536) spaces that
    // follow. If one is changed without the other, the reply is malformed and the row fails for
    // another reason.
    const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
    // 1,073,741,824 bytes is 256 times the 4 MiB cap set in the test. Here the size is known from
    // the header, while a chunked reply announces none and can only be caught by counting what
    // arrives.
    const QByteArray gigabyte = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1073741824\r\n\r\n";
    const QByteArray small = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n";
    const int tooLarge = int(TransportError::Kind::TooLarge);
    const int timedOut = int(TransportError::Kind::TimedOut);
    for (const char *path : {"/rest/v1/habits", "/auth/v1/verify"}) {
        QTest::addRow("%s: a chunked body without end", path) << path << chunked << chunk << 0 << tooLarge;
        QTest::addRow("%s: a declared gigabyte", path) << path << gigabyte << QByteArray(0x10000, ' ') << 0 << tooLarge;
        // At one byte every 100 ms, the 100 bytes promised would take about 10 seconds, against a
        // deadline of 1.5. A timer that restarted whenever data came in would never fire, because
        // the gaps are far shorter than the deadline.
        QTest::addRow("%s: a byte at a time, for ever", path) << path << small << QByteArray(" ") << 100 << timedOut;
        // Neither a header nor a body is sent, so the deadline must also cover the wait for the
        // first byte.
        QTest::addRow("%s: no answer at all", path) << path << QByteArray() << QByteArray() << 100 << timedOut;
    }
}

// Whatever the server does, a request ends: a body past the size cap, or a request past its
// deadline (which a trickle of bytes does not restart), fails it with its own sentence.
void BackendClientTest::repliesWithoutBoundsAreCut()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    QFETCH(int, intervalMs);
    QFETCH(int, kind);
    Backend backend;
    Supabase s = backend.supabase();
    // 4 MiB is 64 pieces of 64 KiB, small enough to pass quickly and large enough that the cap is
    // reached over many reads.
    s.largestReply = 4 * 1024 * 1024;
    // A row of the cap gets a deadline it cannot meet first, however slowly a loaded machine
    // moves the 4 MiB; a row of the deadline a short one.
    s.deadlineMs = kind == int(TransportError::Kind::TooLarge) ? 60'000 : 1500;
    backend.server.streamNext(match("GET", path), 1, head, piece, intervalMs);
    // send and open produce outcomes of different types. Both branches fill this one, the second
    // by copying only the error, so that the checks below serve both paths.
    Outcome<QByteArray> out;
    if (path.startsWith(QLatin1String("/rest/"))) {
        out = run(getHabits(s));
    } else {
        QUrl link = backend.server.url();
        link.setPath(path);
        link.setQuery(QStringLiteral("token=t&type=magiclink"));
        const auto opened = run(s.open(link));
        out.error = opened.error;
    }
    const auto transport = out.failure<TransportError>();
    QVERIFY2(transport, qPrintable(out.description()));
    QCOMPARE(int(transport->kind), kind);
    QCOMPARE(transport->description(), kind == int(TransportError::Kind::TooLarge)
                                           ? QStringLiteral("The server's answer is too large.")
                                           : QStringLiteral("The server did not answer in time."));
    // Reporting the error isn't enough: a client that kept reading would hold the connection open
    // for as long as the server streams. The check is repeated for a while because the server
    // learns of the hang-up through the event loop, some time after the client's task has ended.
    QTRY_COMPARE(backend.server.streamsOpen(), 0); // the client hung up
}

// A token gives an id only if it has exactly three non-empty pieces, the middle one decodes to a
// JSON object, and "sub" in it is a string. Where one of these fails, the result is an empty
// optional and not an error.
void BackendClientTest::userIdFromToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<std::optional<QString>>("userId");
    const auto some = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
    const std::optional<QString> none;
    // {"sub":"u1"} is 12 bytes (no padding needed); {"sub":"u12"} 13 (two "="), {"sub":"u123"} 14 (one "=").
    QTest::newRow("no padding needed") << tokenWithPayload(b64url(R"({"sub":"u1"})")) << some("u1");
    QTest::newRow("two pad characters") << tokenWithPayload(b64url(R"({"sub":"u12"})")) << some("u12");
    QTest::newRow("one pad character") << tokenWithPayload(b64url(R"({"sub":"u123"})")) << some("u123");
    // The byte of "~" ends in the bits 111110, which is 62, the value written "-" in the URL
    // alphabet and "+" in the ordinary one. A decoder that knew only the ordinary alphabet would
    // pass the other rows and fail here.
    QTest::newRow("url alphabet") << tokenWithPayload(b64url(R"({"sub":"~~~~~~"})")) << some("~~~~~~");
    // Ordinary base64 with its two "=" left on must be accepted as well, so padding may be added
    // only where it is missing.
    QTest::newRow("padded piece") << tokenWithPayload(QByteArray(R"({"sub":"u12"})").toBase64()) << some("u12");
    // Splitting "a..<payload>.c" gives an empty second piece. It is dropped before counting, which
    // leaves three pieces with the payload in the middle.
    QTest::newRow("empty piece dropped") << QStringLiteral("a..") + QString::fromLatin1(b64url(R"({"sub":"u1"})")) + QStringLiteral(".c")
                                         << some("u1");
    QTest::newRow("two pieces") << QStringLiteral("a.") + QString::fromLatin1(b64url(R"({"sub":"u1"})")) << none;
    QTest::newRow("four pieces") << tokenWithPayload(b64url(R"({"sub":"u1"})")) + QStringLiteral(".d") << none;
    QTest::newRow("no sub") << tokenWithPayload(b64url(R"({"user":"u1"})")) << none;
    // A number is not turned into text: 5 gives no id, not "5".
    QTest::newRow("numeric sub") << tokenWithPayload(b64url(R"({"sub":5})")) << none;
    QTest::newRow("not json") << tokenWithPayload(b64url("hello")) << none;
    QTest::newRow("not base64") << tokenWithPayload("!!!!") << none;
    QTest::newRow("json array") << tokenWithPayload(b64url(R"(["sub"])")) << none;
}

// Only the access token is set, so the id can come from nowhere else. The last piece is the same
// fixed text in rows with different payloads, so userId() reads what the token claims and does not
// check a signature.
void BackendClientTest::userIdFromToken()
{
    QFETCH(QString, token);
    QFETCH(std::optional<QString>, userId);
    Session session;
    session.accessToken = token;
    QCOMPARE(session.userId(), userId);
}

// Checks the stored form as well as the round trip, because a session saved earlier must still
// load. The object's keys come back sorted, so the expected list is alphabetical.
void BackendClientTest::sessionJson()
{
    // One minute and half a second into 2001 gives 60.5. Counting from 1970 would give
    // 978307260.5, and whole seconds would lose the half, so this one date shows both the starting
    // point and the precision.
    const Session session{QStringLiteral("at"), QStringLiteral("rt"),
                          QDateTime(QDate(2001, 1, 1), QTime(0, 1, 0, 500), QTimeZone::utc()), QStringLiteral("a@b.c")};
    const QByteArray json = session.toJson();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QCOMPARE(object.keys(), (QStringList{"accessToken", "email", "expiresAt", "refreshToken"}));
    QCOMPARE(object.value(QStringLiteral("expiresAt")).toDouble(), 60.5); // seconds since 2001
    QCOMPARE(Session::fromJson(json), session);

    // An unknown key is ignored when loading.
    QJsonObject extra = object;
    extra.insert(QStringLiteral("other"), 1);
    QCOMPARE(Session::fromJson(QJsonDocument(extra).toJson()), session);
    // All four keys are required. With one missing, fromJson returns nothing instead of a
    // half-filled session. The key is the failure message, so a failed run names the one that was
    // let through.
    for (const char *key : {"accessToken", "refreshToken", "expiresAt", "email"}) {
        QJsonObject missing = object;
        missing.remove(QLatin1String(key));
        QVERIFY2(!Session::fromJson(QJsonDocument(missing).toJson()), key);
    }
    // A key with the wrong type counts the same as a missing one. Reading "soon" as 0 would give a
    // session that expired in 2001.
    QJsonObject wrongType = object;
    wrongType.insert(QStringLiteral("expiresAt"), QStringLiteral("soon"));
    QVERIFY(!Session::fromJson(QJsonDocument(wrongType).toJson()));
    QVERIFY(!Session::fromJson("not json"));
}

void BackendClientTest::pkceVerifierAndChallenge()
{
    // RFC 7636, appendix B.
    QCOMPARE(Supabase::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
             QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // A verifier is 64 characters that need no escaping in an address or in JSON. The anchors
    // matter: without them, a longer string with a valid stretch inside would match.
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{64}$"));
    const QString a = Supabase::newVerifier();
    const QString b = Supabase::newVerifier();
    QVERIFY2(alphabet.match(a).hasMatch(), qPrintable(a));
    QVERIFY(alphabet.match(b).hasMatch());
    // Two verifiers in a row must differ, since a repeated one would no longer tie a code to the
    // request that asked for it.
    QVERIFY(a != b);
    // The challenge is a SHA-256 hash of 32 bytes, or 256 bits. At 6 bits a character that takes
    // 43 characters, and the "=" that would make it 44 is left off.
    QCOMPARE(Supabase::challenge(a).size(), 43);
}

// Compares the whole address, so the order of the parameters is fixed too. Only the challenge
// appears in it; the verifier stays with the client until exchange. The callback address is
// encoded as a single value, and the slash at the end of the base isn't doubled.
void BackendClientTest::googleAddress()
{
    const Supabase server(QUrl(QStringLiteral("https://p.example.co/")), QStringLiteral("k"), nullptr);
    const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    const QUrl url = server.googleURL(verifier);
    QCOMPARE(QString::fromLatin1(url.toEncoded()),
             QStringLiteral("https://p.example.co/auth/v1/authorize?provider=google&redirect_to=wrenfold%3A%2F%2Fauth-callback"
                            "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=s256"));
}

using Query = QList<std::pair<QString, QString>>;
// The alias is needed because the type has a comma in it, which the preprocessor would take as
// separating two macro arguments.
Q_DECLARE_METATYPE(Query)

void BackendClientTest::signInCallsAsTheServerSeesThem_data()
{
    // The number selects a case of the switch in the test, so the rows and the cases must be kept
    // in step.
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Query>("query");
    QTest::addColumn<bool>("bearer");
    QTest::addColumn<QJsonObject>("body");
    // The hash of the verifier that the test passes in. The two link rows expect this value and
    // never the verifier, which appears only in the exchange row.
    const QString challenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const Query back{{QStringLiteral("redirect_to"), QStringLiteral("wrenfold://auth-callback")}};
    // The first argument of sendLink is all that separates this row from the next: it changes the
    // path, and only the sign-in link carries create_user. Bodies are compared whole, so a reset
    // that also sent create_user would fail.
    QTest::newRow("link") << 0 << QByteArray("POST") << "/auth/v1/otp" << back << false
        << QJsonObject{{"email", "ann@example.com"}, {"code_challenge", challenge},
                       {"code_challenge_method", "s256"}, {"create_user", true}};
    QTest::newRow("reset link") << 1 << QByteArray("POST") << "/auth/v1/recover" << back << false
        << QJsonObject{{"email", "ann@example.com"}, {"code_challenge", challenge}, {"code_challenge_method", "s256"}};
    // The slash and the quote in the password must survive JSON escaping unchanged.
    QTest::newRow("password") << 2 << QByteArray("POST") << "/auth/v1/token" << Query{{"grant_type", "password"}} << false
        << QJsonObject{{"email", "ann@example.com"}, {"password", "pw-1/\"x"}};
    QTest::newRow("code") << 3 << QByteArray("POST") << "/auth/v1/verify" << Query{} << false
        << QJsonObject{{"type", "email"}, {"email", "ann@example.com"}, {"token", "123456"}};
    QTest::newRow("exchange") << 4 << QByteArray("POST") << "/auth/v1/token" << Query{{"grant_type", "pkce"}} << false
        << QJsonObject{{"auth_code", "the-code"}, {"code_verifier", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"}};
    QTest::newRow("refresh") << 5 << QByteArray("POST") << "/auth/v1/token" << Query{{"grant_type", "refresh_token"}} << false
        << QJsonObject{{"refresh_token", "rt-1"}};
    // The one call here made on behalf of a signed-in user, and so the only row that expects a
    // bearer token. It is also the only PUT.
    QTest::newRow("set password") << 6 << QByteArray("PUT") << "/auth/v1/user" << Query{} << true
        << QJsonObject{{"password", "new-password"}};
    QTest::newRow("request access") << 7 << QByteArray("POST") << "/rest/v1/rpc/request_access" << Query{} << false
        << QJsonObject{{"p_email", "ann@example.com"}, {"p_name", "Ann"}, {"p_note", "a & b"}};
}

void BackendClientTest::signInCallsAsTheServerSeesThem()
{
    QFETCH(int, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Query, query);
    QFETCH(bool, bearer);
    QFETCH(QJsonObject, body);
    Backend backend;
    const Supabase s = backend.supabase();
    const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    const QString email = QStringLiteral("ann@example.com");
    // The session expires at the present moment of the backend's clock, so it already counts as
    // expired. That makes the set-password row show that the token is sent as it is.
    const Session session{QStringLiteral("expired.access.token"), QStringLiteral("rt-1"), backend.clock.now(), email};
    // Replies do not matter here, only what was sent.
    switch (call) {
    case 0: run(s.sendLink(false, email, verifier)); break;
    case 1: run(s.sendLink(true, email, verifier)); break;
    case 2: run(s.signIn(email, QStringLiteral("pw-1/\"x"))); break;
    case 3: run(s.signInWithCode(email, QStringLiteral("123456"))); break;
    case 4: run(s.exchange(QStringLiteral("the-code"), verifier)); break;
    case 5: run(s.refresh(session)); break;
    case 6: run(s.setPassword(QStringLiteral("new-password"), session)); break;
    case 7: run(s.requestAccess(email, QStringLiteral("Ann"), QStringLiteral("a & b"))); break;
    }
    const auto log = backend.server.log();
    // Exactly one request is expected, so a refresh made silently before setPassword would be
    // caught here.
    QCOMPARE(log.size(), 1);
    const StandIn::LoggedRequest &r = log.first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QCOMPARE(r.query, query);
    QCOMPARE(r.header("apikey"), backend.server.apiKey().toUtf8());
    QCOMPARE(r.header("content-type"), QByteArray("application/json"));
    // The sign-in calls must leave the header out altogether: a caller without a session has no
    // token to present.
    if (bearer)
        QCOMPARE(r.header("authorization"), QByteArray("Bearer expired.access.token")); // even when expired
    else
        QVERIFY(!r.header("authorization"));
    // Both sides are compared as parsed objects, so the order of keys and the spacing don't
    // matter. A body that isn't JSON parses to an empty object and fails against the row.
    QCOMPARE(QJsonDocument::fromJson(r.body).object(), body);
}

void BackendClientTest::emailLinkAndCodeFlows()
{
    Backend backend;
    const Supabase s = backend.supabase();
    const QString email = QStringLiteral("ann@example.com");
    backend.server.invite(email);
    const QString verifier = Supabase::newVerifier();
    QVERIFY(run(s.sendLink(false, email, verifier)).ok());
    QCOMPARE(backend.server.outbox().size(), 1);
    // One email carries both a link and a code. The two are used separately below, and using up
    // one leaves the other working.
    const auto mail = backend.server.outbox().first();

    // The link: opened, its code exchanged with the verifier it was asked with.
    const auto opened = run(s.open(mail.link));
    QVERIFY2(opened.ok(), qPrintable(opened.description()));
    QCOMPARE(opened.value->kind, Supabase::EmailLink::Kind::Code);
    // The order matters: the attempt with a fresh verifier must fail without spending the code,
    // since the same code is exchanged successfully right after it.
    const auto wrongVerifier = run(s.exchange(opened.value->text, Supabase::newVerifier()));
    QVERIFY(wrongVerifier.failure<AccountError>());
    const auto session = run(s.exchange(opened.value->text, verifier));
    QVERIFY2(session.ok(), qPrintable(session.description()));
    QCOMPARE(session.value->email, email);
    // The id is read out of the access token, and compared with the one the server has on file for
    // this address.
    QCOMPARE(session.value->userId(), backend.server.userId(email));

    // The code from the same email works once.
    QVERIFY(run(s.signInWithCode(email, mail.code)).ok());
    // The same code is tried a second time. The description must be the server's own sentence,
    // passed through unchanged.
    const auto again = run(s.signInWithCode(email, mail.code));
    QCOMPARE(again.description(), QStringLiteral("Token has expired or is invalid"));

    // The link works once too: the second time the server sends back its failure.
    const auto reopened = run(s.open(mail.link));
    // A spent link is still an answer, so the call itself succeeds and the bad news is in the
    // link's kind. The plus signs remain because a message that arrives in the callback address is
    // percent-decoded only.
    QVERIFY(reopened.ok());
    QCOMPARE(*reopened.value, Supabase::EmailLink::failed(QStringLiteral("Email+link+is+invalid+or+has+expired")));
}

void BackendClientTest::passwordRefreshAndSetPassword()
{
    Backend backend;
    const Supabase s = backend.supabase();
    const QString email = QStringLiteral("bo@example.com");
    backend.server.addUser(email, QStringLiteral("first-password"));
    // Wrong credentials come back as the server's sentence, and this failed attempt doesn't get in
    // the way of the correct one that follows.
    QCOMPARE(run(s.signIn(email, QStringLiteral("wrong"))).description(), QStringLiteral("Invalid login credentials"));
    const auto first = run(s.signIn(email, QStringLiteral("first-password")));
    QVERIFY2(first.ok(), qPrintable(first.description()));

    // Refresh tokens rotate: the old one is spent.
    const auto second = run(s.refresh(*first.value));
    QVERIFY2(second.ok(), qPrintable(second.description()));
    // The client must store the new refresh token after a refresh. Presenting the first one again
    // is refused as already used, so a caller that kept it would be signed out.
    QVERIFY(second.value->refreshToken != first.value->refreshToken);
    QCOMPARE(run(s.refresh(*first.value)).description(), QStringLiteral("Invalid Refresh Token: Already Used"));

    // Uses the second session, the one that came from the refresh. The password is then read from
    // the server's own records, so a reply of success without a change would not pass.
    QVERIFY(run(s.setPassword(QStringLiteral("second-password"), *second.value)).ok());
    QCOMPARE(backend.server.password(email), QStringLiteral("second-password"));
    // Errors never carry what was sent.
    const auto refused = run(s.signIn(email, QStringLiteral("first-password")));
    QVERIFY(!refused.description().contains(QStringLiteral("first-password")));
}

void BackendClientTest::tokenReplyShapes()
{
    Backend backend;
    const Supabase s = backend.supabase();
    const QString email = QStringLiteral("cy@example.com");
    backend.server.addUser(email, QStringLiteral("pw-123456"));
    // The lifetime is fixed and the time is read once for the whole test. Expiry times can then be
    // compared exactly, since the client's time comes from the same backend clock.
    backend.server.setTokenLifetime(3600);
    const QDateTime now = backend.clock.now();

    const auto plain = run(s.signIn(email, QStringLiteral("pw-123456")));
    QVERIFY(plain.ok());
    QCOMPARE(plain.value->expiresAt, now.addSecs(3600));

    // Turns a change to a JSON object into a change to reply bytes: parse, apply, write out again.
    // The change is a plain function pointer held by value, because the rewriter runs later, when
    // the reply is made, and edit has returned by then.
    const auto edit = [](QJsonObject (*change)(QJsonObject)) {
        return [change](QByteArray body) {
            return QJsonDocument(change(QJsonDocument::fromJson(body).object())).toJson();
        };
    };
    const auto path = match("POST", "/auth/v1/token");
    // Two departures that are still accepted. A user without an email gives an empty email, and a
    // fractional lifetime is honoured: 90.5 seconds is 90,500 ms after now. The rewrite covers one
    // reply, so the next sign-in needs its own.
    backend.server.rewriteNext(path, 1, edit([](QJsonObject o) {
        QJsonObject user = o.value("user").toObject();
        user.remove("email");
        o.insert("user", user);
        o.insert("expires_in", 90.5);
        return o;
    }));
    const auto noEmail = run(s.signIn(email, QStringLiteral("pw-123456")));
    QVERIFY2(noEmail.ok(), qPrintable(noEmail.description()));
    QCOMPARE(noEmail.value->email, QString());
    QCOMPARE(noEmail.value->expiresAt, now.addMSecs(90'500));

    // A missing user is refused, although a missing email inside it is not.
    backend.server.rewriteNext(path, 1, edit([](QJsonObject o) { o.remove("user"); return o; }));
    QVERIFY(run(s.signIn(email, QStringLiteral("pw-123456"))).failure<DecodingError>());
    // The lifetime must be a number. The string "3600" isn't converted, even though its meaning is
    // plain.
    backend.server.rewriteNext(path, 1, edit([](QJsonObject o) { o.insert("expires_in", "3600"); return o; }));
    QVERIFY(run(s.signIn(email, QStringLiteral("pw-123456"))).failure<DecodingError>());
    // A body that isn't JSON is a DecodingError as well, distinct from the AccountError that a
    // failing status gives.
    backend.server.rewriteNext(path, 1, [](QByteArray) { return QByteArray("<html>"); });
    QVERIFY(run(s.signIn(email, QStringLiteral("pw-123456"))).failure<DecodingError>());
}

// Two texts mean the same thing and are matched differently: the code not_invited only in lower
// case, the longer sentence in any case. Either may be part of a longer message, as the first row
// shows for the code.
void BackendClientTest::notInvited_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("notInvited");
    QTest::newRow("code") << "Signups not allowed: not_invited" << true;
    QTest::newRow("hook message") << "Database error saving new user" << true;
    QTest::newRow("hook message shouted") << "DATABASE ERROR SAVING NEW USER" << true;
    QTest::newRow("code shouted") << "NOT_INVITED" << false;
    QTest::newRow("other") << "Invalid login credentials" << false;
}

void BackendClientTest::notInvited()
{
    QFETCH(QString, text);
    QFETCH(bool, notInvited);
    QCOMPARE(Supabase::isNotInvited(text), notInvited);
    if (text.startsWith(QLatin1String("Database"))) {
        // The server's own answer to an address nobody invited.
        Backend backend;
        const auto out = run(backend.supabase().sendLink(false, QStringLiteral("stranger@example.com"),
                                                         Supabase::newVerifier()));
        QVERIFY(Supabase::isNotInvited(out.description()));
    }
}

Q_DECLARE_METATYPE(std::optional<Supabase::EmailLink>)

void BackendClientTest::readLink_data()
{
    using L = Supabase::EmailLink;
    // An empty optional means that the text isn't one of our links, while a failed link is one of
    // ours that brings bad news. The two must stay apart, because only the second has a message to
    // show.
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<L>>("expected");
    const std::optional<L> none;
    const QString verify = QStringLiteral("https://p.example.co/auth/v1/verify?token=t1&type=magiclink&redirect_to=wrenfold://auth-callback");
    QTest::newRow("callback code") << "wrenfold://auth-callback?code=abc" << std::optional(L::code("abc"));
    // Text pasted from a mail often brings spaces and line breaks along, and these are trimmed at
    // both ends before anything else is decided.
    QTest::newRow("trimmed") << " \n\twrenfold://auth-callback?code=abc \r\n" << std::optional(L::code("abc"));
    QTest::newRow("path ignored") << "wrenfold://auth-callback/x/y?code=abc" << std::optional(L::code("abc"));
    QTest::newRow("first item wins") << "wrenfold://auth-callback?code=one&code=two" << std::optional(L::code("one"));
    // Percent escapes are decoded but a plus stays a plus, so this message keeps "Email+link",
    // while %20 and %3F in the next row become a space and a question mark. The description is
    // used, not the short error value.
    QTest::newRow("error keeps plus") << "wrenfold://auth-callback?error=access_denied&error_description=Email+link+is+invalid"
                                      << std::optional(L::failed("Email+link+is+invalid"));
    QTest::newRow("error decoded") << "wrenfold://auth-callback?error_description=Link%20expired%3F"
                                   << std::optional(L::failed("Link expired?"));
    QTest::newRow("callback without either") << "wrenfold://auth-callback?x=1"
                                             << std::optional(L::failed("That link didn't work. Ask for a new one."));
    // QUrl lowers the case of a scheme when it parses, so this row can only be refused by looking
    // at the text as written.
    QTest::newRow("scheme is exact") << "Wrenfold://auth-callback?code=abc" << none;
    QTest::newRow("local callback") << "http://localhost:54321/callback?code=abc" << std::optional(L::code("abc"));
    QTest::newRow("local error") << "http://localhost/?error_description=nope" << std::optional(L::failed("nope"));
    // Unlike the app's own scheme, a localhost address with neither code nor error isn't taken for
    // a failed callback. It may be any page on this machine.
    QTest::newRow("local without code") << "http://localhost:54321/callback" << none;
    QTest::newRow("verify link") << verify << std::optional(L::verify(QUrl(verify)));
    QTest::newRow("verify on another host") << "https://q.example.co/auth/v1/verify?token=t1" << none;
    // The host must be equal, not merely begin with the configured one: p.example.co is a prefix
    // of this host, but the host is a different one.
    QTest::newRow("verify on a longer host") << "https://p.example.co.evil.example/auth/v1/verify?token=t1" << none;
    QTest::newRow("verify with trailing slash") << "https://p.example.co/auth/v1/verify/?token=t1" << none;
    QTest::newRow("verify over http") << "http://p.example.co/auth/v1/verify?token=t1" << none;
    QTest::newRow("wrapped callback") << "https://www.google.com/url?q=wrenfold%3A%2F%2Fauth-callback%3Fcode%3Dabc&sa=D"
                                      << std::optional(L::code("abc"));
    // The inner link has its own "?" and "&", so it must be encoded whole. Otherwise q would end
    // at the first "&" and the type would belong to the wrapper.
    QTest::newRow("wrapped verify") << "https://www.google.com/url?q=" + QString::fromLatin1(QUrl::toPercentEncoding(verify))
                                    << std::optional(L::verify(QUrl(verify)));
    QTest::newRow("wrapper without q") << "https://www.google.com/url?sa=D" << none;
    QTest::newRow("garbage") << "hello there" << none;
    QTest::newRow("empty") << "" << none;
}

namespace {

// Compares field by field so that a failure names the part that differs. Presence is checked
// first, and a failing QCOMPARE returns from this function, so expected is never dereferenced when
// it is empty. That return leaves only the helper, so callers should have nothing after it that
// relies on a match.
void compareLinks(const std::optional<Supabase::EmailLink> &got, const std::optional<Supabase::EmailLink> &expected)
{
    QCOMPARE(got.has_value(), expected.has_value());
    if (got) {
        QCOMPARE(int(got->kind), int(expected->kind));
        QCOMPARE(got->text, expected->text);
        QCOMPARE(got->url, expected->url);
    }
}

} // namespace

void BackendClientTest::readLink()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Supabase::EmailLink>, expected);
    // Reading a link only sorts the text into a kind, and works without a network manager. The
    // request that uses up a verify link is made by open.
    const Supabase server(QUrl(QStringLiteral("https://p.example.co")), QStringLiteral("k"), nullptr);
    compareLinks(server.read(text), expected);
}

// A server configured at a plain http address (the local stand-in): a verify link from exactly
// that address counts whatever its scheme; one from any other origin does not.
void BackendClientTest::readLinkOfALocalServer_data()
{
    using L = Supabase::EmailLink;
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<L>>("expected");
    const std::optional<L> none;
    const QString local = QStringLiteral("http://127.0.0.1:54321");
    const QString verify = local + QStringLiteral("/auth/v1/verify?token=t1&type=magiclink&redirect_to=wrenfold://auth-callback");
    QTest::newRow("its own link") << local << verify << std::optional(L::verify(QUrl(verify)));
    QTest::newRow("trailing slash on the server") << local + "/" << verify << std::optional(L::verify(QUrl(verify)));
    QTest::newRow("the default port written out") << "http://127.0.0.1" << "http://127.0.0.1:80/auth/v1/verify?token=t1"
                                                 << std::optional(L::verify(QUrl("http://127.0.0.1:80/auth/v1/verify?token=t1")));
    QTest::newRow("another port") << local << "http://127.0.0.1:54322/auth/v1/verify?token=t1" << none;
    QTest::newRow("another host") << local << "http://localhost:54321/auth/v1/verify?token=t1" << none;
    QTest::newRow("scheme as written") << local << "HTTP://127.0.0.1:54321/auth/v1/verify?token=t1" << none;
    QTest::newRow("another path") << local << "http://127.0.0.1:54321/auth/v1/verify/?token=t1" << none;
    // Host and port agree here, and only the scheme differs. A server configured with https
    // doesn't accept a plain http link to itself.
    QTest::newRow("https server, http link") << "https://127.0.0.1:54321" << verify << none;
}

void BackendClientTest::readLinkOfALocalServer()
{
    QFETCH(QString, server);
    QFETCH(QString, text);
    QFETCH(std::optional<Supabase::EmailLink>, expected);
    compareLinks(Supabase(QUrl(server), QStringLiteral("k"), nullptr).read(text), expected);
}

void BackendClientTest::openLinkAgainstTheServer()
{
    Backend backend;
    const Supabase s = backend.supabase();
    const QString email = QStringLiteral("dee@example.com");
    backend.server.addUser(email);
    // A reset link is used here, where emailLinkAndCodeFlows opens a sign-in link. Both are
    // expected to end in a code.
    QVERIFY(run(s.sendLink(true, email, Supabase::newVerifier())).ok());
    const QUrl link = backend.server.outbox().first().link;
    // Drops the request that asked for the email, so that the count below covers only what open
    // sends. The link has been copied out by then.
    backend.server.clearLog();
    const auto out = run(s.open(link));
    QVERIFY2(out.ok(), qPrintable(out.description()));
    QCOMPARE(out.value->kind, Supabase::EmailLink::Kind::Code);
    // Exactly one request, carrying neither the key nor a session.
    const auto log = backend.server.log();
    QCOMPARE(log.size(), 1);
    QVERIFY(!log.first().header("apikey"));
    QVERIFY(!log.first().header("authorization"));
    QVERIFY(!log.first().header("cookie"));
}

// Whatever the server answers, open turns it into a link: a code or an error is taken from the
// Location header, and a reply without one becomes a failed link with a general sentence.
void BackendClientTest::openLinkReadsRedirects_data()
{
    using L = Supabase::EmailLink;
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<L>("expected");
    QTest::newRow("303 to the callback") << QByteArray("HTTP/1.1 303 See Other\r\nLocation: wrenfold://auth-callback?code=c1\r\nContent-Length: 0\r\n\r\n")
                                         << L::code("c1");
    QTest::newRow("200 without location") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
                                          << L::failed("The server didn't accept that link. Ask for a new one.");
    // In a Location away from the callback, the plus signs do become spaces: "Link+has+expired"
    // turns into "Link has expired", and advice on asking for a new link is added. /STANDIN is
    // replaced in the test, because the server's port isn't known while the rows are built.
    QTest::newRow("elsewhere with an error") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /STANDIN/elsewhere?error_description=Link+has+expired\r\nContent-Length: 0\r\n\r\n")
                                             << L::failed("Link has expired. Ask for a new link and use only the newest one.");
    // The code is accepted from any place the server redirects to, not only from the app's
    // callback address.
    QTest::newRow("elsewhere with a code") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /STANDIN/elsewhere?code=c2\r\nContent-Length: 0\r\n\r\n")
                                           << L::code("c2");
    // A status of 500 isn't an error outcome here, as it is for send. It gives the same failed
    // link as a 200 without a Location.
    QTest::newRow("error status") << QByteArray("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n")
                                  << L::failed("The server didn't accept that link. Ask for a new one.");
}

void BackendClientTest::openLinkReadsRedirects()
{
    QFETCH(QByteArray, reply);
    QFETCH(Supabase::EmailLink, expected);
    Backend backend;
    reply.replace("/STANDIN", backend.server.url().toEncoded());
    backend.server.serveRawNext(match("GET", "/auth/v1/verify"), 1, reply);
    QUrl link = backend.server.url();
    link.setPath(QStringLiteral("/auth/v1/verify"));
    link.setQuery(QStringLiteral("token=t&type=magiclink"));
    const auto out = run(backend.supabase().open(link));
    QVERIFY2(out.ok(), qPrintable(out.description()));
    QCOMPARE(out.value->text, expected.text);
    QCOMPARE(int(out.value->kind), int(expected.kind));
    // The redirect was read, not followed.
    QCOMPARE(backend.server.log().size(), 1);
}

// Runs the tests with a core application only: the network calls need an event loop, but no
// display. The class is defined in a .cpp file, so its generated meta-object code has to be
// included after it, at the end.
QTEST_GUILESS_MAIN(BackendClientTest)
#include "tst_backend_client.moc"
