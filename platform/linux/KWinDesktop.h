#pragma once

#include "platform/linux/ReportedWindows.h"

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
// it, XWayland's windows are what can be seen; the screen-time screen says so when KWin refused.
class KWinDesktop final : public HelperDesktop {
    Q_OBJECT
public:
    // procRoot: where /proc/<pid>/cgroup is read.
    KWinDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot = QStringLiteral("/proc"),
                QObject *parent = nullptr);
    // Takes the script out of KWin.
    ~KWinDesktop() override;

    // What a window, as the script describes it, says of its program.
    static WindowFacts windowFacts(const QVariantMap &window);
    // The name under which KWin knows the script.
    static QString scriptName();

private:
    void closeWindows(const QStringList &ids) override;
    void load();
    void call(const QString &method, const QVariantList &arguments, std::function<void(const QDBusMessage &)> done);
    void answer(const QDBusMessage &poll, const QStringList &ids);
    void reported();
    // KWin went or came back: nothing it reported holds.
    void forget();
    void unload();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
