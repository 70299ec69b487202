/*
 * Drives the ways into an account, by password, emailed code, emailed link and Google, along with
 * requests for access, and checks the messages the user sees against the requests the server got.
 * Links and Google sign-ins both work with a verifier: the store keeps it, sends only its
 * challenge, and presents it when the returned code is exchanged. sendLink saves the link's
 * verifier in the defaults and a successful open removes it, so open needs an earlier sendLink on
 * the same computer. A Google sign-in has its own and stays pending until a callback, a cancel or
 * a failure ends it.
 */
#include "StoreServer.h"
#include "backend/FollowLink.h"

#include "account/Supabase.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using Plenwick::AccountStore;

namespace {

// The messages are written out here rather than taken from the store, so a change in what the user
// reads makes a test fail.
const QString noSettings = QStringLiteral("This build has no server settings. Fill in .env and run run.sh again.");
const QString noVerifier = QStringLiteral("Ask for a new link from this computer first.");
const QString resetSent
    = QStringLiteral("If that email has an account, a link is on its way. Copy the link and paste it below.");
const QString googleNotInvited
    = QStringLiteral("That Google account isn't invited yet. Choose Create account to ask for access.");
const QString googleUnfinished = QStringLiteral("Google sign-in didn't finish. Please try again.");
const QString noBrowser = QStringLiteral("Plenwick couldn't open your web browser.");

// error(), email() and the like return optionals and QCOMPARE wants the same type on both sides,
// so the expected text is wrapped here.
std::optional<QString> text(const char *s)
{
    return QString::fromUtf8(s);
}


// The server's verify link as the real service writes it, on https.
QString asHttps(QUrl link)
{
    // link is a copy, so the mail in the server's outbox keeps its own scheme.
    link.setScheme(QStringLiteral("https"));
    return link.toString();
}

} // namespace

