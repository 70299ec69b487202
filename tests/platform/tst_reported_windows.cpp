// What the helpers inside GNOME Shell and KWin report of a window, turned into the application the
// rest of the app knows; and the table of reported windows that answers which window is in front
// and which windows belong to an application.
#include "platform/ApplicationId.h"
#include "platform/fake/FakeScreens.h"
#include "platform/linux/GnomeShellDesktop.h"
#include "platform/linux/KWinDesktop.h"
#include "platform/linux/ReportedWindows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Platform;

// Lets the data columns hold an optional, so that a row can expect no value at all as distinct
// from an empty string.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// No such process has to exist: the number only names a folder below the temporary directory.
constexpr quint32 flatpakPid = 4242;

} // namespace

// windowFacts() follows one window from a helper's raw map to an application, while table() starts
// from ready-made facts and checks what ReportedWindows remembers between reports. Both use the
// same desktop entries and the same substitute for /proc.
class TestReportedWindows : public QObject {
    Q_OBJECT

private:
    MemoryDesktopEntries entries;
    // Takes the place of /proc, so looking up a pid reads the file written in initTestCase() and
    // does not depend on the processes of the machine.
    QTemporaryDir proc;

private Q_SLOTS:
    void initTestCase()
    {
        entries.list = {
            DesktopEntry{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), {}, {}},
            DesktopEntry{QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"), {}, QStringLiteral("Firefox-esr")},
            DesktopEntry{QStringLiteral("org.mozilla.Thunderbird"), QStringLiteral("Thunderbird"), {}, {}},
            DesktopEntry{QStringLiteral("org.kde.konsole"), QStringLiteral("Konsole"), {}, {}},
        };
        QVERIFY(QDir(proc.path()).mkpath(QString::number(flatpakPid)));
        QFile cgroup(proc.filePath(QStringLiteral("%1/cgroup").arg(flatpakPid)));
        QVERIFY(cgroup.open(QIODevice::WriteOnly));
        // The application id stands between "app-flatpak-" and the last dash, giving
        // org.mozilla.Thunderbird. The number after it, 41235, is part of the scope's name and not
        // the pid, which is 4242 here.
        cgroup.write("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                     "app-flatpak-org.mozilla.Thunderbird-41235.scope\n");
    }

    // Rows name the helper whose description of a window they give.
    void windowFacts_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QVariantMap>("window");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<std::optional<QString>>("name");
        const auto s = [](const char *t) { return QVariant(QString::fromLatin1(t)); };
        // A row with none in both columns expects no application at all, not one with empty
        // fields.
        const std::optional<QString> none;
        const QString gnome = QStringLiteral("gnome");
        const QString kwin = QStringLiteral("kwin");

        QTest::newRow("GNOME: Wayland app id")
            << gnome << QVariantMap{{"appId", s("org.gnome.TextEditor")}, {"pid", 77u}, {"title", s("notes.txt")}}
            << std::optional<QString>("org.gnome.TextEditor") << std::optional<QString>("Text Editor");
        // The two hints point at different entries, Text Editor and Firefox ESR, so the result
        // shows which of them was used.
        QTest::newRow("GNOME: X11 window's GTK id before its class")
            << gnome << QVariantMap{{"gtkApplicationId", s("org.gnome.TextEditor")}, {"wmClass", s("Firefox-esr")}}
            << std::optional<QString>("org.gnome.TextEditor") << std::optional<QString>("Text Editor");
        QTest::newRow("GNOME: X11 class matched by StartupWMClass")
            << gnome << QVariantMap{{"wmClass", s("Firefox-esr")}, {"wmClassInstance", s("Navigator")}}
            << std::optional<QString>("firefox-esr") << std::optional<QString>("Firefox ESR");
        // The class thunderbird is not the id of an entry; the expected id is the one the sandbox
        // gives.
        QTest::newRow("GNOME: sandbox id where nothing is stated")
            << gnome << QVariantMap{{"sandboxedAppId", s("org.mozilla.Thunderbird")}, {"wmClass", s("thunderbird")}}
            << std::optional<QString>("org.mozilla.Thunderbird") << std::optional<QString>("Thunderbird");
        QTest::newRow("GNOME: stated id before the sandbox's")
            << gnome << QVariantMap{{"appId", s("org.gnome.TextEditor")}, {"sandboxedAppId", s("org.mozilla.Thunderbird")}}
            << std::optional<QString>("org.gnome.TextEditor") << std::optional<QString>("Text Editor");
        // Leads through 4242/cgroup in the temporary directory to the Thunderbird entry.
        QTest::newRow("GNOME: nothing stated, the sandbox from the pid")
            << gnome << QVariantMap{{"pid", flatpakPid}} << std::optional<QString>("org.mozilla.Thunderbird")
            << std::optional<QString>("Thunderbird");
        // The temporary directory has no folder for the test's own pid, so the id cannot come from
        // a cgroup file. The name stays empty, as none of the listed entries supplies one.
        QTest::newRow("GNOME: this application's own window")
            << gnome << QVariantMap{{"pid", quint32(getpid())}} << std::optional<QString>(QLatin1String(applicationId))
            << none;
        // A negative number must not be turned into a large unsigned pid and looked up.
        QTest::newRow("GNOME: a pid that cannot be one is not read") << gnome << QVariantMap{{"pid", -5}} << none << none;
        QTest::newRow("GNOME: a window that tells nothing") << gnome << QVariantMap{{"title", s("Untitled")}} << none
                                                            << none;

        QTest::newRow("KWin: Wayland window's desktop file name")
            << kwin
            << QVariantMap{{"desktopFileName", s("org.kde.konsole")}, {"resourceClass", s("org.kde.konsole")},
                           {"resourceName", s("konsole")}, {"pid", 91}}
            << std::optional<QString>("org.kde.konsole") << std::optional<QString>("Konsole");
        // The suffix has to be taken off before the lookup, as the entries are listed by id
        // without it.
        QTest::newRow("KWin: desktop file name with its suffix")
            << kwin << QVariantMap{{"desktopFileName", s("org.kde.konsole.desktop")}}
            << std::optional<QString>("org.kde.konsole") << std::optional<QString>("Konsole");
        // An empty desktop file name counts as not stated, so the class decides, through the
        // Firefox entry's fourth field.
        QTest::newRow("KWin: X11 window without one, its class")
            << kwin
            << QVariantMap{{"desktopFileName", s("")}, {"resourceClass", s("Firefox-esr")}, {"resourceName", s("Navigator")}}
            << std::optional<QString>("firefox-esr") << std::optional<QString>("Firefox ESR");
        // A script's numbers may come as floating point.
        QTest::newRow("KWin: pid as a double") << kwin << QVariantMap{{"pid", double(flatpakPid)}}
                                               << std::optional<QString>("org.mozilla.Thunderbird")
                                               << std::optional<QString>("Thunderbird");
    }
    void windowFacts()
    {
        QFETCH(QString, helper);
        QFETCH(QVariantMap, window);
        QFETCH(std::optional<QString>, id);
        QFETCH(std::optional<QString>, name);
        // Each helper has its own key names, but both conversions give the same WindowFacts, so
        // identification from there on is shared.
        const WindowFacts facts = helper == QLatin1String("gnome") ? GnomeShellDesktop::windowFacts(window)
                                                                   : KWinDesktop::windowFacts(window);
        const auto app = identifyApplication(entries, facts, proc.path());
        // An application is expected as soon as either column has a value. The row for this
        // application's own window has an id and no name, and still needs a result.
        QCOMPARE(app.has_value(), id.has_value() || name.has_value());
        if (!app)
            return;
        QCOMPARE(app->bundleIdentifier, id);
        QCOMPARE(app->localizedName, name);
    }

