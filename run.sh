#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Plenwick.
# Server settings come from .env (SUPABASE_URL=, SUPABASE_KEY=); without it the app shows sample data.
set -euo pipefail
cd "$(dirname "$0")"
./tools/ensure-packages.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run Plenwick inside a desktop session (or under xvfb-run -a)." >&2
  exit 1
fi

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLENWICK_TESTS=OFF -DPLENWICK_BENCHMARKS=OFF \
  -DPLENWICK_ENV_FILE="$PWD/.env" >/dev/null
cmake --build "$build" --target plenwick

# Register the wrenfold:// sign-in callback with this build. The file name is the application id,
# which is also how Plenwick recognises its own windows (StartupWMClass) when it counts screen time.
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
rm -f "$apps/plenwick.desktop"
# Exec takes the program quoted, so that a folder with blanks still works; inside the quotes " ` $ and \
# are escaped with a backslash, and every backslash is doubled once more for the file's own escaping.
exe=$(printf '%s' "$PWD/$build/plenwick" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')
cat > "$apps/app.plenwick.Plenwick.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Plenwick
Exec="$exe" %u
Terminal=false
Categories=Office;Calendar;
MimeType=x-scheme-handler/wrenfold;
StartupWMClass=Plenwick
DESKTOP
update-desktop-database "$apps" >/dev/null 2>&1 || true
xdg-mime default app.plenwick.Plenwick.desktop x-scheme-handler/wrenfold >/dev/null 2>&1 || true

# Under GNOME on Wayland only a Shell extension can tell which window is in front; elsewhere this does nothing.
./tools/install-gnome-extension.sh || echo "Plenwick's GNOME Shell extension could not be installed." >&2

exec "$build/plenwick" "$@"
