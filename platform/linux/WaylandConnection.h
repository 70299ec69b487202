#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

struct wl_display;
struct wl_interface;
struct wl_seat;

namespace Platform {

// Plenwick's own connection to the Wayland compositor, apart from the one Qt may hold for its
// windows: the globals the compositor announces, and the events of the objects bound from them,
// read as they arrive on the main thread's event loop. Nothing here waits on the compositor,
// except the first exchange at start, which is bounded.
class WaylandConnection final : public QObject {
    Q_OBJECT
public:
    // display: a socket name or path as in WAYLAND_DISPLAY; empty for the environment's.
    explicit WaylandConnection(const QString &display = {}, int answerWithinMs = 2000, QObject *parent = nullptr);
    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection &) = delete;
    WaylandConnection &operator=(const WaylandConnection &) = delete;

    // Connected, the globals known, and no protocol error since.
    bool isConnected() const;
    // The interface names of the compositor's globals.
    QStringList globals() const;
    bool hasGlobal(const char *interfaceName) const;
    // Binds the first global of that interface at the lower of its version and maxVersion;
    // null when there is none. The caller owns the proxy.
    void *bind(const wl_interface *interface, quint32 maxVersion);
    // The first seat, bound on first use and kept; null when there is none.
    wl_seat *seat();
    wl_display *display() const;

    // Handles what has arrived and sends what is queued, without waiting.
    void dispatchPending();
    // Waits at most answerWithinMs for the compositor to answer every request sent so far, and
    // handles its answers. False on a time-out or a lost connection.
    bool roundtrip(int answerWithinMs);
    // Sends the queued requests; what the socket does not take now goes when it can.
    void flush();

Q_SIGNALS:
    // The connection failed (the compositor went away or reported an error); every object
    // bound from it is dead, and their owners let go of them.
    void lost();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
