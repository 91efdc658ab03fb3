#!/usr/bin/env bash
# shell_completion.sh zsh|fish COMPLETION: korvane-cli's completion for zsh
# or fish, loaded by the shell itself, offers the options (abbreviated
# ones completed), the fixed values of -l, -e and -t and picture file names
# for -o. Exit 77 (skipped) without the shell.
set -uo pipefail

shell=$1 completion=$(realpath "$2")
if ! command -v "$shell" >/dev/null; then
  echo "SKIPPED: $shell is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir pictures
touch a.png b.SVG notes.txt

# offers LINE...: for each command line, what a Tab at its end offers,
# sorted, on a line of its own.
if [[ $shell == zsh ]]; then
  # zsh completes only in its line editor: an interactive zsh on a pseudo
  # terminal (zpty) is typed each line and a Tab, its compadd showing every
  # match it is given between markers (spelled apart where typed, so that
  # the echo of the typing holds none).
  cat >"$dir/offers.zsh" <<'ZSH'
zmodload zsh/zpty
folder=$1; shift
zpty shell zsh -f -i
zpty -w shell "PS1='READY>'; fpath=($folder \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -r shell out '*READY>*'
zpty -w shell 'compadd() { local -a m; builtin compadd -A m "$@"; (( $#m )) && print -rn -- "<OF""FER>${(pj:\n:)m}</OF""FER>" >/dev/tty; builtin compadd "$@"; }'
zpty -r shell out '*READY>*'
for line in "$@"; do
  zpty -w -n shell "$line"$'\t'
  zpty -w -n shell $'\C-u'"print DO""NE"$'\n'
  zpty -r shell out '*DONE*READY>*'
  offered=()
  out=${out//$'\r'/}
  while [[ $out == *'<OFFER>'*'</OFFER>'* ]]; do
    out=${out#*<OFFER>}
    offered+=(${(f)${out%%</OFFER>*}})
    out=${out#*</OFFER>}
  done
  print -r -- ${(ou)offered}
done
zpty -d shell
ZSH
  offers() { timeout 60 zsh -f "$dir/offers.zsh" "$(dirname "$completion")" "$@"; }
else
  offers() {
    local line
    for line in "$@"; do
      # fish writes each offer, then a tab and its description.
      fish --no-config -c "source $(printf '%q' "$completion"); complete -C $(printf '%q' "$line")" |
        cut -f 1 | sort -u | paste -sd ' '
    done
  }
fi

lines=() expected=()
case_() { lines+=("korvane-cli $1"); expected+=("$2"); }
case_ "--le" "--level"
case_ "--qu" "--quiet-zone"
case_ "--inf" "--info"
case_ "--si" "--size"
case_ "--caption" "--caption --caption-column"
case_ "-l " "H L M Q"
case_ "--encoding " "0 1 10 2 3 4 5 6 7 8 9"
case_ "-t p" "pdf png"
case_ "--type j" "jpeg jpg"
case_ "--output a" "a.png"
case_ "-o b" "b.SVG"

mapfile -t actual < <(offers "${lines[@]}")
failed=0
for i in "${!lines[@]}"; do
  if [[ ${actual[i]-} != "${expected[i]}" ]]; then
    echo "$shell: ${lines[i]}<TAB>: offered '${actual[i]-}', expected '${expected[i]}'"
    failed=1
  fi
done
[[ $failed -eq 0 ]] && echo "$shell completion offers what was expected"
exit $failed
