// The real program on a real X server and a private session bus: closing its window keeps it
// counting, a second start brings a new window and ends, and "Quit Plenwick" saves the usage file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

namespace {

// A connection of the test's own to the X server, used to watch and close the program's windows
// from outside its process. Replies from xcb are allocated for the caller, so the methods free
// them, also when they are null after a failed request.
struct X {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ~X() { xcb_disconnect(c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
    xcb_atom_t atom(const char *name) const
    {
        // The 0 asks the server to create the atom if nobody has yet, so XCB_NONE comes back only
        // when the request itself fails.
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }
    std::optional<quint32> cardinal(xcb_window_t w, const char *name) const
    {
        // The length is counted in units of 32 bits, so 1 asks for a single value of four bytes.
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(name), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<quint32> v;
        // A missing property or one of another type has a length of 0, which leaves the result
        // empty.
        if (r && xcb_get_property_value_length(r) == 4)
            v = *static_cast<quint32 *>(xcb_get_property_value(r));
        free(r);
        return v;
    }
    QByteArray name(xcb_window_t w) const
    {
        // Reads at most 256 units of four bytes, so a title is cut after 1024 bytes.
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256), nullptr);
        QByteArray v;
        if (r)
            v = QByteArray(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
        return v;
    }
    // The mapped top-level windows of a process whose title names the application.
    QList<xcb_window_t> windowsOf(qint64 pid) const
    {
        QList<xcb_window_t> found;
        // Only direct children of the root are searched, so a window manager that moves windows
        // into frames of its own would hide them from this.
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root()), nullptr);
        if (!tree)
            return found;
        // Points into the reply, so the tree may be freed only after the loop.
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t w = children[i];
            xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            // Override-redirect windows are popups such as menus and tooltips, which must not
            // count as a main window.
            const bool mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect;
            free(a);
            // A window without a process id gives an empty optional, which never equals the pid.
            if (mapped && cardinal(w, "_NET_WM_PID") == quint32(pid) && name(w).contains("Plenwick"))
                found << w;
        }
        free(tree);
        return found;
    }
    // Asks the window to close, as a window manager's close button does.
    void close(xcb_window_t w) const
    {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom("WM_PROTOCOLS");
        e.data.data32[0] = atom("WM_DELETE_WINDOW");
        e.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
        // No reply is awaited here, so without the flush the request could stay in the local
        // buffer.
        xcb_flush(c);
    }
};

} // namespace

class TestAppX11 : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // Both starts get the same directories under the temporary home, so the test leaves the user's
    // own data alone and the second start sees the same setup as the first.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

private slots:
    // One long scenario whose steps build on each other: the first process lives from the start to
    // the final quit, and the windows are looked up by its pid throughout.
    void closeReopenAndQuit()
    {
        X x;
        QVERIFY(!xcb_connection_has_error(x.c));
        QProcess first;
        first.setProcessEnvironment(environment());
        first.start(QStringLiteral(PLENWICK_BINARY), {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(x.windowsOf(first.processId()).size() == 1, 15000);

        // Closing the window keeps the program (and its counting) running.
        x.close(x.windowsOf(first.processId()).first());
        QTRY_VERIFY_WITH_TIMEOUT(x.windowsOf(first.processId()).isEmpty(), 5000);
        // A program that quits with its last window needs a moment to end, so checking the state
        // at once would prove nothing.
        QTest::qWait(500);
        QCOMPARE(first.state(), QProcess::Running);

        // A second start hands over to the first, which brings a new window.
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(PLENWICK_BINARY), {});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The window is looked for under the first process's pid, which shows that the running
        // program opened it and not the second start.
        QTRY_VERIFY_WITH_TIMEOUT(x.windowsOf(first.processId()).size() == 1, 10000);
        QCOMPARE(first.state(), QProcess::Running);

        // Quit Plenwick (Ctrl+Q) ends it and saves the usage file.
        const QString usage = home.filePath(QStringLiteral("data/Plenwick/Plenwick/usage.json"));
        const xcb_window_t w = x.windowsOf(first.processId()).first();
        // The key press goes to whichever window has the focus, so the focus is set first and
        // given 300 ms to arrive.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QString::number(w)});
        QTest::qWait(300);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")});
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitCode(), 0);
        QDir data(home.filePath(QStringLiteral("data")));
        QStringList files;
        // The file may lie one or two directories deep, and either place counts. If neither has
        // it, the failure message shows what the program wrote to its error output.
        for (const QString &d : {QStringLiteral("Plenwick"), QStringLiteral("Plenwick/Plenwick")})
            if (QFile::exists(data.filePath(d + QStringLiteral("/usage.json"))))
                files << d;
        QVERIFY2(!files.isEmpty(), qPrintable(QString::fromUtf8(first.readAllStandardError())));
    }
};

// The test makes no windows itself and speaks to the server through xcb, so it needs no GUI
// application object.
QTEST_GUILESS_MAIN(TestAppX11)
#include "tst_app_x11.moc"
