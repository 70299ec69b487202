// The keychain against a real Secret Service. The test runs its own session bus without
// service activation, so that "no Secret Service" really means none, then starts
// gnome-keyring-daemon on it (headless, the password from standard input).
#include "platform/ApplicationId.h"
#include "platform/linux/SecretKeychain.h"

#include "platform/PrivateSecretService.h"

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

    PrivateSecretService secrets;
    SecretKeychain keychain;
    const QString service = QString::fromLatin1(applicationId) + QStringLiteral(".test");

    static bool secretServiceUp() { return PrivateSecretService::secretServiceUp(); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString error = secrets.startBus();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // First, with nothing serving secrets on the bus: every call fails, and nothing is written anywhere.
    void withoutSecretService()
    {
        QVERIFY(!secretServiceUp());
        QCOMPARE(wait(keychain.read(service, account)).status, KeychainStatus::Failure);
        QCOMPARE(wait(keychain.add(service, account, "secret")), KeychainStatus::Failure);
        QCOMPARE(wait(keychain.update(service, account, "secret")), KeychainStatus::Failure);
        QCOMPARE(wait(keychain.remove(service, account)), KeychainStatus::Failure);
        QDir home(secrets.folder());
        QCOMPARE(home.entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("bus.conf")});
    }

    void startKeyring()
    {
        const QString error = secrets.startKeyring();
        QVERIFY2(error.isEmpty(), qPrintable(error));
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
