#!/usr/bin/env bash
# Installs Plenwick's desktop entry and icon for the user, for the program given.
# Usage: tools/install-desktop-entry.sh /path/to/plenwick
# The entry registers the wrenfold:// sign-in callback with that program. Its file name is the
# application id, which is also how Plenwick recognises its own windows (StartupWMClass) when it
# counts screen time, and the name of its icon in the user's hicolor theme.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:?the program to start}
id=app.plenwick.Plenwick
data="${XDG_DATA_HOME:-$HOME/.local/share}"
apps="$data/applications"
icons="$data/icons/hicolor"

mkdir -p "$icons/scalable/apps"
cp "app/look/icons/$id.svg" "$icons/scalable/apps/$id.svg"
# A newer folder time tells the desktop's icon caches to look again.
touch "$icons"

mkdir -p "$apps"
rm -f "$apps/plenwick.desktop"
# Exec takes the program quoted, so that a folder with blanks still works; inside the quotes " ` $ and \
# are escaped with a backslash, and every backslash is doubled once more for the file's own escaping.
exe=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')
cat > "$apps/$id.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Plenwick
Exec="$exe" %u
Icon=$id
Terminal=false
Categories=Office;Calendar;
MimeType=x-scheme-handler/wrenfold;
StartupWMClass=Plenwick
DESKTOP
update-desktop-database "$apps" >/dev/null 2>&1 || true
xdg-mime default "$id.desktop" x-scheme-handler/wrenfold >/dev/null 2>&1 || true
