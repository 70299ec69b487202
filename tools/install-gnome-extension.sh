#!/usr/bin/env bash
# Installs Plenwick's GNOME Shell extension for this user and turns it on, so that Plenwick sees
# native Wayland windows under GNOME. Does nothing where GNOME Shell is not installed. GNOME on
# Wayland loads a newly installed extension at the next log-in.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)/platform/linux/gnome-shell-extension"
uuid=$(sed -n 's/^ *"uuid": *"\([^"]*\)".*/\1/p' "$src/metadata.json")

command -v gnome-shell >/dev/null 2>&1 || exit 0
major=$(gnome-shell --version 2>/dev/null | sed -n 's/^GNOME Shell \([0-9][0-9]*\).*/\1/p')
if [ -z "$major" ]; then
  echo "GNOME Shell does not tell its version; Plenwick's extension was not installed." >&2
  exit 0
fi

# Shells before 45 load an extension as a script, later ones as a module.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$uuid"
cp "$src/metadata.json" "$src/windows.js" "$stage/$uuid/"
if [ "$major" -ge 45 ]; then
  cp "$src/extension.js" "$stage/$uuid/"
else
  cp "$src/legacy/extension.js" "$stage/$uuid/"
fi

if command -v gnome-extensions >/dev/null 2>&1 \
   && gnome-extensions pack --force --extra-source=windows.js -o "$stage" "$stage/$uuid" >/dev/null \
   && gnome-extensions install --force "$stage/$uuid.shell-extension.zip"; then
  :
else
  dest="${XDG_DATA_HOME:-$HOME/.local/share}/gnome-shell/extensions/$uuid"
  rm -rf "$dest"
  mkdir -p "$(dirname "$dest")"
  cp -r "$stage/$uuid" "$dest"
fi

# A running shell that already knows the extension turns it on at once. Otherwise it goes on the
# list of enabled extensions, which the shell reads when it starts.
if command -v gnome-extensions >/dev/null 2>&1 && gnome-extensions enable "$uuid" 2>/dev/null; then
  exit 0
fi
gsettings list-keys org.gnome.shell >/dev/null 2>&1 || exit 0
enabled=$(gsettings get org.gnome.shell enabled-extensions)
case "$enabled" in
  *"'$uuid'"*) ;;
  "@as []" | "[]") gsettings set org.gnome.shell enabled-extensions "['$uuid']" ;;
  *) gsettings set org.gnome.shell enabled-extensions "${enabled%]}, '$uuid']" ;;
esac
disabled=$(gsettings get org.gnome.shell disabled-extensions)
case "$disabled" in
  *"'$uuid'"*)
    rest=$(printf '%s' "$disabled" | sed -e "s/'$uuid', //" -e "s/, '$uuid'//" -e "s/'$uuid'//")
    [ "$rest" = "[]" ] && rest="@as []"
    gsettings set org.gnome.shell disabled-extensions "$rest" ;;
esac
if [ -n "${WAYLAND_DISPLAY:-}" ] && [[ ":${XDG_CURRENT_DESKTOP:-}:" == *:GNOME:* ]]; then
  echo "Plenwick's GNOME Shell extension is installed; GNOME loads it at your next log-in."
fi
