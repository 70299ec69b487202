#include "platform/linux/GnomeShellDesktop.h"

#include "platform/linux/ReportedWindows.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <limits>

namespace Platform {

namespace {

// The extension's object lives on GNOME Shell's own connection, so it is reached, and its signals
// are taken, only at the shell's name.
const QString shellService = QStringLiteral("org.gnome.Shell");
const QString objectPath = QStringLiteral("/app/plenwick/Plenwick/ShellWindows");
const QString interfaceName = QStringLiteral("app.plenwick.Plenwick.ShellWindows");

constexpr int callTimeoutMs = 5000;

QVariantMap toMap(const QVariant &v)
{
    if (v.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

QList<QVariantMap> toMaps(const QVariant &v)
{
    if (v.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QVariantMap>>(v.value<QDBusArgument>());
    QList<QVariantMap> out;
    for (const QVariant &item : v.toList())
        out.append(toMap(item));
    return out;
}

QString idOf(const QVariant &id)
{
    bool ok = false;
    const qulonglong n = id.toULongLong(&ok);
    return ok && n != 0 ? QString::number(n) : QString();
}

QList<ReportedWindow> windowsOf(const QVariant &list)
{
    QList<ReportedWindow> out;
    for (const QVariantMap &w : toMaps(list)) {
        const QString id = idOf(w.value(QStringLiteral("id")));
        if (!id.isEmpty())
            out.append(ReportedWindow{id, GnomeShellDesktop::windowFacts(w)});
    }
    return out;
}

} // namespace

struct GnomeShellDesktop::Impl {
    Impl(DesktopEntries &entries, Workspace &f, QString procRoot) : fallback(f), windows(entries, std::move(procRoot)) {}

    enum class State { Asking, Reporting, Absent };
    Workspace &fallback;
    ReportedWindows windows;
    QDBusConnection bus = QDBusConnection::sessionBus();
    State state = State::Asking;
    // Each question counts; an answer to an older one, from before the shell changed, is dropped.
    quint64 question = 0;
};

GnomeShellDesktop::GnomeShellDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(entries, fallback, std::move(procRoot)))
{
    if (!d->bus.isConnected()) {
        d->state = Impl::State::Absent;
        return;
    }
    d->bus.connect(shellService, objectPath, interfaceName, QStringLiteral("FocusChanged"), this,
                   SLOT(onFocusChanged(QDBusMessage)));
    d->bus.connect(shellService, objectPath, interfaceName, QStringLiteral("WindowsChanged"), this,
                   SLOT(onWindowsChanged(QDBusMessage)));
    d->bus.connect(shellService, objectPath, interfaceName, QStringLiteral("Disabled"), this,
                   SLOT(onDisabled(QDBusMessage)));
    // A shell that restarts (or another that takes its place) knows nothing of what was reported.
    auto *watcher = new QDBusServiceWatcher(shellService, d->bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                d->windows.clear();
                const bool was = isReporting();
                d->state = owner.isEmpty() ? Impl::State::Absent : Impl::State::Asking;
                if (was)
                    Q_EMIT reportingChanged(false);
                if (!owner.isEmpty())
                    ask();
            });
    ask();
}

GnomeShellDesktop::~GnomeShellDesktop()
{
    if (!d->bus.isConnected())
        return;
    d->bus.disconnect(shellService, objectPath, interfaceName, QStringLiteral("FocusChanged"), this,
                      SLOT(onFocusChanged(QDBusMessage)));
    d->bus.disconnect(shellService, objectPath, interfaceName, QStringLiteral("WindowsChanged"), this,
                      SLOT(onWindowsChanged(QDBusMessage)));
    d->bus.disconnect(shellService, objectPath, interfaceName, QStringLiteral("Disabled"), this,
                      SLOT(onDisabled(QDBusMessage)));
}

bool GnomeShellDesktop::runsHere()
{
    if (!isWaylandSession())
        return false;
    if (const std::optional<bool> named = currentDesktopIs(QLatin1String("GNOME")))
        return *named;
    const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(shellService).value();
}

WindowFacts GnomeShellDesktop::windowFacts(const QVariantMap &window)
{
    const auto text = [&window](const char *key) { return window.value(QLatin1String(key)).toString().trimmed(); };
    WindowFacts facts;
    // What the program states first (an X11 window's GTK id, a Wayland window's app id), else the
    // id of the sandbox it runs in, which the compositor knows for certain.
    facts.appId = text("gtkApplicationId");
    if (facts.appId.isEmpty())
        facts.appId = text("appId");
    if (facts.appId.isEmpty())
        facts.appId = text("sandboxedAppId");
    facts.windowClass = text("wmClass");
    facts.windowInstance = text("wmClassInstance");
    bool ok = false;
    const qlonglong pid = window.value(QStringLiteral("pid")).toLongLong(&ok);
    facts.pid = ok && pid > 0 && pid <= qlonglong(std::numeric_limits<quint32>::max()) ? quint32(pid) : 0;
    return facts;
}

bool GnomeShellDesktop::isReporting() const
{
    return d->state == Impl::State::Reporting;
}

std::optional<RunningApplication> GnomeShellDesktop::frontmostApplication()
{
    if (!isReporting())
        return d->fallback.frontmostApplication();
    return d->windows.focusedApplication();
}

bool GnomeShellDesktop::requestQuit(const QString &bundleIdentifier)
{
    if (!isReporting())
        return d->fallback.requestQuit(bundleIdentifier);
    const QStringList ids = d->windows.windowsOf(bundleIdentifier);
    for (const QString &id : ids) {
        QDBusMessage m = QDBusMessage::createMethodCall(shellService, objectPath, interfaceName,
                                                        QStringLiteral("CloseWindow"));
        m << id.toULongLong();
        m.setAutoStartService(false);
        // Whether the window goes is the program's answer; nothing here waits for it.
        d->bus.asyncCall(m, callTimeoutMs);
    }
    return !ids.isEmpty();
}

QString GnomeShellDesktop::countingNote()
{
    if (d->state != Impl::State::Absent)
        return {};
    return QStringLiteral("GNOME loads Plenwick's window extension at your next log-in; until then only X11 windows "
                          "are counted.");
}

void GnomeShellDesktop::ask()
{
    QDBusMessage m = QDBusMessage::createMethodCall(shellService, objectPath, interfaceName, QStringLiteral("GetState"));
    m.setAutoStartService(false);
    const quint64 question = ++d->question;
    auto *call = new QDBusPendingCallWatcher(d->bus.asyncCall(m, callTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (question != d->question)
            return;
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
            // No extension there (yet): a report that comes later still counts.
            if (d->state == Impl::State::Asking)
                d->state = Impl::State::Absent;
            return;
        }
        const QList<ReportedWindow> windows = windowsOf(reply.arguments().at(0));
        const QString focused = idOf(reply.arguments().at(1));
        d->windows.setWindows(windows);
        std::optional<ReportedWindow> focus;
        for (const ReportedWindow &window : windows)
            if (window.id == focused)
                focus = window;
        d->windows.setFocus(focus);
        const bool was = isReporting();
        d->state = Impl::State::Reporting;
        if (!was)
            Q_EMIT reportingChanged(true);
    });
}

void GnomeShellDesktop::onFocusChanged(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const QString id = idOf(args.at(0));
    d->windows.setFocus(id.isEmpty() ? std::nullopt
                                     : std::optional<ReportedWindow>(ReportedWindow{id, windowFacts(toMap(args.at(1)))}));
    if (!isReporting()) {
        // The extension was switched on: the whole picture comes with the answer.
        d->state = Impl::State::Asking;
        ask();
    }
}

void GnomeShellDesktop::onWindowsChanged(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.isEmpty())
        return;
    d->windows.setWindows(windowsOf(args.at(0)));
    if (!isReporting()) {
        d->state = Impl::State::Asking;
        ask();
    }
}

void GnomeShellDesktop::onDisabled(const QDBusMessage &)
{
    ++d->question;
    d->windows.clear();
    const bool was = isReporting();
    d->state = Impl::State::Absent;
    if (was)
        Q_EMIT reportingChanged(false);
}

} // namespace Platform
