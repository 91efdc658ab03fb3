#!/usr/bin/env bash
# Builds the Debian packages from debian/ as Debian builds them and checks
# them:
#
#   scripts/package.sh [--no-build] [--install]
#
# The tracked files are copied into build-deb/korvane-<version>/ (a clean
# tree: nothing of build/ comes along), dpkg-buildpackage -us -uc -b builds
# korvane, libkorvane-qrcode<N> and libkorvane-qrcode-dev there with CMake's
# Unix Makefiles and dpkg-buildflags' hardening, and the packages are
# checked: lintian (--pedantic; no error and no warning), hardening-check
# (PIE, stack protector, fortify, RELRO, BIND_NOW and control-flow
# protection) on every program and the library, their files, and the examples built against the -dev package's
# files with find_package and pkg-config, run and read back by zbar.
#
# With --install (root or sudo; CI uses it) the packages are then installed
# with apt-get, both programs run, the examples are built against the
# installed library, and apt-get purge must leave none of their files behind.
# With --no-build the packages of the last run in build-deb/ are checked
# again.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

install=no
build=yes
for argument in "$@"; do
  case "$argument" in
    --install) install=yes ;;
    --no-build) build=no ;;
    *)
      echo "usage: scripts/package.sh [--no-build] [--install]" >&2
      exit 2
      ;;
  esac
done

bash scripts/install-deps.sh

