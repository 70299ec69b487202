#pragma once

#include "platform/linux/ReportedWindows.h"

#include <QVariantMap>

#include <memory>

class QDBusMessage;

namespace Platform {

// GNOME on Wayland, where no ordinary client may learn which window is in front: Plenwick's GNOME
// Shell extension (platform/linux/gnome-shell-extension) reports the focused window and the windows
// of applications over the session bus, and closes a window when asked, as its close button would.
// Its reports are listened to in the background. Until the extension answers (GNOME loads a newly
// installed one at the next log-in), and while it is switched off, XWayland's windows are what
// can be seen, and the screen-time screen says so.
class GnomeShellDesktop final : public HelperDesktop {
    Q_OBJECT
public:
    // procRoot: where /proc/<pid>/cgroup is read.
    GnomeShellDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot = QStringLiteral("/proc"),
                      QObject *parent = nullptr);
    ~GnomeShellDesktop() override;

    // What a window, as the extension describes it, says of its program.
    static WindowFacts windowFacts(const QVariantMap &window);

private Q_SLOTS:
    void onFocusChanged(const QDBusMessage &message);
    void onWindowsChanged(const QDBusMessage &message);
    void onDisabled(const QDBusMessage &message);

private:
    void closeWindows(const QStringList &ids) override;
    void ask();
    // A report while the extension was not known to run: it was switched on.
    void heard();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
