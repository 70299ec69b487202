/*
 * Opens a socket to the Wayland compositor, gathers its announced globals with one bounded
 * exchange, then lets a read notifier drive event handling from the Qt event loop. Incoming data
 * goes through readNow(), which reads, dispatches to the listeners and ends in flush(); a write
 * notifier exists only once the socket has been full. roundtrip() polls the same socket itself and
 * blocks until its answer or the deadline. Errors end in fail(), which announces the loss and
 * leaves display null, the state the other methods test before they use the connection.
 */
#include "platform/linux/WaylandConnection.h"

#include <QDeadlineTimer>
#include <QList>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace Platform {

namespace {

// The registry's number identifies a global for binding and removal. The interface alone does not,
// since a compositor may announce it several times, as with one wl_output per monitor.
struct Global {
    quint32 name = 0;
    QString interface;
    quint32 version = 0;
};

} // namespace

struct WaylandConnection::Impl {
    WaylandConnection *q;
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    QList<Global> globals;
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;

    static void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version)
    {
        static_cast<Impl *>(data)->globals.append(Global{name, QString::fromUtf8(interface), version});
    }
    static void globalRemove(void *data, wl_registry *, uint32_t name)
    {
        auto &list = static_cast<Impl *>(data)->globals;
        list.removeIf([name](const Global &g) { return g.name == name; });
    }
    void fail()
    {
        // Makes a second call harmless: lost() is emitted once, even when nested dispatching
        // reports the same error again.
        if (!display)
            return;
        reader.reset();
        writer.reset();
        // Emitted while the display is still open, because the owners destroy their proxies in
        // response and a proxy must not outlive its display. isConnected() therefore still returns
        // true inside the slots.
        Q_EMIT q->lost();
        if (seat)
            wl_seat_destroy(seat);
        seat = nullptr;
        if (registry)
            wl_registry_destroy(registry);
        registry = nullptr;
        wl_display_disconnect(display);
        display = nullptr;
        globals.clear();
    }

    // Reads whatever the socket holds now, then handles every queued event.
    void readNow()
    {
        if (!display)
            return;
        // Preparing to read fails while events are still queued, so those are handled first. Once
        // it succeeds, it must be paired with exactly one read or cancel.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return fail();
        }
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        // A timeout of 0 only asks whether something is there. A hang-up also makes the result
        // positive, so the read then finds the error and the loss is noticed.
        if (poll(&p, 1, 0) > 0) {
            if (wl_display_read_events(display) < 0)
                return fail();
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0)
            return fail();
        // Listeners run above may have queued requests of their own; they leave now instead of
        // waiting for the next caller.
        flush();
    }

    void flush()
    {
        if (!display)
            return;
        if (wl_display_flush(display) >= 0) {
            // A socket that can take data would trigger the write notifier on each turn of the
            // event loop, so it is on only while data is left over.
            if (writer)
                writer->setEnabled(false);
            return;
        }
        if (errno != EAGAIN)
            return fail();
        // The socket is full: the rest goes once it can take more.
        if (!writer) {
            writer = std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Write);
            QObject::connect(writer.get(), &QSocketNotifier::activated, q, [this] { flush(); });
        }
        writer->setEnabled(true);
    }

    bool roundtrip(int withinMs)
    {
        if (!display)
            return false;
        bool answered = false;
        // The compositor handles requests in order, so the answer to this one proves that the
        // earlier ones were handled. The listener then sets answered, a local variable, which is
        // why the callback must be destroyed before a time-out returns.
        wl_callback *callback = wl_display_sync(display);
        static constexpr wl_callback_listener listener{[](void *data, wl_callback *cb, uint32_t) {
            *static_cast<bool *>(data) = true;
            wl_callback_destroy(cb);
        }};
        wl_callback_add_listener(callback, &listener, &answered);
        const QDeadlineTimer deadline(withinMs);
        while (display && !answered) {
            while (wl_display_prepare_read(display) != 0) {
                if (wl_display_dispatch_pending(display) < 0) {
                    fail();
                    return false;
                }
            }
            // The dispatching just above may have delivered the answer. The read already prepared
            // has to be cancelled before leaving.
            if (answered) {
                wl_display_cancel_read(display);
                break;
            }
            const int sent = wl_display_flush(display);
            // Room for writing is waited for only when the flush left data behind; the next turn
            // of the loop then flushes again.
            pollfd p{wl_display_get_fd(display), short(POLLIN | (sent < 0 && errno == EAGAIN ? POLLOUT : 0)), 0};
            // Each turn waits only for what is left: with 2000 ms allowed and 500 spent on other
            // events, this poll gets 1500. An interrupted poll before the deadline just goes round
            // again.
            const int ready = poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
            if (ready <= 0 && deadline.hasExpired()) {
                wl_display_cancel_read(display);
                // The answer may still come; it then goes to no one.
                wl_callback_destroy(callback);
                return false;
            }
            if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
                if (wl_display_read_events(display) < 0) {
                    fail();
                    return false;
                }
            } else {
                wl_display_cancel_read(display);
            }
            if (wl_display_dispatch_pending(display) < 0) {
                fail();
                return false;
            }
        }
        return answered;
    }
};

