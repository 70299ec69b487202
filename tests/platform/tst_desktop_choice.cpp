// Which backends serve a session, from what it offers; and how a Wayland app id names its application.
#include "platform/fake/FakeScreens.h"
#include "platform/linux/AppIdentity.h"
#include "platform/linux/DesktopChoice.h"

#include <QtTest>

using namespace Platform;

// Lets both enums be used as QTest columns and be fetched again by type in choice().
Q_DECLARE_METATYPE(Platform::Desktop)
Q_DECLARE_METATYPE(Platform::IdleSource)

class TestDesktopChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void appIdNamesApplication_data();
    void appIdNamesApplication();
};

// Each row streams five facts about a session and then the two expected answers, in the order of
// the columns. The desktop and the idle source are chosen separately, so rows differ in one while
// agreeing in the other.
void TestDesktopChoice::choice_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("globals");
    QTest::addColumn<QStringList>("bus");
    QTest::addColumn<Desktop>("chosen");
    QTest::addColumn<IdleSource>("idle");

    const QString wlr = QStringLiteral("zwlr_foreign_toplevel_manager_v1");
    const QString ext = QStringLiteral("ext_idle_notifier_v1");
    const QString kde = QStringLiteral("org_kde_kwin_idle");
    const QString seat = QStringLiteral("wl_seat");
    QTest::newRow("X11 session") << "" << "x11" << "GNOME" << QStringList() << QStringList() << Desktop::X11 << IdleSource::X11;
    // With no display, type or name at all, X11 is the fallback.
    QTest::newRow("nothing said") << "" << "" << "" << QStringList() << QStringList() << Desktop::X11 << IdleSource::X11;
    // The toplevel manager global makes it Wlroots; the KDE protocol is the only idle one on
    // offer, so it is taken.
    QTest::newRow("Sway 1.7") << "wayland-1" << "wayland" << "sway" << QStringList{seat, wlr, kde} << QStringList() << Desktop::Wlroots
                              << IdleSource::KdeIdle;
    // With both idle protocols present ext wins, although the KDE one stands earlier in the list:
    // order in the list does not decide.
    QTest::newRow("newer wlroots, both idle protocols") << "wayland-1" << "" << "Hyprland"
                                                        << QStringList{seat, kde, wlr, ext} << QStringList() << Desktop::Wlroots
                                                        << IdleSource::ExtIdleNotify;
    // The name says GNOME but the wlr global says otherwise, and the global wins. No idle protocol
    // is listed, which leaves the session bus.
    QTest::newRow("the compositor's list before a leftover name") << "wayland-1" << "wayland" << "GNOME"
                                                                  << QStringList{wlr} << QStringList() << Desktop::Wlroots
                                                                  << IdleSource::SessionBus;
    // The desktop name is a colon-separated list, and GNOME counts although it is the second part.
    QTest::newRow("GNOME") << "wayland-0" << "wayland" << "ubuntu:GNOME" << QStringList{seat} << QStringList() << Desktop::Gnome
                           << IdleSource::SessionBus;
    // The one case here where an offered ext protocol is passed over: on GNOME the idle time still
    // comes from the session bus.
    QTest::newRow("GNOME keeps Mutter's idle monitor") << "wayland-0" << "wayland" << "GNOME" << QStringList{seat, ext} << QStringList()
                                                       << Desktop::Gnome << IdleSource::SessionBus;
    QTest::newRow("KDE Plasma") << "wayland-0" << "wayland" << "KDE" << QStringList{seat, kde, ext} << QStringList() << Desktop::Kde
                                << IdleSource::ExtIdleNotify;
    QTest::newRow("other compositor with an idle protocol") << "wayland-0" << "wayland" << "weston"
                                                            << QStringList{seat, ext} << QStringList() << Desktop::OtherWayland
                                                            << IdleSource::ExtIdleNotify;
    // The name "sway" alone does not make it Wlroots; that takes the global, and the list is empty
    // here.
    QTest::newRow("compositor did not answer") << "wayland-1" << "wayland" << "sway" << QStringList() << QStringList()
                                               << Desktop::OtherWayland << IdleSource::SessionBus;
    // Type "x11" outranks both the Wayland display and the wlr global.
    QTest::newRow("a nested Wayland display in an X11 session") << "wayland-1" << "x11" << "GNOME" << QStringList{wlr}
                                                                << QStringList() << Desktop::X11 << IdleSource::X11;
    // Parts are compared whole, so "GNOMEish" is not GNOME. GNOME Shell on the bus does not change
    // that, because the session does name a desktop.
    QTest::newRow("a name that only contains GNOME") << "wayland-0" << "wayland" << "GNOMEish:Budgie" << QStringList{seat}
                                                     << QStringList{QString(gnomeShellService)} << Desktop::OtherWayland
                                                     << IdleSource::SessionBus;
    // The bus is asked only when the name is empty, as it is here and in the KWin row.
    QTest::newRow("nothing named, GNOME Shell on the bus") << "wayland-0" << "wayland" << "" << QStringList{seat}
                                                           << QStringList{QString(gnomeShellService)} << Desktop::Gnome
                                                           << IdleSource::SessionBus;
    // The type is empty too: a Wayland display is enough to make it a Wayland session.
    QTest::newRow("nothing named, KWin on the bus") << "wayland-0" << "" << "" << QStringList{seat, ext}
                                                    << QStringList{QString(kwinService)} << Desktop::Kde
                                                    << IdleSource::ExtIdleNotify;
    QTest::newRow("session type alone says Wayland") << "" << "wayland" << "" << QStringList() << QStringList() << Desktop::OtherWayland
                                                     << IdleSource::SessionBus;
}

