#include "platform/linux/Logind.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTimer>

#include <unistd.h>

Q_DECLARE_METATYPE(Platform::Inhibitor)

namespace Platform {

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerIface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionIface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesIface = QStringLiteral("org.freedesktop.DBus.Properties");

// Calls made while starting wait at most this long, so a hung service cannot hold up the launch.
constexpr int startTimeoutMs = 1000;
// Background calls give up after this long.
constexpr int callTimeoutMs = 2000;
// How often the inhibitor lists are asked for while somebody wants the answer...
constexpr int refreshMs = 5000;
// ...that is, for this long after the latest question.
constexpr int keepAskingMs = 30000;

QDBusConnection bus(MessageBus b)
{
    return b == MessageBus::System ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

struct ScreenSaverService {
    const char *service;
    const char *path;
    const char *iface;
};
constexpr ScreenSaverService screenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

} // namespace

QDBusArgument &operator<<(QDBusArgument &arg, const Inhibitor &i)
{
    arg.beginStructure();
    arg << i.what << i.who << i.why << i.mode << i.uid << i.pid;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, Inhibitor &i)
{
    arg.beginStructure();
    arg >> i.what >> i.who >> i.why >> i.mode >> i.uid >> i.pid;
    arg.endStructure();
    return arg;
}

// ---- LogindSession

struct LogindSession::Impl {
    QDBusConnection logind;
    QString sessionPath;
    bool locked = false;
    QDBusUnixFileDescriptor sleepDelay;
    bool takingDelay = false;
};

LogindSession::LogindSession(MessageBus logindBus, QObject *parent)
    : ScreenSession(parent), d(std::make_unique<Impl>(Impl{bus(logindBus), {}, false, {}, false}))
{
    QDBusConnection &c = d->logind;
    if (c.isConnected()) {
        // This process's own session, else the one named in the environment, else the user's display session.
        QDBusMessage m = QDBusMessage::createMethodCall(login1, managerPath, managerIface, QStringLiteral("GetSessionByPID"));
        m << uint(getpid());
        QDBusReply<QDBusObjectPath> r = c.call(m, QDBus::Block, startTimeoutMs);
        if (r.isValid())
            d->sessionPath = r.value().path();
        const QString envId = qEnvironmentVariable("XDG_SESSION_ID");
        if (d->sessionPath.isEmpty() && !envId.isEmpty()) {
            QDBusMessage g = QDBusMessage::createMethodCall(login1, managerPath, managerIface, QStringLiteral("GetSession"));
            g << envId;
            QDBusReply<QDBusObjectPath> gr = c.call(g, QDBus::Block, startTimeoutMs);
            if (gr.isValid())
                d->sessionPath = gr.value().path();
        }
        if (d->sessionPath.isEmpty()) {
            QDBusMessage p = QDBusMessage::createMethodCall(login1, QStringLiteral("/org/freedesktop/login1/user/self"),
                                                            propertiesIface, QStringLiteral("Get"));
            p << QStringLiteral("org.freedesktop.login1.User") << QStringLiteral("Display");
            QDBusMessage pr = c.call(p, QDBus::Block, startTimeoutMs);
            if (pr.type() == QDBusMessage::ReplyMessage && !pr.arguments().isEmpty()) {
                const QDBusArgument a = pr.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
                QString id;
                QDBusObjectPath path;
                if (a.currentType() == QDBusArgument::StructureType) {
                    a.beginStructure();
                    a >> id >> path;
                    a.endStructure();
                    if (path.path() != QLatin1String("/"))
                        d->sessionPath = path.path();
                }
            }
        }

        if (!d->sessionPath.isEmpty()) {
            c.connect(login1, d->sessionPath, sessionIface, QStringLiteral("Lock"), this, SLOT(onLock()));
            c.connect(login1, d->sessionPath, sessionIface, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
            c.connect(login1, d->sessionPath, propertiesIface, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
            QDBusMessage h = QDBusMessage::createMethodCall(login1, d->sessionPath, propertiesIface, QStringLiteral("Get"));
            h << sessionIface << QStringLiteral("LockedHint");
            QDBusMessage hr = c.call(h, QDBus::Block, startTimeoutMs);
            if (hr.type() == QDBusMessage::ReplyMessage && !hr.arguments().isEmpty()) {
                const QVariant v = hr.arguments().first().value<QDBusVariant>().variant();
                d->locked = v.typeId() == QMetaType::Bool && v.toBool();
            }
        }
        c.connect(login1, managerPath, managerIface, QStringLiteral("PrepareForSleep"), this,
                  SLOT(onPrepareForSleep(bool)));
        takeSleepDelay();
    }

    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        for (const auto &s : screenSavers) {
            session.connect(QString::fromLatin1(s.service), QString::fromLatin1(s.path), QString::fromLatin1(s.iface),
                            QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActive(bool)));
            if (d->locked)
                continue;
            // Answered while the application starts; a screen saver that is on locks as its signal would.
            QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(s.service), QString::fromLatin1(s.path),
                                                            QString::fromLatin1(s.iface), QStringLiteral("GetActive"));
            m.setAutoStartService(false);
            auto *w = new QDBusPendingCallWatcher(session.asyncCall(m, startTimeoutMs), this);
            connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<bool> r = *call;
                if (r.isValid() && r.value())
                    setLocked(true);
            });
        }
    }
}

