// Lock, sleep and inhibitors against a stand-in logind on the test's private session bus.
// The stand-in runs on its own connection in its own thread, as the real one runs in its own process.
#include "platform/fake/FakeIdle.h"
#include "platform/linux/Logind.h"
#include "platform/linux/SessionIdle.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <poll.h>
#include <unistd.h>

using namespace Platform;

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

// One entry of the ListInhibitors answer. The members are in the order in which they travel, four
// strings and then two unsigned numbers, so both operators below must keep to it.
struct Lock {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};

} // namespace

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Lock)

QDBusArgument &operator<<(QDBusArgument &a, const Lock &l)
{
    // QtDBus derives the type's signature from what this operator writes. The structure calls make
    // it one (ssssuu) value; without them the six members would be written as separate values and
    // a list of locks would not be an array of structures.
    a.beginStructure();
    a << l.what << l.who << l.why << l.mode << l.uid << l.pid;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, Lock &l)
{
    a.beginStructure();
    a >> l.what >> l.who >> l.why >> l.mode >> l.uid >> l.pid;
    a.endStructure();
    return a;
}

// Lock state and lock signals are independent here: emitting Lock() leaves the hint alone, and
// changing the hint emits neither signal. That lets a test exercise either route by itself. Within
// this class, Lock means the signal and not the struct above.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    bool locked = false;
    bool lockedHint() const { return locked; }
Q_SIGNALS:
    void Lock();
    void Unlock();
};

// QDBusContext lets a slot answer the call it is serving with an error. Once sendErrorReply() has
// been called, the slot's return value is not sent.
class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<Lock> inhibitors;
    bool failList = false;
    // Counted before the arguments are checked, so a refused request counts too.
    int inhibitCalls = 0;
    int readEnd = -1; // our end of the last delay lock handed out

public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &, const QString &, const QString &mode)
    {
        ++inhibitCalls;
        // Only a delay lock on sleep is granted. Asking for anything else gets an error, no pipe
        // is made, and delayHeld() does not see a new lock.
        if (what != QLatin1String("sleep") || mode != QLatin1String("delay")) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("unexpected lock"));
            return {};
        }
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        // Only the newest lock is watched, so the read end of the one before is dropped.
        if (readEnd >= 0)
            close(readEnd);
        readEnd = fds[0];
        QDBusUnixFileDescriptor fd(fds[1]); // duplicates it
        // If this copy stayed open, the pipe would still have a writer after the client let go,
        // and delayHeld() would go on answering true.
        close(fds[1]);
        return fd;
    }
    QList<Lock> ListInhibitors()
    {
        if (failList)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("no"));
        return inhibitors;
    }
Q_SIGNALS:
    void PrepareForSleep(bool start);
};

// GNOME's compositor, for the idle time under Wayland.
class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    // In milliseconds, whereas SessionIdle answers in seconds: 700000 here is 700 there.
    quint64 idleMs = 0;
public Q_SLOTS:
    quint64 GetIdletime() { return idleMs; }
};

// A desktop's screen saver, on (its screen locked) when the application starts.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public Q_SLOTS:
    // LockedHint stays false in the screen saver test, so this answer is what makes the session
    // count as locked there.
    bool GetActive() { return true; }
Q_SIGNALS:
    void ActiveChanged(bool active);
};

