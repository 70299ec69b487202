// The windows and idle time of a real wlroots compositor (a headless Sway) with native Wayland
// clients on it: which application is in front as focus moves, the polite close of an
// application's windows, and the compositor's idle reports.
#include "HeadlessSway.h"

#include "platform/fake/FakeClock.h"
#include "platform/linux/DesktopChoice.h"
#include "platform/linux/WaylandConnection.h"
#include "platform/linux/WaylandIdle.h"
#include "platform/linux/WlrootsWorkspace.h"
#include "platform/linux/XdgDesktopEntries.h"

#include <QtTest>

using namespace Platform;

// A compositor and its clients share the machine with whatever else runs: waits are generous.
constexpr int compositorWait = 15000;

// Puts WlrootsWorkspace and WaylandIdle against a live compositor that the test starts itself.
// initTestCase() builds one chain that all tests share: Sway, a connection to it, a workspace on
// that connection, and clients with known app ids. The tests then act from outside, by moving the
// focus, touching the seat or stopping Sway, and wait for the matching Wayland events to change
// what the workspace or the idle source answers. Since those events come late, nearly every check
// of a change is a timed retry that runs the event loop.
class TestWlrootsDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void offersWhatTheChoiceNeeds();
    void frontFollowsFocus_data();
    void frontFollowsFocus();
    void asksEachWindowToCloseOnce_data();
    void asksEachWindowToCloseOnce();
    void idleTimeFromTheCompositor();
    // Has to stay last: it stops the compositor that the other tests need.
    void compositorGoneLeavesNoWindows();

private:
    // Prefers the newer protocol and otherwise names the older one without looking for it; the
    // isAvailable() check in the idle test shows whether it was there.
    WaylandIdle::Protocol idleProtocol() const
    {
        return m_connection->hasGlobal("ext_idle_notifier_v1") ? WaylandIdle::Protocol::ExtIdleNotify
                                                               : WaylandIdle::Protocol::KdeIdle;
    }
    // Waits until the compositor lists this many windows of the app id.
    bool waitForWindows(const QString &appId, int count)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            // Reads in what the compositor has sent, so that the list below is up to date.
            m_connection->dispatchPending();
            const auto list = m_workspace->windows();
            // The count must match exactly, so 0 can be waited for as well, once an application
            // has closed its windows.
            if (std::count_if(list.cbegin(), list.cend(), [&](const auto &w) { return w.appId == appId; }) == count)
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    HeadlessSway m_sway;
    QTemporaryDir m_apps;
    // Members are destroyed in reverse order: the workspace, which is given the connection and the
    // entries by reference, goes before both of them.
    std::unique_ptr<XdgDesktopEntries> m_entries;
    std::unique_ptr<WaylandConnection> m_connection;
    std::unique_ptr<WlrootsWorkspace> m_workspace;
    // Kept to ask at the end whether any of its windows was told to close.
    QProcess *m_writer = nullptr;
};

