#pragma once

#include <QIcon>
#include <QString>

#include <optional>

namespace Platform {
class DesktopEntries;
}

namespace Plenwick {

// The icon an installed application's desktop entry names, looked up afresh on every call.
// The id is only a key for the entry lookup, never part of a path.
std::optional<QIcon> entryIcon(const QString &id, Platform::DesktopEntries &entries);

// An entry's Icon= value: a theme name (QIcon::fromTheme), or an absolute path that is read only
// when it is a regular file under 1 MiB, so a FIFO or a device never blocks the interface.
// Absent for anything else, a name with a slash among them.
std::optional<QIcon> iconOfEntryField(const QString &icon);

} // namespace Plenwick
