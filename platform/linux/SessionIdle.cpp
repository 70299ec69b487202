#include "platform/linux/SessionIdle.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>

namespace Platform {

namespace {

constexpr int callTimeoutMs = 1000;

} // namespace

struct SessionIdle::Impl {
    Impl(InputIdle &f, QDBusConnection c) : fallback(f), bus(std::move(c)) {}
    InputIdle &fallback;
    QDBusConnection bus;
    bool asking = false;
    bool known = false; // the compositor has answered
    bool gaveUp = false; // it said it cannot
    double idleAtAnswer = 0;
    QElapsedTimer sinceAnswer;
};

SessionIdle::SessionIdle(InputIdle &fallback, MessageBus bus, QObject *parent)
    : QObject(parent),
      d(std::make_unique<Impl>(fallback, bus == MessageBus::System ? QDBusConnection::systemBus()
                                                                   : QDBusConnection::sessionBus()))
{
    ask();
}

SessionIdle::~SessionIdle() = default;

bool SessionIdle::answered() const
{
    return d->known;
}

double SessionIdle::secondsSinceLastInput()
{
    if (d->gaveUp)
        return d->fallback.secondsSinceLastInput();
    ask();
    if (!d->known)
        return d->fallback.secondsSinceLastInput();
    // The last answer, aged by the time since it came: exact while the user stays away,
    // and put right by the next answer when they are back.
    return d->idleAtAnswer + d->sinceAnswer.elapsed() / 1000.0;
}

void SessionIdle::ask()
{
    if (d->asking || d->gaveUp || !d->bus.isConnected())
        return;
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                    QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                                    QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                    QStringLiteral("GetIdletime"));
    m.setAutoStartService(false);
    d->asking = true;
    auto *w = new QDBusPendingCallWatcher(d->bus.asyncCall(m, callTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        d->asking = false;
        QDBusPendingReply<quint64> r = *call;
        if (r.isValid()) {
            d->known = true;
            d->idleAtAnswer = double(r.value()) / 1000.0;
            d->sinceAnswer.start();
        } else if (!d->known && r.error().type() != QDBusError::Timeout && r.error().type() != QDBusError::NoReply) {
            d->gaveUp = true; // no such compositor service: stop asking
        } else {
            d->known = false;
        }
        Q_EMIT answerArrived();
    });
}

} // namespace Platform