// Owns the stand-in's objects and connection in its own thread; the test calls into it blocking.
class FakeLogind : public QObject {
    Q_OBJECT
public:
    FakeManager *manager = nullptr;
    FakeSession *session = nullptr;
    FakeIdleMonitor *idle = nullptr;
    FakeScreenSaver *saver = nullptr;

public Q_SLOTS:
    void startScreenSaver()
    {
        saver = new FakeScreenSaver;
        // Looks up the connection that setUp() opened under this name, so setUp() has to have run
        // first.
        QDBusConnection c(QStringLiteral("fake-logind"));
        c.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), saver,
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        // The name is claimed after the object is registered, so that a client that sees the name
        // also finds the object. Stopping goes the other way round.
        c.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    void stopScreenSaver()
    {
        QDBusConnection c(QStringLiteral("fake-logind"));
        c.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        c.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        delete saver;
        // tearDown() tests this pointer to decide whether a screen saver still has to be stopped.
        saver = nullptr;
    }
    void startCompositor(quint64 idleMs)
    {
        idle = new FakeIdleMonitor;
        idle->idleMs = idleMs;
        QDBusConnection c(QStringLiteral("fake-logind"));
        c.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), idle, QDBusConnection::ExportAllSlots);
        c.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));
    }
    void stopCompositor()
    {
        QDBusConnection c(QStringLiteral("fake-logind"));
        c.unregisterService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));
        c.unregisterObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"));
        delete idle;
        idle = nullptr;
    }
    // Needs a running compositor: idle is null before startCompositor() and after
    // stopCompositor().
    void setIdle(quint64 ms) { idle->idleMs = ms; }
    void setUp()
    {
        // Both types must be known to QtDBus before the manager is exported, or ListInhibitors
        // could not be offered with its return type.
        qDBusRegisterMetaType<Lock>();
        qDBusRegisterMetaType<QList<Lock>>();
        manager = new FakeManager;
        session = new FakeSession;
        QDBusConnection c = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
        c.registerObject(QStringLiteral("/org/freedesktop/login1"), manager,
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        c.registerObject(sessionPath, session, QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals);
        c.registerService(login1);
    }
    void tearDown()
    {
        // screenSaverOnAtStart() leaves its screen saver running and relies on this.
        if (saver)
            stopScreenSaver();
        QDBusConnection c(QStringLiteral("fake-logind"));
        c.unregisterService(login1);
        c.unregisterObject(sessionPath);
        c.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        delete manager;
        delete session;
        // connectToBus() hands back an existing connection of the same name, so the name is
        // released here for the next setUp() to open a new one.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    }
    // Without announce only the property changes, which a client finds by reading it. With
    // announce the change is also broadcast.
    void setLocked(bool locked, bool announce)
    {
        session->locked = locked;
        if (!announce)
            return;
        // QtDBus does not send PropertiesChanged by itself for a registered object, so the signal
        // is built by hand: the interface, the changed values, and an empty list of invalidated
        // names.
        QDBusMessage m = QDBusMessage::createSignal(sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("PropertiesChanged"));
        m << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{QStringLiteral("LockedHint"), locked}}
          << QStringList();
        QDBusConnection(QStringLiteral("fake-logind")).send(m);
    }
    void lock() { Q_EMIT session->Lock(); }
    void unlock() { Q_EMIT session->Unlock(); }
    void sleep(bool start) { Q_EMIT manager->PrepareForSleep(start); }
    void setInhibitors(const QList<Lock> &list, bool fail)
    {
        manager->inhibitors = list;
        manager->failList = fail;
    }
    int inhibitCalls() { return manager->inhibitCalls; }
    int readEnd() { return manager->readEnd; }
};

class TestLogind : public QObject {
    Q_OBJECT

    QThread thread;
    // Has no parent, because Qt refuses to move an object with a parent to another thread.
    // cleanupTestCase() deletes it.
    FakeLogind *fake = nullptr;

    template <typename F>
    void inFake(F f)
    {
        QMetaObject::invokeMethod(fake, f, Qt::BlockingQueuedConnection);
    }
    // Whether the other end of the last delay lock is still open.
    bool delayHeld()
    {
        int fd = -1;
        inFake([&] { fd = fake->readEnd(); });
        if (fd < 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        // With a zero timeout, poll() returns 0 while a writer exists and has written nothing.
        // When the last write end closes, it reports a hang-up although only POLLIN was asked for,
        // returns 1, and the answer is false.
        return poll(&p, 1, 0) == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run under dbus-run-session)");
        qRegisterMetaType<QList<Lock>>();
        fake = new FakeLogind;
        fake->moveToThread(&thread);
        thread.start();
    }
    // Runs before each test function and each data row, so locks, counters and the connection
    // start afresh.
    void init() { inFake([&] { fake->setUp(); }); }
    void cleanup() { inFake([&] { fake->tearDown(); }); }
    void cleanupTestCase()
    {
        // The thread has to have finished before its object can be deleted from this one.
        thread.quit();
        thread.wait();
        delete fake;
    }

