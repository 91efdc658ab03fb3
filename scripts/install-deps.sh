#!/usr/bin/env bash
# Installs the Debian packages Korvane needs, touching apt only when
# something is missing:
#
#   scripts/install-deps.sh run    building and running the window and the tool
#   scripts/install-deps.sh        that, and what testing, benchmarking,
#                                  fuzzing and packaging add (the default)
#   scripts/install-deps.sh docs   building and running, and what
#                                  scripts/screenshot.sh adds
#
# The packages' build needs (Build-Depends in debian/control, and
# build-essential, which every Debian package build assumes) come from
# debian/control itself: `apt-get build-dep` installs what
# dpkg-checkbuilddeps finds missing.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

group=${1:-test}
if [[ $group != run && $group != test && $group != docs ]]; then
  echo "usage: scripts/install-deps.sh [run|test|docs]" >&2
  exit 2
fi

# What building and running need. Append here.
RUN_PACKAGES=(
  cmake
  ninja-build
  g++
  pkg-config
  qt6-base-dev           # the window (widgets, uic and moc)
  libxkbcommon-dev       # keyboard maps, looked for by Qt's CMake files
  qt6-tools-dev          # qt_add_translations (Qt's CMake files for lupdate and lrelease)
  qt6-l10n-tools         # lupdate and lrelease: the window's own translations
  qt6-translations-l10n  # Qt's own texts in Russian
  libqt6svg6             # Qt's SVG reader: the icon drawn at any size
  qt6-wayland            # Qt's Wayland platform: the window in a Wayland session
  libjpeg62-turbo-dev    # JPEG pictures (libjpeg interface 62)
  zlib1g-dev             # PNG pictures (their deflate streams)
  libpng-dev             # reading PNG pictures back
  libzbar-dev            # the QR Code reader: the programs' --verify, --decode and readability mark
  libzbar0               # ... which they load at run time
  fonts-dejavu-core      # the captions of korvane-cli's label sheets (DejaVu Sans)
)

# What the tests, the benchmarks, the fuzzers and the packages add. Append here.
TEST_PACKAGES=(
  python3              # tests and benchmarks: scripts in python
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libqrencode-dev      # benchmark peer
  libqrcodegencpp-dev  # benchmark peer
  qrencode             # benchmark peer, whole process: bench/process.py; tests: --decode of its pictures
  zint                 # benchmark peer, file sizes: bench/ratios.py
  python3-segno        # benchmark peer, file sizes: bench/ratios.py
  zbar-tools           # zbarimg: bench/batch.py reads every file of a batch back
  time                 # bench/process.py: peak memory of one process
  emf2svg              # tests: a real reader of the EMF pictures
  librsvg2-bin         # tests: draws SVG (and converted EMF) for zbar
  poppler-utils        # tests: pdftoppm rasterises the printed page for zbar, and PDF pictures
  ghostscript          # tests: draws EPS pictures, and PDF pictures with their transparency
  clang-14             # fuzz targets (libFuzzer): scripts/fuzz.sh
  libclang-rt-14-dev   # libFuzzer and the sanitizer runtimes for clang-14
  xvfb                 # tests: an X display of the screen scan's test's own; bench/window_start.py
  llvm-14              # llvm-symbolizer-14: the fuzzers' and sanitizers' stack traces
  desktop-file-utils   # tests: desktop-file-validate
  appstream            # tests: appstreamcli validate
  groff-base           # tests: groff checks the manual pages
  bash-completion      # tests: the completion of korvane-cli
  zsh                  # tests: the zsh completion of korvane-cli, loaded by zsh
  fish                 # tests: the fish completion of korvane-cli, loaded by fish
  dpkg-dev             # the packages: dpkg-buildpackage, cpack -G DEB's dpkg-shlibdeps
  debhelper            # the packages: dh (debian/)
  fakeroot             # the packages: dpkg-buildpackage as a user
  file                 # cpack -G DEB: finds the programs and libraries
  lintian              # tests: checks the Debian packages
  devscripts           # the packages: hardening-check
  clang-format-14      # scripts/format.sh: the format check
  locales              # tests: files written in locales with a decimal comma (generated below)
)

# The locales the tests write files in (localedef, from the locales
# package); generated when missing.
TEST_LOCALES=(ru_RU de_DE)

# What scripts/screenshot.sh adds. Append here.
DOCS_PACKAGES=(
  xvfb         # xvfb-run: a virtual X server for the window
  xdotool      # types the text into the window
  imagemagick  # import: the window's picture
)

PACKAGES=("${RUN_PACKAGES[@]}")
if [[ $group == test ]]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
elif [[ $group == docs ]]; then
  PACKAGES+=("${DOCS_PACKAGES[@]}")
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "installed" ]]; then
    missing+=("$pkg")
  fi
done

# The package build's needs, once dpkg-checkbuilddeps (dpkg-dev, in the
# list) is there to tell.
build_deps_met() {
  [[ $group != test ]] || { command -v dpkg-checkbuilddeps >/dev/null && dpkg-checkbuilddeps >/dev/null 2>&1; }
}

missing_locales=()
if [[ $group == test ]]; then
  for name in "${TEST_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qix "$name.utf-\?8" || missing_locales+=("$name")
  done
fi

if [[ ${#missing[@]} -eq 0 && ${#missing_locales[@]} -eq 0 ]] && build_deps_met; then
  echo "install-deps: all ${#PACKAGES[@]} packages present ($group)$([[ $group == test ]] &&
    echo ", the package build's needs and the tests' locales")"
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi

if [[ ${#missing[@]} -ne 0 ]] || ! build_deps_met; then
  "${SUDO[@]}" apt-get update
fi
if [[ ${#missing[@]} -ne 0 ]]; then
  echo "install-deps: installing ${missing[*]}"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
if ! build_deps_met; then
  echo "install-deps: installing the package build's needs (debian/control): $(dpkg-checkbuilddeps 2>&1 |
    sed -n 's/.*Unmet build dependencies: //p')"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get build-dep -y --no-install-recommends ./
fi
for name in "${missing_locales[@]}"; do
  echo "install-deps: generating the locale $name.UTF-8"
  "${SUDO[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
done
