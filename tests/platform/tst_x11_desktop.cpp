// The X11 workspace against a real X server (Xvfb). No window manager runs there, so the test
// plays its part: it sets _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST on the root window itself.
#include "platform/ApplicationId.h"
#include "platform/fake/FakeScreens.h"
#include "platform/linux/AppIdentity.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/X11Desktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace Platform;

namespace {

// Checks X11Desktop, and the covering watch of LinuxScreens, against a live X server, with a raw
// xcb connection acting as both the applications and the window manager. A test makes windows,
// writes the properties that describe them and names one as active; the object under test reads
// all this from the server over a connection of its own. Requests on two connections have no order
// between them, so a round trip has to come before each look from the other side. In the other
// direction, close requests come back as events on the raw connection and are counted there.
// Windows and root properties are removed after every test.
struct Free {
    // xcb gives out replies and events as malloc'd memory, which has to go back through free and
    // not delete.
    void operator()(void *p) const { std::free(p); }
};

} // namespace

class TestX11Desktop : public QObject {
    Q_OBJECT

private:
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    // Filled by makeWindow() and emptied by cleanup(), which destroys what is in it.
    QList<xcb_window_t> windows;
    MemoryDesktopEntries entries;

    // The 0 asks the server to create the atom if it does not exist yet. Each call waits for its
    // reply, and a failed one gives XCB_NONE.
    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, Free> r(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
        return r ? r->atom : XCB_NONE;
    }
    // Format 8 with an explicit length, so a value may hold zero bytes, as WM_CLASS does. The type
    // goes by name because UTF8_STRING is not among the atoms X predefines.
    void setString(xcb_window_t w, const char *prop, const char *type, const QByteArray &value)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(prop), atom(type), 8, uint32_t(value.size()), value.constData());
    }
    // Format 32, where the length counts values and not bytes. With the type passed in, it writes
    // window ids and atom lists as well as numbers.
    void setCardinals(xcb_window_t w, const char *prop, xcb_atom_t type, const QList<uint32_t> &values)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(prop), type, 32, uint32_t(values.size()), values.constData());
    }
    // A mapped child of the root, 100 by 100 at the top left corner. The mask says which of the
    // window's events this connection hears; by default none.
    xcb_window_t makeWindow(uint32_t events = 0)
    {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t mask[] = {events};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
        xcb_map_window(c, w);
        windows << w;
        return w;
    }
    // A round trip, so that the server has the properties before the other connection looks.
    void setActive(xcb_window_t w) { setCardinals(root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {w}); sync(); }
    // The server handles a connection's requests in order, so once this reply is here all earlier
    // ones have taken effect. The answer itself is not used.
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

