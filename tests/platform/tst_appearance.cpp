// The desktop's colour scheme and animation setting, against a stand-in settings portal on the
// test's private session bus (on its own connection and thread, as the real one is its own process).
#include "platform/linux/LinuxAppearance.h"
#include "platform/linux/LinuxScreens.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Platform;

namespace {
const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
} // namespace

// Answers under the interface name given in the class info, so the code under test can call it as
// it would call the real portal. QDBusContext is what lets a slot reply with a D-Bus error instead
// of a value.
class FakeSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariantMap values; // "group key" -> value

public Q_SLOTS:
    // Looks up the joined key: group "org.freedesktop.appearance" and key "color-scheme" give
    // "org.freedesktop.appearance color-scheme", the spelling the tests use in setUp.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        const QString k = group + QLatin1Char(' ') + key;
        if (!values.contains(k)) {
            // Once an error reply has been sent, QtDBus ignores what the slot returns, so the
            // empty value below never reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        return QDBusVariant(values.value(k));
    }
};

// Runs in TestAppearance's worker thread and is reached through inFake, so the bus connection and
// the settings object are made, used and deleted in that one thread.
class FakePortal : public QObject {
    Q_OBJECT
public:
    FakeSettings *settingsObject = nullptr;
public Q_SLOTS:
    void setUp(const QVariantMap &values)
    {
        settingsObject = new FakeSettings;
        settingsObject->values = values;
        // A named connection is separate from sessionBus(), so calls to the portal really cross
        // the bus.
        QDBusConnection c = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        c.registerObject(portalPath, settingsObject, QDBusConnection::ExportAllSlots);
        // The name is claimed last: a client that sees the service can already reach its object.
        c.registerService(portalName);
    }
    // Undoes setUp in reverse, leaving the service name and connection name free for the next
    // test.
    void tearDown()
    {
        QDBusConnection c(QStringLiteral("fake-portal"));
        c.unregisterService(portalName);
        c.unregisterObject(portalPath);
        delete settingsObject;
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
    // Only sends the signal and leaves `values` as setUp filled it. A client that answered the
    // signal with another Read would get the old value.
    void change(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage m = QDBusMessage::createSignal(portalPath, settings, QStringLiteral("SettingChanged"));
        // The value is wrapped in a QDBusVariant so that the third argument goes out as a D-Bus
        // variant, whatever type it holds.
        m << group << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection(QStringLiteral("fake-portal")).send(m);
    }
};

class TestAppearance : public QObject {
    Q_OBJECT
    QThread thread;
    FakePortal *fake = nullptr;

    // Blocks until f has run in the fake's thread, so the lambdas may capture the test's locals by
    // reference. Calling it from that thread itself would deadlock.
    template <typename F>
    void inFake(F f)
    {
        QMetaObject::invokeMethod(fake, f, Qt::BlockingQueuedConnection);
    }

private Q_SLOTS:
    // The thread has to be running before the first inFake, which would otherwise wait forever.
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run under dbus-run-session)");
        fake = new FakePortal;
        fake->moveToThread(&thread);
        thread.start();
    }
    void cleanupTestCase()
    {
        thread.quit();
        // The fake may be deleted from this thread only once its own thread has ended.
        thread.wait();
        delete fake;
    }

    void colorSchemes_data()
    {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<int>("dark"); // -1 none
        QTest::newRow("no preference") << 0u << -1;
        QTest::newRow("dark") << 1u << 1;
        QTest::newRow("light") << 2u << 0;
        QTest::newRow("unknown value") << 7u << -1;
    }
    void colorSchemes()
    {
        QFETCH(uint, scheme);
        QFETCH(int, dark);
        const auto read = LinuxAppearance::darkFromColorScheme(scheme);
        // A row with -1 expects no value at all; 0 and 1 expect a value of false or true.
        QCOMPARE(read.has_value(), dark >= 0);
        if (read)
            QCOMPARE(*read, dark == 1);
    }

    void readsAndFollowsThePortal()
    {
        inFake([&] {
            fake->setUp({{QStringLiteral("org.freedesktop.appearance color-scheme"), QVariant(1u)},
                         {QStringLiteral("org.gnome.desktop.interface enable-animations"), QVariant(false)}});
        });
        LinuxAppearance appearance;
        // The answers come over the bus, so QTRY_ keeps the event loop running until they arrive
        // or its timeout passes.
        QTRY_COMPARE(appearance.prefersDark(), std::optional<bool>(true));
        // The sense is reversed: enable-animations false means reduced motion is true.
        QTRY_VERIFY(appearance.reduceMotion());

        // Created after both first values have arrived, so it counts just the two changes that
        // follow.
        QSignalSpy changed(&appearance, &Appearance::changed);
        inFake([&] { fake->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u); });
        QTRY_COMPARE(appearance.prefersDark(), std::optional<bool>(false));
        inFake([&] { fake->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true); });
        QTRY_VERIFY(!appearance.reduceMotion());
        QCOMPARE(changed.size(), 2);
        // Other settings and a repeated value change nothing.
        inFake([&] { fake->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("font-name"), QStringLiteral("x")); });
        inFake([&] { fake->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u); });
        // There is no condition to poll for when nothing should happen, so a fixed wait gives a
        // wrong notification time to show up.
        QTest::qWait(100);
        QCOMPARE(changed.size(), 2);
        inFake([&] { fake->tearDown(); });
    }

    // The window manager's title-bar setting comes through the same portal and follows its changes.
    void titleBarActionFollowsThePortal()
    {
        inFake([&] {
            fake->setUp({{QStringLiteral("org.gnome.desktop.wm.preferences action-double-click-titlebar"),
                          QVariant(QStringLiteral("minimize"))}});
        });
        LinuxScreens screens;
        // The portal's lower-case "minimize" is reported as "Minimize", and "none" below as
        // "None".
        QTRY_COMPARE(screens.titleBarDoubleClickAction(), QStringLiteral("Minimize"));
        inFake([&] {
            fake->change(QStringLiteral("org.gnome.desktop.wm.preferences"), QStringLiteral("action-double-click-titlebar"),
                         QStringLiteral("none"));
        });
        QTRY_COMPARE(screens.titleBarDoubleClickAction(), QStringLiteral("None"));
        inFake([&] { fake->tearDown(); });
    }

    // Needs the portal's name to be free, which the tearDown calls of the tests above see to.
    // Without an answer there is no colour preference and motion is not reduced.
    void withoutAPortal()
    {
        LinuxAppearance appearance;
        QTest::qWait(200);
        QCOMPARE(appearance.prefersDark(), std::nullopt);
        QVERIFY(!appearance.reduceMotion());
    }
};

QTEST_GUILESS_MAIN(TestAppearance)
#include "tst_appearance.moc"
