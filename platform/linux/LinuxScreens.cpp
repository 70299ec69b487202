#include "platform/linux/LinuxScreens.h"

#include "platform/linux/WindowCover.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

namespace Platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString wmGroup = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString doubleClickKey = QStringLiteral("action-double-click-titlebar");

constexpr int callTimeoutMs = 2000;

// The portal wraps the value in one variant, older portals in two.
QString unwrap(QVariant v)
{
    for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() && v.typeId() == qMetaTypeId<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Hears the portal's SettingChanged; kept here so that no D-Bus type shows in the header.
class SettingWatcher final : public QObject {
    Q_OBJECT
public:
    explicit SettingWatcher(LinuxScreens *screens) : QObject(screens), m_screens(screens) {}

public Q_SLOTS:
    void changed(const QString &group, const QString &key, const QDBusVariant &value)
    {
        if (group == wmGroup && key == doubleClickKey) {
            const QString v = unwrap(QVariant::fromValue(value));
            if (!v.isEmpty())
                m_screens->setGnomeAction(v);
        }
    }

private:
    LinuxScreens *m_screens;
};

} // namespace

LinuxScreens::LinuxScreens(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // Qt finds the slot's QDBusVariant parameter only once the type is registered by name.
        qRegisterMetaType<QDBusVariant>();
        bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), new SettingWatcher(this),
                    SLOT(changed(QString, QString, QDBusVariant)));
        readFromPortal();
    } else {
        readFromGsettings();
    }
}

LinuxScreens::~LinuxScreens() = default;

std::optional<QRect> LinuxScreens::visibleFrame()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return std::nullopt;
    return s->availableGeometry();
}

std::optional<QRect> LinuxScreens::visibleFrame(QPoint point)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    if (const QScreen *s = QGuiApplication::screenAt(point))
        return s->availableGeometry();
    return visibleFrame();
}

QString LinuxScreens::titleBarDoubleClickAction()
{
    return m_action;
}

QString LinuxScreens::actionFromGnome(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || v.startsWith(QLatin1String("toggle-maximize")))
        return QStringLiteral("Maximize");
    if (v == QLatin1String("minimize"))
        return QStringLiteral("Minimize");
    if (v == QLatin1String("none"))
        return QStringLiteral("None");
    return v;
}

void LinuxScreens::setGnomeAction(const QString &value)
{
    const QString a = actionFromGnome(value);
    if (a == m_action)
        return;
    m_action = a;
    Q_EMIT titleBarActionChanged();
}

void LinuxScreens::readFromPortal()
{
    QDBusMessage m = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    m << wmGroup << doubleClickKey;
    auto *w = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(m, callTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        const QString v = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                              ? unwrap(reply.arguments().first())
                              : QString();
        if (v.isEmpty())
            readFromGsettings();
        else
            setGnomeAction(v);
    });
}

void LinuxScreens::readFromGsettings()
{
    auto *p = new QProcess(this);
    connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            return;
        // gsettings prints the value in GVariant text form: 'toggle-maximize'
        QString v = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
            setGnomeAction(v.mid(1, v.size() - 2));
    });
    connect(p, &QProcess::errorOccurred, p, &QObject::deleteLater);
    p->start(QStringLiteral("gsettings"), {QStringLiteral("get"), wmGroup, doubleClickKey}, QIODevice::ReadOnly);
}

bool LinuxScreens::isCovered(QWindow *window)
{
    return m_cover && m_cover->isCovered(window);
}

void LinuxScreens::watchCovering(QWindow *window, QObject *context, std::function<void()> changed)
{
    if (!m_cover)
        m_cover = std::make_unique<X11WindowCover>();
    m_cover->watch(window, context, std::move(changed));
}

} // namespace Platform

#include "LinuxScreens.moc"