LogindSession::~LogindSession() = default;

bool LogindSession::isScreenLocked()
{
    return d->locked;
}

QString LogindSession::sessionPath() const
{
    return d->sessionPath;
}

bool LogindSession::holdsSleepDelay() const
{
    return d->sleepDelay.isValid();
}

void LogindSession::setLocked(bool locked)
{
    if (locked == d->locked)
        return;
    d->locked = locked;
    if (locked)
        Q_EMIT screenLocked();
    else
        Q_EMIT screenUnlocked();
}

void LogindSession::onLock()
{
    setLocked(true);
}

void LogindSession::onUnlock()
{
    setLocked(false);
}

void LogindSession::onScreenSaverActive(bool active)
{
    setLocked(active);
}

void LogindSession::onSessionProperties(const QString &interface, const QVariantMap &changed,
                                        const QStringList &invalidated)
{
    if (interface != sessionIface)
        return;
    const auto it = changed.constFind(QStringLiteral("LockedHint"));
    if (it != changed.cend()) {
        if (it->typeId() == QMetaType::Bool)
            setLocked(it->toBool());
        return;
    }
    if (invalidated.contains(QStringLiteral("LockedHint")))
        readLockedHint();
}

void LogindSession::readLockedHint()
{
    QDBusMessage h = QDBusMessage::createMethodCall(login1, d->sessionPath, propertiesIface, QStringLiteral("Get"));
    h << sessionIface << QStringLiteral("LockedHint");
    auto *w = new QDBusPendingCallWatcher(d->logind.asyncCall(h, callTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> r = *call;
        if (r.isValid() && r.value().variant().typeId() == QMetaType::Bool)
            setLocked(r.value().variant().toBool());
    });
}

void LogindSession::onPrepareForSleep(bool sleeping)
{
    if (sleeping) {
        // The handlers save synchronously; only then may the machine go to sleep.
        Q_EMIT willSleep();
        if (d->sleepDelay.isValid()) {
            d->sleepDelay = QDBusUnixFileDescriptor();
            Q_EMIT sleepDelayChanged();
        }
    } else {
        Q_EMIT didWake();
        takeSleepDelay();
    }
}

void LogindSession::takeSleepDelay()
{
    if (d->sleepDelay.isValid() || d->takingDelay || !d->logind.isConnected())
        return;
    QDBusMessage m = QDBusMessage::createMethodCall(login1, managerPath, managerIface, QStringLiteral("Inhibit"));
    m << QStringLiteral("sleep") << QStringLiteral("Plenwick") << QStringLiteral("Saving screen time before sleep")
      << QStringLiteral("delay");
    d->takingDelay = true;
    auto *w = new QDBusPendingCallWatcher(d->logind.asyncCall(m, callTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        d->takingDelay = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> r = *call;
        if (r.isValid() && r.value().isValid()) {
            d->sleepDelay = r.value();
            Q_EMIT sleepDelayChanged();
        }
    });
}

