#include "platform/linux/UrlHandoff.h"

#include "platform/ApplicationId.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace Platform {

namespace {

// A running instance that does not answer within this time is taken to be hung.
constexpr int forwardTimeoutMs = 5000;

const QString callbackInterface = QStringLiteral("app.plenwick.Plenwick.Callbacks");

// The object on the bus. Lives in this file so that no D-Bus type shows in the header.
class CallbackObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.plenwick.Plenwick.Callbacks")
public:
    explicit CallbackObject(DBusUrlInbox *inbox) : QObject(inbox), m_inbox(inbox) {}

public Q_SLOTS:
    Q_SCRIPTABLE void Open(const QString &url)
    {
        if (!fromSameUser())
            return;
        if (!m_inbox->deliver(url))
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Not a sign-in callback address."));
    }
    Q_SCRIPTABLE void Activate()
    {
        if (fromSameUser())
            Q_EMIT m_inbox->activationRequested();
    }

private:
    bool fromSameUser()
    {
        QDBusConnectionInterface *iface = connection().interface();
        if (iface) {
            const QDBusReply<uint> uid = iface->serviceUid(message().service());
            if (uid.isValid() && uid.value() == uint(getuid()))
                return true;
        }
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the same user may hand over addresses."));
        return false;
    }
    DBusUrlInbox *m_inbox;
};

} // namespace

struct DBusUrlInbox::Impl {
    CallbackObject *object = nullptr;
    bool owned = false;
};

DBusUrlInbox::DBusUrlInbox(QObject *parent) : UrlInbox(parent), d(std::make_unique<Impl>())
{
    d->object = new CallbackObject(this);
}

DBusUrlInbox::~DBusUrlInbox()
{
    release();
}

DBusUrlInbox &DBusUrlInbox::instance()
{
    // Kept to the end of the process, which keeps the bus name.
    static auto *inbox = new DBusUrlInbox;
    return *inbox;
}

QString DBusUrlInbox::serviceName()
{
    return QString::fromLatin1(applicationId);
}

QString DBusUrlInbox::objectPath()
{
    return QStringLiteral("/app/plenwick/Plenwick");
}

DBusUrlInbox::Claim DBusUrlInbox::claim()
{
    if (d->owned)
        return Claim::Owned;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Claim::NoBus;
    if (!bus.registerObject(objectPath(), d->object, QDBusConnection::ExportScriptableSlots))
        return Claim::NoBus;
    const auto reply = bus.interface()->registerService(serviceName(), QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        d->owned = true;
        return Claim::Owned;
    }
    bus.unregisterObject(objectPath());
    return reply.isValid() ? Claim::TakenByAnother : Claim::NoBus;
}

void DBusUrlInbox::release()
{
    if (!d->owned)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath());
    if (bus.interface())
        bus.interface()->unregisterService(serviceName());
    d->owned = false;
}

bool DBusUrlInbox::deliver(const QString &text)
{
    const auto url = readCallbackUrl(text);
    if (!url)
        return false;
    Q_EMIT urlReceived(*url);
    return true;
}

std::optional<int> handOffToRunningInstance(const QStringList &arguments)
{
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (!a.contains(QLatin1String("://")))
            continue; // an option, not an address
        if (readCallbackUrl(a))
            urls << a.trimmed();
        else
            std::fputs("plenwick: ignored an address that is not a sign-in callback\n", stderr);
    }

    DBusUrlInbox &inbox = DBusUrlInbox::instance();
    const auto claim = inbox.claim();
    if (claim != DBusUrlInbox::Claim::TakenByAnother) {
        // The first instance (or no bus at all): take the URLs itself once the event loop runs.
        for (const QString &u : std::as_const(urls))
            QTimer::singleShot(0, &inbox, [u] { DBusUrlInbox::instance().deliver(u); });
        return std::nullopt;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto call = [&bus](const QString &method, const QVariantList &args) {
        QDBusMessage m = QDBusMessage::createMethodCall(DBusUrlInbox::serviceName(), DBusUrlInbox::objectPath(),
                                                        callbackInterface, method);
        m.setArguments(args);
        m.setAutoStartService(false);
        return bus.call(m, QDBus::Block, forwardTimeoutMs).type() == QDBusMessage::ReplyMessage;
    };
    bool ok = true;
    if (urls.isEmpty())
        ok = call(QStringLiteral("Activate"), {});
    for (const QString &u : std::as_const(urls))
        ok = call(QStringLiteral("Open"), {u}) && ok;
    if (!ok)
        std::fputs("plenwick: the running Plenwick did not take the request\n", stderr);
    return ok ? 0 : 1;
}

} // namespace Platform

#include "UrlHandoff.moc"
