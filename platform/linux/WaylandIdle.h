#pragma once

#include "platform/Clock.h"
#include "platform/InputIdle.h"

#include <QObject>

#include <memory>

namespace Platform {

class WaylandConnection;

// Input idle time from the Wayland compositor, which sees all input: it says when the seat has
// had no input for a short while (ext_idle_notifier_v1, or the older org_kde_kwin_idle) and when
// input comes again. From then on the idle time is that while plus the time since, on the given
// clock; before it, and whenever the compositor cannot be asked, it is 0.
class WaylandIdle final : public QObject, public InputIdle {
    Q_OBJECT
public:
    enum class Protocol { ExtIdleNotify, KdeIdle };
    // How long without input before the compositor reports the seat idle: short beside the
    // tracker's thresholds, long enough that typing pauses cause little traffic.
    static constexpr int defaultAfterMs = 5000;

    WaylandIdle(WaylandConnection &connection, Protocol protocol, Clock &clock, int afterMs = defaultAfterMs,
                QObject *parent = nullptr);
    ~WaylandIdle() override;

    // The compositor offers the protocol and a seat, and the notification was set up.
    bool isAvailable() const;
    // The compositor has reported the seat idle and no input since.
    bool isIdle() const;
    double secondsSinceLastInput() override;

Q_SIGNALS:
    void idleChanged(bool idle);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
