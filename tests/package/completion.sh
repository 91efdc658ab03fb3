#!/usr/bin/env bash
# completion.sh COMPLETION: the bash completion of korvane-cli offers the
# options, the fixed values of -e, -l and -t and picture file names for -o.
# Exit 77 (skipped) without bash-completion.
set -uo pipefail

framework=/usr/share/bash-completion/bash_completion
if [[ ! -r $framework ]]; then
  echo "SKIPPED: bash-completion is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
# shellcheck disable=SC1090
source "$framework"
source "$1"
# Outside a real completion compopt refuses to run; its options do not
# change the offers.
compopt() { :; }

# Completes the last of the words as bash splits them (a "=" after a long
# option is a word of its own) and prints the offers sorted on one line.
offers() {
  COMP_WORDS=(korvane-cli "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  # The command line as typed: no spaces round a "=".
  COMP_LINE=korvane-cli
  local i
  for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do
    if [[ ${COMP_WORDS[i]} == = || ${COMP_WORDS[i - 1]} == = ]]; then
      COMP_LINE+=${COMP_WORDS[i]}
    else
      COMP_LINE+=" ${COMP_WORDS[i]}"
    fi
  done
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _korvane_cli korvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir pictures
touch a.png b.SVG notes.txt

failed=0
check() {
  local expected=$1
  shift
  local actual
  actual=$(offers "$@")
  if [[ $actual != "$expected" ]]; then
    echo "korvane-cli $*<TAB>: offered '$actual', expected '$expected'"
    failed=1
  fi
}

check "--level=" --le
check "--quiet-zone=" --qu
check "--info" --inf
check "H L M Q" -l ""
check "0 1 10 2 3 4 5 6 7 8 9" --encoding ""
check "pdf png" -t p
check "emf eps" -t e
check "--size=" --si
check "jpeg jpg" -t j
check "txt" --type = t
check "M" --level = M
check "- a.png b.SVG pictures" -o ""
check "a.png" --output a
check "" -s ""
check "" -- -
check "" "Hello" -- --le
[[ $failed -eq 0 ]] && echo "completion offers what was expected"
exit $failed
