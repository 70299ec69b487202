#include "app/look/EntryIcon.h"

#include "platform/DesktopEntries.h"

#include <QDir>
#include <QFileInfo>

namespace Plenwick {

namespace {
constexpr qint64 largestIconFile = 1024 * 1024;
}

std::optional<QIcon> iconOfEntryField(const QString &icon)
{
    if (icon.isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(icon)) {
        // isFile() is false for FIFOs, sockets and devices; a symlink counts as what it points to.
        const QFileInfo info(icon);
        if (!info.isFile() || info.size() >= largestIconFile)
            return std::nullopt;
        QIcon file(info.absoluteFilePath());
        if (file.isNull())
            return std::nullopt;
        return file;
    }
    // A theme name has no slash; anything else would reach outside the icon folders.
    if (icon.contains(QLatin1Char('/')))
        return std::nullopt;
    QIcon themed = QIcon::fromTheme(icon);
    if (themed.isNull())
        return std::nullopt;
    return themed;
}

std::optional<QIcon> entryIcon(const QString &id, Platform::DesktopEntries &entries)
{
    if (id.isEmpty())
        return std::nullopt;
    const std::optional<Platform::DesktopEntry> entry = entries.find(id);
    if (!entry)
        return std::nullopt;
    return iconOfEntryField(entry->icon);
}

} // namespace Plenwick
