#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs every test.
# Usage: ./test.sh [--sanitize]   (ASan + UBSan, in its own build folder)
set -euo pipefail
cd "$(dirname "$0")"
./tools/ensure-packages.sh

build=build
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  extra=(-DPLENWICK_SANITIZE=ON -DPLENWICK_BENCHMARKS=OFF)
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENWICK_WERROR=ON \
  -DPLENWICK_ENV_FILE= "${extra[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
