#!/usr/bin/env bash
# Builds Korvane (installing whatever packages are missing) and starts the
# window. Arguments go to the program.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "run: start it from a graphical session, or use build/cli/korvane-cli on a terminal." >&2
  exit 1
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target korvane
exec build/app/korvane "$@"
