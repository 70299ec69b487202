/*
 * Mirrors the compositor's list of open windows and answers from it which application is in front
 * and which windows to close. Events for a window gather in its pending state and become visible
 * together at done, which also emits windowsChanged() if something differs. Queries first dispatch
 * waiting events, then look only at windows that have had a first done. Application lookups go
 * through the desktop entries, and the last one in front is remembered. The connection is held by
 * reference and must outlive this object, since the destructor uses it.
 */
#include "platform/linux/WlrootsWorkspace.h"

#include "platform/linux/AppIdentity.h"
#include "platform/linux/WaylandConnection.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <list>

namespace Platform {

namespace {

// The newest version whose events this file handles.
constexpr quint32 managerVersion = 3;

} // namespace

struct WlrootsWorkspace::Impl {
    struct Toplevel {
        zwlr_foreign_toplevel_handle_v1 *handle = nullptr;
        Impl *owner = nullptr;
        // What the compositor has sent since its last done, and what that done made current.
        WlrootsWorkspace::Window pending;
        // Pending is copied at done, not emptied, because the compositor sends only what changed.
        // After a new title alone, the app id and state from before still hold.
        WlrootsWorkspace::Window current;
        bool known = false; // a first done has come
        quint64 activatedAt = 0; // when it last became the active window, in done events counted
    };

    WlrootsWorkspace *q;
    WaylandConnection &connection;
    DesktopEntries &entries;
    zwlr_foreign_toplevel_manager_v1 *manager = nullptr;
    // A list, because each proxy's listener holds the address of its Toplevel. A container that
    // moves its elements would leave those addresses dangling.
    std::list<Toplevel> toplevels;
    quint64 dones = 0;
    // The window in front at the last look and what it was found to be: the same window with the
    // same app id a second later needs no lookups.
    const Toplevel *lastWindow = nullptr;
    QString lastAppId;
    std::optional<RunningApplication> lastApp;

    Impl(WlrootsWorkspace *owner, WaylandConnection &c, DesktopEntries &e) : q(owner), connection(c), entries(e) {}

    static Toplevel &of(void *data) { return *static_cast<Toplevel *>(data); }

