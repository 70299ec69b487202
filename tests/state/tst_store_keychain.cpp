// The saved session in a real Secret Service: the test runs its own session bus without service
// activation, first with nothing serving secrets, then with gnome-keyring-daemon started on it.
#include "StoreFixture.h"

#include "platform/linux/SecretKeychain.h"

#include "platform/PrivateSecretService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

using Plenwick::AccountStore;

// The slots share one bus and Qt Test runs them in the order they are declared, so that order is
// part of the test: the case without a service must come before startKeyring, and the restoring
// case after it.
class StoreKeychainTest : public QObject {
    Q_OBJECT

    PrivateSecretService secrets;
    // Used by the stores from makeStore and by the tests' own reads, so both look at the same
    // saved item.
    Platform::SecretKeychain keychain;

    static bool secretServiceUp() { return PrivateSecretService::secretServiceUp(); }
    // Reads the item under the names the store itself uses and gives only the status, which suits
    // polling with QTRY_COMPARE.
    Platform::KeychainStatus savedStatus()
    {
        return QCoro::waitFor(keychain.read(AccountStore::keychainService, AccountStore::keychainAccount)).status;
    }
    // A store on the fakes but with the real keychain.
    std::unique_ptr<AccountStore> makeStore(StoreFixture &f)
    {
        // The services are given by position, so keychain must stand exactly where the fake one
        // would. In both tests the fixture is declared before the stores and so outlives them.
        Platform::FakeServices &x = f.fakes;
        const Platform::Services services{x.clock, x.defaults, x.log, x.bundle, x.workspace, x.idle, x.session,
                                          x.power, keychain, x.hardwareKey, x.webAuth, x.urls, x.desktopEntries,
                                          x.screens, x.haptics, x.appearance};
        return std::make_unique<AccountStore>(services);
    }

private slots:
    void initTestCase()
    {
        const QString error = secrets.startBus();
        // An empty text means success. A failure in initTestCase makes Qt Test skip the other
        // slots, which could not work without the bus.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void withoutASecretServiceTheSessionIsNeverWrittenInTheClear()
    {
        QVERIFY(!secretServiceUp());
        StoreFixture f;
        f.dropServer();
        auto store = makeStore(f);
        const Account::Session session = f.session(QStringLiteral("u1"));
        store->adopt(session);
        QVERIFY(store->isSignedIn());
        // The save finishes after adopt has returned, so its failure has to be waited for; the
        // notice is read only after that.
        QTRY_COMPARE(f.fakes.log.lines.size(), 1);
        QVERIFY(f.fakes.log.lines.first().startsWith(QStringLiteral("The sign-in could not be saved: ")));
        QCOMPARE(store->sessionNotice(), std::optional<QString>(QStringLiteral(
                                             "Signed in for this session only: the keyring could not keep your sign-in.")));
        // Searches every file under the fixture's folder for the refresh token, so a fallback to
        // any file there would be noticed, whatever its name.
        QDirIterator files(f.dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains(session.refreshToken.toUtf8()));
        }
    }

    // A step rather than a check of the store: it starts the daemon on the running bus for the
    // slot that follows.
    void startKeyring()
    {
        const QString error = secrets.startKeyring();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void theNextLaunchRestoresTheSavedSession()
    {
        QVERIFY(secretServiceUp());
        StoreFixture f;
        f.dropServer(); // the load after restoring stops at once
        const Account::Session session = f.session(QStringLiteral("u1"));
        {
            // This store is gone at the end of the block, so the next one can get the session only
            // from the keyring.
            auto first = makeStore(f);
            first->adopt(session);
            QTRY_COMPARE(savedStatus(), Platform::KeychainStatus::Success);
            first->adopt(f.session(QStringLiteral("u1"), 60, QStringLiteral("newer")));
            // The item exists already, so its status would not show that the newer session has
            // replaced the older; the content is polled instead.
            QTRY_COMPARE(QCoro::waitFor(keychain.read(AccountStore::keychainService, AccountStore::keychainAccount)).data,
                         f.session(QStringLiteral("u1"), 60, QStringLiteral("newer")).toJson());
        }
        auto next = makeStore(f);
        QCoro::waitFor(next->restore());
        QVERIFY(next->isSignedIn());
        QCOMPARE(next->sessionNotice(), std::nullopt);
        QCOMPARE(next->userId(), std::optional<QString>(QStringLiteral("u1")));
        QCOMPARE(next->email(), std::optional<QString>(QStringLiteral("u1@example.com")));

        next->signOut();
        // Removal takes time too. Without this wait the store made below could still find the old
        // item and sign in.
        QTRY_COMPARE(savedStatus(), Platform::KeychainStatus::ItemNotFound);
        auto after = makeStore(f);
        QCoro::waitFor(after->restore());
        QVERIFY(!after->isSignedIn());
        QVERIFY(f.fakes.log.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(StoreKeychainTest)
#include "tst_store_keychain.moc"
