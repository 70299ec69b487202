#!/usr/bin/env bash
# Live CPU of Plenwick, window closed and window open on each screen, against the floor of a bare
# Qt window with a 1 Hz timer; then the cold start of each against the bare window's.
#
#   bench/tracker_cpu.sh [MINUTES] [BUILD]     (defaults: 6 minutes; build-release, else build)
#   ROWS="closed-fresh classic ..." bench/tracker_cpu.sh     only these rows (names below)
#   STARTS_ONLY=1 bench/tracker_cpu.sh                       only the cold starts (a minute or so)
#
# Under one large Xvfb (no window manager) three bare windows with a 1 Hz timer (classes
# BenchAlpha, BenchBeta, BenchGamma) are the applications in use: a driver makes each in turn
# the active window for 20 s, as a window manager would say, and taps Shift at each change, so
# nobody is idle. Their CPU is the floor (the median of the three; their spread shows the noise).
# Beside them run one Plenwick per row, each with a home and a session bus of its own, with fresh
# data or one or three years of generated usage (40 applications):
#
#   closed-fresh closed-1y closed-3y     the main window closed: the tracker alone
#   today-fresh today-1y                 Today (the day view)
#   classic                              the classic Today, its sky animating
#   classic-still                        the same with reduce motion (the settings portal says so)
#   classic-covered                      the same under another window that covers it whole
#   classic-minimised                    the same, iconified
#   screentime-fresh screentime-1y screentime-3y   Screen time
#   limits-fresh limits-1y               Limits and focus
#
# Open windows are laid side by side, none covering another (except where a row says so), the
# keyboard focus and the pointer on no window. After a warm-up past the first save (the one that
# writes every day) each process's CPU time is read over MINUTES and printed as CPU seconds per
# hour with its ratio to the floor. Then every Plenwick is ended (it saves) and its usage file
# must hold the three applications with about a third of its running time each, else the script
# fails: a run in which nothing was counted measures nothing. Last, the cold start of the bare
# window and of Plenwick with each history, to its mapped window (median of 7 starts).
set -euo pipefail

minutes="${1:-6}"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-}"
if [[ -z "$build" ]]; then
  build="$here/build-release"
  [[ -x "$build/plenwick" && -x "$build/bench/tracker_driver" ]] || build="$here/build"
fi
plenwick="$build/plenwick"
driver="$build/bench/tracker_driver"
for f in "$plenwick" "$driver"; do
  [[ -x "$f" ]] || { echo "missing $f: build with cmake --build $build --target plenwick tracker_driver" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is missing (tools/packages.txt)" >&2; exit 1; }

all_rows=(closed-fresh closed-1y closed-3y today-fresh today-1y classic classic-still classic-covered
  classic-minimised screentime-fresh screentime-1y screentime-3y limits-fresh limits-1y)
read -r -a rows <<< "${ROWS:-${all_rows[*]}}"
for r in "${rows[@]}"; do
  [[ " ${all_rows[*]} " == *" $r "* ]] || { echo "unknown row $r" >&2; exit 1; }
done
clients=(BenchAlpha BenchBeta BenchGamma)
ids=(bench-alpha bench-beta bench-gamma) # their desktop-file ids, as Plenwick names them

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
load() { cut -d' ' -f1-3 /proc/loadavg; }

# A display of its own, large enough for every window side by side: cells of 1300 by 880.
display=99
while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 5200x3080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids+=($xvfb)
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES='qt.qpa.*=false' XDG_RUNTIME_DIR="$work/runtime"
for _ in $(seq 100); do [[ -e "/tmp/.X11-unix/X$display" ]] && break; sleep 0.1; done

history_of() {
  case "$1" in *-1y) echo 1 ;; *-3y) echo 3 ;; *) echo 0 ;; esac
}
# The cell (x y) of each open window.
declare -A cell=(
  [today-fresh]="0 0" [today-1y]="1300 0" [classic]="2600 0" [classic-still]="3900 0"
  [screentime-fresh]="0 880" [screentime-1y]="1300 880" [screentime-3y]="2600 880" [limits-fresh]="3900 880"
  [limits-1y]="0 1760" [classic-covered]="1300 1760" [classic-minimised]="2600 1760"
)

# A home per row: its own data, settings, desktop entries of the bench applications, session bus.
make_home() {
  local home="$work/$1"
  mkdir -p "$home/data/Plenwick" "$home/data/applications" "$home/config/Plenwick" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  for i in 0 1 2; do
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\nStartupWMClass=%s\n' \
      "${clients[$i]#Bench}" "${clients[$i]}" > "$home/data/applications/${ids[$i]}.desktop"
  done
  local years
  years="$(history_of "$1")"
  if (( years > 0 )); then "$driver" usage "$years" "$home/data/Plenwick/usage.json"; fi
  [[ "$1" == classic* ]] && printf '[General]\nclassicToday=true\n' > "$home/config/Plenwick/Plenwick.ini"
  return 0
}
in_home() {
  local home="$work/$1"; shift
  env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" "$@"
}

now() { date +%s.%N; }

if [[ -z "${STARTS_ONLY:-}" ]]; then
# The applications in use, and the driver that moves the active window among them.
declare -A pid
x=0
for c in "${clients[@]}"; do
  "$driver" window "$c" &
  pid[$c]=$!
  pids+=(${pid[$c]})
  "$driver" place "${pid[$c]}" "$x" 2660
  x=$((x + 420))
