#!/usr/bin/env bash
# Formats every C++ source with clang-format 14 and the project's
# .clang-format. With --check nothing is changed: the script lists the
# files that are not formatted and fails when there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

format=clang-format-14
if ! command -v "$format" >/dev/null; then
  bash scripts/install-deps.sh
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')

if [[ "${1:-}" == "--check" ]]; then
  unformatted=()
  for file in "${files[@]}"; do
    if ! "$format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
      unformatted+=("$file")
    fi
  done
  if [[ ${#unformatted[@]} -ne 0 ]]; then
    echo "format: not formatted (run scripts/format.sh):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} sources formatted"
else
  "$format" --style=file -i "${files[@]}"
fi