    static void onTitle(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *title)
    {
        of(data).pending.title = QString::fromUtf8(title);
    }
    static void onAppId(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *appId)
    {
        of(data).pending.appId = QString::fromUtf8(appId);
    }
    static void onOutput(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
    static void onState(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *states)
    {
        bool activated = false;
        const auto *values = static_cast<const uint32_t *>(states->data);
        // The array's size is in bytes: 8 bytes hold two states. Each event carries the full set,
        // so a missing activated entry means the window is no longer active.
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            activated = activated || values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        of(data).pending.activated = activated;
    }
    static void onDone(void *data, zwlr_foreign_toplevel_handle_v1 *)
    {
        Toplevel &t = of(data);
        Impl &self = *t.owner;
        ++self.dones;
        // Only the change to active is stamped. A window activated at done 5 that gets a new title
        // at done 9 keeps 5, so a title change cannot bring it to the front.
        if (t.pending.activated && (!t.known || !t.current.activated))
            t.activatedAt = self.dones;
        const bool changed = !t.known || t.pending != t.current;
        t.current = t.pending;
        t.known = true;
        if (changed)
            Q_EMIT self.q->windowsChanged();
    }
    static void onClosed(void *data, zwlr_foreign_toplevel_handle_v1 *)
    {
        Toplevel &t = of(data);
        Impl &self = *t.owner;
        zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
        // A later Toplevel could be given the same address and be mistaken for the remembered
        // window.
        if (self.lastWindow == &t)
            self.lastWindow = nullptr;
        // Read before the removal, which destroys t. A window that never had a done was never
        // shown by windows(), so its going is not announced.
        const bool wasKnown = t.known;
        self.toplevels.remove_if([&t](const Toplevel &other) { return &other == &t; });
        if (wasKnown)
            Q_EMIT self.q->windowsChanged();
    }
    static void onParent(void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {}

    static void onToplevel(void *data, zwlr_foreign_toplevel_manager_v1 *, zwlr_foreign_toplevel_handle_v1 *handle)
    {
        // The order follows the protocol's events: title, app id, output entered, output left,
        // state, done, closed, parent. Outputs and parents are ignored, but their handlers must
        // exist, as libwayland aborts on an event whose listener is null.
        static const zwlr_foreign_toplevel_handle_v1_listener listener{
            &Impl::onTitle, &Impl::onAppId, &Impl::onOutput, &Impl::onOutput,
            &Impl::onState, &Impl::onDone, &Impl::onClosed, &Impl::onParent,
        };
        Impl &self = *static_cast<Impl *>(data);
        Toplevel &t = self.toplevels.emplace_back();
        t.handle = handle;
        t.owner = &self;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, &t);
    }
    static void onFinished(void *data, zwlr_foreign_toplevel_manager_v1 *)
    {
        // The compositor withdrew the list: the handles it gave stay until each is closed.
        Impl &self = *static_cast<Impl *>(data);
        // Only the manager goes. The entries in toplevels keep receiving events, while
        // isAvailable() turns false.
        zwlr_foreign_toplevel_manager_v1_destroy(self.manager);
        self.manager = nullptr;
    }

    // The connection is gone: every proxy is let go of without a word to the compositor.
    void drop()
    {
        // Runs inside lost(), while the display is still open, as freeing a proxy requires.
        for (Toplevel &t : toplevels)
            wl_proxy_destroy(reinterpret_cast<wl_proxy *>(t.handle));
        toplevels.clear();
        if (manager)
            wl_proxy_destroy(reinterpret_cast<wl_proxy *>(manager));
        manager = nullptr;
        lastWindow = nullptr;
    }

    const Toplevel *active() const
    {
        const Toplevel *front = nullptr;
        for (const Toplevel &t : toplevels) {
            // Between two windows marked active, the later activation wins: stamps 4 and 7 give
            // the one with 7. This covers the moment when the new window's done has come and the
            // old one's has not.
            if (t.known && t.current.activated && (!front || t.activatedAt > front->activatedAt))
                front = &t;
        }
        return front;
    }

    std::optional<RunningApplication> identify(const QString &appId)
    {
        // The app id is the only fact passed on; the others stay empty, and the process id 0.
        return identifyApplication(entries, WindowFacts{appId, {}, {}, 0});
    }
};

WlrootsWorkspace::WlrootsWorkspace(WaylandConnection &connection, DesktopEntries &entries, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(this, connection, entries))
{
    static const zwlr_foreign_toplevel_manager_v1_listener listener{&Impl::onToplevel, &Impl::onFinished};
    d->manager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(
        connection.bind(&zwlr_foreign_toplevel_manager_v1_interface, managerVersion));
    if (!d->manager)
        return;
    // The listener has to be in place before the round trip below, which dispatches the first
    // windows. Signals emitted during that round trip come before a caller can connect to them.
    zwlr_foreign_toplevel_manager_v1_add_listener(d->manager, &listener, d.get());
    connect(&connection, &WaylandConnection::lost, this, [this] { d->drop(); });
    // The windows open now, so that the first look already finds the one in front.
    connection.roundtrip(1000);
}

WlrootsWorkspace::~WlrootsWorkspace()
{
    // After a loss, drop() has already freed the proxies.
    if (!d->connection.isConnected())
        return;
    for (Impl::Toplevel &t : d->toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
    d->toplevels.clear();
    if (d->manager) {
        zwlr_foreign_toplevel_manager_v1_stop(d->manager);
        zwlr_foreign_toplevel_manager_v1_destroy(d->manager);
    }
    d->connection.flush();
}

bool WlrootsWorkspace::isAvailable() const
{
    return d->manager != nullptr && d->connection.isConnected();
}

QList<WlrootsWorkspace::Window> WlrootsWorkspace::windows() const
{
    QList<Window> out;
    for (const Impl::Toplevel &t : d->toplevels) {
        // Until its first done, a window may have a title but no app id yet, so it is left out.
        if (t.known)
            out.append(t.current);
    }
    return out;
}

std::optional<RunningApplication> WlrootsWorkspace::frontmostApplication()
{
    d->connection.dispatchPending();
    const Impl::Toplevel *front = d->active();
    if (!front) {
        d->lastWindow = nullptr;
        return std::nullopt;
    }
    // The app id is compared too, since a window may change it while open. An empty result is
    // remembered like any other, so an unknown application is not looked up again on each call.
    if (front == d->lastWindow && front->current.appId == d->lastAppId)
        return d->lastApp;
    d->lastWindow = front;
    d->lastAppId = front->current.appId;
    d->lastApp = d->identify(front->current.appId);
    return d->lastApp;
}

bool WlrootsWorkspace::requestQuit(const QString &bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return false;
    d->connection.dispatchPending();
    bool asked = false;
    for (const Impl::Toplevel &t : d->toplevels) {
        if (!t.known)
            continue;
        // Looked up anew for each window, as the remembered result covers only the one in front.
        const auto app = d->identify(t.current.appId);
        if (app && app->bundleIdentifier == bundleIdentifier) {
            // This only queues a request, and the application may still refuse or ask the user.
            // The true returned means that at least one window was asked, not that it closed.
            zwlr_foreign_toplevel_handle_v1_close(t.handle);
            asked = true;
        }
    }
    d->connection.flush();
    return asked;
}

} // namespace Platform
