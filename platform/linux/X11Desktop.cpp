#include "platform/linux/X11Desktop.h"

#include "platform/linux/AppIdentity.h"
#include "platform/linux/IdentityCache.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace Platform {

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

enum Atom {
    NetActiveWindow,
    NetClientList,
    NetWmPid,
    NetWmWindowType,
    NetWmWindowTypeDesktop,
    NetWmWindowTypeDock,
    NetCloseWindow,
    GtkApplicationId,
    WmProtocols,
    WmDeleteWindow,
    Utf8String,
    AtomCount
};

constexpr const char *atomNames[AtomCount] = {
    "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK", "_NET_CLOSE_WINDOW", "_GTK_APPLICATION_ID", "WM_PROTOCOLS", "WM_DELETE_WINDOW",
    "UTF8_STRING",
};

// How long to wait before connecting again to a display that went away.
constexpr qint64 reconnectMs = 10000;

// Longest property value read, in 32-bit units: far beyond any real id, class or window list.
constexpr uint32_t longestProperty = 16384;

// Windows whose facts are kept: far more than a session shows.
constexpr qsizetype mostWindowsKept = 512;

} // namespace

struct X11Desktop::Impl {
    DesktopEntries &entries;
    QString procRoot;
    IdentityCache identities;
    // What each window seen told about itself; a window's facts are read once. It is dropped when
    // the window goes or changes one of them (this connection hears both of every window it keeps).
    struct Known {
        bool application = false;
        WindowFacts facts;
    };
    QHash<xcb_window_t, Known> known;
    Known unkept; // the facts of a window that could not be watched
    xcb_connection_t *conn = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t atoms[AtomCount] = {};
    bool hasScreenSaver = false;
    QElapsedTimer lastAttempt;
    // The last active window and what it was found to be: the same window a second later needs no lookups.
    xcb_window_t lastWindow = XCB_NONE;
    std::optional<RunningApplication> lastApp;
    // The root's _NET_ACTIVE_WINDOW as last read; read again only after the server said it changed
    // (a PropertyNotify), so a tick with the same window in front asks the server nothing. The
    // server sends that event before it answers any later request of whoever changed it.
    bool activeKnown = false;
    xcb_window_t active = XCB_NONE;
    QString countingNote;

    // The display is connected to at first use (the first tick), not while the application starts.
    Impl(DesktopEntries &e, QString proc) : entries(e), procRoot(proc), identities(e, std::move(proc)) {}

    ~Impl() { disconnect(); }

    void disconnect()
    {
        if (conn)
            xcb_disconnect(conn);
        conn = nullptr;
        lastWindow = XCB_NONE;
        lastApp.reset();
        activeKnown = false;
        known.clear();
    }

    void connect()
    {
        lastAttempt.start();
        int screenNumber = 0;
        conn = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(conn)) {
            disconnect();
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            disconnect();
            return;
        }
        root = it.data->root;

