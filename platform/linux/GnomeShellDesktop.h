#pragma once

#include "platform/DesktopEntries.h"
#include "platform/Workspace.h"
#include "platform/linux/AppIdentity.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

class QDBusMessage;

namespace Platform {

// GNOME on Wayland, where no ordinary client may learn which window is in front: Plenwick's GNOME
// Shell extension (platform/linux/gnome-shell-extension) reports the focused window and the windows
// of applications over the session bus, and closes a window when asked, as its close button would.
// Its reports are listened to in the background and every answer comes from what it said last.
// Until the extension answers (GNOME loads a newly installed one at the next log-in), and while it
// is switched off, the fallback (XWayland's windows) answers and countingNote() says so.
class GnomeShellDesktop final : public QObject, public Workspace {
    Q_OBJECT
public:
    // procRoot: where /proc/<pid>/cgroup is read.
    GnomeShellDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot = QStringLiteral("/proc"),
                      QObject *parent = nullptr);
    ~GnomeShellDesktop() override;

    std::optional<RunningApplication> frontmostApplication() override;
    bool requestQuit(const QString &bundleIdentifier) override;
    QString countingNote() override;

    // Whether the extension is reporting.
    bool isReporting() const;

    // A GNOME session on Wayland.
    static bool runsHere();
    // What a window, as the extension describes it, says of its program.
    static WindowFacts windowFacts(const QVariantMap &window);

Q_SIGNALS:
    void reportingChanged(bool reporting);

private Q_SLOTS:
    void onFocusChanged(const QDBusMessage &message);
    void onWindowsChanged(const QDBusMessage &message);
    void onDisabled(const QDBusMessage &message);

private:
    void ask();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
