#include "platform/linux/ReportedWindows.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <limits>

namespace Platform {

namespace {

bool sameFacts(const WindowFacts &a, const WindowFacts &b)
{
    return a.appId == b.appId && a.windowClass == b.windowClass && a.windowInstance == b.windowInstance
        && a.pid == b.pid;
}

} // namespace

ReportedWindows::ReportedWindows(DesktopEntries &entries, QString procRoot)
    : m_entries(entries), m_procRoot(std::move(procRoot))
{
}

void ReportedWindows::setWindows(const QList<ReportedWindow> &windows)
{
    QHash<QString, Known> next;
    next.reserve(windows.size());
    for (const ReportedWindow &w : windows) {
        // A window that tells the same as before keeps what it was found to be.
        const auto old = m_windows.constFind(w.id);
        if (old != m_windows.cend() && sameFacts(old->facts, w.facts))
            next.insert(w.id, *old);
        else
            next.insert(w.id, Known{w.facts, false, std::nullopt});
    }
    m_windows = std::move(next);
}

void ReportedWindows::setFocus(const std::optional<ReportedWindow> &window)
{
    if (!window) {
        m_focus.reset();
        return;
    }
    if (m_focus && m_focus->first == window->id && sameFacts(m_focus->second.facts, window->facts))
        return;
    const auto listed = m_windows.constFind(window->id);
    if (listed != m_windows.cend() && sameFacts(listed->facts, window->facts))
        m_focus.emplace(window->id, *listed);
    else
        m_focus.emplace(window->id, Known{window->facts, false, std::nullopt});
}

void ReportedWindows::clear()
{
    m_windows.clear();
    m_focus.reset();
}

std::optional<RunningApplication> ReportedWindows::identify(Known &window)
{
    if (!window.identified) {
        window.app = identifyApplication(m_entries, window.facts, m_procRoot);
        window.identified = true;
    }
    return window.app;
}

std::optional<RunningApplication> ReportedWindows::focusedApplication()
{
    if (!m_focus)
        return std::nullopt;
    return identify(m_focus->second);
}

QStringList ReportedWindows::windowsOf(const QString &bundleIdentifier)
{
    QStringList ids;
    if (bundleIdentifier.isEmpty())
        return ids;
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        const std::optional<RunningApplication> app = identify(it.value());
        if (app && app->bundleIdentifier == bundleIdentifier)
            ids.append(it.key());
    }
    ids.sort();
    return ids;
}

HelperDesktop::HelperDesktop(DesktopEntries &entries, Workspace &fallback, QString procRoot, QString absentNote,
                             QObject *parent)
    : QObject(parent), m_fallback(fallback), m_windows(entries, std::move(procRoot)), m_absentNote(std::move(absentNote))
{
}

std::optional<RunningApplication> HelperDesktop::frontmostApplication()
{
    if (!isReporting())
        return m_fallback.frontmostApplication();
    return m_windows.focusedApplication();
}

bool HelperDesktop::requestQuit(const QString &bundleIdentifier)
{
    if (!isReporting())
        return m_fallback.requestQuit(bundleIdentifier);
    const QStringList ids = m_windows.windowsOf(bundleIdentifier);
    if (!ids.isEmpty())
        closeWindows(ids);
    return !ids.isEmpty();
}

QString HelperDesktop::countingNote()
{
    return m_state == State::Absent ? m_absentNote : QString();
}

void HelperDesktop::setState(State state)
{
    if (state == m_state)
        return;
    const bool was = isReporting();
    m_state = state;
    if (was) {
        m_windows.clear();
        Q_EMIT reportingChanged(false);
    } else if (isReporting()) {
        Q_EMIT reportingChanged(true);
    }
}

QVariantMap reportedMap(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

quint32 reportedPid(const QVariant &value)
{
    bool ok = false;
    const qlonglong pid = value.toLongLong(&ok);
    return ok && pid > 0 && pid <= qlonglong(std::numeric_limits<quint32>::max()) ? quint32(pid) : 0;
}

} // namespace Platform
