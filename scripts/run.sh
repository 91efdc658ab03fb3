#!/usr/bin/env bash
# Builds Korvane (installing whatever packages building and running need),
# both the window and the command-line tool, and starts the window.
# Arguments go to the window. Without a display it says so at once, builds
# only the command-line tool and tells how to use it.
#
# It builds in build/ with the flags of scripts/test.sh's normal build, so
# that the tests later build on this work instead of starting over.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

display=yes
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  display=no
  echo "run: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set);" >&2
  echo "run: building the command-line tool korvane-cli for use on this terminal instead." >&2
fi

bash scripts/install-deps.sh run

# A first configuration leaves out the tests and benchmarks, whose packages
# only scripts/test.sh installs; a build/ that has them keeps them.
options=()
if [[ ! -f build/CMakeCache.txt ]]; then
  options=(-DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=ON "${options[@]}" >/dev/null
if [[ "$display" == no ]]; then
  cmake --build build -j"$(nproc)" --target korvane-cli
else
  cmake --build build -j"$(nproc)" --target korvane korvane-cli
fi

if [[ "$display" == no ]]; then
  echo "run: ready: build/cli/korvane-cli \"text\" draws the symbol here; build/cli/korvane-cli --help tells more." >&2
  echo "run: start scripts/run.sh from a graphical session to get the window." >&2
  exit 1
fi
exec build/app/korvane "$@"