    void lockedAtStart()
    {
        inFake([&] { fake->setLocked(true, false); });
        LogindSession session(MessageBus::Session);
        QCOMPARE(session.sessionPath(), sessionPath);
        // Checked without a retry: the hint must have been read by the time the constructor
        // returns.
        QVERIFY(session.isScreenLocked());
    }

    // A screen saver that is on at start locks the session once it has answered.
    void screenSaverOnAtStart()
    {
        inFake([&] { fake->startScreenSaver(); });
        LogindSession session(MessageBus::Session);
        QTRY_VERIFY(session.isScreenLocked());
    }

    // Lock and Unlock, and LockedHint changes, each move the state once; repeats notify nobody.
    void lockAndUnlock()
    {
        LogindSession session(MessageBus::Session);
        QVERIFY(!session.isScreenLocked());
        QSignalSpy locked(&session, &ScreenSession::screenLocked);
        QSignalSpy unlocked(&session, &ScreenSession::screenUnlocked);

        inFake([&] { fake->lock(); });
        QTRY_COMPARE(locked.count(), 1);
        QVERIFY(session.isScreenLocked());
        inFake([&] { fake->setLocked(true, true); }); // the locker confirms: no second notice
        inFake([&] { fake->unlock(); });
        QTRY_COMPARE(unlocked.count(), 1);
        // The confirmation was sent before the unlock on the same connection, so it has already
        // arrived by now. A count still at 1 shows that it was not announced again.
        QCOMPARE(locked.count(), 1);
        QVERIFY(!session.isScreenLocked());

        // Now only LockedHint moves, without Lock or Unlock, and each count goes from 1 to 2.
        inFake([&] { fake->setLocked(true, true); });
        QTRY_COMPARE(locked.count(), 2);
        inFake([&] { fake->setLocked(false, true); });
        QTRY_COMPARE(unlocked.count(), 2);
        QVERIFY(!session.isScreenLocked());
    }

    // The machine waits for the willSleep() handlers: the delay lock is held while they run,
    // released after, and taken again on wake.
    void sleepWaitsForTheSave()
    {
        LogindSession session(MessageBus::Session);
        QTRY_VERIFY(session.holdsSleepDelay());
        QVERIFY(delayHeld());

        bool heldDuringSave = false;
        int saves = 0;
        connect(&session, &ScreenSession::willSleep, this, [&] {
            ++saves;
            // Asks both sides: what the session believes, and whether the pipe really is still
            // open.
            heldDuringSave = session.holdsSleepDelay() && delayHeld();
        });
        QSignalSpy woke(&session, &ScreenSession::didWake);

        inFake([&] { fake->sleep(true); });
        QTRY_COMPARE(saves, 1);
        QVERIFY(heldDuringSave);
        QVERIFY(!session.holdsSleepDelay());
        QTRY_VERIFY(!delayHeld());

        inFake([&] { fake->sleep(false); });
        QTRY_COMPARE(woke.count(), 1);
        QTRY_VERIFY(session.holdsSleepDelay());
        QVERIFY(delayHeld());
        int calls = 0;
        inFake([&] { calls = fake->inhibitCalls(); });
        // One request at the start and one after waking.
        QCOMPARE(calls, 2);
        QCOMPARE(saves, 1);
    }

    void noLogind()
    {
        inFake([&] { fake->tearDown(); });
        LogindSession session(MessageBus::Session);
        QVERIFY(session.sessionPath().isEmpty());
        QVERIFY(!session.isScreenLocked());
        QVERIFY(!session.holdsSleepDelay());
        // cleanup() calls tearDown() again, which deletes manager and session, so they have to
        // exist once more.
        inFake([&] { fake->setUp(); });
    }

