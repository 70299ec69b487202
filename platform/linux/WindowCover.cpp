/*
 * Tracks whether windows are fully obscured, from the X server's visibility events on Qt's own
 * connection. watch() records a window under its X id, adds the visibility event to those Qt asked
 * for and installs one application-wide native event filter. The filter updates the stored state
 * and calls the window's watchers when it flips, while isCovered() only reads that state.
 */
#include "platform/linux/WindowCover.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Platform {

namespace {

xcb_connection_t *qtConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // Qt's connection is needed because the event filter sees only events that arrive on it.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11WindowCover::X11WindowCover(QObject *parent) : QObject(parent) {}

X11WindowCover::~X11WindowCover()
{
    if (m_filtering && qApp)
        qApp->removeNativeEventFilter(this);
}

bool X11WindowCover::isCovered(QWindow *window) const
{
    if (!window)
        return false;
    const auto found = m_windows.constFind(quint32(window->winId()));
    // X ids can be used again, so the entry must also belong to this very window. The stored
    // pointer turns null when its window is destroyed.
    return found != m_windows.cend() && found->window == window && found->covered;
}

void X11WindowCover::watch(QWindow *window, QObject *context, std::function<void()> changed)
{
    xcb_connection_t *conn = qtConnection();
    if (!window || !conn)
        return;
    const quint32 id = quint32(window->winId());
    Watched &w = m_windows[id];
    // True for a new entry and for an id taken over by another window. Either way it starts
    // uncovered, with no old watchers, until the server reports.
    if (w.window != window) {
        w = Watched{window, false, {}};
        listen(window);
    }
    // Watchers whose context has died are cleared out here, so repeated watching does not pile
    // them up.
    w.watchers.removeIf([](const Watcher &x) { return !x.context; });
    w.watchers.append(Watcher{context, std::move(changed)});
    if (!m_filtering) {
        qApp->installNativeEventFilter(this);
        m_filtering = true;
    }
}

void X11WindowCover::listen(QWindow *window)
{
    // The server reports to each client what that client asked for: Qt's own events are kept,
    // and the change of visibility added.
    xcb_connection_t *conn = qtConnection();
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_get_window_attributes_reply_t *attrs =
        xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, id), nullptr);
    if (!attrs)
        return;
    // Setting the mask replaces this client's whole selection on the window. Without the old bits,
    // Qt would stop receiving its input and expose events.
    const uint32_t mask = attrs->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attrs);
    xcb_change_window_attributes(conn, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(conn);
}

bool X11WindowCover::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *v = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
    const auto found = m_windows.find(quint32(v->window));
    if (found == m_windows.end())
        return false;
    // Partly obscured counts as uncovered, so going from unobscured to partly obscured tells no
    // one.
    const bool covered = v->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered == found->covered)
        return false;
    found->covered = covered;
    // Copied: a watcher may stop watching, or the window go, while it is told.
    const QList<Watcher> watchers = found->watchers;
    for (const Watcher &w : watchers)
        if (w.context)
            w.changed();
    // The event is never consumed; Qt handles it as usual.
    return false;
}

} // namespace Platform