        xcb_intern_atom_cookie_t cookies[AtomCount];
        for (int i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(conn, 0, uint16_t(strlen(atomNames[i])), atomNames[i]);
        for (int i = 0; i < AtomCount; ++i) {
            Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(conn, cookies[i], nullptr));
            atoms[i] = r ? r->atom : XCB_NONE;
        }
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(conn, &xcb_screensaver_id);
        hasScreenSaver = ext && ext->present;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &events);
        activeKnown = false;
    }

    // Before each use: a display that went away (XWayland restarted) is connected to again,
    // at most every few seconds; errors of earlier requests that nobody waits for are dropped,
    // and a change of the active window is noted.
    bool ready()
    {
        if (conn && xcb_connection_has_error(conn))
            disconnect();
        if (!conn && (!lastAttempt.isValid() || lastAttempt.elapsed() >= reconnectMs))
            connect();
        if (!conn)
            return false;
        while (xcb_generic_event_t *e = xcb_poll_for_event(conn)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e);
                if (p->window == root && p->atom == atoms[NetActiveWindow])
                    activeKnown = false;
                else if (p->window != root
                         && (p->atom == XCB_ATOM_WM_CLASS || p->atom == atoms[GtkApplicationId]
                             || p->atom == atoms[NetWmPid] || p->atom == atoms[NetWmWindowType]))
                    forget(p->window);
            } else if (type == XCB_DESTROY_NOTIFY) {
                forget(reinterpret_cast<xcb_destroy_notify_event_t *>(e)->window);
            }
            std::free(e);
        }
        return true;
    }

    void forget(xcb_window_t w)
    {
        known.remove(w);
        if (w == lastWindow) {
            lastWindow = XCB_NONE;
            lastApp.reset();
        }
    }

    Reply<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
    {
        if (!conn || prop == XCB_NONE)
            return nullptr;
        const auto cookie = xcb_get_property(conn, 0, w, prop, type, 0, longestProperty);
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn, cookie, nullptr));
        if (!r || r->type == XCB_NONE)
            return nullptr;
        return r;
    }

    QList<uint32_t> cardinals(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
    {
        QList<uint32_t> out;
        auto r = property(w, prop, type);
        if (!r || r->format != 32)
            return out;
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
        const int n = xcb_get_property_value_length(r.get()) / 4;
        for (int i = 0; i < n; ++i)
            out.append(v[i]);
        return out;
    }

    QByteArray bytes(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
    {
        auto r = property(w, prop, type);
        if (!r || r->format != 8)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())),
                          xcb_get_property_value_length(r.get()));
    }

    // Process ids name this machine's processes only; a display on another host (ssh -X) could show
    // windows with any pid. A local display is reached through a Unix socket.
    bool ownDisplay()
    {
        const QByteArray display = qgetenv("DISPLAY");
        return display.startsWith(':') || display.startsWith("unix:");
    }

    // The window's facts, read once while it lives.
    const Known &facts(xcb_window_t w)
    {
        if (const auto found = known.constFind(w); found != known.cend())
            return *found;
        if (known.size() >= mostWindowsKept)
            known.clear();
        // Heard from now on: the window going, or changing what it says it is.
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        const xcb_void_cookie_t watching = xcb_change_window_attributes_checked(conn, w, XCB_CW_EVENT_MASK, &events);
        Known &k = unkept;
        k = Known();
        const QList<uint32_t> types = cardinals(w, atoms[NetWmWindowType], XCB_ATOM_ATOM);
        k.application = !types.contains(atoms[NetWmWindowTypeDesktop]) && !types.contains(atoms[NetWmWindowTypeDock]);
        const QByteArray cls = bytes(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (!cls.isEmpty()) {
            const QList<QByteArray> parts = cls.split('\0');
            k.facts.windowInstance = QString::fromLocal8Bit(parts.value(0));
            k.facts.windowClass = QString::fromLocal8Bit(parts.value(1));
        }
        k.facts.appId = QString::fromUtf8(bytes(w, atoms[GtkApplicationId], atoms[Utf8String]));
        // The pid is asked for only when the stated id leaves the program unknown.
        if (k.facts.appId.trimmed().isEmpty() && ownDisplay()) {
            const QList<uint32_t> pid = cardinals(w, atoms[NetWmPid], XCB_ATOM_CARDINAL);
            if (!pid.isEmpty())
                k.facts.pid = pid.first();
        }
        // A window that is already gone is not kept: nothing would say when its id is used again.
        if (Reply<xcb_generic_error_t> error{xcb_request_check(conn, watching)}; error || xcb_connection_has_error(conn))
            return k;
        return *known.insert(w, k);
    }

    bool isApplicationWindow(xcb_window_t w) { return facts(w).application; }

    std::optional<RunningApplication> identify(xcb_window_t w) { return identities.identify(facts(w).facts); }

    QList<xcb_window_t> topLevelWindows()
    {
        QList<xcb_window_t> out;
        // A window manager lists the windows it manages; without one, the root's mapped children are the top levels.
        for (uint32_t w : cardinals(root, atoms[NetClientList], XCB_ATOM_WINDOW))
            out.append(w);
        if (!out.isEmpty() || !conn)
            return out;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr));
        if (!tree)
            return out;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < n; ++i) {
            Reply<xcb_get_window_attributes_reply_t> attrs(
                xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, children[i]), nullptr));
            if (attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && !attrs->override_redirect)
                out.append(children[i]);
        }
        return out;
    }

    void askToClose(xcb_window_t w)
    {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        const QList<uint32_t> protocols = cardinals(w, atoms[WmProtocols], XCB_ATOM_ATOM);
        if (atoms[WmDeleteWindow] != XCB_NONE && protocols.contains(atoms[WmDeleteWindow])) {
            ev.window = w;
            ev.type = atoms[WmProtocols];
            ev.data.data32[0] = atoms[WmDeleteWindow];
            ev.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(conn, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
        } else {
            // The window manager closes it in its own way; source 2 says a desktop tool asks.
            ev.window = w;
            ev.type = atoms[NetCloseWindow];
            ev.data.data32[0] = XCB_CURRENT_TIME;
            ev.data.data32[1] = 2;
            xcb_send_event(conn, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&ev));
        }
    }
};

X11Desktop::X11Desktop(DesktopEntries &entries, QString procRoot)
    : d(std::make_unique<Impl>(entries, std::move(procRoot)))
{
}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::isConnected() const
{
    return d->ready();
}

std::optional<RunningApplication> X11Desktop::frontmostApplication()
{
    if (!d->ready())
        return std::nullopt;
    if (!d->activeKnown) {
        const QList<uint32_t> active = d->cardinals(d->root, d->atoms[NetActiveWindow], XCB_ATOM_WINDOW);
        d->active = active.isEmpty() ? XCB_NONE : active.first();
        d->activeKnown = d->conn && !xcb_connection_has_error(d->conn);
    }
    const xcb_window_t w = d->active;
    if (w == XCB_NONE) {
        d->lastWindow = XCB_NONE;
        return std::nullopt;
    }
    if (w == d->lastWindow)
        return d->lastApp;
    std::optional<RunningApplication> app;
    if (d->isApplicationWindow(w))
        app = d->identify(w);
    d->lastWindow = w;
    d->lastApp = app;
    return app;
}

bool X11Desktop::requestQuit(const QString &bundleIdentifier)
{
    if (bundleIdentifier.isEmpty() || !d->ready())
        return false;
    bool asked = false;
    for (xcb_window_t w : d->topLevelWindows()) {
        if (!d->isApplicationWindow(w))
            continue;
        const auto app = d->identify(w);
        if (app && app->bundleIdentifier == bundleIdentifier) {
            d->askToClose(w);
            asked = true;
        }
    }
    xcb_flush(d->conn);
    return asked;
}

double X11Desktop::secondsSinceLastInput()
{
    if (!d->ready() || !d->hasScreenSaver)
        return 0;
    Reply<xcb_screensaver_query_info_reply_t> info(
        xcb_screensaver_query_info_reply(d->conn, xcb_screensaver_query_info(d->conn, d->root), nullptr));
    if (!info)
        return 0;
    return info->ms_since_user_input / 1000.0;
}

QString X11Desktop::countingNote()
{
    return d->countingNote;
}

void X11Desktop::setCountingNote(const QString &note)
{
    d->countingNote = note;
}

} // namespace Platform