    // Under Wayland the compositor's idle time counts; the X11 one only while it cannot be had.
    void waylandIdle()
    {
        FakeIdle x11;
        // A value the compositor never gives in this test, so 42 shows that the X11 source
        // answered.
        x11.seconds = 42;
        {
            SessionIdle idle(x11, MessageBus::Session);
            QSignalSpy answer(&idle, &SessionIdle::answerArrived);
            QVERIFY(answer.wait(3000));
            // answerArrived also comes when the question failed; answered() tells the two apart.
            QVERIFY(!idle.answered());
            QCOMPARE(idle.secondsSinceLastInput(), 42.0); // nobody there: X11's answer, and no more asking
            QVERIFY(!answer.wait(200));
        }
        inFake([&] { fake->startCompositor(700000); });
        SessionIdle idle(x11, MessageBus::Session);
        QSignalSpy answer(&idle, &SessionIdle::answerArrived);
        QCOMPARE(idle.secondsSinceLastInput(), 42.0); // before the first answer
        QTRY_VERIFY(idle.answered());
        const double away = idle.secondsSinceLastInput();
        // 700000 ms is 700 s, with two seconds of slack for a slow run. The X11 value of 42 would
        // fail.
        QVERIFY2(away >= 700 && away < 702, qPrintable(QString::number(away)));
        inFake([&] { fake->setIdle(300); });
        QTRY_VERIFY(idle.secondsSinceLastInput() < 2); // each call asks again; the user is back
        // tearDown() does not stop the compositor, so the test does it.
        inFake([&] { fake->stopCompositor(); });
    }

    void displayKeptAwake_data()
    {
        QTest::addColumn<QList<Lock>>("locks");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("prevented");
        const Lock video{"idle", "Videos", "Playing", "block", 1000, 10};
        // The first field is a colon-separated list, here with idle in the middle, so comparing
        // the whole string would miss it.
        const Lock several{"sleep:idle:handle-lid-switch", "Player", "Playing", "block", 1000, 11};
        const Lock delayIdle{"idle", "Tool", "Saving", "delay", 1000, 12};
        const Lock sleepOnly{"sleep", "Backup", "Copying", "block", 0, 13};
        // Contains idle only as part of a longer word, which a plain substring search would
        // wrongly accept.
        const Lock idleish{"idle-ish", "Odd", "Odd", "block", 0, 14};
        QTest::newRow("none") << QList<Lock>{} << false << false;
        QTest::newRow("idle block") << QList<Lock>{video} << false << true;
        QTest::newRow("idle among others") << QList<Lock>{sleepOnly, several} << false << true;
        QTest::newRow("idle, delay mode") << QList<Lock>{delayIdle} << false << false;
        QTest::newRow("sleep only") << QList<Lock>{sleepOnly} << false << false;
        QTest::newRow("a longer word") << QList<Lock>{idleish} << false << false;
        // The list holds a blocking idle lock, yet the call fails, so the expected answer is
        // false.
        QTest::newRow("failing call") << QList<Lock>{video} << true << false;
    }
    void displayKeptAwake()
    {
        QFETCH(QList<Lock>, locks);
        QFETCH(bool, fail);
        QFETCH(bool, prevented);
        inFake([&] { fake->setInhibitors(locks, fail); });
        LogindPower power(MessageBus::Session, MessageBus::Session);
        QSignalSpy refreshed(&power, &LogindPower::refreshed);
        // The first query starts without a call to refresh(), and its answer needs the event loop,
        // so a spy made after construction still catches it.
        QVERIFY(refreshed.wait(3000));
        QCOMPARE(power.displaySleepPrevented(), prevented);

        // The answer follows the list.
        inFake([&] { fake->setInhibitors({}, false); });
        power.refresh();
        QVERIFY(refreshed.wait(3000));
        QVERIFY(!power.displaySleepPrevented());
    }
};

QTEST_GUILESS_MAIN(TestLogind)
#include "tst_logind.moc"