done
"$driver" switch 20 "${clients[@]}" &
pids+=($!)

declare -A started
for r in "${rows[@]}"; do
  make_home "$r"
  home="$work/$r"
  if [[ $r == classic-still ]]; then
    # The settings portal on its bus says animations are off; Plenwick starts once it answers.
    in_home "$r" dbus-run-session -- sh -c '"$1" portal & until dbus-send --session --dest=org.freedesktop.portal.Desktop \
      --print-reply /org/freedesktop/portal/desktop org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; do sleep 0.1; done
      echo $$ > "$0/pid"; exec "$2"' "$home" "$driver" "$plenwick" >/dev/null 2>&1 &
  else
    in_home "$r" dbus-run-session -- sh -c 'echo $$ > "$0/pid"; exec "$1"' "$home" "$plenwick" >/dev/null 2>&1 &
  fi
  pids+=($!)
  started[$r]="$(now)"
done
for r in "${rows[@]}"; do
  for _ in $(seq 200); do [[ -s "$work/$r/pid" ]] && break; sleep 0.1; done
  pid[$r]="$(cat "$work/$r/pid")"
done

# Each window to its place and screen.
for r in "${rows[@]}"; do
  p="${pid[$r]}"
  case "$r" in
    closed-*) "$driver" close "$p" ;;
    *)
      read -r cx cy <<< "${cell[$r]}"
      "$driver" place "$p" "$cx" "$cy"
      key=""
      case "$r" in screentime-*) key=ctrl+2 ;; limits-*) key=ctrl+6 ;; esac
      if [[ -n "$key" ]]; then
        w="$(xdotool search --pid "$p" --onlyvisible 2>/dev/null | head -1)"
        xdotool windowfocus --sync "$w" key --clearmodifiers "$key"
      fi
      ;;
  esac
done
if [[ " ${rows[*]} " == *" classic-covered "* ]]; then
  "$driver" window BenchCover 1300 880 &
  pids+=($!)
  read -r cx cy <<< "${cell[classic-covered]}"
  "$driver" place "$!" "$cx" "$cy"
fi
if [[ " ${rows[*]} " == *" classic-minimised "* ]]; then "$driver" minimise "${pid[classic-minimised]}"; fi
"$driver" unfocus 5190 3070

echo "Warming up for ${WARMUP:-90} s (past the first save), then measuring for $minutes min (load: $(load))"
sleep "${WARMUP:-90}"
declare -A used
measured=("${clients[@]}" "${rows[@]}")
list=()
for n in "${measured[@]}"; do list+=("${pid[$n]}"); done
"$driver" cpu "$((minutes * 60))" "${list[@]}" "$xvfb" > "$work/cpu" || { echo "a process ended early" >&2; exit 1; }
for n in "${measured[@]}"; do used[$n]="$(awk -v p="${pid[$n]}" '$1 == p { print $2 }' "$work/cpu")"; done
xvfb_used="$(awk -v p="$xvfb" '$1 == p { print $2 }' "$work/cpu")"
echo "Load after: $(load)"

floor="$(printf '%s\n' "${used[BenchAlpha]}" "${used[BenchBeta]}" "${used[BenchGamma]}" | sort -g | sed -n 2p)"
printf '%-24s %10s %12s %8s\n' "process" "CPU s" "CPU s/h" "x floor"
row() {
  awk -v n="$1" -v u="$2" -v f="$floor" -v m="$minutes" \
    'BEGIN { printf "%-24s %10.2f %12.2f %8.2f\n", n, u, u * 60 / m, (f > 0 ? u / f : 0) }'
}
for c in "${clients[@]}"; do row "floor: bare window $c" "${used[$c]}"; done
for r in "${rows[@]}"; do row "$r" "${used[$r]}"; done
row "(the X server, all)" "$xvfb_used"

# Every Plenwick ends (and saves); each must have counted the three applications.
for r in "${rows[@]}"; do kill "${pid[$r]}"; done
failed=0
echo
echo "Counted (today and yesterday) in each usage file:"
for r in "${rows[@]}"; do
  for _ in $(seq 100); do kill -0 "${pid[$r]}" 2>/dev/null || break; sleep 0.1; done
  ran="$(awk -v a="${started[$r]}" -v b="$(now)" 'BEGIN { printf "%.0f", b - a }')"
  printf '%-24s ' "$r"
  "$driver" check "$work/$r/data/Plenwick/usage.json" "$ran" "${ids[@]}" || failed=1
done
if (( failed )); then
  echo "A Plenwick did not count the applications in front: its figures measure nothing." >&2
  exit 1
fi
fi # STARTS_ONLY

# Cold starts, each Plenwick in a home with its history (a second start would hand over to a
# running one, so all have ended).
start_in() {
  in_home "$1" dbus-run-session -- "$driver" start 7 "$plenwick" 2>/dev/null
}
echo
printf '%-24s %14s %8s   (load: %s)\n' "cold start" "ms to window" "x bare" "$(load)"
bare="$("$driver" start 7 "$driver" window BenchStart 2>/dev/null)"
printf '%-24s %14s %8s\n' "bare Qt window" "$bare" "1.00"
for h in fresh 1y 3y; do
  home="closed-$h"
  [[ -d "$work/$home" ]] || { make_home "$home"; }
  ms="$(start_in "$home")"
  printf '%-24s %14s %8s\n' "$h" "$ms" "$(awk -v a="$ms" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')"
done
