#include "platform/linux/LinuxAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace Platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

constexpr int callTimeoutMs = 2000;

// The portal wraps the value in one variant, older portals in two.
QVariant unwrap(QVariant v)
{
    for (int i = 0; i < 3 && v.typeId() == qMetaTypeId<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    return v;
}

class AppearanceWatcher final : public QObject {
    Q_OBJECT
public:
    explicit AppearanceWatcher(LinuxAppearance *appearance) : QObject(appearance), m_appearance(appearance) {}

public Q_SLOTS:
    void changed(const QString &group, const QString &key, const QDBusVariant &value)
    {
        const QVariant v = unwrap(QVariant::fromValue(value));
        if (group == appearanceGroup && key == schemeKey && v.canConvert<uint>())
            m_appearance->setColorScheme(v.toUInt());
        else if (group == interfaceGroup && key == animationsKey && v.typeId() == QMetaType::Bool)
            m_appearance->setAnimations(v.toBool());
    }

private:
    LinuxAppearance *m_appearance;
};

} // namespace

LinuxAppearance::LinuxAppearance(QObject *parent) : Appearance(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Qt finds the slot's QDBusVariant parameter only once the type is registered by name.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), new AppearanceWatcher(this),
                SLOT(changed(QString, QString, QDBusVariant)));
    read(appearanceGroup, schemeKey);
    read(interfaceGroup, animationsKey);
}

std::optional<bool> LinuxAppearance::darkFromColorScheme(uint scheme)
{
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

void LinuxAppearance::setColorScheme(uint scheme)
{
    const auto dark = darkFromColorScheme(scheme);
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}

void LinuxAppearance::setAnimations(bool enabled)
{
    if (m_reduceMotion == !enabled)
        return;
    m_reduceMotion = !enabled;
    Q_EMIT changed();
}

void LinuxAppearance::read(const QString &group, const QString &key)
{
    QDBusMessage m = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    m << group << key;
    auto *w = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(m, callTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this, group](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const QVariant v = unwrap(reply.arguments().first());
        if (group == appearanceGroup && v.canConvert<uint>())
            setColorScheme(v.toUInt());
        else if (group == interfaceGroup && v.typeId() == QMetaType::Bool)
            setAnimations(v.toBool());
    });
}

} // namespace Platform

#include "LinuxAppearance.moc"