version=$(dpkg-parsechangelog -S Version)
work=build-deb
tree=$work/korvane-$version
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libpkg=$(sed -n 's/^Package: \(libkorvane-qrcode[0-9]\+\)$/\1/p' debian/control)
soversion=${libpkg#libkorvane-qrcode}

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

if [[ $build == yes ]]; then
  echo "=== package: a clean tree of the tracked files in $tree"
  rm -rf "$work"
  mkdir -p "$tree"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$tree"

  echo "=== package: dpkg-buildpackage -us -uc -b"
  (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1 || {
    tail -n 80 "$work/build.log"
    echo "FAILED: dpkg-buildpackage (the whole log: $work/build.log)"
    exit 1
  }
  grep -E 'warning:' "$work/build.log" | grep -v '^dpkg' | sed 's/^/  compiler: /' || true
fi
programs=$work/korvane_${version}_$arch.deb
library=$work/${libpkg}_${version}_$arch.deb
development=$work/libkorvane-qrcode-dev_${version}_$arch.deb
for deb in "$programs" "$library" "$development"; do
  [[ -f $deb ]] || { echo "FAILED: no $(basename "$deb"): $(ls "$work")"; exit 1; }
done
echo "packages: $(cd "$work" && ls ./*.deb | tr '\n' ' ')"

echo "=== package: lintian --pedantic"
# As root lintian wants to be told that this is meant.
lintian_root=()
[[ $(id -u) -eq 0 ]] && lintian_root=(--allow-root)
if lintian "${lintian_root[@]}" --pedantic --display-info --tag-display-limit 0 --fail-on error,warning \
  "$work"/korvane_"${version}"_"$arch".changes >"$work/lintian.log" 2>&1; then
  echo "lintian: no error, no warning"
else
  fail "lintian reports errors or warnings"
fi
sed 's/^/  lintian: /' "$work/lintian.log"

echo "=== package: files"
root=$work/root
rm -rf "$root" "$work/examples"
for deb in "$programs" "$library" "$development"; do
  dpkg-deb -x "$deb" "$root"
done
[[ $(dpkg-deb -f "$library" Multi-Arch) == same ]] || fail "$libpkg is not Multi-Arch: same"
[[ $(dpkg-deb -f "$development" Multi-Arch) == same ]] || fail "libkorvane-qrcode-dev is not Multi-Arch: same"
dpkg-deb --ctrl-tarfile "$library" | tar -tO ./symbols >/dev/null 2>&1 || fail "$libpkg has no symbols file"
libfile=$(find "$root/usr/lib/$multiarch" -name "libkorvane-qrcode.so.$soversion.*" -type f)
[[ -n $libfile ]] || fail "no libkorvane-qrcode.so.$soversion.* under /usr/lib/$multiarch"
dpkg-deb -f "$programs" Depends | grep -q libqt6svg6 || fail "korvane does not depend on libqt6svg6"
dpkg-deb -f "$programs" Depends | grep -q qt6-wayland || fail "korvane does not depend on qt6-wayland"
grep -qx "prefix=/usr" "$root/usr/lib/$multiarch/pkgconfig/korvane-qrcode.pc" || fail "korvane-qrcode.pc: prefix is not /usr"
if readelf -S "$root/usr/lib/$multiarch/libkorvane-qrcode.a" | grep -q '\.debug_info'; then
  fail "libkorvane-qrcode.a keeps its debugging data"
fi
echo "static library: $(stat -c %s "$root/usr/lib/$multiarch/libkorvane-qrcode.a") bytes"

# PIE, stack protector, fortify, RELRO, BIND_NOW, stack-clash and
# control-flow protection (-fcf-protection, as Debian 13 builds;
# debian/rules): every check of hardening-check, none switched off.
echo "=== package: hardening-check"
for elf in "$root/usr/bin/korvane" "$root/usr/bin/korvane-cli" "$libfile"; do
  hardening-check "$elf" | sed "s|$root||" || fail "hardening-check: ${elf#"$root"}"
done
# Every object of the static library carries the marks itself (on amd64),
# not only through the linker.
if [[ $arch == amd64 ]]; then
  unmarked=$(readelf -n "$root/usr/lib/$multiarch/libkorvane-qrcode.a" |
    awk '/^File: /{file=$2} /x86 feature: IBT, SHSTK/{marked[file]=1} /^File: /{all[$2]=1}
         END{for (f in all) if (!marked[f]) print f}')
  [[ -z $unmarked ]] || fail "objects without control-flow protection in libkorvane-qrcode.a: $unmarked"
fi
if [[ $build == yes ]] && ! grep -q -- '-D_FORTIFY_SOURCE=2 .*libkorvane/qr.cpp' "$work/build.log"; then
  fail "the library is not compiled with -D_FORTIFY_SOURCE=2"
fi

# Builds the two examples with find_package (shared and static) and
# pkg-config against an include and library tree, runs them and has zbar
# (zbarimg) read their pictures back.
check_examples() {
  local label=$1 into=$2
  shift 2
  local examples=$root/usr/share/doc/libkorvane-qrcode-dev/examples
  mkdir -p "$into"
  for variant in shared static; do
    local static=OFF
    [[ $variant == static ]] && static=ON
    cmake -S "$examples" -B "$into/$variant" -DKORVANE_EXAMPLE_STATIC=$static "$@" >"$into-$variant.log" 2>&1 &&
      cmake --build "$into/$variant" >>"$into-$variant.log" 2>&1 ||
      { cat "$into-$variant.log"; fail "$label: the examples ($variant) do not build"; continue; }
    run_example "$label, $variant" "$into/$variant/korvane-qr-example" "$into/$variant/korvane-qr-example-c"
  done
}
run_example() {
  local label=$1
  shift
  for program in "$@"; do
    local text="Korvane $label $(basename "$program")"
    "$program" "$text" M >"$program.pgm" 2>/dev/null || { fail "$label: $program exited with $?"; continue; }
    local read
    read=$(zbarimg -q --raw "$program.pgm" 2>/dev/null || true)
    [[ $read == "$text" ]] || { fail "$label: zbar read '$read' from $(basename "$program")"; continue; }
    echo "$label: $(basename "$program") makes a symbol zbar reads"
  done
}

echo "=== package: the examples against the -dev package's files"
examples_work=$(realpath "$work")/examples
check_examples "unpacked" "$examples_work/unpacked" -DCMAKE_PREFIX_PATH="$(realpath "$root")/usr" \
  -DCMAKE_BUILD_RPATH="$(realpath "$root")/usr/lib/$multiarch"
# pkg-config: the file names /usr; the sysroot puts the unpacked tree there.
pkgconfig=(env PKG_CONFIG_SYSROOT_DIR="$(realpath "$root")" PKG_CONFIG_LIBDIR="$root/usr/lib/$multiarch/pkgconfig"
  pkg-config)
mkdir -p "$examples_work/pkg-config"
# shellcheck disable=SC2046
g++ -std=c++17 "$root/usr/share/doc/libkorvane-qrcode-dev/examples/qr_example.cpp" \
  $("${pkgconfig[@]}" --cflags --libs korvane-qrcode) -Wl,-rpath,"$(realpath "$root")/usr/lib/$multiarch" \
  -o "$examples_work/pkg-config/example" || fail "the C++ example does not build with pkg-config"
# shellcheck disable=SC2046
gcc -std=c99 "$root/usr/share/doc/libkorvane-qrcode-dev/examples/qr_example.c" \
  $("${pkgconfig[@]}" --cflags --libs korvane-qrcode) -Wl,-rpath,"$(realpath "$root")/usr/lib/$multiarch" \
  -o "$examples_work/pkg-config/example-c" || fail "the C example does not build with pkg-config"
run_example "pkg-config" "$examples_work/pkg-config/example" "$examples_work/pkg-config/example-c"

if [[ $install == yes ]]; then
  SUDO=()
  [[ $(id -u) -ne 0 ]] && SUDO=(sudo)
  packages=(korvane "$libpkg" libkorvane-qrcode-dev)
  echo "=== package: apt-get install, run, purge"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "./$programs" "./$library" "./$development" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "apt-get install"; }
  installed_files=$(dpkg -L "${packages[@]}" | sort -u)
  korvane-cli --version || fail "korvane-cli --version"
  korvane-cli "Korvane, installed" >/dev/null || fail "korvane-cli"
  QT_QPA_PLATFORM=offscreen korvane --version || fail "korvane --version"
  rm -rf "$examples_work/installed"
  check_examples "installed" "$examples_work/installed"
  mkdir -p "$examples_work/installed/pkg-config"
  # shellcheck disable=SC2046
  gcc -std=c99 /usr/share/doc/libkorvane-qrcode-dev/examples/qr_example.c $(pkg-config --cflags --libs korvane-qrcode) \
    -o "$examples_work/installed/pkg-config/example-c" || fail "the C example does not build against /usr"
  run_example "installed, pkg-config" "$examples_work/installed/pkg-config/example-c"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y "${packages[@]}" >>"$work/install.log" 2>&1 ||
    fail "apt-get purge"
  left=()
  while IFS= read -r file; do
    [[ -f $file || -L $file ]] && left+=("$file")
  done <<<"$installed_files"
  [[ ${#left[@]} -eq 0 ]] || fail "left behind after purge: ${left[*]}"
  dpkg -l "${packages[@]}" 2>/dev/null | grep -q '^[ir]' && fail "still known to dpkg after purge"
  echo "purge: nothing left behind"
fi

if [[ $failed -ne 0 ]]; then
  exit 1
fi
echo "package: all checks passed"
