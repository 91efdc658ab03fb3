#!/usr/bin/env bash
# window_start.sh PROGRAM: how the window's program ends when it cannot show
# the window, and with arguments it does not take: a message and exit
# status 1 when there is no display or no Qt platform can start on the one
# given (never Qt's abort), 2 for more than one file or an unknown option.
set -uo pipefail

program=$1
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
failed=0

# expect STATUS PATTERN ENV... -- ARGS...: the program run with the
# environment given (and no display of the machine's), its status and a
# line of its standard error.
expect() {
  local status=$1 pattern=$2
  shift 2
  local environment=()
  while [[ $1 != -- ]]; do environment+=("$1"); shift; done
  shift
  local output actual
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" "${environment[@]}" \
    timeout 60 "$program" "$@" 2>&1 </dev/null)
  actual=$?
  if [[ $actual -ne $status ]] || ! grep -qE "$pattern" <<<"$output"; then
    echo "${environment[*]} korvane $*: exit $actual, expected $status and /$pattern/; it said:"
    echo "$output"
    failed=1
  fi
}

expect 1 "^korvane: no display to show the window on" --
# A Wayland session without a compositor behind it, and a platform Qt does
# not have (as a Wayland session without qt6-wayland is): Qt's fatal message,
# then the program's, and status 1.
expect 1 "^korvane: no Qt platform could start" WAYLAND_DISPLAY=korvane-nobody QT_QPA_PLATFORM=wayland --
expect 1 "^korvane: no Qt platform could start" WAYLAND_DISPLAY=korvane-nobody QT_QPA_PLATFORM=nosuchplatform --
expect 2 "^usage: korvane" QT_QPA_PLATFORM=offscreen -- one.png two.png
expect 2 "^usage: korvane" QT_QPA_PLATFORM=offscreen -- --no-such-option
exit $failed
