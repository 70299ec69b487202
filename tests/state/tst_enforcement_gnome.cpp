// End to end on a real GNOME Shell, headless on Wayland, with Plenwick's extension installed the way
// run.sh installs it and native Wayland clients taking turns in front: the extension's reports are
// what the tracker counts and what the limits act on; idle time from Mutter stops the count; until
// the extension answers (and while it is off) the screen-time screen gets its note.
#include "platform/linux/GnomeShellDesktop.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/SessionIdle.h"
#include "state/WaylandEnforcement.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtTest>

using namespace Plenwick;

namespace {

const QString extensionUuid = QStringLiteral("windows@plenwick.app");
const QString helperUuid = QStringLiteral("test-helper@plenwick.app");
const QString waylandDisplay = QStringLiteral("wayland-plenwick-test");

// The compositor's idle time as though the user had been away `offset` seconds longer: the ten
// minutes after which nothing counts come within a test's reach, while the time itself stays
// Mutter's, growing while nobody touches anything and reset by input.
class ShiftedIdle final : public Platform::InputIdle {
public:
    explicit ShiftedIdle(Platform::InputIdle &real) : m_real(real) {}
    double secondsSinceLastInput() override { return m_real.secondsSinceLastInput() + offset; }
    double offset = 0;

private:
    Platform::InputIdle &m_real;
};

QString gsettings(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("gsettings"), arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void enableExtensions(const QStringList &uuids)
{
    QStringList quoted;
    for (const QString &u : uuids)
        quoted << QLatin1Char('\'') + u + QLatin1Char('\'');
    gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"),
               QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']')});
}

} // namespace

class TestEnforcementGnome : public QObject, public WaylandEnforcement {
    Q_OBJECT

private:
    std::unique_ptr<Platform::GnomeShellDesktop> desktop;
    std::unique_ptr<Platform::SessionIdle> mutterIdle;
    std::unique_ptr<ShiftedIdle> shifted;
    CompositorRig::Client *writer = nullptr;
    CompositorRig::Client *reader = nullptr;

    Platform::Workspace &workspace() override { return *desktop; }

