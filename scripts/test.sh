#!/usr/bin/env bash
# The one command that tests Korvane: installs the missing packages, then
# builds and runs every test twice, in a normal build (build/) and with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and runs the
# benchmarks briefly to see that they still work (a smoke run: no verdicts;
# bench/ratios.py gives them when run on its own). The normal build has the
# flags of scripts/run.sh, so a build/ made by it is built on, not redone.
# scripts/package.sh makes and checks the Debian packages (with the other
# generator, Unix Makefiles, as debhelper builds).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Qt tests need no display.
export QT_QPA_PLATFORM=offscreen

bash scripts/install-deps.sh

jobs="$(nproc)"

build_and_test() {
  local dir="$1"
  shift
  echo "=== $dir: configure"
  cmake -S . -B "$dir" -G Ninja "$@"
  echo "=== $dir: build"
  cmake --build "$dir" -j"$jobs"
  echo "=== $dir: test (no locale, no environment but PATH and the options of Qt and the sanitizers)"
  # Each test sets what it needs itself: the caller's locale, HOME or
  # display must not make it pass or fail (a chroot, a container or cron
  # has none of them).
  env -i PATH="$PATH" QT_QPA_PLATFORM="$QT_QPA_PLATFORM" ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs"
}

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=ON -DKORVANE_BUILD_TESTS=ON \
  -DKORVANE_BUILD_BENCH=ON

if [[ -x build/bench/korvane_bench ]]; then
  echo "=== build: benchmarks (smoke run)"
  build/bench/korvane_bench --benchmark_min_time=0.01
  if [[ -x build/bench/korvane_window_bench ]]; then
    build/bench/korvane_window_bench --benchmark_min_time=0.01
  fi
  python3 bench/process.py build/cli/korvane-cli --runs 1 --no-large --no-formats --smoke
  python3 bench/ratios.py build --only process,window,batch --runs 1 --large-runs 1 --batch-peer-lines 10 --smoke
fi

export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_BENCH=OFF -DKORVANE_WERROR=ON
