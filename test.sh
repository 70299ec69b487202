#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs every test.
# Usage: ./test.sh [--sanitize]   (ASan + UBSan, in its own build folder)
#        ./test.sh --fuzz [seconds]   (builds the quick JSON readers' libFuzzer harnesses with
#        clang, ASan and UBSan in build-fuzz/ and runs the four at once, each for the given time,
#        60 seconds unless told)
set -euo pipefail
cd "$(dirname "$0")"
./tools/ensure-packages.sh

if [ "${1:-}" = "--fuzz" ]; then
  seconds=${2:-60}
  clang=$(command -v clang++-14 || command -v clang++ || true)
  if [ -z "$clang" ]; then
    echo "test.sh --fuzz needs clang with libFuzzer (clang-14 and libclang-rt-14-dev)." >&2
    exit 1
  fi
  kinds=(usage limits unsent rows)
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$clang" \
    -DPLENWICK_FUZZ=ON -DPLENWICK_BENCHMARKS=OFF -DPLENWICK_ENV_FILE= >/dev/null
  cmake --build build-fuzz -j "$(nproc)" --target "${kinds[@]/#/fuzz_}"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/fuzz/ubsan.supp
  pids=()
  for kind in "${kinds[@]}"; do
    # New inputs go to build-fuzz/corpus/<kind>; the seeds in the tree are only read.
    mkdir -p "build-fuzz/corpus/$kind" "build-fuzz/artifacts/$kind"
    "build-fuzz/tests/fuzz/fuzz_$kind" -max_total_time="$seconds" -dict=tests/fuzz/json.dict \
      -artifact_prefix="build-fuzz/artifacts/$kind/" -print_final_stats=1 \
      "build-fuzz/corpus/$kind" "tests/fuzz/corpus/$kind" >"build-fuzz/fuzz_$kind.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for i in "${!kinds[@]}"; do
    kind=${kinds[$i]}
    if wait "${pids[$i]}"; then
      echo "fuzz_$kind: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "build-fuzz/fuzz_$kind.log" | tail -1)"
    else
      failed=1
      echo "fuzz_$kind FAILED: see build-fuzz/fuzz_$kind.log and build-fuzz/artifacts/$kind/" >&2
    fi
  done
  exit $failed
fi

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