void TestWlrootsDesktop::initTestCase()
{
    // A skip here skips all tests of the class, so none of them has to check for Sway.
    if (const QString missing = HeadlessSway::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY2(m_sway.start(), qPrintable(m_sway.error()));

    const auto write = [this](const QString &name, const QByteArray &text) {
        QFile f(m_apps.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("org.example.Writer.desktop"), "[Desktop Entry]\nType=Application\nName=Writer\n");
    // A program whose app id is its class: matched as X11's WM_CLASS is.
    write(QStringLiteral("org.example.Sketch.desktop"),
          "[Desktop Entry]\nType=Application\nName=Sketch\nStartupWMClass=sketchpad\n");
    write(QStringLiteral("org.example.Closer.desktop"), "[Desktop Entry]\nType=Application\nName=Closer\n");
    // Made after the files are written, and from this folder in place of the machine's own, so the
    // expected names do not depend on what is installed.
    m_entries = std::make_unique<XdgDesktopEntries>(QStringList{m_apps.path()}, QStringLiteral("C"));

    m_connection = std::make_unique<WaylandConnection>(m_sway.display());
    QVERIFY(m_connection->isConnected());
    m_workspace = std::make_unique<WlrootsWorkspace>(*m_connection, *m_entries);
    QVERIFY(m_workspace->isAvailable());

    // Two windows, titled "org.example.Writer 1" and "org.example.Writer 2"; the focus rows find
    // them by these titles.
    m_writer = m_sway.client(QStringLiteral("org.example.Writer"), 2);
    QVERIFY(m_writer);
    QVERIFY(m_sway.client(QStringLiteral("sketchpad")));
    QVERIFY(m_sway.client(QStringLiteral("org.example.Unlisted")));
    // Windows are listed some time after a client starts. Waiting for all of them here gives each
    // test the same set to begin with.
    QVERIFY(waitForWindows(QStringLiteral("org.example.Writer"), 2));
    QVERIFY(waitForWindows(QStringLiteral("sketchpad"), 1));
    QVERIFY(waitForWindows(QStringLiteral("org.example.Unlisted"), 1));
}

void TestWlrootsDesktop::cleanupTestCase()
{
    // Taken down from the top: the workspace uses the connection, and the connection needs the
    // compositor.
    m_workspace.reset();
    m_connection.reset();
    m_sway.stop();
}

void TestWlrootsDesktop::offersWhatTheChoiceNeeds()
{
    SessionFacts facts;
    facts.waylandDisplay = m_sway.display();
    facts.sessionType = QStringLiteral("wayland");
    facts.currentDesktop = QStringLiteral("sway");
    // The globals are those the running Sway announces, so the choice is tested on real facts and
    // not on a made-up list.
    facts.waylandGlobals = m_connection->globals();
    const SessionChoice choice = chooseSession(facts);
    QCOMPARE(choice.desktop, Desktop::Wlroots);
    // Sway 1.7 has only the older idle protocol, later ones both; either is the compositor's own.
    QCOMPARE(choice.idle, idleProtocol() == WaylandIdle::Protocol::ExtIdleNotify ? IdleSource::ExtIdleNotify
                                                                                 : IdleSource::KdeIdle);
    QVERIFY(m_workspace->countingNote().isEmpty());
}

void TestWlrootsDesktop::frontFollowsFocus_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("app id names its entry") << "org.example.Writer 1" << "org.example.Writer" << "Writer";
    QTest::newRow("second window of the same app") << "org.example.Writer 2" << "org.example.Writer" << "Writer";
    // No file is called sketchpad, but one entry has it as StartupWMClass, and that entry's id is
    // the answer.
    QTest::newRow("app id is the entry's window class") << "sketchpad 1" << "org.example.Sketch" << "Sketch";
    // The app id itself then serves as the id, and there is no name.
    QTest::newRow("app id without an entry") << "org.example.Unlisted 1" << "org.example.Unlisted" << "";
}

void TestWlrootsDesktop::frontFollowsFocus()
{
    QFETCH(QString, title);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QVERIFY2(m_sway.focus(title), qPrintable(m_sway.lastReply()));
    const auto frontId = [this] {
        // No application and an application without an id give different texts, so a failed
        // comparison shows which it was.
        const auto app = m_workspace->frontmostApplication();
        return app ? app->bundleIdentifier.value_or(QStringLiteral("(none)")) : QStringLiteral("(no app)");
    };
    QTRY_COMPARE_WITH_TIMEOUT(frontId(), id, compositorWait);
    // Can be dereferenced: the comparison before it has just seen an application in front.
    QCOMPARE(m_workspace->frontmostApplication()->localizedName.value_or(QString()), name);
    // Exactly the focused window is the active one.
    const auto list = m_workspace->windows();
    QCOMPARE(std::count_if(list.cbegin(), list.cend(), [](const auto &w) { return w.activated; }), 1);
    QVERIFY(std::any_of(list.cbegin(), list.cend(), [&](const auto &w) { return w.activated && w.title == title; }));
}

void TestWlrootsDesktop::asksEachWindowToCloseOnce_data()
{
    QTest::addColumn<bool>("refuses");
    QTest::newRow("closes") << false;
    QTest::newRow("refuses, as with unsaved work") << true;
}

void TestWlrootsDesktop::asksEachWindowToCloseOnce()
{
    QFETCH(bool, refuses);
    const QString id = QStringLiteral("org.example.Closer");
    QProcess *closer = m_sway.client(id, 2, refuses);
    QVERIFY(closer);
    QVERIFY(waitForWindows(id, 2));

    // An id without windows and an empty id are turned down. If either reached the closer, its
    // count of requests would be wrong below.
    QVERIFY(!m_workspace->requestQuit(QStringLiteral("org.example.NotRunning")));
    QVERIFY(!m_workspace->requestQuit(QString()));
    QVERIFY(m_workspace->requestQuit(id));
    QStringList seen;
    // The same list is passed in at each try and holds both lines in the end.
    QTRY_COMPARE_WITH_TIMEOUT(HeadlessSway::closes(*closer, seen).size(), 2, compositorWait);
    // The order in which the two windows answer is not fixed.
    seen.sort();
    QCOMPARE(seen, QStringList({QStringLiteral("close 1"), QStringLiteral("close 2")}));
    if (refuses) {
        // Asked once per window, never forced: it stays, with both windows.
        QTest::qWait(500);
        // After the pause a repeated request would have arrived and made this more than 2.
        QCOMPARE(HeadlessSway::closes(*closer, seen).size(), 2);
        QCOMPARE(closer->state(), QProcess::Running);
        QVERIFY(waitForWindows(id, 2));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(closer->state(), QProcess::NotRunning, compositorWait);
        QCOMPARE(closer->exitCode(), 0);
        QVERIFY(waitForWindows(id, 0));
    }
    // No other application was asked.
    QStringList writerCloses;
    QVERIFY(HeadlessSway::closes(*m_writer, writerCloses).isEmpty());
    QVERIFY(waitForWindows(QStringLiteral("org.example.Writer"), 2));
}

void TestWlrootsDesktop::idleTimeFromTheCompositor()
{
    FakeClock clock;
    // 300 is in milliseconds: the compositor reports idleness after 0.3 s without input.
    WaylandIdle idle(*m_connection, idleProtocol(), clock, 300);
    QVERIFY(idle.isAvailable());
    // The headless seat has no devices: nothing touches it, and it goes idle after the while.
    QTRY_VERIFY_WITH_TIMEOUT(idle.isIdle(), compositorWait);
    clock.advance(700);
    // When the report comes, 0.3 s have passed already, and the clock adds 700: 700.3 in all.
    QCOMPARE(idle.secondsSinceLastInput(), 700.3);

    QVERIFY2(m_sway.touch(), qPrintable(m_sway.lastReply()));
    QTRY_VERIFY_WITH_TIMEOUT(!idle.isIdle(), compositorWait);
    QCOMPARE(idle.secondsSinceLastInput(), 0.0);
    // The touch started a new count, and the same object sees the seat go idle a second time.
    QTRY_VERIFY_WITH_TIMEOUT(idle.isIdle(), compositorWait);
}

void TestWlrootsDesktop::compositorGoneLeavesNoWindows()
{
    // There has to be something in front first, or the empty answers further down would show
    // nothing.
    QVERIFY(m_workspace->frontmostApplication());
    FakeClock clock;
    WaylandIdle idle(*m_connection, idleProtocol(), clock, 300);
    // Idle before the stop, so that the 0.0 at the end comes from losing the compositor and not
    // from a count that had not begun.
    QTRY_VERIFY_WITH_TIMEOUT(idle.isIdle(), compositorWait);
    m_sway.stop();
    // The loss is noticed as the event loop reads from the closed socket, not inside stop().
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->isConnected(), compositorWait);
    QVERIFY(!m_workspace->frontmostApplication());
    QVERIFY(m_workspace->windows().isEmpty());
    QVERIFY(!m_workspace->requestQuit(QStringLiteral("org.example.Writer")));
    QVERIFY(!m_workspace->isAvailable());
    QCOMPARE(idle.secondsSinceLastInput(), 0.0);
}

QTEST_MAIN(TestWlrootsDesktop)
#include "tst_wlroots_desktop.moc"