void TestDesktopChoice::choice()
{
    QFETCH(QString, display);
    QFETCH(QString, type);
    QFETCH(QString, desktop);
    QFETCH(QStringList, globals);
    QFETCH(QStringList, bus);
    QFETCH(Desktop, chosen);
    QFETCH(IdleSource, idle);
    // The facts are given by position, and the first three are all strings, so swapping two of
    // them would still compile.
    const SessionChoice c = chooseSession(SessionFacts{display, type, desktop, globals, bus});
    QCOMPARE(c.desktop, chosen);
    QCOMPARE(c.idle, idle);
}

// An empty `id` means no application is expected; an empty `name` means one without a name.
void TestDesktopChoice::appIdNamesApplication_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("id"); // empty: no application
    QTest::addColumn<QString>("name");
    QTest::newRow("the id of an entry") << "org.gnome.TextEditor" << "org.gnome.TextEditor" << "Text Editor";
    QTest::newRow("an entry's window class") << "Code" << "code" << "Visual Studio Code";
    QTest::newRow("an entry's id in another case") << "Foot" << "foot" << "Foot";
    // An app id that matches no entry is still an identity: it is kept as stated, only without a
    // name.
    QTest::newRow("no entry: the id as stated") << "org.example.Tool" << "org.example.Tool" << "";
    // Two spaces count as no app id.
    QTest::newRow("blank") << "  " << "" << "";
}

void TestDesktopChoice::appIdNamesApplication()
{
    QFETCH(QString, appId);
    QFETCH(QString, id);
    QFETCH(QString, name);
    MemoryDesktopEntries entries;
    // Only the first entry fills the fourth field; the other two leave it empty, so their rows
    // have to match in another way.
    entries.list = {{QStringLiteral("code"), QStringLiteral("Visual Studio Code"), {}, QStringLiteral("Code")},
                    {QStringLiteral("foot"), QStringLiteral("Foot"), {}, {}},
                    {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), {}, {}}};
    // Every fact but the app id is left empty or zero, so nothing else about the window can
    // identify it.
    const auto app = identifyApplication(entries, WindowFacts{appId, {}, {}, 0});
    // Leaves before the checks below, which read through `app` and need it to hold a value.
    if (id.isEmpty()) {
        QVERIFY(!app);
        return;
    }
    QVERIFY(app);
    QCOMPARE(app->bundleIdentifier, std::optional<QString>(id));
    // A missing name and an empty one compare alike here, which is what the row without an entry
    // relies on.
    QCOMPARE(app->localizedName.value_or(QString()), name);
}

QTEST_MAIN(TestDesktopChoice)
#include "tst_desktop_choice.moc"
