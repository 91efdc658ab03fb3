#!/usr/bin/env bash
# options_documented.sh KORVANE_CLI MANPAGE COMPLETION: every option that
# `korvane-cli --help` lists is in the manual page and in the bash
# completion, so that neither falls behind when an option is added.
set -euo pipefail

cli=$1 manpage=$2 completion=$3

help=$("$cli" --help)
# Option lines of the help: "  -e, --encoding N ..." or "      --info ...".
mapfile -t options < <(grep -oE '^ {2,6}(-[a-zA-Z0-9], )?--[a-z][a-z-]*' <<<"$help" | grep -oE -- '--?[a-zA-Z0-9][a-z-]*')
if [[ ${#options[@]} -lt 10 ]]; then
  echo "found only ${#options[@]} options in korvane-cli --help: ${options[*]}"
  exit 1
fi

missing=0
for option in "${options[@]}"; do
  # In roff every hyphen of an option is written \-.
  if ! grep -qF -- "${option//-/\\-}" "$manpage"; then
    echo "the manual page does not document $option"
    missing=1
  fi
  if ! grep -qE -- "(^|[ '])${option}([ =']|$)" "$completion"; then
    echo "the bash completion does not offer $option"
    missing=1
  fi
done
[[ $missing -eq 0 ]] && echo "all ${#options[@]} options documented: ${options[*]}"
exit $missing
