/*
 * Checks how the store takes on a session, saves it, restores it, refreshes it and lets it go.
 * adopt sets the session in memory and then saves it, restore reads it back on a later start, and
 * freshSession returns it, after a refresh if fewer than 60 seconds are left. Cases without
 * requests use StoreFixture; the refresh cases use StoreServer, whose replies can be held or made
 * to fail, so a second caller or a sign-out can be placed in the middle of a refresh. Counts of
 * signals, keychain calls and requests show that nothing is done twice.
 */
#include "StoreServer.h"

#include "backend/MemoryKeyHolder.h"

#include "account/AccountError.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using Plenwick::AccountStore;


// Each slot builds its own fixture, so no store, keychain item or log line carries over from one
// to the next.
class StoreSessionTest : public QObject {
    Q_OBJECT

private slots:
    void observedFieldsSkipEqualValuesButDataAlwaysNotifies()
    {
        StoreFixture f;
        QSignalSpy errors(f.store.get(), &AccountStore::errorChanged);
        QSignalSpy notices(f.store.get(), &AccountStore::noticeChanged);
        QSignalSpy data(f.store.get(), &AccountStore::dataChanged);
        f.store->setError(QStringLiteral("Nope."));
        f.store->setError(QStringLiteral("Nope."));
        // The notice is already empty, so setting it to nullopt again must not signal.
        f.store->setNotice(std::nullopt);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(notices.count(), 0);
        f.store->signOut();
        f.store->signOut();
        QCOMPARE(data.count(), 2); // an empty data assigned twice still notifies each time
    }

    void adoptSavesTheSessionAddingThenUpdatingTheItem()
    {
        StoreFixture f;
        const Account::Session first = f.session(QStringLiteral("u1"));
        f.store->adopt(first);
        QCOMPARE(f.store->email(), std::optional<QString>(QStringLiteral("u1@example.com")));
        // Signing in counts as one change, though several fields are set.
        QCOMPARE(f.changes, 1);
        QCOMPARE(f.savedSession(), first.toJson());
        QCOMPARE(f.fakes.keychain.calls, 2); // update found nothing, so the item was added

        const Account::Session second = f.session(QStringLiteral("u1"), 7200, QStringLiteral("b"));
        f.store->adopt(second);
        QCOMPARE(f.savedSession(), second.toJson());
        QCOMPARE(f.fakes.keychain.calls, 3); // updated in place
        QVERIFY(f.fakes.log.lines.isEmpty());
    }

    void signOutRemovesTheItemAndKeepsNoticeAndLoading()
    {
        StoreFixture f;
        f.store->adopt(f.session(QStringLiteral("u1")));
        f.store->setNotice(QStringLiteral("A link is on its way."));
        f.store->setError(QStringLiteral("Old failure."));
        f.store->setNeedsPassword(true);
        // Setting up the state above may count as changes too; from here only signOut is counted.
        f.changes = 0;
        f.store->signOut();
        QVERIFY(f.fakes.keychain.items.isEmpty());
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(f.store->email(), std::nullopt);
        QCOMPARE(f.store->error(), std::nullopt);
        // Error and needsPassword belong to the session that ends, while the notice may still tell
        // the user about a link that was sent.
        QCOMPARE(f.store->notice(), std::optional<QString>(QStringLiteral("A link is on its way.")));
        QVERIFY(!f.store->needsPassword());
        QVERIFY(!f.store->loading());
        QCOMPARE(f.changes, 1);
    }

    void withoutAKeychainTheSessionStaysInMemoryAndOneLineIsLogged()
    {
        StoreFixture f;
        f.fakes.keychain.available = false;
        f.store->adopt(f.session(QStringLiteral("u1")));
        // The second save fails as well, but the log keeps its single line.
        f.store->adopt(f.session(QStringLiteral("u1"), 100, QStringLiteral("x")));
        QVERIFY(f.store->isSignedIn());
        QCOMPARE(f.fakes.log.lines.size(), 1);
        QVERIFY(f.fakes.log.lines.first().startsWith(QStringLiteral("The sign-in could not be saved: ")));
        // The logged reason must not carry any of the refresh token.
        QVERIFY(!f.fakes.log.lines.first().contains(QStringLiteral("refresh-")));
    }

