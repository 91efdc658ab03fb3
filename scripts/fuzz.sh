#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14 with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs every fuzzer for
# SECONDS (default 60) on a working copy of its seed corpus. Inputs that
# crash, leak or hang are written to build-fuzz/artifacts/; the script then
# exits non-zero. Replay one with: build-fuzz/fuzz/<fuzzer> <file>.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds="${1:-60}"
if [[ ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]   (a whole number of seconds per fuzzer, default 60)" >&2
  exit 2
fi

bash scripts/install-deps.sh

export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# clang-14's own symbolizer (llvm-14), which a machine without the versionless
# llvm package has only under this name: otherwise every fuzzer warns that it
# finds none, and a finding's stack shows addresses only.
symbolizer=$(command -v llvm-symbolizer-14 || true)
if [[ -n $symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(realpath "$symbolizer")}"
fi

echo "=== build-fuzz: configure"
CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVANE_FUZZ=ON \
  -DKORVANE_BUILD_TESTS=OFF \
  -DKORVANE_BUILD_BENCH=OFF \
  -DKORVANE_BUILD_APP=OFF \
  -DFUZZ_SECONDS="$seconds"
echo "=== build-fuzz: build"
cmake --build build-fuzz -j"$(nproc)"
echo "=== build-fuzz: run each fuzzer for $seconds s"
cmake --build build-fuzz --target fuzz-run
