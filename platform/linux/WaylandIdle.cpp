/*
 * Turns the compositor's idle and resumed events into a number of seconds without input.
 * Construction binds one of two protocols and asks for a notification on the connection's seat;
 * both protocols' listeners lead to the same set(), which keeps the idle flag and the moment it
 * was raised. A query first dispatches waiting events, then computes the time from that moment.
 * The connection and the clock are held by reference and must outlive the object, whose destructor
 * still uses the connection.
 */
#include "platform/linux/WaylandIdle.h"

#include "platform/linux/WaylandConnection.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace Platform {

struct WaylandIdle::Impl {
    WaylandIdle *q;
    WaylandConnection &connection;
    Protocol protocol;
    Clock &clock;
    int afterMs;
    ext_idle_notifier_v1 *notifier = nullptr;
    ext_idle_notification_v1 *notification = nullptr;
    org_kde_kwin_idle *kdeIdle = nullptr;
    org_kde_kwin_idle_timeout *kdeTimeout = nullptr;
    bool idle = false;
    double idleSince = 0; // on the clock's uptime: when the compositor said so

    Impl(WaylandIdle *owner, WaylandConnection &c, Protocol p, Clock &k, int ms)
        : q(owner), connection(c), protocol(p), clock(k), afterMs(ms) {}

    void set(bool nowIdle)
    {
        // A repeated report changes nothing. Without this check, a second idle event would move
        // idleSince forward and shorten the reported time.
        if (nowIdle == idle)
            return;
        idle = nowIdle;
        if (idle)
            idleSince = clock.uptime();
        Q_EMIT q->idleChanged(idle);
    }
    static void onIdle(void *data, void *) { static_cast<Impl *>(data)->set(true); }
    static void onResumed(void *data, void *) { static_cast<Impl *>(data)->set(false); }

    void start()
    {
        // The seat belongs to the connection, so stop() leaves it alone.
        wl_seat *seat = connection.seat();
        if (!seat)
            return;
        if (protocol == Protocol::ExtIdleNotify) {
            notifier = static_cast<ext_idle_notifier_v1 *>(connection.bind(&ext_idle_notifier_v1_interface, 1));
            if (!notifier)
                return;
            static const ext_idle_notification_v1_listener listener{
                [](void *data, ext_idle_notification_v1 *n) { onIdle(data, n); },
                [](void *data, ext_idle_notification_v1 *n) { onResumed(data, n); },
            };
            // The request creates the proxy at once, before the compositor has seen it. The
            // listener is attached before anything is dispatched, so no event can be missed.
            notification = ext_idle_notifier_v1_get_idle_notification(notifier, uint32_t(afterMs), seat);
            ext_idle_notification_v1_add_listener(notification, &listener, this);
        } else {
            kdeIdle = static_cast<org_kde_kwin_idle *>(connection.bind(&org_kde_kwin_idle_interface, 1));
            if (!kdeIdle)
                return;
            static const org_kde_kwin_idle_timeout_listener listener{
                [](void *data, org_kde_kwin_idle_timeout *t) { onIdle(data, t); },
                [](void *data, org_kde_kwin_idle_timeout *t) { onResumed(data, t); },
            };
            kdeTimeout = org_kde_kwin_idle_get_idle_timeout(kdeIdle, seat, uint32_t(afterMs));
            org_kde_kwin_idle_timeout_add_listener(kdeTimeout, &listener, this);
        }
        // Sends the requests now; left in the queue, they would not start the compositor's timer.
        connection.flush();
    }

    // Without a word to the compositor (the connection is gone) or with one.
    void stop(bool tellCompositor)
    {
        // The protocol's own destroy calls also send a request, which is pointless on a dead
        // connection; wl_proxy_destroy only frees the local side. Proxies of the protocol not in
        // use are null and skipped.
        const auto end = [tellCompositor](auto *proxy, auto destroyRequest) {
            if (!proxy)
                return;
            if (tellCompositor)
                destroyRequest(proxy);
            else
                wl_proxy_destroy(reinterpret_cast<wl_proxy *>(proxy));
        };
        end(notification, ext_idle_notification_v1_destroy);
        end(notifier, ext_idle_notifier_v1_destroy);
        end(kdeTimeout, org_kde_kwin_idle_timeout_release);
        end(kdeIdle, org_kde_kwin_idle_destroy);
        notification = nullptr;
        notifier = nullptr;
        kdeTimeout = nullptr;
        kdeIdle = nullptr;
        // With the flag down, secondsSinceLastInput() returns 0 after a loss rather than a time
        // that keeps growing.
        idle = false;
    }
};

WaylandIdle::WaylandIdle(WaylandConnection &connection, Protocol protocol, Clock &clock, int afterMs, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(this, connection, protocol, clock, afterMs))
{
    if (!connection.isConnected())
        return;
    d->start();
    connect(&connection, &WaylandConnection::lost, this, [this] { d->stop(false); });
}

WaylandIdle::~WaylandIdle()
{
    // After a loss the proxies were already freed by stop(false), and with no connection at the
    // start none were made.
    if (!d->connection.isConnected())
        return;
    d->stop(true);
    d->connection.flush();
}

bool WaylandIdle::isAvailable() const
{
    // A bound notifier or manager is not enough: only the notification object delivers events.
    return d->notification || d->kdeTimeout;
}

bool WaylandIdle::isIdle() const
{
    return d->idle;
}

double WaylandIdle::secondsSinceLastInput()
{
    // Events that came since the last turn of the event loop count at once.
    d->connection.dispatchPending();
    if (!d->idle)
        return 0;
    // The compositor speaks up only after afterMs without input, so that span is added back. With
    // afterMs 5000, idleSince 100 and an uptime of 112.5, the result is 5 + 12.5 = 17.5 seconds.
    return d->afterMs / 1000.0 + (d->clock.uptime() - d->idleSince);
}

} // namespace Platform
