#pragma once

#include "platform/Workspace.h"
#include "platform/linux/AppIdentity.h"

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace Platform {

// One window as a desktop's helper inside the compositor (a GNOME Shell extension, a KWin
// script) reported it.
struct ReportedWindow {
    QString id; // the compositor's own id of the window
    WindowFacts facts;
};

// The windows a desktop's helper reported and the one with the focus, kept between its reports.
// A window's application is worked out from its facts once, when it is first needed.
class ReportedWindows {
public:
    // procRoot: where /proc/<pid>/cgroup is read.
    explicit ReportedWindows(DesktopEntries &entries, QString procRoot = QStringLiteral("/proc"));

    // Every window of an application, in place of the last list.
    void setWindows(const QList<ReportedWindow> &windows);
    // The window with the focus; absent when no application's window has it.
    void setFocus(const std::optional<ReportedWindow> &window);
    // Forgets every window and the focus.
    void clear();

    std::optional<RunningApplication> focusedApplication();
    // The ids of the listed windows that belong to the application.
    QStringList windowsOf(const QString &bundleIdentifier);

private:
    struct Known {
        WindowFacts facts;
        bool identified = false;
        std::optional<RunningApplication> app;
    };
    std::optional<RunningApplication> identify(Known &window);

    DesktopEntries &m_entries;
    QString m_procRoot;
    QHash<QString, Known> m_windows;
    std::optional<std::pair<QString, Known>> m_focus;
};

// The workspace of a Wayland desktop whose compositor has a helper of Plenwick's in it. While the
// helper reports, the answers come from what it said last, and a request to quit becomes one close
// per window of the application; before it answers and where it does not, the fallback (XWayland's
// windows) answers, and countingNote() gives the desktop's sentence while it cannot be had.
class HelperDesktop : public QObject, public Workspace {
    Q_OBJECT
public:
    std::optional<RunningApplication> frontmostApplication() final;
    bool requestQuit(const QString &bundleIdentifier) final;
    QString countingNote() final;

    // Whether the helper is reporting.
    bool isReporting() const { return m_state == State::Reporting; }

Q_SIGNALS:
    void reportingChanged(bool reporting);

protected:
    // Waiting: for the helper's first report (no note meanwhile). Absent: it cannot be had.
    enum class State { Waiting, Reporting, Absent };

    HelperDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot, QString absentNote, QObject *parent);

    ReportedWindows &windows() { return m_windows; }
    State state() const { return m_state; }
    // Out of Reporting, what was reported is forgotten.
    void setState(State state);
    // Asks the helper to close the windows, each once.
    virtual void closeWindows(const QStringList &ids) = 0;

private:
    Workspace &m_fallback;
    ReportedWindows m_windows;
    QString m_absentNote;
    State m_state = State::Waiting;
};

// A dictionary as a helper's D-Bus message carries it, inside a variant or not; empty otherwise.
QVariantMap reportedMap(const QVariant &value);
// A process id as a helper reports it, in any number type; 0 when it names no process.
quint32 reportedPid(const QVariant &value);

} // namespace Platform
