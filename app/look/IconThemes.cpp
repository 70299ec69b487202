/*
 * Appends the desktop's data folders to Qt's process-wide icon search paths, behind the folders
 * already set, so those are still searched first.
 */
#include "app/look/IconThemes.h"

#include <QIcon>
#include <QStandardPaths>

namespace Plenwick {

void useDesktopIconThemes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Takes the list by value and returns the extended copy; a folder that is already listed keeps
    // its earlier place instead of being searched twice.
    const auto add = [](QStringList paths, const QString &folder) {
        for (const QString &dir :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, folder, QStandardPaths::LocateDirectory))
            if (!paths.contains(dir))
                paths.append(dir);
        return paths;
    };
    QIcon::setThemeSearchPaths(add(QIcon::themeSearchPaths(), QStringLiteral("icons")));
    QIcon::setFallbackSearchPaths(add(QIcon::fallbackSearchPaths(), QStringLiteral("pixmaps")));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // Without a theme of its own the platform would consult no theme at all.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace Plenwick