// Each slot builds its own fixture, so verifiers, pending sign-ins and mails do not pass from one
// to the next.
class StoreSignInTest : public QObject {
    Q_OBJECT

private slots:
    void withoutServerSettings_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<bool>("shown");
        // "shown" marks the flows that tell the user about missing settings. The last three end
        // without a message.
        QTest::newRow("password") << "password" << true;
        QTest::newRow("code") << "code" << true;
        QTest::newRow("send link") << "sendLink" << true;
        QTest::newRow("request access") << "requestAccess" << true;
        QTest::newRow("google") << "google" << true;
        QTest::newRow("load") << "load" << false;
        QTest::newRow("open link") << "open" << false;
        QTest::newRow("set password") << "setPassword" << false;
    }
    void withoutServerSettings()
    {
        QFETCH(QString, flow);
        QFETCH(bool, shown);
        StoreFixture f;
        // With a session in place, load and setPassword are stopped by the missing settings and
        // not by being signed out.
        f.store->adopt(f.session(QStringLiteral("u1")));
        f.dropServer();
        QSignalSpy loading(f.store.get(), &AccountStore::loadingChanged);
        const QString a = QStringLiteral("ann@example.com");
        if (flow == QLatin1String("password"))
            QCoro::waitFor(f.store->signIn(a, QStringLiteral("pw")));
        else if (flow == QLatin1String("code"))
            QCoro::waitFor(f.store->signInWithCode(a, QStringLiteral("123456")));
        else if (flow == QLatin1String("sendLink"))
            QCOMPARE(QCoro::waitFor(f.store->sendLink(false, a)), AccountStore::Sent::no);
        else if (flow == QLatin1String("requestAccess"))
            QVERIFY(!QCoro::waitFor(f.store->requestAccess(a, QStringLiteral("Ann"), QString())));
        else if (flow == QLatin1String("google"))
            f.store->signInWithGoogle();
        else if (flow == QLatin1String("load"))
            QCoro::waitFor(f.store->load());
        else if (flow == QLatin1String("open"))
            QVERIFY(!QCoro::waitFor(f.store->open(QStringLiteral("wrenfold://auth-callback?code=abc"))));
        else
            QCoro::waitFor(f.store->setPassword(QStringLiteral("new-password")));
        QCOMPARE(f.store->error(), shown ? std::optional<QString>(noSettings) : std::nullopt);
        // The flows stop before they start any work, so loading does not flicker on and off.
        QCOMPARE(loading.count(), 0);
        // Google would otherwise open the browser at an address that cannot be built without
        // settings.
        QVERIFY(f.fakes.webAuth.started.isEmpty());
    }

    void passwordAndCodeSignIn()
    {
        StoreServer f;
        f.addUser(QStringLiteral("ann@example.com"));
        QCoro::waitFor(f.store->signIn(QStringLiteral("ann@example.com"), QStringLiteral("wrong")));
        // The server's own wording is passed on unchanged.
        QCOMPARE(f.store->error(), text("Invalid login credentials"));
        QVERIFY(!f.store->loading());
        QVERIFY(!f.store->isSignedIn());

        // The mail for a link carries a code as well, and the code alone is enough to sign in.
        QCOMPARE(QCoro::waitFor(f.store->sendLink(false, QStringLiteral("ann@example.com"))), AccountStore::Sent::yes);
        const QString code = f.server.outbox().last().code;
        // Made after sendLink, whose own loading changes would spoil the count.
        QSignalSpy loading(f.store.get(), &AccountStore::loadingChanged);
        QCoro::waitFor(f.store->signInWithCode(QStringLiteral("ann@example.com"), code));
        QCOMPARE(f.store->email(), text("ann@example.com"));
        QVERIFY(f.store->loadedAt());
        QCOMPARE(f.store->error(), std::nullopt);
        // On and off for the sign-in request, then on and off for the load: 4.
        QCOMPARE(loading.count(), 4); // the request, then the load
        QVERIFY(!f.store->loading());
    }

    void sendingALink_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<AccountStore::Sent>("sent");
        QTest::addColumn<std::optional<QString>>("notice");
        QTest::newRow("sign-in link") << "ann@example.com" << false << AccountStore::Sent::yes << std::optional<QString>();
        QTest::newRow("reset link") << "ann@example.com" << true << AccountStore::Sent::yes
                                    << std::optional<QString>(resetSent);
        // Eve has no account on the server. This is told through the return value, with no error
        // set, so the caller chooses what to show.
        QTest::newRow("not invited") << "eve@example.com" << false << AccountStore::Sent::notInvited
                                     << std::optional<QString>();
    }
    void sendingALink()
    {
        QFETCH(QString, email);
        QFETCH(bool, reset);
        QFETCH(AccountStore::Sent, sent);
        QFETCH(std::optional<QString>, notice);
        StoreServer f;
        f.addUser(QStringLiteral("ann@example.com"));
        // Set beforehand, so the checks below prove that sendLink clears both; on an empty store
        // they would pass anyway.
        f.store->setNotice(QStringLiteral("Earlier notice."));
        f.store->setError(QStringLiteral("Earlier error."));
        QCOMPARE(QCoro::waitFor(f.store->sendLink(reset, email)), sent);
        QCOMPARE(f.store->error(), std::nullopt);
        QCOMPARE(f.store->notice(), notice);
        QVERIFY(!f.store->loading());
        const auto verifier = f.fakes.defaults.string(QStringLiteral("linkVerifier"));
        // A verifier is kept only when a mail went out; without one there is no link it could
        // belong to.
        QCOMPARE(verifier.has_value(), sent == AccountStore::Sent::yes);
        if (verifier) {
            // Remembers which kind of link was asked for, because open must know whether to ask
            // for a new password afterwards.
            QCOMPARE(f.fakes.defaults.boolean(QStringLiteral("linkResets")), std::optional<bool>(reset));
            const auto request = f.server.log(StandIn::match("POST", QStringLiteral("/auth/v1/*"))).last();
            // The server gets the challenge, and it must be the one made from the verifier just
            // saved, or the code could not be exchanged later.
            QCOMPARE(request.json().value(QStringLiteral("code_challenge")).toString(),
                     Account::Supabase::challenge(*verifier));
        }
    }

    void openingALink_data()
    {
        QTest::addColumn<QString>("kind");
        // In this table "handled" says that the text was taken for a link, not that it worked: the
        // failing links have true as well.
        QTest::addColumn<bool>("handled");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<bool>("signedIn");
        // Text that is no link leaves the earlier error standing.
        QTest::newRow("not a link") << "text" << false << std::optional<QString>(QStringLiteral("Earlier error."))
                                    << false;
        QTest::newRow("no verifier") << "noVerifier" << true << std::optional<QString>(noVerifier) << false;
        QTest::newRow("code from the link") << "code" << true << std::optional<QString>() << true;
        // The error given here is not compared, because the text comes from the network layer; the
        // test only asks that there is one.
        QTest::newRow("verify link that cannot be opened") << "verify" << true << std::optional<QString>() << false;
        QTest::newRow("code that fails to exchange")
            << "badCode" << true << std::optional<QString>(QStringLiteral("invalid flow state, no valid flow state found"))
            << false;
        QTest::newRow("callback with an error")
            << "callbackError" << true << std::optional<QString>(QStringLiteral("Link+expired <b>now</b>")) << false;
        QTest::newRow("used verify link")
            << "usedLink" << true << std::optional<QString>(QStringLiteral("Email+link+is+invalid+or+has+expired"))
            << false;
    }
    void openingALink()
    {
        QFETCH(QString, kind);
        QFETCH(bool, handled);
        QFETCH(std::optional<QString>, error);
        QFETCH(bool, signedIn);
        StoreServer f;
        f.addUser(QStringLiteral("ann@example.com"));
        f.store->setError(QStringLiteral("Earlier error."));
        if (kind != QLatin1String("noVerifier") && kind != QLatin1String("text")) {
            // A reset link, so that a failed exchange shows needsPassword going back to false.
            QCOMPARE(QCoro::waitFor(f.store->sendLink(true, QStringLiteral("ann@example.com"))), AccountStore::Sent::yes);
        }
        QString link;
        if (kind == QLatin1String("text"))
            link = QStringLiteral("see you at 9");
        else if (kind == QLatin1String("noVerifier"))
            link = QStringLiteral("wrenfold://auth-callback?code=abc");
        else if (kind == QLatin1String("code"))
            link = QStringLiteral("  ") + StandIn::followOnce(f.server.outbox().last().link) + QStringLiteral("\n");
        else if (kind == QLatin1String("verify"))
            link = asHttps(f.server.outbox().last().link); // this server speaks no TLS
        else if (kind == QLatin1String("badCode"))
            link = QStringLiteral("wrenfold://auth-callback?code=bogus");
        else if (kind == QLatin1String("callbackError"))
            link = QStringLiteral("wrenfold://auth-callback?error_description=Link%2Bexpired%20%3Cb%3Enow%3C/b%3E");
        else {
            const QUrl used = f.server.outbox().last().link;
            // The first visit must work, so that the second one fails because the link has been
            // used and for no other reason.
            QVERIFY(!StandIn::followOnce(used).contains(QStringLiteral("error")));
            link = StandIn::followOnce(used);
        }
        // Taken just before open, so that the difference counts only what open sends.
        const int tokenRequests = f.requests("POST", QStringLiteral("/auth/v1/token"));
        QCOMPARE(QCoro::waitFor(f.store->open(link)), handled);
        if (kind == QLatin1String("verify")) {
            QVERIFY(f.store->error()); // the transport's own description
            QVERIFY(!f.store->loading());
        } else {
            QCOMPARE(f.store->error(), error);
        }
        QCOMPARE(f.store->isSignedIn(), signedIn);
        // Both cases are settled on this computer: no method, no path, not one request.
        if (kind == QLatin1String("noVerifier") || kind == QLatin1String("text"))
            QCOMPARE(f.requests("", QString()), 0);
        if (signedIn) {
            QVERIFY(f.store->loadedAt());
            QVERIFY(f.store->needsPassword()); // it was a reset link
            // The verifier has done its work and is removed, so the same link cannot be exchanged
            // again.
            QCOMPARE(f.fakes.defaults.string(QStringLiteral("linkVerifier")), std::nullopt);
            // The notice told the user to paste the link, which has now been done.
            QCOMPARE(f.store->notice(), std::nullopt);
        } else {
            // For the failed reset links this shows that the user is not asked for a password
            // while signed out.
            QVERIFY(!f.store->needsPassword());
        }
        if (kind == QLatin1String("badCode")) {
            // Exactly one exchange was tried; a failed one is not repeated by itself.
            QCOMPARE(f.requests("POST", QStringLiteral("/auth/v1/token")), tokenRequests + 1);
            QVERIFY(f.fakes.defaults.string(QStringLiteral("linkVerifier"))); // kept for another try
        }
    }

    void aResetLinkAsksForANewPassword()
    {
        StoreServer f;
        f.addUser(QStringLiteral("ann@example.com"));
        QCOMPARE(QCoro::waitFor(f.store->sendLink(true, QStringLiteral("ann@example.com"))), AccountStore::Sent::yes);
        QCOMPARE(f.store->notice(), std::optional<QString>(resetSent));
        QVERIFY(QCoro::waitFor(f.store->open(StandIn::followOnce(f.server.outbox().last().link))));
        QVERIFY(f.store->loadedAt());
        QVERIFY(f.store->needsPassword());

        // Five characters, which the server refuses. needsPassword stays set, so the user is asked
        // again.
        QCoro::waitFor(f.store->setPassword(QStringLiteral("short")));
        QCOMPARE(f.store->error(), text("Password should be at least 6 characters."));
        QVERIFY(f.store->needsPassword());
        QCoro::waitFor(f.store->setPassword(QStringLiteral("a-new-password")));
        QCOMPARE(f.store->error(), std::nullopt);
        // Cleared only after the server has taken the new password.
        QVERIFY(!f.store->needsPassword());
        QVERIFY(!f.store->loading());
        QCOMPARE(f.server.password(QStringLiteral("ann@example.com")), text("a-new-password"));
    }

    // A link that reaches the application says when it was acted on, so the window can show the outcome.
    void openedLinksAreAnnounced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("announced");
        QTest::newRow("reset link") << "reset" << true;
        QTest::newRow("link never asked for here") << "noVerifier" << true;
        QTest::newRow("another address") << "other" << false;
        QTest::newRow("without server settings") << "noServer" << false;
    }
    void openedLinksAreAnnounced()
    {
        QFETCH(QString, kind);
        QFETCH(bool, announced);
        StoreServer f;
        f.addUser(QStringLiteral("ann@example.com"));
        QSignalSpy opened(f.store.get(), &AccountStore::linkOpened);
        // The link used as it stands for "noVerifier": a well-formed callback, though no link was
        // asked for here.
        QString link = QStringLiteral("wrenfold://auth-callback?code=abc");
        if (kind == QLatin1String("reset")) {
            QCOMPARE(QCoro::waitFor(f.store->sendLink(true, QStringLiteral("ann@example.com"))), AccountStore::Sent::yes);
            link = StandIn::followOnce(f.server.outbox().last().link);
        } else if (kind == QLatin1String("other")) {
            // Same scheme but another host, so it is not a sign-in callback and nothing is
            // announced.
            link = QStringLiteral("wrenfold://elsewhere?code=abc");
        } else if (kind == QLatin1String("noServer")) {
            f.dropServer();
        }
        // Comes in through the URL service, as a link clicked elsewhere does, so open is run by
        // the store and not by the test.
        f.fakes.urls.deliver(link);
        if (announced) {
            QTRY_COMPARE(opened.size(), 1);
            // The signal comes after the outcome is set, so needsPassword and error can be read as
            // soon as it arrives. A link that failed is announced too.
            QCOMPARE(f.store->needsPassword(), kind == QLatin1String("reset"));
            QCOMPARE(f.store->error().has_value(), kind == QLatin1String("noVerifier"));
        } else {
            // A signal that must not come cannot be waited for, so the event loop gets 100 ms in
            // which a wrong one could show up.
            QTest::qWait(100);
            QCOMPARE(opened.size(), 0);
        }
    }

    void askingForAccess()
    {
        StoreServer f;
        // Works without being signed in; the request is stored on the server for someone to
        // answer.
        QVERIFY(QCoro::waitFor(f.store->requestAccess(QStringLiteral("eve@example.com"), QStringLiteral("Eve"),
                                                      QStringLiteral("Hi"))));
        QCOMPARE(f.server.accessRequests().size(), 1);
        QCOMPARE(f.store->error(), std::nullopt);
        // Applies to one request only, and the message in the body becomes the error shown.
        f.server.failNext(StandIn::match("POST", QStringLiteral("/rest/v1/rpc/*")), 1, 500,
                          R"({"message":"Try later"})");
        QVERIFY(!QCoro::waitFor(f.store->requestAccess(QStringLiteral("eve@example.com"), QString(), QString())));
        QCOMPARE(f.store->error(), text("Try later"));
        QVERIFY(!f.store->loading());
    }

    void googleCallbacks_data()
    {
        QTest::addColumn<QString>("callback"); // empty: the user cancels; "fail": the browser did not open
        QTest::addColumn<std::optional<QString>>("error");
        // Cancelling is the user's own choice, so it ends without a message.
        QTest::newRow("cancelled") << QString() << std::optional<QString>();
        QTest::newRow("not invited")
            << "wrenfold://auth-callback?error=server_error&error_description=not_invited+person"
            << std::optional<QString>(googleNotInvited);
        QTest::newRow("sign-up refused")
            << "wrenfold://auth-callback?error_description=Database%20Error%20Saving%20New%20User"
            << std::optional<QString>(googleNotInvited);
        QTest::newRow("other error") << "wrenfold://auth-callback?error=server_error"
                                     << std::optional<QString>(googleUnfinished);
        QTest::newRow("browser did not open") << "fail" << std::optional<QString>(noBrowser);
    }
    void googleCallbacks()
    {
        QFETCH(QString, callback);
        QFETCH(std::optional<QString>, error);
        StoreServer f;
        f.store->signInWithGoogle();
        // signInWithGoogle returns at once and the sign-in waits in the store, so the test can
        // bring in the callback itself.
        QVERIFY(f.store->googleSignInPending());
        QCOMPARE(f.fakes.webAuth.started.size(), 1);
        QCOMPARE(f.fakes.webAuth.started.first().path(), QStringLiteral("/auth/v1/authorize"));
        if (callback.isEmpty())
            f.store->cancelGoogleSignIn();
        else if (callback == QLatin1String("fail"))
            f.fakes.webAuth.fail();
        else
            f.store->handleUrl(QUrl(callback));
        // All the endings clear the pending state before the call returns, with no wait needed.
        QVERIFY(!f.store->googleSignInPending());
        QCOMPARE(f.store->error(), error);
        // The authorize address is only handed to the browser, and without a code there is nothing
        // to exchange.
        QCOMPARE(f.requests("", QString()), 0);
    }

    void aGoogleCodeIsExchangedOnceWithItsOwnVerifier()
    {
        StoreServer f;
        f.store->signInWithGoogle();
        // Another host is not a sign-in callback: the sign-in keeps waiting.
        f.store->handleUrl(QUrl(QStringLiteral("wrenfold://elsewhere?code=abc")));
        QVERIFY(f.store->googleSignInPending());

        f.store->handleUrl(QUrl(QStringLiteral("wrenfold://auth-callback?code=abc")));
        // Pending ends when the callback arrives, before the server has answered. This is what
        // keeps a second callback from being exchanged again.
        QVERIFY(!f.store->googleSignInPending());
        QTRY_COMPARE(f.requests("POST", QStringLiteral("/auth/v1/token")), 1);
        QTRY_VERIFY(!f.store->loading());
        const auto exchange = f.server.log(StandIn::match("POST", QStringLiteral("/auth/v1/token"))).first();
        QCOMPARE(exchange.queryValue(QStringLiteral("grant_type")), text("pkce"));
        QCOMPARE(exchange.json().value(QStringLiteral("auth_code")).toString(), QStringLiteral("abc"));
        const QString challenge = QUrlQuery(f.fakes.webAuth.started.first()).queryItemValue(QStringLiteral("code_challenge"));
        // The verifier goes to the server only now. Its challenge must equal the one in the
        // address the browser was opened with, which shows that it belongs to this sign-in.
        QCOMPARE(Account::Supabase::challenge(exchange.json().value(QStringLiteral("code_verifier")).toString()), challenge);
        // The server never gave out the code "abc", so the exchange is refused; the test is about
        // what was sent.
        QCOMPARE(f.store->error(), text("invalid flow state, no valid flow state found"));

        // The same callback again, as the URL inbox hands it over, is no Google callback any
        // more: it is read as an email link.
        QVERIFY(f.fakes.urls.deliver(QStringLiteral("wrenfold://auth-callback?code=abc")));
        QTRY_COMPARE(f.store->error(), std::optional<QString>(noVerifier));
        // The count stays at 1: the Google verifier was not left behind as a link verifier, so the
        // repeated code has nothing to be exchanged with.
        QCOMPARE(f.requests("POST", QStringLiteral("/auth/v1/token")), 1);
    }

    void aNewGoogleSignInReplacesThePendingOne()
    {
        StoreServer f;
        f.store->signInWithGoogle();
        f.store->signInWithGoogle();
        // The browser is opened again for the second try, and one sign-in is pending after it.
        QCOMPARE(f.fakes.webAuth.started.size(), 2);
        QVERIFY(f.store->googleSignInPending());
        QCOMPARE(f.store->error(), std::nullopt); // the replaced one ends without a message
    }
};

QTEST_GUILESS_MAIN(StoreSignInTest)
#include "tst_store_signin.moc"