// ---- LogindPower

namespace {

class NoActivity final : public ActivityToken {};

} // namespace

struct LogindPower::Impl {
    Impl(QDBusConnection l, QDBusConnection s) : logind(std::move(l)), session(std::move(s)) {}
    QDBusConnection logind;
    QDBusConnection session;
    QTimer timer;
    QElapsedTimer sinceAsked;
    QElapsedTimer sinceAnswer; // since the last round settled
    bool prevented = false;
    int waiting = 0; // answers still out in the current refresh
    bool logindSays = false;
    bool sessionSays = false;
};

LogindPower::LogindPower(MessageBus logindBus, MessageBus sessionBus, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(bus(logindBus), bus(sessionBus)))
{
    qDBusRegisterMetaType<Inhibitor>();
    qDBusRegisterMetaType<QList<Inhibitor>>();
    d->timer.setInterval(refreshMs);
    connect(&d->timer, &QTimer::timeout, this, [this] {
        // Nobody asked for a while (the tracker asks only once the user may be away): quiet.
        if (d->sinceAsked.hasExpired(keepAskingMs)) {
            d->timer.stop();
            return;
        }
        refresh();
    });
    refresh();
}

LogindPower::~LogindPower() = default;

bool LogindPower::displaySleepPrevented()
{
    d->sinceAsked.start();
    if (!d->timer.isActive()) {
        d->timer.start();
        // The answer is from before the quiet spell: asked again at once.
        if (!d->sinceAnswer.isValid() || d->sinceAnswer.hasExpired(refreshMs))
            refresh();
    }
    return d->prevented;
}

std::unique_ptr<ActivityToken> LogindPower::beginActivity(const QString &)
{
    // Linux does not throttle the timers of a background process; nothing to ask for.
    return std::make_unique<NoActivity>();
}

bool LogindPower::blocksIdle(const QList<Inhibitor> &inhibitors)
{
    for (const Inhibitor &i : inhibitors)
        if (i.mode == QLatin1String("block") && i.what.split(QLatin1Char(':')).contains(QLatin1String("idle")))
            return true;
    return false;
}

void LogindPower::refresh()
{
    if (d->waiting > 0)
        return; // the previous round is still out
    d->logindSays = false;
    d->sessionSays = false;
    const auto settle = [this] {
        if (--d->waiting > 0)
            return;
        d->prevented = d->logindSays || d->sessionSays;
        d->sinceAnswer.start();
        Q_EMIT refreshed();
    };
    d->waiting = 2;

    QDBusMessage list = QDBusMessage::createMethodCall(login1, managerPath, managerIface, QStringLiteral("ListInhibitors"));
    auto *lw = new QDBusPendingCallWatcher(d->logind.asyncCall(list, callTimeoutMs), this);
    connect(lw, &QDBusPendingCallWatcher::finished, this, [this, settle](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QList<Inhibitor>> r = *call;
        d->logindSays = r.isValid() && blocksIdle(r.value());
        settle();
    });

    // GNOME's session manager: flag 8 is "idle".
    QDBusMessage gnome = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.SessionManager"),
                                                        QStringLiteral("/org/gnome/SessionManager"),
                                                        QStringLiteral("org.gnome.SessionManager"),
                                                        QStringLiteral("IsInhibited"));
    gnome << uint(8);
    gnome.setAutoStartService(false);
    auto *gw = new QDBusPendingCallWatcher(d->session.asyncCall(gnome, callTimeoutMs), this);
    connect(gw, &QDBusPendingCallWatcher::finished, this, [this, settle](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<bool> r = *call;
        d->sessionSays = r.isValid() && r.value();
        settle();
    });
}

} // namespace Platform
