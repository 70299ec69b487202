#pragma once

#include "platform/linux/AppIdentity.h"

#include <QHash>
#include <QString>

#include <optional>

namespace Platform {

// What windows were found to be, by their facts, for any desktop's windows: a window that comes
// to the front again (or another of the same process and class) is answered without reading the
// process's control group and the desktop entries once more. Everything is forgotten when the
// installed entries change, as the answers may then differ.
class IdentityCache {
public:
    explicit IdentityCache(DesktopEntries &entries, QString procRoot = QStringLiteral("/proc"));

    // identifyApplication() of the facts, asked once per facts.
    std::optional<RunningApplication> identify(const WindowFacts &facts);
    void clear() { m_known.clear(); }

private:
    DesktopEntries &m_entries;
    QString m_procRoot;
    quint64 m_generation = 0;
    QHash<QString, std::optional<RunningApplication>> m_known;
};

} // namespace Platform
