#include "platform/linux/AppIdentity.h"

#include "platform/ApplicationId.h"

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace Platform {

std::optional<RunningApplication> identifyApplication(DesktopEntries &entries, const WindowFacts &facts,
                                                      const QString &procRoot)
{
    RunningApplication app;
    std::optional<DesktopEntry> entry;
    // 1. The id the program states for itself. It names the program's desktop entry where one has
    //    that id (GTK and Qt programs set it so); otherwise it is read the way a window class is
    //    (a Wayland app id such as "Code"), and one that matches no entry stays as stated.
    const QString stated = facts.appId.trimmed();
    if (!stated.isEmpty()) {
        entry = entries.find(stated);
        if (!entry)
            entry = entries.findByWindowClass(stated);
        app.bundleIdentifier = entry ? entry->id : stated;
    }
    // 2. This application's own windows, whether or not its desktop entry is installed;
    //    else a sandboxed program's id, from its process's control group.
    if (!app.bundleIdentifier && facts.pid > 0) {
        if (facts.pid == quint32(getpid())) {
            app.bundleIdentifier = QString::fromLatin1(applicationId);
        } else {
            QFile f(QStringLiteral("%1/%2/cgroup").arg(procRoot).arg(facts.pid));
            if (f.open(QIODevice::ReadOnly))
                app.bundleIdentifier = sandboxAppId(f.read(64 * 1024));
        }
        if (app.bundleIdentifier)
            entry = entries.find(*app.bundleIdentifier);
    }
    // 3. The window class, matched against the desktop entries.
    if (!app.bundleIdentifier) {
        entry = entries.findByWindowClass(facts.windowClass);
        if (!entry)
            entry = entries.findByWindowClass(facts.windowInstance);
        if (entry)
            app.bundleIdentifier = entry->id;
    }
    if (entry)
        app.localizedName = entry->name;
    else if (!facts.windowClass.isEmpty())
        app.localizedName = facts.windowClass;
    else if (!facts.windowInstance.isEmpty())
        app.localizedName = facts.windowInstance;
    if (!app.bundleIdentifier && !app.localizedName)
        return std::nullopt;
    return app;
}

std::optional<QString> sandboxAppId(const QByteArray &cgroup)
{
    static const QRegularExpression flatpak(QStringLiteral("/app-flatpak-([A-Za-z0-9._-]+)-[0-9]+\\.scope(?:/|$)"));
    static const QRegularExpression snap(QStringLiteral("/snap\\.([a-z0-9][a-z0-9-]*)\\.([A-Za-z0-9-]+)[.-][0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.scope(?:/|$)"));
    for (const QByteArray &raw : cgroup.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (const auto m = flatpak.match(line); m.hasMatch())
            return m.captured(1);
        if (const auto m = snap.match(line); m.hasMatch())
            return m.captured(1) + QLatin1Char('_') + m.captured(2);
    }
    return std::nullopt;
}

} // namespace Platform
