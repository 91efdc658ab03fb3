#!/usr/bin/env bash
# exports.sh LIBRARY: the shared library exports the names of <korvane/qr.h>
# (korvane::qr, with the type information of its error) and of
# <korvane/qr_c.h> (korvane_qr_*), and no other.
set -euo pipefail

library=$1
exported=$(nm -D --defined-only -C "$library" | cut -d' ' -f3-)
[[ -n $exported ]] || { echo "FAILED: $library exports nothing"; exit 1; }
echo "$exported" | sed 's/^/  /'
others=$(echo "$exported" | grep -vE '^((typeinfo|typeinfo name|vtable) for )?korvane::qr::|^korvane_qr_[a-z_]+$' || true)
if [[ -n $others ]]; then
  echo "FAILED: $library exports other names:"
  echo "$others" | sed 's/^/  /'
  exit 1
fi
for name in 'korvane::qr::Encode(' 'korvane::qr::EncodeBytes(' korvane_qr_encode korvane_qr_error_message; do
  grep -qF "$name" <<<"$exported" || { echo "FAILED: $library does not export $name"; exit 1; }
done
echo "$(wc -l <<<"$exported") names, all of the interface"