    // The next start would be signed out without a word: the user is told once, for as long as
    // no save has worked.
    void aSignInTheKeyringDidNotKeepIsSaidSo()
    {
        StoreFixture f;
        const std::optional<QString> notKept(
            QStringLiteral("Signed in for this session only: the keyring could not keep your sign-in."));
        QSignalSpy notices(f.store.get(), &AccountStore::sessionNoticeChanged);
        f.store->adopt(f.session(QStringLiteral("u1")));
        // Nothing is said after a save that worked, and no signal is sent either, as the counts
        // below rely on.
        QCOMPARE(f.store->sessionNotice(), std::nullopt);

        f.fakes.keychain.available = false; // no Secret Service, a locked keyring, a cancelled prompt
        f.store->adopt(f.session(QStringLiteral("u1"), 3600, QStringLiteral("b")));
        QCOMPARE(f.store->sessionNotice(), notKept);
        f.store->adopt(f.session(QStringLiteral("u1"), 3600, QStringLiteral("c")));
        // The second failure sets the same text again, which does not signal.
        QCOMPARE(notices.count(), 1);

        f.fakes.keychain.available = true; // the next save (a refresh) is kept
        f.store->adopt(f.session(QStringLiteral("u1"), 3600, QStringLiteral("d")));
        QCOMPARE(f.store->sessionNotice(), std::nullopt);

        f.fakes.keychain.available = false;
        f.store->adopt(f.session(QStringLiteral("u1"), 3600, QStringLiteral("e")));
        QCOMPARE(f.store->sessionNotice(), notKept);
        f.store->signOut();
        QCOMPARE(f.store->sessionNotice(), std::nullopt);
        // Shown for "b", cleared by "d", shown again for "e", cleared by signOut: 4. The failure
        // for "c" adds none.
        QCOMPARE(notices.count(), 4);
    }

    void withAHardwareKeyTheSessionIsSealedInAFile()
    {
        StoreFixture f;
        StandIn::MemoryKeyHolder keys;
        // The key holder and the available hardware key must be set before restart, which builds
        // the store that uses them.
        f.sessionKeys = &keys;
        f.fakes.hardwareKey.available = true;
        f.dropServer();
        f.restart();
        const Account::Session session = f.session(QStringLiteral("u1"));
        f.store->adopt(session);
        const QString path = Platform::AppSupport::file(QStringLiteral("Plenwick/session"));
        QVERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file exists, but the token cannot be read from it as plain text.
        QVERIFY(!file.readAll().contains(session.refreshToken.toUtf8()));

        // The new store opens the file with the same key holder; with other keys the session could
        // not be read back.
        f.restart();
        QCoro::waitFor(f.store->restore());
        QCOMPARE(f.store->userId(), std::optional<QString>(QStringLiteral("u1")));
        f.store->signOut();
        QVERIFY(!QFile::exists(path));
        // With a hardware key the keychain is not touched at all, neither to save nor to remove.
        QCOMPARE(f.fakes.keychain.calls, 0);
        QVERIFY(f.fakes.log.lines.isEmpty());

        keys.refuse = true; // a key store that cannot make keys: the failure goes to the log only
        f.store->adopt(session);
        QVERIFY(f.store->isSignedIn());
        QCOMPARE(f.fakes.log.lines.size(), 1);
        QVERIFY(f.fakes.log.lines.first().startsWith(QStringLiteral("The sign-in could not be saved: ")));
        // When the key cannot be made, the store does not fall back to the keychain; the session
        // stays in memory only.
        QCOMPARE(f.fakes.keychain.calls, 0);
    }

