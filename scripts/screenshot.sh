#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of the window: the window
# built in build/ (scripts/run.sh builds it) on a virtual X server (Xvfb), in
# Russian, with fresh settings, TEXT typed in place of the text it starts
# with and its readability mark given time to settle. Installs what it needs (scripts/install-deps.sh docs).
#
#   scripts/screenshot.sh [TEXT]
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

text=${1:-Привет, мир! https://korvane.org/}
bash scripts/install-deps.sh docs
if [[ ! -x build/app/korvane ]]; then
  echo "screenshot: there is no window in build/app/korvane: build it first (scripts/run.sh)" >&2
  exit 1
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export KORVANE_SCREENSHOT_TEXT=$text KORVANE_SCREENSHOT_HOME=$home
# shellcheck disable=SC2016  # expanded by the shell under xvfb-run
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  env -i PATH="$PATH" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" HOME="$KORVANE_SCREENSHOT_HOME" \
    XDG_RUNTIME_DIR="$KORVANE_SCREENSHOT_HOME/runtime" LANG=ru_RU.UTF-8 build/app/korvane &
  window=$!
  trap "kill $window" EXIT
  id=$(xdotool search --sync --onlyvisible --pid "$window" | head -n 1)
  xdotool windowfocus --sync "$id"
  # A click into the text box (right of the preview) gives it the keys.
  xdotool mousemove --window "$id" 500 150 click 1
  xdotool key ctrl+a
  xdotool type --delay 40 "$KORVANE_SCREENSHOT_TEXT"
  sleep 3
  import -window "$id" docs/screenshot.png
'
echo "screenshot: docs/screenshot.png, $(file -b docs/screenshot.png)"
