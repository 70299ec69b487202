#include "platform/linux/GnomeShellDesktop.h"

#include "platform/linux/DesktopChoice.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace Platform {

namespace {

// The extension's object lives on GNOME Shell's own connection, so it is reached, and its signals
// are taken, only at the shell's name.
const QString objectPath = QStringLiteral("/app/plenwick/Plenwick/ShellWindows");
const QString interfaceName = QStringLiteral("app.plenwick.Plenwick.ShellWindows");
const char *const signalNames[] = {"FocusChanged", "WindowsChanged", "Disabled"};
const char *const signalSlots[] = {SLOT(onFocusChanged(QDBusMessage)), SLOT(onWindowsChanged(QDBusMessage)),
                                   SLOT(onDisabled(QDBusMessage))};

constexpr int callTimeoutMs = 5000;

QString idOf(const QVariant &id)
{
    bool ok = false;
    const qulonglong n = id.toULongLong(&ok);
    return ok && n != 0 ? QString::number(n) : QString();
}

QList<ReportedWindow> windowsOf(const QVariant &list)
{
    QList<QVariantMap> maps;
    if (list.canConvert<QDBusArgument>())
        maps = qdbus_cast<QList<QVariantMap>>(list.value<QDBusArgument>());
    else
        for (const QVariant &item : list.toList())
            maps.append(reportedMap(item));
    QList<ReportedWindow> out;
    for (const QVariantMap &w : std::as_const(maps)) {
        const QString id = idOf(w.value(QStringLiteral("id")));
        if (!id.isEmpty())
            out.append(ReportedWindow{id, GnomeShellDesktop::windowFacts(w)});
    }
    return out;
}

} // namespace

struct GnomeShellDesktop::Impl {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Each question counts; an answer to an older one, from before the shell changed, is dropped.
    quint64 question = 0;
};

GnomeShellDesktop::GnomeShellDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot, QObject *parent)
    : HelperDesktop(entries, fallback, std::move(procRoot),
                    QStringLiteral("GNOME loads Plenwick's window extension at your next log-in; until then only X11 "
                                   "windows are counted."),
                    parent),
      d(std::make_unique<Impl>())
{
    if (!d->bus.isConnected()) {
        setState(State::Absent);
        return;
    }
    for (int i = 0; i < 3; ++i)
        d->bus.connect(gnomeShellService, objectPath, interfaceName, QLatin1String(signalNames[i]), this, signalSlots[i]);
    // A shell that restarts (or another that takes its place) knows nothing of what was reported.
    auto *watcher = new QDBusServiceWatcher(gnomeShellService, d->bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                setState(owner.isEmpty() ? State::Absent : State::Waiting);
                if (!owner.isEmpty())
                    ask();
            });
    ask();
}

GnomeShellDesktop::~GnomeShellDesktop()
{
    if (d->bus.isConnected())
        for (int i = 0; i < 3; ++i)
            d->bus.disconnect(gnomeShellService, objectPath, interfaceName, QLatin1String(signalNames[i]), this, signalSlots[i]);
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
    facts.pid = reportedPid(window.value(QStringLiteral("pid")));
    return facts;
}

void GnomeShellDesktop::closeWindows(const QStringList &ids)
{
    for (const QString &id : ids) {
        QDBusMessage m = QDBusMessage::createMethodCall(gnomeShellService, objectPath, interfaceName,
                                                        QStringLiteral("CloseWindow"));
        m << id.toULongLong();
        m.setAutoStartService(false);
        // Whether the window goes is the program's answer; nothing here waits for it.
        d->bus.asyncCall(m, callTimeoutMs);
    }
}

void GnomeShellDesktop::ask()
{
    QDBusMessage m = QDBusMessage::createMethodCall(gnomeShellService, objectPath, interfaceName, QStringLiteral("GetState"));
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
            if (state() == State::Waiting)
                setState(State::Absent);
            return;
        }
        const QList<ReportedWindow> list = windowsOf(reply.arguments().at(0));
        const QString focused = idOf(reply.arguments().at(1));
        windows().setWindows(list);
        std::optional<ReportedWindow> focus;
        for (const ReportedWindow &window : list)
            if (window.id == focused)
                focus = window;
        windows().setFocus(focus);
        setState(State::Reporting);
    });
}

void GnomeShellDesktop::heard()
{
    if (state() == State::Reporting)
        return;
    // Switched on: the whole picture comes with the answer.
    setState(State::Waiting);
    ask();
}

void GnomeShellDesktop::onFocusChanged(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const QString id = idOf(args.at(0));
    windows().setFocus(id.isEmpty() ? std::nullopt
                                    : std::optional<ReportedWindow>(ReportedWindow{id, windowFacts(reportedMap(args.at(1)))}));
    heard();
}

void GnomeShellDesktop::onWindowsChanged(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.isEmpty())
        return;
    windows().setWindows(windowsOf(args.at(0)));
    heard();
}

void GnomeShellDesktop::onDisabled(const QDBusMessage &)
{
    ++d->question;
    setState(State::Absent);
}

} // namespace Platform
