// Callback URLs: which texts are accepted, and the hand-off from a second start over the session bus.
#include "platform/ApplicationId.h"
#include "platform/linux/UrlHandoff.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Platform;

// Checks a table of callback texts against the parser, then drives the one DBusUrlInbox of this
// process over a real session bus. The helper program plays the second start: its arguments go
// out, its exit code comes back, and what it handed over shows up as signals on the shared inbox.
// The slots run in declared order, and a test that claims the bus name gives it up again so that
// the next one finds it free.
class TestUrlHandoff : public QObject {
    Q_OBJECT

    // Runs the second start without blocking this (the first) instance's event loop.
    int secondStart(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        // The spy is connected before the start, so even a helper that ends at once is noticed.
        QSignalSpy done(&p, &QProcess::finished);
        p.start(QStringLiteral(HANDOFF_HELPER), args);
        // wait() runs the event loop, which this process needs to answer the helper's bus call. A
        // start that fails, a crash or 15 s without an end gives -1, which matches none of the
        // exit codes expected below.
        if (!p.waitForStarted() || !done.wait(15000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private Q_SLOTS:
    void readCallbackUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("code") << "wrenfold://auth-callback?code=x" << true;
        QTest::newRow("fragment") << "wrenfold://auth-callback#access_token=a&refresh_token=b" << true;
        QTest::newRow("path and error") << "wrenfold://auth-callback/?error_description=not_invited" << true;
        QTest::newRow("letter case") << "WRENFOLD://Auth-Callback?code=x" << true;
        // Space is dropped at the ends only: the same blank or line break within the text makes it
        // refused, as two later rows show.
        QTest::newRow("pasted with spaces around") << "  wrenfold://auth-callback?code=x\n" << true;
        QTest::newRow("other scheme") << "https://auth-callback?code=x" << false;
        QTest::newRow("other host") << "wrenfold://evil.example?code=x" << false;
        // The host has to match as a whole; beginning with auth-callback is not enough.
        QTest::newRow("host prefix") << "wrenfold://auth-callback.evil.example?code=x" << false;
        QTest::newRow("user info") << "wrenfold://me@auth-callback?code=x" << false;
        QTest::newRow("port") << "wrenfold://auth-callback:8080?code=x" << false;
        QTest::newRow("no authority") << "wrenfold:auth-callback?code=x" << false;
        QTest::newRow("space inside") << "wrenfold://auth-callback?code=a b" << false;
        QTest::newRow("line break inside") << "wrenfold://auth-callback\n?code=x" << false;
        QTest::newRow("empty") << "" << false;
        // 30 characters and then 20000 times "a": each character is allowed, so only the length
        // can refuse it.
        QTest::newRow("far too long") << "wrenfold://auth-callback?code=" + QString(20000, QLatin1Char('a')) << false;
    }
    void readCallbackUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const auto url = Platform::readCallbackUrl(text);
        QCOMPARE(url.has_value(), accepted);
        if (url) {
            // Also holds for the row in mixed case, as QUrl lowers the scheme and the host.
            QCOMPARE(url->scheme(), QStringLiteral("wrenfold"));
            QCOMPARE(url->host(), QStringLiteral("auth-callback"));
        }
    }

    void handOff()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run under dbus-run-session)");
        DBusUrlInbox &inbox = DBusUrlInbox::instance();
        // The name has to be held before the helper starts, or the helper would find nobody to
        // hand its URL to.
        QCOMPARE(inbox.claim(), DBusUrlInbox::Claim::Owned);
        QSignalSpy received(&inbox, &UrlInbox::urlReceived);
        QSignalSpy activated(&inbox, &UrlInbox::activationRequested);

        // A second start with a callback URL hands it over and exits.
        QCOMPARE(secondStart({QStringLiteral("wrenfold://auth-callback?code=x")}), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toUrl(), QUrl(QStringLiteral("wrenfold://auth-callback?code=x")));

        // A wrong address is not forwarded; the second start only asks the first to come forward.
        QCOMPARE(secondStart({QStringLiteral("wrenfold://evil.example?code=x"), QStringLiteral("https://example.org")}), 0);
        // Both arguments are refused, so the start counts as one without a URL.
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(received.count(), 1);

        // Whoever calls the inbox directly gets a wrong address refused.
        QDBusMessage m = QDBusMessage::createMethodCall(DBusUrlInbox::serviceName(), DBusUrlInbox::objectPath(),
                                                        QStringLiteral("app.plenwick.Plenwick.Callbacks"),
                                                        QStringLiteral("Open"));
        m << QStringLiteral("wrenfold://auth-callback.evil.example?code=x");
        // A private connection under its own name makes the call arrive as from another client.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
        // The inbox answers in this same thread. BlockWithGui keeps the event loop running during
        // the call; a plain blocking call would wait for its own answer until the 5 s are over.
        const QDBusMessage reply = other.call(m, QDBus::BlockWithGui, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        // Leaves time for a signal that should not come, as the count alone would pass too early.
        QTest::qWait(50);
        QCOMPARE(received.count(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));

        // With nobody holding the name, a start is the first instance and delivers its own URL.
        inbox.release();
        QCOMPARE(secondStart({QStringLiteral("wrenfold://auth-callback?code=y")}), 3);
        QCOMPARE(received.count(), 1);
    }

    void firstInstanceTakesItsOwnUrl()
    {
        DBusUrlInbox &inbox = DBusUrlInbox::instance();
        QSignalSpy received(&inbox, &UrlInbox::urlReceived);
        // No exit code means that this process goes on as the first instance. The other arguments
        // are passed over and the URL is picked out.
        const auto code = handOffToRunningInstance(
            {QStringLiteral("plenwick"), QStringLiteral("--flag"), QStringLiteral("wrenfold://auth-callback?code=z")});
        QVERIFY(!code.has_value());
        QCOMPARE(received.count(), 0); // only once the event loop runs
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toUrl().query(), QStringLiteral("code=z"));
        inbox.release();
    }
};

QTEST_GUILESS_MAIN(TestUrlHandoff)
#include "tst_url_handoff.moc"