    // The front and the windows of an application follow each report; a window that changes what it
    // says of itself is worked out again.
    void table()
    {
        ReportedWindows windows(entries, proc.path());
        const auto facts = [](const char *appId) {
            WindowFacts f;
            f.appId = QString::fromLatin1(appId);
            return f;
        };
        QVERIFY(!windows.focusedApplication());
        // Windows 1 and 3 share an application, so a lookup by id has to return both and leave out
        // 2.
        windows.setWindows({{"1", facts("org.gnome.TextEditor")}, {"2", facts("org.kde.konsole")},
                            {"3", facts("org.gnome.TextEditor")}});
        QCOMPARE(windows.windowsOf(QStringLiteral("org.gnome.TextEditor")), QStringList({"1", "3"}));
        QCOMPARE(windows.windowsOf(QStringLiteral("org.example.Missing")), QStringList());
        // An empty id matches no window.
        QCOMPARE(windows.windowsOf(QString()), QStringList());

        windows.setFocus(ReportedWindow{"2", facts("org.kde.konsole")});
        QCOMPARE(windows.focusedApplication()->bundleIdentifier, std::optional<QString>("org.kde.konsole"));
        // The focused window now names another program (an app id set late).
        windows.setFocus(ReportedWindow{"2", facts("firefox-esr")});
        // The window key is still 2, so an answer remembered by key alone would still say Konsole.
        QCOMPARE(windows.focusedApplication()->localizedName, std::optional<QString>("Firefox ESR"));

        // A report replaces the whole list: 1 and 2 are gone. Window 3 keeps its key but has moved
        // from Text Editor to Konsole, so it must be found under the new id only.
        windows.setWindows({{"3", facts("org.kde.konsole")}});
        QCOMPARE(windows.windowsOf(QStringLiteral("org.gnome.TextEditor")), QStringList());
        QCOMPARE(windows.windowsOf(QStringLiteral("org.kde.konsole")), QStringList({"3"}));

        windows.setFocus(std::nullopt);
        QVERIFY(!windows.focusedApplication());
        // Sets a focus again, so that clear() has both a focused window and a list to drop.
        windows.setFocus(ReportedWindow{"3", facts("org.kde.konsole")});
        windows.clear();
        QVERIFY(!windows.focusedApplication());
        QCOMPARE(windows.windowsOf(QStringLiteral("org.kde.konsole")), QStringList());
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(TestReportedWindows)
#include "tst_reported_windows.moc"