private Q_SLOTS:
    void initTestCase()
    {
        c = xcb_connect(nullptr, nullptr);
        // xcb_connect() gives an object even when it fails, so the error has to be asked for; a
        // null check would pass.
        QVERIFY2(!xcb_connection_has_error(c), "needs an X server (run under xvfb-run)");
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Only firefox-esr has a window class of its own. The others can be found by their id
        // alone, which lets the rows below tell the two ways of matching apart.
        entries.list = {
            DesktopEntry{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), {}, {}},
            DesktopEntry{QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"), {}, QStringLiteral("Firefox-esr")},
            DesktopEntry{QStringLiteral("gimp"), QStringLiteral("GNU Image Manipulation Program"), {}, {}},
            DesktopEntry{QStringLiteral("org.mozilla.Thunderbird"), QStringLiteral("Thunderbird"), {}, {}},
        };
    }
    void cleanup()
    {
        for (xcb_window_t w : std::as_const(windows))
            xcb_destroy_window(c, w);
        windows.clear();
        // The root outlives the windows. A client list left on it would keep later tests' windows
        // from being asked to quit.
        xcb_delete_property(c, root, atom("_NET_ACTIVE_WINDOW"));
        xcb_delete_property(c, root, atom("_NET_CLIENT_LIST"));
        sync();
    }
    void cleanupTestCase() { xcb_disconnect(c); }

    void frontmost_data()
    {
        QTest::addColumn<QByteArray>("gtkId");
        QTest::addColumn<QByteArray>("wmClass"); // instance \0 class \0
        QTest::addColumn<QByteArray>("cgroup"); // empty: no _NET_WM_PID
        QTest::addColumn<QString>("id"); // empty: absent
        QTest::addColumn<QString>("name");

        // The lengths are given because the text holds zero bytes, at which a QByteArray made from
        // the bare literal would stop: 17 + 1 + 17 + 1 = 36.
        QTest::newRow("GTK application id, name from its entry")
            << QByteArray("org.gnome.TextEditor") << QByteArray("gnome-text-editor\0Gnome-text-editor\0", 36) << QByteArray()
            << "org.gnome.TextEditor" << "Text Editor";
        QTest::newRow("GTK id without an entry, name from the class")
            << QByteArray("org.example.Tool") << QByteArray("tool\0Tool\0", 10) << QByteArray()
            << "org.example.Tool" << "Tool";
        // The class Firefox-esr equals the entry's window class; the instance Navigator matches
        // nothing.
        QTest::newRow("StartupWMClass match") << QByteArray() << QByteArray("Navigator\0Firefox-esr\0", 22) << QByteArray()
                                              << "firefox-esr" << "Firefox ESR";
        QTest::newRow("class matches a file name, any case") << QByteArray() << QByteArray("gimp-2.10\0Gimp\0", 15)
                                                             << QByteArray() << "gimp" << "GNU Image Manipulation Program";
        // Gimp-2.10 is no entry's name, so the instance gimp is tried after it.
        QTest::newRow("instance matches when the class does not") << QByteArray() << QByteArray("gimp\0Gimp-2.10\0", 15)
                                                                  << QByteArray() << "gimp" << "GNU Image Manipulation Program";
        // The id is what stands between "app-flatpak-" and the last "-41235.scope". The class
        // thunderbird alone would not equal the entry's longer id.
        QTest::newRow("flatpak id from the cgroup")
            << QByteArray() << QByteArray("thunderbird\0thunderbird\0", 24)
            << QByteArray("0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.mozilla.Thunderbird-41235.scope\n")
            << "org.mozilla.Thunderbird" << "Thunderbird";
        QTest::newRow("ordinary process cgroup: class match still tried")
            << QByteArray() << QByteArray("gimp\0Gimp\0", 10)
            << QByteArray("0::/user.slice/user-1000.slice/session-2.scope\n") << "gimp" << "GNU Image Manipulation Program";
        // Nothing matches, so there is no id, and the class XTerm is shown in preference to the
        // instance xterm.
        QTest::newRow("unknown class: name only") << QByteArray() << QByteArray("xterm\0XTerm\0", 12) << QByteArray()
                                                  << QString() << "XTerm";
    }
    void frontmost()
    {
        QFETCH(QByteArray, gtkId);
        QFETCH(QByteArray, wmClass);
        QFETCH(QByteArray, cgroup);
        QFETCH(QString, id);
        QFETCH(QString, name);

        // Stands in for /proc, so a fixed process id can have a cgroup file without such a process
        // running.
        QTemporaryDir proc;
        const uint32_t pid = 4242;
        if (!cgroup.isEmpty()) {
            QVERIFY(QDir(proc.path()).mkpath(QString::number(pid)));
            QFile f(proc.filePath(QStringLiteral("%1/cgroup").arg(pid)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cgroup);
        }
        const xcb_window_t w = makeWindow();
        // Written only when the row has a value: the property is then absent, which is not the
        // same as present and empty.
        if (!gtkId.isEmpty())
            setString(w, "_GTK_APPLICATION_ID", "UTF8_STRING", gtkId);
        setString(w, "WM_CLASS", "STRING", wmClass);
        if (!cgroup.isEmpty())
            setCardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, {pid});
        // Comes last, as its round trip also carries the properties set before it to the server.
        setActive(w);

        X11Desktop desktop(entries, proc.path());
        QVERIFY(desktop.isConnected());
        const auto app = desktop.frontmostApplication();
        QVERIFY(app.has_value());
        QCOMPARE(app->bundleIdentifier.value_or(QString()), id);
        // The comparison before it takes a missing id and an empty one as equal; this one insists
        // that it is missing.
        QCOMPARE(app->bundleIdentifier.has_value(), !id.isEmpty());
        QCOMPARE(app->localizedName.value_or(QString()), name);
    }

    void notAnApplication()
    {
        X11Desktop desktop(entries);
        QVERIFY(!desktop.frontmostApplication()); // no _NET_ACTIVE_WINDOW at all

        // The property exists now but holds window 0, the way a window manager says that nothing
        // is active.
        setActive(XCB_NONE);
        QVERIFY(!desktop.frontmostApplication());

        const xcb_window_t dock = makeWindow();
        // The panel has a class to be named by, so only its window type can rule it out.
        setString(dock, "WM_CLASS", "STRING", QByteArray("panel\0Panel\0", 12));
        setCardinals(dock, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {atom("_NET_WM_WINDOW_TYPE_DOCK")});
        setActive(dock);
        QVERIFY(!desktop.frontmostApplication());

        const xcb_window_t bare = makeWindow(); // no class, no id: nothing to name it by
        setActive(bare);
        QVERIFY(!desktop.frontmostApplication());

        // The answer follows the active window as it changes.
        const xcb_window_t editor = makeWindow();
        setString(editor, "_GTK_APPLICATION_ID", "UTF8_STRING", "org.gnome.TextEditor");
        setActive(editor);
        QCOMPARE(desktop.frontmostApplication()->bundleIdentifier, QStringLiteral("org.gnome.TextEditor"));
        // Going back to the dock shows that the editor's answer does not stick.
        setActive(dock);
        QVERIFY(!desktop.frontmostApplication());
    }

    // What a window was found to be is kept while it lives, but never outlives what it was told
    // by: a window that goes and a new one under the same id, a class that changes, and newly
    // installed entries each give a fresh answer.
    void windowSeenAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a new window under the same id") << "new window";
        QTest::newRow("the window's class changes") << "class";
        QTest::newRow("the desktop entries change") << "entries";
    }
    void windowSeenAgain()
    {
        QFETCH(QString, change);
        // The entries are changed in one row and are shared with the later tests, so a copy is
        // kept to put back.
        const MemoryDesktopEntries installed = entries;
        X11Desktop desktop(entries);
        xcb_window_t w = makeWindow();
        setString(w, "WM_CLASS", "STRING", QByteArray("gimp\0Gimp\0", 10));
        const xcb_window_t other = makeWindow();
        setString(other, "WM_CLASS", "STRING", QByteArray("xterm\0XTerm\0", 12));
        // The first visit finds out what each window is, the second meets windows seen before.
        // Only then is there a kept answer that could turn out stale.
        for (int visit = 0; visit < 2; ++visit) {
            setActive(w);
            QCOMPARE(desktop.frontmostApplication()->bundleIdentifier, QStringLiteral("gimp"));
            setActive(other);
            QCOMPARE(desktop.frontmostApplication()->localizedName, QStringLiteral("XTerm"));
        }
        setActive(w);
        QCOMPARE(desktop.frontmostApplication()->bundleIdentifier, QStringLiteral("gimp"));

        if (change == QLatin1String("new window")) {
            // The id is freed and this connection makes its next window under the very same id.
            xcb_destroy_window(c, w);
            // Taken off the list because it is added again below; cleanup() would otherwise
            // destroy the same id twice.
            windows.removeAll(w);
            const uint32_t none[] = {0};
            // Written out in full because makeWindow() would take a new id, and this case needs
            // the old one.
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, none);
            xcb_map_window(c, w);
            windows << w;
            setString(w, "WM_CLASS", "STRING", QByteArray("Navigator\0Firefox-esr\0", 22));
            setActive(w);
        } else if (change == QLatin1String("class")) {
            // The window stays in front and _NET_ACTIVE_WINDOW is not touched, so the new class
            // has to be noticed from this property alone.
            setString(w, "WM_CLASS", "STRING", QByteArray("Navigator\0Firefox-esr\0", 22));
            sync();
        } else {
            // Noticed at the next change of window, as a window in front keeps its answer.
            entries.list.first().startupWMClass = QStringLiteral("Gimp");
            // The text editor's entry now has the window class Gimp while the entry gimp is still
            // there. A window class goes before a file name, so the answer becomes
            // org.gnome.TextEditor, under its new name.
            entries.list.first().name = QStringLiteral("Renamed");
            // Away and back again, so that w comes to the front anew.
            setActive(other);
            QCOMPARE(desktop.frontmostApplication()->localizedName, QStringLiteral("XTerm"));
            setActive(w);
        }
        const auto app = desktop.frontmostApplication();
        // Put back before the checks, since a failing check leaves the function at once.
        entries = installed;
        QVERIFY(app);
        if (change == QLatin1String("entries")) {
            QCOMPARE(app->bundleIdentifier, QStringLiteral("org.gnome.TextEditor"));
            QCOMPARE(app->localizedName, QStringLiteral("Renamed"));
        } else {
            QCOMPARE(app->bundleIdentifier, QStringLiteral("firefox-esr"));
        }
    }

    // This application's own windows carry its id even without an installed desktop entry.
    void ownWindow()
    {
        const xcb_window_t w = makeWindow();
        // No entry in the list is called plenwick and no _GTK_APPLICATION_ID is set, so neither of
        // these can supply the id.
        setString(w, "WM_CLASS", "STRING", QByteArray("plenwick\0Plenwick\0", 18));
        // The process id is the real one of this test, which makes the window one of its own.
        setCardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, {uint32_t(getpid())});
        setActive(w);
        X11Desktop desktop(entries);
        const auto app = desktop.frontmostApplication();
        QVERIFY(app);
        QCOMPARE(app->bundleIdentifier, QString::fromLatin1(applicationId));
        QCOMPARE(app->localizedName, QStringLiteral("Plenwick"));
    }

    void sandboxIds_data()
    {
        QTest::addColumn<QByteArray>("cgroup");
        QTest::addColumn<QString>("id");
        QTest::newRow("flatpak") << QByteArray("0::/user.slice/app.slice/app-flatpak-com.spotify.Client-2345.scope\n")
                                 << "com.spotify.Client";
        // Only the last dash ends the id: from "org.gnome.Text-Editor-99" just the 99 goes. The
        // text also has no line break at its end.
        QTest::newRow("flatpak id with dashes") << QByteArray("0::/app.slice/app-flatpak-org.gnome.Text-Editor-99.scope")
                                                << "org.gnome.Text-Editor";
        // "snap." and everything from the first dash of the long suffix go, and the dot in
        // firefox.firefox becomes an underscore.
        QTest::newRow("snap") << QByteArray("0::/user.slice/snap.firefox.firefox-8c7a1e2b-1f3d-4f6a-9b1e-0a2b3c4d5e6f.scope\n")
                              << "firefox_firefox";
        QTest::newRow("plain session") << QByteArray("0::/user.slice/user-1000.slice/session-3.scope\n") << QString();
        // Prefix and suffix are there but nothing stands between them, which must give no id and
        // not an empty one with a match.
        QTest::newRow("name only looks alike") << QByteArray("0::/app.slice/app-flatpak-.scope\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void sandboxIds()
    {
        QFETCH(QByteArray, cgroup);
        QFETCH(QString, id);
        QCOMPARE(sandboxAppId(cgroup).value_or(QString()), id);
    }

    void idleGrowsAndInputResetsIt()
    {
        X11Desktop desktop(entries);
        const auto *setup = xcb_get_setup(c);
        // Counted from the lowest code the server allows, so it is a valid one: with a minimum of
        // 8 it is 38. Which key it is does not matter.
        const xcb_keycode_t key = setup->min_keycode + 30;
        // The release belongs to it: a key left down could repeat and go on counting as input.
        const auto press = [&] {
            xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root, 0, 0, 0);
            xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root, 0, 0, 0);
            sync();
        };
        // Sets a known start, as the server may have been without input for any length of time.
        press();
        QVERIFY(desktop.secondsSinceLastInput() < 0.5);
        QTest::qWait(1300);
        const double later = desktop.secondsSinceLastInput();
        // 1.3 s were waited and 1.0 is asked for, which leaves some room. There is no upper limit,
        // as a busy machine may take longer.
        QVERIFY2(later >= 1.0, qPrintable(QString::number(later)));
        press();
        QVERIFY(desktop.secondsSinceLastInput() < 0.5);
    }

    // Only the named application's windows are asked, and they get the close request and nothing else.
    // This application's window wholly covered by another, as the server tells Qt's connection.
    void coveredWindow()
    {
        LinuxScreens screens;
        QWindow window;
        window.setGeometry(100, 100, 200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int told = 0;
        // Declared after told, so it is destroyed first, while the counter that the callback
        // writes to still exists.
        QObject context;
        screens.watchCovering(&window, &context, [&told] { ++told; });
        QVERIFY(!screens.isCovered(&window));

        const xcb_window_t cover = makeWindow(); // at 0, 0, 100 by 100: only part of it
        sync();
        // Nothing should change here, so there is nothing to retry for; the pause gives a wrong
        // notice time to arrive.
        QTest::qWait(100);
        QVERIFY(!screens.isCovered(&window));
        // From 0, 0 to 500, 500, which takes in the whole of the window at 100 to 300 across and
        // 100 to 250 down.
        const uint32_t whole[] = {0, 0, 500, 500};
        // The values are read in the order of the mask's bits: x, y, width, height. The cover was
        // made after the Qt window and so lies above it.
        xcb_configure_window(c, cover, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, whole);
        sync();
        // The news comes over Qt's connection, on which the round trip just made has no effect,
        // hence the retry.
        QTRY_VERIFY(screens.isCovered(&window));
        // At least one, as one covering may be told in several steps.
        QVERIFY(told >= 1);
        xcb_unmap_window(c, cover);
        sync();
        QTRY_VERIFY(!screens.isCovered(&window));
    }

    void politeQuit()
    {
        // With this mask the window also reports being unmapped or destroyed, so a forced end
        // would turn up among the other events.
        const xcb_window_t polite = makeWindow(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        setString(polite, "_GTK_APPLICATION_ID", "UTF8_STRING", "org.gnome.TextEditor");
        // WM_DELETE_WINDOW stands second, so it is found only if the whole list is looked through.
        setCardinals(polite, "WM_PROTOCOLS", XCB_ATOM_ATOM, {atom("WM_TAKE_FOCUS"), atom("WM_DELETE_WINDOW")});
        const xcb_window_t plain = makeWindow(); // same application, no WM_DELETE_WINDOW: the window manager is asked
        setString(plain, "_GTK_APPLICATION_ID", "UTF8_STRING", "org.gnome.TextEditor");
        // Could be closed just as politely, but belongs to another application and must hear
        // nothing.
        const xcb_window_t other = makeWindow(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        setString(other, "_GTK_APPLICATION_ID", "UTF8_STRING", "org.example.Other");
        setCardinals(other, "WM_PROTOCOLS", XCB_ATOM_ATOM, {atom("WM_DELETE_WINDOW")});
        // Stand in for the window manager: hear what is sent to the root.
        const uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT};
        // Messages meant for a window manager are sent to the root for whoever holds this mask,
        // and the server grants it to one client at a time.
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, rootMask);
        // Brings in the events caused so far, so that the loop after it empties the queue
        // completely.
        sync();
        while (auto *e = xcb_poll_for_event(c)) // the map notifications from making the windows
            std::free(e);

        // No _NET_CLIENT_LIST is set in this test, so the windows have to be found without one.
        X11Desktop desktop(entries);
        QVERIFY(desktop.requestQuit(QStringLiteral("org.gnome.TextEditor")));
        QVERIFY(!desktop.requestQuit(QStringLiteral("org.example.Missing")));
        // The requests travel on the other connection and need time to reach the server. The round
        // trip then fetches the resulting events, as polling does not wait for any.
        QTest::qWait(200);
        sync();

        int deleteRequests = 0, closeRequests = 0, other_events = 0;
        while (auto *e = xcb_poll_for_event(c)) {
            // The top bit marks an event sent by another client: a client message, 33, arrives as
            // 161, and the mask brings it back to 33.
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
                // The message type only says that a protocol is meant; the first data value says
                // which one.
                if (m->window == polite && m->type == atom("WM_PROTOCOLS") && m->data.data32[0] == atom("WM_DELETE_WINDOW"))
                    ++deleteRequests;
                else if (m->window == plain && m->type == atom("_NET_CLOSE_WINDOW"))
                    ++closeRequests;
                else
                    ++other_events;
            } else {
                // Any event that is not a message counts against the test, such as a window being
                // unmapped or destroyed.
                ++other_events;
            }
            std::free(e);
        }
        const uint32_t none[] = {0};
        // Given up before the checks, as a failing one returns at once. While the mask is held,
        // other clients' windows, Qt's among them, are not mapped but only announced to this
        // connection.
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, none);
        QCOMPARE(deleteRequests, 1);
        QCOMPARE(closeRequests, 1);
        QCOMPARE(other_events, 0);
        // Nothing was forced: every window is still there and mapped.
        for (xcb_window_t w : {polite, plain, other}) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, Free> a(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
            QVERIFY(a);
            // Viewable means mapped along with all its parents. The state is a single byte, so int
            // makes a failure print a number and not a character.
            QCOMPARE(int(a->map_state), int(XCB_MAP_STATE_VIEWABLE));
        }
    }

    // With a window manager, _NET_CLIENT_LIST says which windows are the applications'.
    void politeQuitUsesTheClientList()
    {
        const xcb_window_t listed = makeWindow();
        const xcb_window_t unlisted = makeWindow();
        for (xcb_window_t w : {listed, unlisted}) {
            // Both windows are alike in id and protocols, so the client list is the only thing
            // that can tell them apart.
            setString(w, "_GTK_APPLICATION_ID", "UTF8_STRING", "org.gnome.TextEditor");
            setCardinals(w, "WM_PROTOCOLS", XCB_ATOM_ATOM, {atom("WM_DELETE_WINDOW")});
        }
        setCardinals(root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, {listed});
        sync();
        while (auto *e = xcb_poll_for_event(c))
            std::free(e);

        X11Desktop desktop(entries);
        QVERIFY(desktop.requestQuit(QStringLiteral("org.gnome.TextEditor")));
        // Long enough for a wrong request to the unlisted window to arrive as well.
        QTest::qWait(100);
        sync();
        QList<xcb_window_t> asked;
        while (auto *e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                asked << reinterpret_cast<xcb_client_message_event_t *>(e)->window;
            std::free(e);
        }
        // Compares the whole list, so a second request to the same window would fail too.
        QCOMPARE(asked, QList<xcb_window_t>{listed});
    }
};

QTEST_MAIN(TestX11Desktop)
#include "tst_x11_desktop.moc"