    void restoreFindsTheSavedSession_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<bool>("signedIn");
        // Expired years before the fake clock's day, to show that restore does not look at the
        // date.
        const Account::Session good{StoreFixture::token(QStringLiteral("u1")), QStringLiteral("r"),
                                    QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                    QStringLiteral("a@b.c")};
        QTest::newRow("nothing saved") << QByteArray() << false;
        // Valid JSON, but with one field where a session has four.
        QTest::newRow("not a session") << QByteArray("{\"accessToken\":\"x\"}") << false;
        QTest::newRow("not JSON") << QByteArray("\x01\x02") << false;
        QTest::newRow("expired session") << good.toJson() << true; // expiry plays no part here
    }
    void restoreFindsTheSavedSession()
    {
        QFETCH(QByteArray, saved);
        QFETCH(bool, signedIn);
        StoreFixture f;
        f.dropServer(); // the load that follows stops at once
        // Put straight into the fake keychain, so adopt and its own save play no part. An empty
        // value stands for no item at all, not for an empty one.
        if (!saved.isEmpty())
            f.fakes.keychain.items.insert({AccountStore::keychainService, AccountStore::keychainAccount}, saved);
        QCoro::waitFor(f.store->restore());
        QCOMPARE(f.store->isSignedIn(), signedIn);
        // One change when a session is found, none when there is nothing usable.
        QCOMPARE(f.changes, signedIn ? 1 : 0);
        QCOMPARE(f.store->email().has_value(), signedIn);
        QCOMPARE(f.savedSession(), saved); // never written back, never removed
    }

    void restoreWhileSignedInDoesNothing()
    {
        StoreFixture f;
        f.store->adopt(f.session(QStringLiteral("u1")));
        const int calls = f.fakes.keychain.calls;
        f.changes = 0;
        QCoro::waitFor(f.store->restore());
        // The session in memory wins, and the keychain is not even read.
        QCOMPARE(f.fakes.keychain.calls, calls);
        QCOMPARE(f.changes, 0);
    }

    void freshSessionWithoutSettingsOrSessionIsSignedOut()
    {
        StoreFixture f;
        // First there are settings but no session, then a session but no settings. Both end in the
        // same message, which outcomeOf gives as failure.
        QCOMPARE(outcomeOf(f.store->freshSession()).failure, std::optional<QString>(QStringLiteral("You're signed out.")));
        f.store->adopt(f.session(QStringLiteral("u1")));
        f.dropServer();
        QCOMPARE(outcomeOf(f.store->freshSession()).failure, std::optional<QString>(QStringLiteral("You're signed out.")));
    }

    void adoptingAnotherUserDropsTheFormerUsersTimerAndData()
    {
        StoreFixture f;
        f.store->adopt(f.session(QStringLiteral("u1")));
        // Set in memory only, so what happens to it below is adopt's doing.
        f.store->setTimer(Account::HabitTimer(QUuid::createUuid(), QStringLiteral("2026-01-01"), f.fakes.clock.now()));
        // A new session for the same user, as a refresh would bring, must not stop a running
        // timer; only a change of user does.
        f.store->adopt(f.session(QStringLiteral("u1"), 10, QStringLiteral("again")));
        QVERIFY(f.store->timer()); // the same user keeps it
        f.store->adopt(f.session(QStringLiteral("u2")));
        QVERIFY(!f.store->timer());
        QCOMPARE(f.store->userId(), std::optional<QString>(QStringLiteral("u2")));
    }

    void theRefreshMargin_data()
    {
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<bool>("refreshed");
        // The limit itself is still good enough: 60 s left is used as it is, 59 s is refreshed.
        QTest::newRow("60 s left") << 60 << false;
        QTest::newRow("59 s left") << 59 << true;
        QTest::newRow("expired") << -30 << true;
    }
    void theRefreshMargin()
    {
        QFETCH(int, secondsLeft);
        QFETCH(bool, refreshed);
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        const Account::Session original = f.serverSession(ann, secondsLeft);
        f.store->adopt(original);
        const auto out = outcomeOf(f.store->freshSession());
        QVERIFY2(out.value, qPrintable(out.failure.value_or(QString())));
        QCOMPARE(f.requests("POST", QStringLiteral("/auth/v1/token")), refreshed ? 1 : 0);
        // Without a refresh the very same session comes back; with one, it must differ.
        QCOMPARE(*out.value == original, !refreshed);
        if (refreshed) {
            // The server grants 3600 s, counted from the fake clock's time and not from the old
            // expiry.
            QCOMPARE(out.value->expiresAt, f.fakes.clock.now().addSecs(3600));
            QCOMPARE(f.savedSession(), out.value->toJson()); // adopted and saved
            QCOMPARE(f.store->userId(), std::optional<QString>(ann));
        }
    }

    void twoCallersShareOneRefreshAndOneSave()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        f.store->adopt(f.serverSession(ann, 10));
        // Taken after adopt, whose own save also counts.
        const int calls = f.fakes.keychain.calls;
        // Must be set before the first call. With the reply held, the second call surely arrives
        // while the refresh is still running.
        f.server.holdNext(StandIn::match("POST", QStringLiteral("/auth/v1/token")));
        auto one = catching(f.store->freshSession());
        auto two = catching(f.store->freshSession());
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.server.releaseHeld();
        const auto a = QCoro::waitFor(std::move(one));
        const auto b = QCoro::waitFor(std::move(two));
        QVERIFY(a.value && b.value);
        // Both callers get the result of the one request. Two requests would use the same refresh
        // token twice.
        QCOMPARE(*a.value, *b.value);
        QCOMPARE(f.requests("POST", QStringLiteral("/auth/v1/token")), 1);
        // The item is there already, so one save is one call; a save for each caller would make 2.
        QCOMPARE(f.fakes.keychain.calls - calls, 1); // one update
        QCOMPARE(f.savedSession(), a.value->toJson());
    }

    void aRefreshOutlivedByItsSession_data()
    {
        QTest::addColumn<bool>("otherUserSignsIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("another user signed in") << true;
    }
    void aRefreshOutlivedByItsSession()
    {
        QFETCH(bool, otherUserSignsIn);
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        const QString bo = f.addUser(QStringLiteral("bo@example.com"));
        f.store->adopt(f.serverSession(ann, 10));
        f.server.holdNext(StandIn::match("POST", QStringLiteral("/auth/v1/token")));
        auto first = catching(f.store->freshSession());
        // The second caller joins the running refresh, so the end of the session has to reach both
        // of them.
        auto joined = catching(f.store->freshSession());
        QTRY_COMPARE(f.server.heldCount(), 1);
        // The reply is still held, so it arrives after its session has ended.
        f.store->signOut();
        const Account::Session bos = f.serverSession(bo);
        if (otherUserSignsIn)
            f.store->adopt(bos);
        f.server.releaseHeld();
        const auto a = QCoro::waitFor(std::move(first));
        const auto b = QCoro::waitFor(std::move(joined));
        // Ann's refresh succeeds on the server, but its result is thrown away: both callers are
        // told they are signed out, even when Bo is signed in by then.
        QCOMPARE(a.failure, std::optional<QString>(QStringLiteral("You're signed out.")));
        QCOMPARE(b.failure, std::optional<QString>(QStringLiteral("You're signed out.")));
        if (otherUserSignsIn) {
            // The late reply must neither replace Bo's session in memory nor overwrite the saved
            // one.
            QCOMPARE(f.store->userId(), std::optional<QString>(bo));
            QCOMPARE(f.savedSession(), bos.toJson());
        } else {
            QVERIFY(!f.store->isSignedIn());
            // Saving the late result would have put the removed item back, and the next start
            // would sign Ann in again.
            QVERIFY(f.fakes.keychain.items.isEmpty());
        }
    }

    void aFailedRefreshKeepsTheSessionAndIsTriedAgain()
    {
        StoreServer f;
        const QString ann = f.addUser(QStringLiteral("ann@example.com"));
        const Account::Session original = f.serverSession(ann, 10);
        f.store->adopt(original);
        // Fails one request only, so the next refresh gets the server's normal answer. The message
        // shown is the error_description from the body.
        f.server.failNext(StandIn::match("POST", QStringLiteral("/auth/v1/token")), 1, 400,
                          R"({"error_description":"Invalid Refresh Token"})");
        QCOMPARE(outcomeOf(f.store->freshSession()).failure, std::optional<QString>(QStringLiteral("Invalid Refresh Token")));
        // A refused refresh does not sign the user out, and the saved session stays as it was.
        QVERIFY(f.store->isSignedIn());
        QCOMPARE(f.savedSession(), original.toJson());
        QVERIFY(outcomeOf(f.store->freshSession()).value);
        // The failure is not remembered: the second call sends its own request.
        QCOMPARE(f.requests("POST", QStringLiteral("/auth/v1/token")), 2);
    }

    void unsentFileNames_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        // Only hex digits and hyphens are kept, in either case: from "AB-12_xy" the underscore, x
        // and y go and "AB-12" is left.
        QTest::newRow("letters and underscore dropped") << "AB-12_xy" << "unsent-AB-12.json";
        // With nothing left the name still has its fixed start and ending.
        QTest::newRow("nothing left") << "zz_/.." << "unsent-.json";
        QTest::newRow("uuid unchanged") << "0f8e2c1a-9b7d-4e3f-a2c1-5d6e7f8a9b0c"
                                        << "unsent-0f8e2c1a-9b7d-4e3f-a2c1-5d6e7f8a9b0c.json";
        // Of "etc" the e and c stay, of "passwd" the a and d: "ecad". Dots and slashes go, so the
        // name cannot lead to another folder.
        QTest::newRow("path characters dropped") << "../../etc/passwd" << "unsent-ecad.json";
    }
    void unsentFileNames()
    {
        QFETCH(QString, user);
        QFETCH(QString, name);
        QCOMPARE(AccountStore::unsentFileName(user), name);
    }
};

QTEST_GUILESS_MAIN(StoreSessionTest)
#include "tst_store_session.moc"
