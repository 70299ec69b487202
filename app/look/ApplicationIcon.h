#pragma once

#include <QIcon>
#include <QString>

namespace Plenwick {

// Plenwick's own icon, the sign-in art's warm ring and white dot on its violet-to-blue panel: the
// windows' icon and the tray's. The same SVG is what run.sh installs into the icon theme.
QIcon applicationIcon();
// Where the SVG lies among the application's resources.
QString applicationIconPath();

} // namespace Plenwick
