#pragma once

#include "platform/InputIdle.h"
#include "platform/linux/Logind.h"

#include <QObject>

#include <memory>

namespace Platform {

// Input idle time from the compositor of a Wayland session (GNOME's Mutter IdleMonitor), which
// sees all input, not only XWayland's. Asked in the background; each answer serves the next call,
// so a call never waits. Where the compositor does not answer, the fallback (X11) is used.
class SessionIdle final : public QObject, public InputIdle {
    Q_OBJECT
public:
    explicit SessionIdle(InputIdle &fallback, MessageBus bus = MessageBus::Session, QObject *parent = nullptr);
    ~SessionIdle() override;

    double secondsSinceLastInput() override;
    // Whether the compositor answered the last question.
    bool answered() const;

Q_SIGNALS:
    void answerArrived();

private:
    void ask();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
