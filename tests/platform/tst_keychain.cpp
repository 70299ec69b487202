// The keychain against a real Secret Service. The test runs its own session bus without
// service activation, so that "no Secret Service" really means none, then starts
// gnome-keyring-daemon on it (headless, the password from standard input).
#include "platform/ApplicationId.h"
#include "platform/linux/SecretKeychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Platform;

namespace {

const QString account = QStringLiteral("session");

template <typename T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class TestKeychain : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QProcess bus;
    QProcess keyring;
    SecretKeychain keychain;
    const QString service = QString::fromLatin1(applicationId) + QStringLiteral(".test");

    bool secretServiceUp()
    {
        auto *iface = QDBusConnection::sessionBus().interface();
        return iface && iface->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    }

private Q_SLOTS:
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

    // First, with nothing serving secrets on the bus: every call fails, and nothing is written anywhere.
    void withoutSecretService()
    {
        QVERIFY(!secretServiceUp());
        QCOMPARE(wait(keychain.read(service, account)).status, KeychainStatus::Failure);
        QCOMPARE(wait(keychain.add(service, account, "secret")), KeychainStatus::Failure);
        QCOMPARE(wait(keychain.update(service, account, "secret")), KeychainStatus::Failure);
        QCOMPARE(wait(keychain.remove(service, account)), KeychainStatus::Failure);
        QDir home(tmp.path());
        QCOMPARE(home.entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("bus.conf")});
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

    void items()
    {
        QVERIFY(secretServiceUp());
        QCOMPARE(wait(keychain.read(service, account)).status, KeychainStatus::ItemNotFound);
        QCOMPARE(wait(keychain.update(service, account, "first")), KeychainStatus::ItemNotFound);
        QCOMPARE(wait(keychain.remove(service, account)), KeychainStatus::ItemNotFound);

        const QByteArray json = R"({"access_token":"a","refresh_token":"r","expires_at":1.5})";
        QCOMPARE(wait(keychain.add(service, account, json)), KeychainStatus::Success);
        QCOMPARE(wait(keychain.add(service, account, "again")), KeychainStatus::DuplicateItem);
        KeychainRead r = wait(keychain.read(service, account));
        QCOMPARE(r.status, KeychainStatus::Success);
        QCOMPARE(r.data, json);

        // Another account of the same service is a separate item.
        QCOMPARE(wait(keychain.read(service, QStringLiteral("other"))).status, KeychainStatus::ItemNotFound);

        const QByteArray binary("\x00\x01\xff{}", 5);
        QCOMPARE(wait(keychain.update(service, account, binary)), KeychainStatus::Success);
        r = wait(keychain.read(service, account));
        QCOMPARE(r.status, KeychainStatus::Success);
        QCOMPARE(r.data, binary);

        QCOMPARE(wait(keychain.remove(service, account)), KeychainStatus::Success);
        QCOMPARE(wait(keychain.read(service, account)).status, KeychainStatus::ItemNotFound);
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
