// End to end on a real KWin, headless on Wayland, with native Wayland clients taking turns in
// front: Plenwick loads its script into KWin, the script's reports are what the tracker counts and
// what the limits act on, reports are taken from KWin alone, and the script goes when Plenwick does.
#include "platform/linux/KWinDesktop.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/WaylandIdle.h"
#include "state/WaylandEnforcement.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QtTest>

using namespace Plenwick;

namespace {

const QString waylandDisplay = QStringLiteral("wayland-plenwick-test");
const QString activateScript = QStringLiteral("plenwick-test-activate");

QDBusMessage scripting(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                                    QStringLiteral("org.kde.kwin.Scripting"), method);
    m.setArguments(arguments);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
}

bool scriptLoaded(const QString &name)
{
    const QDBusMessage reply = scripting(QStringLiteral("isScriptLoaded"), {name});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && reply.arguments().at(0).toBool();
}

} // namespace

class TestEnforcementKWin : public QObject, public WaylandEnforcement {
    Q_OBJECT

private:
    std::unique_ptr<Platform::KWinDesktop> desktop;
    CompositorRig::Client *writer = nullptr;
    CompositorRig::Client *reader = nullptr;

    Platform::Workspace &workspace() override { return *desktop; }

    // A one-line script of the test's own makes the window with that caption the active one.
    void activate(const QString &title) override
    {
        QFile script(rig.path(QStringLiteral("activate.js")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(QStringLiteral(
                         "const list = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
                         "for (let i = 0; i < list.length; ++i) {\n"
                         "    if (list[i].caption !== '%1') continue;\n"
                         "    if ('activeWindow' in workspace) workspace.activeWindow = list[i];\n"
                         "    else workspace.activeClient = list[i];\n"
                         "}\n")
                         .arg(title)
                         .toUtf8());
        script.close();
        scripting(QStringLiteral("unloadScript"), {activateScript});
        scripting(QStringLiteral("loadScript"), {script.fileName(), activateScript});
        scripting(QStringLiteral("start"));
    }

    // KWin, started as it is installed; where the system keeps the capability its file asks for, a
    // copy without it (it only raises KWin's own limits).
    bool startKWin(const QString &program)
    {
        const QStringList arguments{QStringLiteral("--virtual"), QStringLiteral("--socket"), waylandDisplay,
                                    QStringLiteral("--no-lockscreen"), QStringLiteral("--no-global-shortcuts"),
                                    QStringLiteral("--no-kactivities"), QStringLiteral("--width"), QStringLiteral("1280"),
                                    QStringLiteral("--height"), QStringLiteral("800")};
        QProcess &kwin = rig.launch(program, arguments, QStringLiteral("kwin"));
        if (kwin.state() != QProcess::NotRunning)
            return true;
        const QString copy = rig.path(QStringLiteral("kwin_wayland"));
        if (!QFile::copy(program, copy))
            return false;
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return rig.launch(copy, arguments, QStringLiteral("kwin")).state() != QProcess::NotRunning;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
        if (kwin.isEmpty())
            QSKIP("kwin_wayland is not installed");
        const QString failed = startSession(false, "KDE");
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        // Made before KWin runs, as at a log-in where Plenwick starts first.
        desktop = std::make_unique<Platform::KWinDesktop>(*entries, fakes.workspace);
        QTest::qWait(200);
        QVERIFY(!desktop->isReporting());
        QCOMPARE(desktop->countingNote(), QString());

        rig.setWaylandDisplay(waylandDisplay);
        QVERIFY(startKWin(kwin));
        // The session's own display from here on, for what the app chooses at start.
        qputenv("WAYLAND_DISPLAY", waylandDisplay.toUtf8());
        QTRY_VERIFY2_WITH_TIMEOUT(desktop->isReporting(), qPrintable(rig.logTail(QStringLiteral("kwin"))), 15000);

        writer = rig.client(QStringLiteral("org.example.Writer"), 2, true);
        reader = rig.client(QStringLiteral("org.example.Reader"), 1, false);
        QVERIFY(writer && reader);
    }

    void loadsItsScriptIntoKWin()
    {
        QVERIFY(scriptLoaded(Platform::KWinDesktop::scriptName()));
        QCOMPARE(desktop->countingNote(), QString());
    }

    void choosesTheScriptsReports()
    {
        const Platform::Services chosen = Platform::linuxServices();
        QVERIFY(dynamic_cast<Platform::KWinDesktop *>(&chosen.workspace));
        // A second one in the same session leaves the first one's script alone.
        QVERIFY(scriptLoaded(Platform::KWinDesktop::scriptName()));
        QVERIFY(desktop->isReporting());
    }

    // KWin answers no idle-time question on the bus; its Wayland idle protocol does. Nobody
    // touches the virtual seat here, so the compositor reports it idle after its short while.
    void idleTimeFromTheCompositor()
    {
        const Platform::Services chosen = Platform::linuxServices();
        auto *idle = dynamic_cast<Platform::WaylandIdle *>(&chosen.idle);
        QVERIFY2(idle, "the idle time comes from KWin's idle protocol");
        QTRY_VERIFY_WITH_TIMEOUT(idle->isIdle(), 15000);
        QVERIFY(idle->secondsSinceLastInput() >= Platform::WaylandIdle::defaultAfterMs / 1000.0);
    }

    void followsTheFrontWindow() { WaylandEnforcement::followsTheFrontWindow(); }

    void countsEachClientPerHour() { WaylandEnforcement::countsEachClientPerHour(); }

    void limitEndsInBannerThenOneCloseToEachWindow_data() { limitRows(); }
    void limitEndsInBannerThenOneCloseToEachWindow() { WaylandEnforcement::limitEndsInBannerThenOneCloseToEachWindow(); }

    // Another program on the session bus cannot say what is in front.
    void reportsOnlyFromKWin()
    {
        QVERIFY(toFront(QStringLiteral("org.example.Reader 1"), QStringLiteral("org.example.Reader")));
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
        QVERIFY(other.isConnected());
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("app.plenwick.Plenwick.KWin"),
                                                        QStringLiteral("/app/plenwick/Plenwick/KWin"),
                                                        QStringLiteral("app.plenwick.Plenwick.KWin"), QStringLiteral("Activated"));
        m << QVariantMap{{QStringLiteral("id"), QStringLiteral("{0}")},
                         {QStringLiteral("desktopFileName"), QStringLiteral("org.example.Writer")}};
        // Answered by this process's own event loop, which must run meanwhile.
        const QDBusPendingCall call = other.asyncCall(m, 5000);
        QTRY_VERIFY(call.isFinished());
        QCOMPARE(call.error().name(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QCOMPARE(frontId(), std::optional<QString>(QStringLiteral("org.example.Reader")));
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    }

    // Plenwick ending takes its script out of KWin; the next start loads it again.
    void restartLoadsTheScriptAgain()
    {
        desktop.reset();
        QVERIFY(!scriptLoaded(Platform::KWinDesktop::scriptName()));
        desktop = std::make_unique<Platform::KWinDesktop>(*entries, fakes.workspace);
        QTRY_VERIFY_WITH_TIMEOUT(desktop->isReporting(), 10000);
        QVERIFY(toFront(QStringLiteral("org.example.Writer 1"), QStringLiteral("org.example.Writer")));
    }
};

QTEST_MAIN(TestEnforcementKWin)
#include "tst_enforcement_kwin.moc"
