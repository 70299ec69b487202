#!/usr/bin/env bash
# Live CPU of the screen-time tracker against the floor of a bare Qt window with a 1 Hz timer.
#
#   bench/tracker_cpu.sh [MINUTES] [BUILD]     (defaults: 10 minutes; build-release, else build)
#
# Under one Xvfb it starts three Plenwicks, with fresh data and with one and three years of
# generated usage (40 applications), beside the bare window, which makes itself the active
# window so that each Plenwick counts it, and keeps the input idle time low. After a warm-up past
# the first save (the one that writes every day) it reads each process's CPU time over MINUTES
# and prints CPU seconds per hour and the ratio to the bare window; then the cold start of each
# to its mapped window (median of 7 starts). Every Plenwick has a home and a session bus of its
# own.
set -euo pipefail

minutes="${1:-10}"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-}"
if [[ -z "$build" ]]; then
  build="$here/build-release"
  [[ -x "$build/plenwick" ]] || build="$here/build"
fi
plenwick="$build/plenwick"
driver="$build/bench/tracker_driver"
for f in "$plenwick" "$driver"; do
  [[ -x "$f" ]] || { echo "missing $f: build with cmake --build $build" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own.
display=99
while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES='qt.qpa.*=false' XDG_RUNTIME_DIR="$work/runtime"
for _ in $(seq 100); do [[ -e "/tmp/.X11-unix/X$display" ]] && break; sleep 0.1; done

names=(fresh one-year three-years)
years=(0 1 3)
for i in 0 1 2; do
  home="$work/${names[$i]}"
  mkdir -p "$home/data/Plenwick" "$home/config" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  if (( years[i] > 0 )); then "$driver" usage "${years[$i]}" "$home/data/Plenwick/usage.json"; fi
done

# Runs a command in a home with its own session bus; the command's pid goes to $home/pid.
in_home() {
  local home="$work/$1"; shift
  XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" dbus-run-session -- sh -c 'echo $$ > "$0/pid"; exec "$@"' "$home" "$@"
}

# CPU seconds the threads of a process have run so far (nanoseconds in schedstat).
cpu() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.6f\n", ns / 1e9 }'
}

"$driver" window &
floor=$!
pids+=($floor)
sleep 1
declare -A pid
for name in "${names[@]}"; do
  in_home "$name" "$plenwick" >/dev/null 2>&1 &
  pids+=($!)
done
for name in "${names[@]}"; do
  for _ in $(seq 100); do [[ -s "$work/$name/pid" ]] && break; sleep 0.1; done
  pid[$name]="$(cat "$work/$name/pid")"
done

echo "Warming up for 90 s (past the first save), then measuring for $minutes min (load: $(cut -d' ' -f1-3 /proc/loadavg))"
sleep 90
declare -A before
before[floor]="$(cpu "$floor")"
for name in "${names[@]}"; do before[$name]="$(cpu "${pid[$name]}")"; done
sleep "$((minutes * 60))"
declare -A used
used[floor]="$(awk -v a="${before[floor]}" -v b="$(cpu "$floor")" 'BEGIN { print b - a }')"
for name in "${names[@]}"; do
  kill -0 "${pid[$name]}" 2>/dev/null || { echo "Plenwick ($name) ended early" >&2; exit 1; }
  used[$name]="$(awk -v a="${before[$name]}" -v b="$(cpu "${pid[$name]}")" 'BEGIN { print b - a }')"
done
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"

printf '%-22s %10s %12s %8s\n' "process" "CPU s" "CPU s/h" "ratio"
for name in floor "${names[@]}"; do
  label="$name"; [[ $name == floor ]] && label="bare Qt 1 Hz window"
  awk -v n="$label" -v u="${used[$name]}" -v f="${used[floor]}" -v m="$minutes" \
    'BEGIN { printf "%-22s %10.2f %12.2f %8.2f\n", n, u, u * 60 / m, (f > 0 ? u / f : 0) }'
done

# Cold starts, each Plenwick in its home (a second start would hand over to the running one).
for name in "${names[@]}"; do kill "${pid[$name]}" 2>/dev/null || true; done
sleep 2
echo
printf '%-22s %14s\n' "cold start" "ms to window"
printf '%-22s %14s\n' "bare Qt window" "$("$driver" start 7 "$driver" window 2>/dev/null)"
for name in "${names[@]}"; do
  printf '%-22s %14s\n' "$name" "$(XDG_DATA_HOME="$work/$name/data" XDG_CONFIG_HOME="$work/$name/config" \
    XDG_CACHE_HOME="$work/$name/cache" XDG_RUNTIME_DIR="$work/$name/runtime" \
    dbus-run-session -- "$driver" start 7 "$plenwick" 2>/dev/null)"
done
