#pragma once

#include "platform/DesktopEntries.h"
#include "platform/Workspace.h"
#include "platform/linux/AppIdentity.h"

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>

class QDBusMessage;

namespace Platform {

// KDE Plasma on Wayland (KWin 5.27 and 6), where no ordinary client may learn which window is in
// front: a script of Plenwick's (platform/linux/kwin/windows.js), loaded into KWin through its
// scripting interface when this starts, reports the active window and the windows of applications
// to this process's own service on the session bus, and closes the windows it is asked to close.
// Reports are taken from KWin alone. Until the script first reports, and where KWin will not run
// it, the fallback (XWayland's windows) answers; countingNote() says so when KWin refused.
class KWinDesktop final : public QObject, public Workspace {
    Q_OBJECT
public:
    // procRoot: where /proc/<pid>/cgroup is read.
    KWinDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot = QStringLiteral("/proc"),
                QObject *parent = nullptr);
    // Unloads the script.
    ~KWinDesktop() override;

    std::optional<RunningApplication> frontmostApplication() override;
    bool requestQuit(const QString &bundleIdentifier) override;
    QString countingNote() override;

    // Whether the script is reporting.
    bool isReporting() const;

    // A KDE Plasma session on Wayland.
    static bool runsHere();
    // What a window, as the script describes it, says of its program.
    static WindowFacts windowFacts(const QVariantMap &window);
    // The name under which KWin knows the script.
    static QString scriptName();

Q_SIGNALS:
    void reportingChanged(bool reporting);

private:
    void load();
    void call(const QString &method, const QVariantList &arguments, std::function<void(const QDBusMessage &)> done);
    void answer(const QDBusMessage &poll, const QStringList &ids);
    void reporting();
    void refuse();
    void forget();
    void unload();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
