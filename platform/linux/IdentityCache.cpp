/*
 * Keeps identifyApplication()'s answers under a key joined from the window's facts, and drops them
 * all when the entries' generation changes or the table is full.
 */
#include "platform/linux/IdentityCache.h"

namespace Platform {

namespace {

// Far more windows than a session shows; past it the oldest answers are not worth keeping.
constexpr qsizetype mostKept = 256;

} // namespace

IdentityCache::IdentityCache(DesktopEntries &entries, QString procRoot)
    : m_entries(entries), m_procRoot(std::move(procRoot))
{
}

std::optional<RunningApplication> IdentityCache::identify(const WindowFacts &facts)
{
    const quint64 generation = m_entries.generation();
    if (generation != m_generation) {
        m_generation = generation;
        m_known.clear();
    }
    // The null characters keep the fields apart: class "ab" with instance "c" and class "a" with
    // instance "bc" get different keys.
    const QString key = facts.appId + QChar(0) + facts.windowClass + QChar(0) + facts.windowInstance + QChar(0)
                        + QString::number(facts.pid);
    // Absent answers are kept and returned too.
    if (const auto known = m_known.constFind(key); known != m_known.cend())
        return *known;
    if (m_known.size() >= mostKept)
        m_known.clear();
    const std::optional<RunningApplication> app = identifyApplication(m_entries, facts, m_procRoot);
    m_known.insert(key, app);
    return app;
}

} // namespace Platform
