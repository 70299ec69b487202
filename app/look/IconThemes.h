#pragma once

namespace Plenwick {

// Makes the desktop's icon themes findable, also where the platform searches no icon folders
// (the offscreen platform of tests and screenshots): the XDG "icons" folders join the theme
// search paths, "pixmaps" the fallback paths, and Adwaita is the fallback theme. Runs once.
void useDesktopIconThemes();

} // namespace Plenwick
