// The saved session in a real Secret Service: the test runs its own session bus without service
// activation, first with nothing serving secrets, then with gnome-keyring-daemon started on it.
#include "StoreFixture.h"

#include "platform/linux/SecretKeychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

using Plenwick::AccountStore;

class StoreKeychainTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QProcess bus;
    QProcess keyring;
    Platform::SecretKeychain keychain;

    static bool secretServiceUp()
    {
        auto *iface = QDBusConnection::sessionBus().interface();
        return iface && iface->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    }
    Platform::KeychainStatus savedStatus()
    {
        return QCoro::waitFor(keychain.read(AccountStore::keychainService, AccountStore::keychainAccount)).status;
    }
    // A store on the fakes but with the real keychain.
    std::unique_ptr<AccountStore> makeStore(StoreFixture &f)
    {
        Platform::FakeServices &x = f.fakes;
        const Platform::Services services{x.clock, x.defaults, x.log, x.bundle, x.workspace, x.idle, x.session,
                                          x.power, keychain, x.hardwareKey, x.webAuth, x.urls, x.desktopEntries,
                                          x.screens, x.haptics};
        return std::make_unique<AccountStore>(services);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        const QString config = tmp.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:tmpdir=" + tmp.path().toUtf8() + "</listen>\n"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        f.close();
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(5000));
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase()
    {
        keyring.terminate();
        keyring.waitForFinished(3000);
        bus.terminate();
        bus.waitForFinished(3000);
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
        QTRY_COMPARE(f.fakes.log.lines.size(), 1);
        QVERIFY(f.fakes.log.lines.first().startsWith(QStringLiteral("The sign-in could not be saved: ")));
        QDirIterator files(f.dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains(session.refreshToken.toUtf8()));
        }
    }

    void startKeyring()
    {
        const QString run = tmp.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(run));
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), tmp.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        keyring.setProcessEnvironment(env);
        keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        QVERIFY(keyring.waitForStarted());
        keyring.write("test-password");
        keyring.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(secretServiceUp(), 10000);
    }

    void theNextLaunchRestoresTheSavedSession()
    {
        QVERIFY(secretServiceUp());
        StoreFixture f;
        f.dropServer(); // the load after restoring stops at once
        const Account::Session session = f.session(QStringLiteral("u1"));
        {
            auto first = makeStore(f);
            first->adopt(session);
            QTRY_COMPARE(savedStatus(), Platform::KeychainStatus::Success);
            first->adopt(f.session(QStringLiteral("u1"), 60, QStringLiteral("newer")));
            QTRY_COMPARE(QCoro::waitFor(keychain.read(AccountStore::keychainService, AccountStore::keychainAccount)).data,
                         f.session(QStringLiteral("u1"), 60, QStringLiteral("newer")).toJson());
        }
        auto next = makeStore(f);
        QCoro::waitFor(next->restore());
        QVERIFY(next->isSignedIn());
        QCOMPARE(next->userId(), std::optional<QString>(QStringLiteral("u1")));
        QCOMPARE(next->email(), std::optional<QString>(QStringLiteral("u1@example.com")));

        next->signOut();
        QTRY_COMPARE(savedStatus(), Platform::KeychainStatus::ItemNotFound);
        auto after = makeStore(f);
        QCoro::waitFor(after->restore());
        QVERIFY(!after->isSignedIn());
        QVERIFY(f.fakes.log.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(StoreKeychainTest)
#include "tst_store_keychain.moc"
