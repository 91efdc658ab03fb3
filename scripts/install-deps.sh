#!/usr/bin/env bash
# Installs the Debian packages that building and testing Korvane need,
# touching apt only when something is missing.
set -euo pipefail

# Everything the build, the tests and the benchmarks need. Append here.
PACKAGES=(
  cmake
  ninja-build
  g++
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libzbar-dev          # the QR Code reader: the programs' --verify, --decode and readability mark
  libzbar0             # ... which they load at run time
  libqrencode-dev      # benchmark peer
  libqrcodegencpp-dev  # benchmark peer
  qrencode             # benchmark peer, whole process: bench/process.py; tests: --decode of its pictures
  zbar-tools           # zbarimg: bench/batch.py reads every file of a batch back
  time                 # bench/process.py: peak memory of one process
  qt6-base-dev         # the window (widgets, test library, uic and moc)
  qt6-translations-l10n  # Qt's own texts in Russian
  qt6-l10n-tools       # lupdate and lrelease: the window's own translations
  libqt6svg6           # Qt's SVG reader: the icon drawn at any size
  libjpeg62-turbo-dev  # JPEG pictures (libjpeg interface 62)
  libpng-dev           # PNG pictures
  emf2svg              # tests: a real reader of the EMF pictures
  librsvg2-bin         # tests: draws SVG (and converted EMF) for zbar
  poppler-utils        # tests: pdftoppm rasterises the printed page for zbar
  clang-14             # fuzz targets (libFuzzer): scripts/fuzz.sh
  libclang-rt-14-dev   # libFuzzer and the sanitizer runtimes for clang-14
  desktop-file-utils   # tests: desktop-file-validate
  appstream            # tests: appstreamcli validate
  groff-base           # tests: groff checks the manual pages
  bash-completion      # tests: the completion of korvane-cli
  dpkg-dev             # cpack -G DEB: dpkg-shlibdeps
  file                 # cpack -G DEB: finds the programs and libraries
  lintian              # tests: checks the Debian packages
  clang-format-14      # scripts/format.sh: the format check
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "installed" ]]; then
    missing+=("$pkg")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
"${SUDO[@]}" apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
