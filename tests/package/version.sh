#!/usr/bin/env bash
# version.sh VERSION METAINFO CHANGELOG DEBIAN_CHANGELOG LICENSE COPYRIGHT
# PROGRAM...: the one version number is what every program's --version
# prints, the newest release of the AppStream metadata, an entry of the
# changelog and the newest entry of debian/changelog; --version goes on, as
# GNU tools do, with the copyright of LICENSE and of the packages' copyright
# file, and the licence.
set -uo pipefail

version=$1 metainfo=$2 changelog=$3 debian_changelog=$4 license=$5 copyright=$6
shift 6

failed=0
holder=$(sed -n 's/^Copyright (c) //p' "$license" | head -n 1)
if ! grep -qxF "Copyright: $holder" "$copyright"; then
  echo "$copyright does not name the holder of $license: $holder"
  failed=1
fi
for program in "$@"; do
  expected="$(basename "$program") $version
Copyright (C) $holder
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law."
  actual=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)
  status=$?
  if [[ $status -ne 0 || $actual != "$expected" ]]; then
    echo "$program --version (exit $status):"
    echo "$actual"
    echo "expected:"
    echo "$expected"
    failed=1
  fi
done
newest=$(grep -oE '<release version="[^"]*"' "$metainfo" | head -n 1)
if [[ $newest != "<release version=\"$version\"" ]]; then
  echo "$metainfo: newest release is $newest, expected $version"
  failed=1
fi
if ! grep -qE "^## $version( |$)" "$changelog"; then
  echo "$changelog has no entry '## $version'"
  failed=1
fi
debian_newest=$(sed -n '1s/^korvane (\([^)]*\)).*/\1/p' "$debian_changelog")
if [[ $debian_newest != "$version" ]]; then
  echo "$debian_changelog: newest entry is '$debian_newest', expected $version"
  failed=1
fi
[[ $failed -eq 0 ]] && echo "version $version everywhere"
exit $failed