WaylandConnection::WaylandConnection(const QString &display, int answerWithinMs, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    const QByteArray name = display.toLocal8Bit();
    d->display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!d->display)
        return;
    d->registry = wl_display_get_registry(d->display);
    static const wl_registry_listener listener{&Impl::global, &Impl::globalRemove};
    wl_registry_add_listener(d->registry, &listener, d.get());
    // Here a time-out counts as failure, unlike in later round trips, which leave the connection
    // open. Nobody can be connected to lost() yet, so callers check isConnected() after
    // construction.
    if (!d->roundtrip(answerWithinMs)) {
        d->fail();
        return;
    }
    // Created only now, since the first exchange polls the socket on its own.
    d->reader = std::make_unique<QSocketNotifier>(wl_display_get_fd(d->display), QSocketNotifier::Read);
    connect(d->reader.get(), &QSocketNotifier::activated, this, [this] { d->readNow(); });
}

// Closes without emitting lost(). Users of the connection must have destroyed their proxies before
// this point.
WaylandConnection::~WaylandConnection()
{
    d->reader.reset();
    d->writer.reset();
    if (d->seat)
        wl_seat_destroy(d->seat);
    if (d->registry)
        wl_registry_destroy(d->registry);
    if (d->display)
        wl_display_disconnect(d->display);
}

bool WaylandConnection::isConnected() const
{
    return d->display != nullptr;
}

QStringList WaylandConnection::globals() const
{
    QStringList out;
    for (const Global &g : d->globals)
        out.append(g.interface);
    return out;
}

bool WaylandConnection::hasGlobal(const char *interfaceName) const
{
    const QString name = QString::fromUtf8(interfaceName);
    return std::any_of(d->globals.cbegin(), d->globals.cend(), [&](const Global &g) { return g.interface == name; });
}

void *WaylandConnection::bind(const wl_interface *interface, quint32 maxVersion)
{
    if (!d->registry)
        return nullptr;
    const QString name = QString::fromUtf8(interface->name);
    for (const Global &g : std::as_const(d->globals)) {
        // The lower version wins: a global at version 4 with maxVersion 3 is bound at 3, and one
        // at version 2 stays at 2. The request is only queued here and leaves with the next flush.
        if (g.interface == name)
            return wl_registry_bind(d->registry, g.name, interface, std::min(g.version, maxVersion));
    }
    return nullptr;
}

wl_seat *WaylandConnection::seat()
{
    // A missing seat is not remembered, so one announced later is found by a later call. The
    // connection destroys the proxy; callers only borrow it.
    if (!d->seat)
        d->seat = static_cast<wl_seat *>(bind(&wl_seat_interface, 1));
    return d->seat;
}

wl_display *WaylandConnection::display() const
{
    return d->display;
}

void WaylandConnection::dispatchPending()
{
    d->readNow();
}

bool WaylandConnection::roundtrip(int answerWithinMs)
{
    return d->roundtrip(answerWithinMs);
}

void WaylandConnection::flush()
{
    d->flush();
}

} // namespace Platform
