#!/usr/bin/env bash
# validate.sh desktop|metainfo|man FILE...: runs the validator of the kind
# on every FILE. A desktop entry must pass desktop-file-validate without even
# a hint, the AppStream metadata `appstreamcli validate --no-net`, and a
# manual page must go through `groff -man -ww -z` without a word on standard
# error. Exit 77 (skipped) when the validator is not installed.
set -uo pipefail

kind=$1
shift

skip() {
  echo "SKIPPED: $1 is not installed (scripts/install-deps.sh installs $2)"
  exit 77
}

failed=0
for file in "$@"; do
  case $kind in
    desktop)
      command -v desktop-file-validate >/dev/null || skip desktop-file-validate desktop-file-utils
      out=$(desktop-file-validate "$file" 2>&1)
      ;;
    metainfo)
      command -v appstreamcli >/dev/null || skip appstreamcli appstream
      # In a UTF-8 locale whatever the caller's: without one (a bare chroot,
      # cron, env -i) its summary line starts with "?" instead of the mark.
      out=$(LC_ALL=C.UTF-8 appstreamcli validate --no-net --no-color "$file" 2>&1) || {
        echo "$out"
        failed=1
        continue
      }
      # Successful validation prints a summary line; only that is allowed.
      out=$(grep -v -e '^✔ Validation was successful' -e '^$' <<<"$out" || true)
      ;;
    man)
      command -v groff >/dev/null || skip groff groff-base
      out=$(groff -man -ww -z "$file" 2>&1)
      ;;
    *)
      echo "usage: validate.sh desktop|metainfo|man FILE..." >&2
      exit 2
      ;;
  esac
  status=$?
  if [[ $status -ne 0 || -n $out ]]; then
    echo "$file: $kind validation failed (exit $status):"
    echo "$out"
    failed=1
  else
    echo "$file: valid"
  fi
done
exit $failed
