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

# The desktop entry (with the wrenfold:// sign-in callback) and the icon, for this build.
./tools/install-desktop-entry.sh "$PWD/$build/plenwick"

# Under GNOME on Wayland only a Shell extension can tell which window is in front; elsewhere this does nothing.
./tools/install-gnome-extension.sh || echo "Plenwick's GNOME Shell extension could not be installed." >&2

exec "$build/plenwick" "$@"
