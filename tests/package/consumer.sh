#!/usr/bin/env bash
# consumer.sh BUILD EXAMPLES WORK DECODER CXX FLAGS VERSION: installs the
# library's two components (runtime and development) from BUILD into a fresh
# prefix under WORK, then builds the example program in EXAMPLES against
# that prefix as another project would: with find_package(Korvane CONFIG)
# (shared and static) and with pkg-config. Every build is run and zbar
# (DECODER) must read its picture back. Every installed header must also
# compile on its own.
set -euo pipefail

build=$1 examples=$2 work=$3 decoder=$4 cxx=$5 flags=$6 version=$7

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
for component in library development; do
  cmake --install "$build" --prefix "$prefix" --component "$component" >"$work/install-$component.log"
done

fail() {
  echo "FAILED: $*"
  exit 1
}

cc=${CC:-cc}

echo "--- every installed header compiles on its own, as C++17 (and qr_c.h as C99)"
headers=("$prefix"/include/korvane/*.h)
[[ -e ${headers[0]} ]] || fail "no headers under $prefix/include/korvane"
for header in "${headers[@]}"; do
  echo "#include <korvane/$(basename "$header")>" |
    "$cxx" -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -x c++ -I"$prefix/include" - ||
    fail "<korvane/$(basename "$header")> does not compile on its own"
done
echo "#include <korvane/qr_c.h>" | "$cc" -std=c99 -fsyntax-only -Wall -Wextra -Wpedantic -x c -I"$prefix/include" - ||
  fail "<korvane/qr_c.h> does not compile as C"
echo "${#headers[@]} headers"

# Runs an example build with a text and a level; zbar must read the text.
run_example() {
  local program=$1 text=$2 level=$3
  "$program" "$text" "$level" >"$program.pgm" || fail "$program '$text' $level exited with $?"
  "$decoder" "$program.pgm" "$text" || fail "zbar did not read '$text' from the picture of $program"
  echo "$program: zbar reads '$text' at level $level"
}

needs_library() {
  readelf -d "$1" | grep -q 'NEEDED.*\[libkorvane-qrcode\.so\.'
}

for variant in shared static; do
  echo "--- find_package(Korvane CONFIG), $variant"
  static=OFF
  [[ $variant == static ]] && static=ON
  cmake -S "$examples" -B "$work/$variant" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_EXAMPLE_STATIC=$static >"$work/$variant-configure.log" ||
    { cat "$work/$variant-configure.log"; fail "configuring the example ($variant)"; }
  cmake --build "$work/$variant" || fail "building the example ($variant)"
  for program in "$work/$variant/korvane-qr-example" "$work/$variant/korvane-qr-example-c"; do
    if [[ $variant == shared ]]; then
      needs_library "$program" || fail "the shared build of $program does not load libkorvane-qrcode.so"
    else
      ! needs_library "$program" || fail "the static build of $program loads libkorvane-qrcode.so"
    fi
    run_example "$program" "Korvane, $variant: https://example.org/?q=1" M
  done
done

echo "--- pkg-config"
if command -v pkg-config >/dev/null; then
  pc=$(find "$prefix" -name korvane-qrcode.pc)
  [[ -n $pc ]] || fail "no korvane-qrcode.pc under $prefix"
  # The file names the prefix it was configured for; here the library lies
  # elsewhere, which --define-prefix works out from the file's place.
  export PKG_CONFIG_PATH
  PKG_CONFIG_PATH=$(dirname "$pc")
  pc_prefix=$(sed -n 's/^prefix=//p' "$pc")
  [[ $pc_prefix == /* ]] || fail "korvane-qrcode.pc names no absolute prefix: $pc_prefix"
  pkgconfig=(pkg-config --define-prefix)
  [[ $("${pkgconfig[@]}" --modversion korvane-qrcode) == "$version" ]] ||
    fail "pkg-config gives version $("${pkgconfig[@]}" --modversion korvane-qrcode), expected $version"
  libdir=$("${pkgconfig[@]}" --variable=libdir korvane-qrcode)
  [[ -e $libdir/libkorvane-qrcode.so ]] || fail "libdir $libdir of korvane-qrcode.pc holds no libkorvane-qrcode.so"
  # shellcheck disable=SC2086,SC2046
  "$cxx" -std=c++17 $flags "$examples/qr_example.cpp" $("${pkgconfig[@]}" --cflags --libs korvane-qrcode) \
    -Wl,-rpath,"$libdir" -o "$work/pkg-config-example" || fail "building the example with pkg-config"
  run_example "$work/pkg-config-example" "1234567890 with pkg-config" H
  # shellcheck disable=SC2086,SC2046
  "$cc" -std=c99 $flags "$examples/qr_example.c" $("${pkgconfig[@]}" --cflags --libs korvane-qrcode) \
    -Wl,-rpath,"$libdir" -o "$work/pkg-config-example-c" || fail "building the C example with pkg-config"
  run_example "$work/pkg-config-example-c" "C with pkg-config" Q
else
  echo "SKIPPED: pkg-config is not installed"
fi