    // JavaScript run in the shell (the test helper allows it); its result as JSON, or absent.
    std::optional<QString> eval(const QString &code)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                        QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"));
        m << code;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2 || !reply.arguments().at(0).toBool())
            return std::nullopt;
        return reply.arguments().at(1).toString();
    }

    void activate(const QString &title) override
    {
        eval(QStringLiteral("(() => { const w = global.display.list_all_windows().find(w => w.get_title() === '%1');"
                                   " if (!w) return false; w.activate(global.get_current_time()); return true; })()")
                 .arg(title));
    }

    // Input, as from a pointer that moves a little.
    bool touch()
    {
        return eval(QStringLiteral(
                   "(() => { const Clutter = imports.gi.Clutter;"
                   " if (!globalThis.plenwickTestPointer) globalThis.plenwickTestPointer = Clutter.get_default_backend()"
                   ".get_default_seat().create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);"
                   " plenwickTestPointer.notify_relative_motion(imports.gi.GLib.get_monotonic_time(), 1, 0); return true; })()"))
            == QStringLiteral("true");
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-shell")).isEmpty())
            QSKIP("gnome-shell is not installed");
        const QString failed = startSession(true, "GNOME");
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        // Installed and switched on as run.sh does it.
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral("bash"), {QStringLiteral(PLENWICK_SOURCE_DIR "/tools/install-gnome-extension.sh")});
        QVERIFY(install.waitForFinished(30000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        const QString extensions = rig.path(QStringLiteral("data/gnome-shell/extensions/"));
        for (const char *file : {"metadata.json", "extension.js", "windows.js"})
            QVERIFY2(QFile::exists(extensions + extensionUuid + QLatin1Char('/') + QLatin1String(file)), file);
        QVERIFY(gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions")})
                    .contains(QLatin1Char('\'') + extensionUuid + QLatin1Char('\'')));

        const QString helperSource = QStringLiteral(PLENWICK_SOURCE_DIR "/tests/state/gnome-shell-test-helper/");
        QVERIFY(QDir().mkpath(extensions + helperUuid));
        for (const char *file : {"metadata.json", "extension.js"})
            QVERIFY(QFile::copy(helperSource + QLatin1String(file), extensions + helperUuid + QLatin1Char('/') + QLatin1String(file)));
        // The shell comes up without Plenwick's extension, as in the session in which it was installed.
        enableExtensions({helperUuid});

        // Made before the shell runs, as at a log-in where Plenwick starts first.
        desktop = std::make_unique<Platform::GnomeShellDesktop>(*entries, fakes.workspace);

        rig.setWaylandDisplay(waylandDisplay);
        rig.launch(QStringLiteral("gnome-shell"),
                   {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--virtual-monitor"),
                    QStringLiteral("1280x800"), QStringLiteral("--wayland-display"), waylandDisplay},
                   QStringLiteral("gnome-shell"));
        QTRY_VERIFY2_WITH_TIMEOUT(eval(QStringLiteral("1")), qPrintable(rig.logTail(QStringLiteral("gnome-shell"))), 30000);
        QVERIFY(eval(QStringLiteral("Main.overview.hide(); true")));

        mutterIdle = std::make_unique<Platform::SessionIdle>(fakes.idle);
        QTRY_VERIFY(mutterIdle->answered());
        shifted = std::make_unique<ShiftedIdle>(*mutterIdle);
        idle = shifted.get();

        writer = rig.client(QStringLiteral("org.example.Writer"), 2, true);
        reader = rig.client(QStringLiteral("org.example.Reader"), 1, false);
        QVERIFY(writer && reader);
    }

    void cleanupTestCase()
    {
        if (eval(QStringLiteral("1")))
            eval(QStringLiteral("global.context.terminate(); true"));
    }

    void noteUntilTheExtensionAnswers()
    {
        QTRY_VERIFY(!desktop->countingNote().isEmpty());
        QVERIFY(!desktop->isReporting());
        // Meanwhile XWayland's windows are what can be seen.
        fakes.workspace.setFront(QStringLiteral("org.example.X11Only"));
        QCOMPARE(frontId(), std::optional<QString>(QStringLiteral("org.example.X11Only")));
        fakes.workspace.front.reset();

        // At the next log-in the shell loads it; switching it on does the same here.
        enableExtensions({helperUuid, extensionUuid});
        QTRY_VERIFY_WITH_TIMEOUT(desktop->isReporting(), 10000);
        QCOMPARE(desktop->countingNote(), QString());
    }

    void choosesTheExtensionsReports()
    {
        const Platform::Services chosen = Platform::linuxServices();
        QVERIFY(dynamic_cast<Platform::GnomeShellDesktop *>(&chosen.workspace));
    }

    void followsTheFrontWindow() { WaylandEnforcement::followsTheFrontWindow(); }

    // Only the shell's own connection speaks for the extension.
    void ignoresReportsFromOthers()
    {
        QVERIFY(toFront(QStringLiteral("org.example.Reader 1"), QStringLiteral("org.example.Reader")));
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
        QVERIFY(other.isConnected());
        QDBusMessage focus = QDBusMessage::createSignal(QStringLiteral("/app/plenwick/Plenwick/ShellWindows"),
                                                        QStringLiteral("app.plenwick.Plenwick.ShellWindows"),
                                                        QStringLiteral("FocusChanged"));
        focus << qulonglong(99) << QVariantMap{{QStringLiteral("appId"), QStringLiteral("org.example.Writer")}};
        QVERIFY(other.send(focus));
        QDBusMessage off = QDBusMessage::createSignal(QStringLiteral("/app/plenwick/Plenwick/ShellWindows"),
                                                      QStringLiteral("app.plenwick.Plenwick.ShellWindows"),
                                                      QStringLiteral("Disabled"));
        QVERIFY(other.send(off));
        QTest::qWait(500);
        QVERIFY(desktop->isReporting());
        QCOMPARE(frontId(), std::optional<QString>(QStringLiteral("org.example.Reader")));
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    }

    void countsEachClientPerHour() { WaylandEnforcement::countsEachClientPerHour(); }

    void idleStopsTheCount()
    {
        const QString writerId = QStringLiteral("org.example.Writer");
        QVERIFY(toFront(QStringLiteral("org.example.Writer 1"), writerId));
        QVERIFY(touch());
        QTRY_VERIFY(mutterIdle->secondsSinceLastInput() < 2);
        // Four seconds short of ten minutes away.
        shifted->offset = Tracking::idleAfter - 4;

        QTemporaryDir dir;
        Tracker tracker(services(), TrackerOptions{dir.filePath(QStringLiteral("usage.json")), QTimeZone::utc(),
                                                   [](Tracking::Instant, Tracker &) {}});
        const auto counted = [&] {
            return tracker.store().seconds(writerId, Tracking::Instant::fromDateTime(Platform::Clock::system().now()),
                                           QTimeZone::utc());
        };
        tracker.start();
        QTRY_VERIFY_WITH_TIMEOUT(counted() >= 2, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(shifted->secondsSinceLastInput() >= Tracking::idleAfter + 1, 6000);
        const qint64 away = counted();
        QTest::qWait(3000);
        QCOMPARE(counted(), away);

        // Back at the keyboard: counted again.
        QVERIFY(touch());
        QTRY_VERIFY_WITH_TIMEOUT(counted() > away, 3000);
    }

    void limitEndsInBannerThenOneCloseToEachWindow_data() { limitRows(); }
    void limitEndsInBannerThenOneCloseToEachWindow() { WaylandEnforcement::limitEndsInBannerThenOneCloseToEachWindow(); }

    void noteWhileTheExtensionIsOff()
    {
        enableExtensions({helperUuid});
        QTRY_VERIFY_WITH_TIMEOUT(!desktop->isReporting(), 10000);
        QVERIFY(!desktop->countingNote().isEmpty());
        QCOMPARE(frontId(), std::nullopt);
        fakes.workspace.setFront(QStringLiteral("org.example.X11Only"));
        QCOMPARE(frontId(), std::optional<QString>(QStringLiteral("org.example.X11Only")));
    }
};

QTEST_MAIN(TestEnforcementGnome)
#include "tst_enforcement_gnome.moc"
