#!/usr/bin/env bash
# debian.sh BUILD WORK VERSION SOVERSION: makes the Debian packages of BUILD
# with cpack into WORK and checks each one's files (exactly), its Depends
# (worked out by dpkg-shlibdeps), and that lintian finds no error. Exit 77
# (skipped) without dpkg-deb and dpkg-shlibdeps; without lintian that check
# alone is skipped, with a message.
set -uo pipefail

build=$1 work=$2 version=$3 soversion=$4

for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v $tool >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs dpkg-dev)"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAILED: cpack -G DEB"
  exit 1
fi

arch=$(dpkg --print-architecture)
libpkg=libkorvane-qrcode$soversion
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
libdir=${libdir#/usr/}

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# The files (and symbolic links) of a package, without directories.
files_of() {
  dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort
}

check_files() {
  local deb=$1
  shift
  local expected actual
  expected=$(printf '%s\n' "$@" | sort)
  actual=$(files_of "$deb")
  if [[ $actual != "$expected" ]]; then
    fail "$(basename "$deb") holds other files than expected:"
    diff <(echo "$expected") <(echo "$actual") | sed -n 's/^</  missing:/p; s/^>/  unexpected:/p'
  fi
}

check_depends() {
  local deb=$1
  shift
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "$(basename "$deb"): Depends: $depends"
  for dependency in "$@"; do
    grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || fail "$(basename "$deb") does not depend on $dependency"
  done
}

programs=$work/korvane_${version}_$arch.deb
library=$work/${libpkg}_${version}_$arch.deb
development=$work/libkorvane-qrcode-dev_${version}_$arch.deb
for deb in "$programs" "$library" "$development"; do
  [[ -f $deb ]] || { fail "cpack made no $(basename "$deb"): $(ls "$work")"; exit 1; }
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "$(basename "$deb") has version $(dpkg-deb -f "$deb" Version)"
done

icons=()
for size in 16 24 32 48 64 128 256; do
  icons+=("/usr/share/icons/hicolor/${size}x$size/apps/org.korvane.Korvane.png")
done
check_files "$programs" \
  /usr/bin/korvane /usr/bin/korvane-cli \
  /usr/share/applications/org.korvane.Korvane.desktop \
  /usr/share/metainfo/org.korvane.Korvane.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/org.korvane.Korvane.svg "${icons[@]}" \
  /usr/share/man/man1/korvane.1.gz /usr/share/man/man1/korvane-cli.1.gz \
  /usr/share/bash-completion/completions/korvane-cli \
  /usr/share/zsh/vendor-completions/_korvane-cli /usr/share/fish/vendor_completions.d/korvane-cli.fish \
  /usr/share/doc/korvane/copyright /usr/share/doc/korvane/changelog.gz
check_files "$library" \
  "/usr/$libdir/libkorvane-qrcode.so.$soversion" "/usr/$libdir/libkorvane-qrcode.so.$version" \
  "/usr/share/doc/$libpkg/copyright" "/usr/share/doc/$libpkg/changelog.gz"
headers=()
for header in qr qr_c; do
  headers+=("/usr/include/korvane/$header.h")
done
check_files "$development" "${headers[@]}" \
  "/usr/$libdir/libkorvane-qrcode.so" "/usr/$libdir/libkorvane-qrcode.a" \
  "/usr/$libdir/pkgconfig/korvane-qrcode.pc" \
  "/usr/$libdir/cmake/Korvane/KorvaneConfig.cmake" "/usr/$libdir/cmake/Korvane/KorvaneConfigVersion.cmake" \
  "/usr/$libdir/cmake/Korvane/KorvaneTargets.cmake" \
  "/usr/$libdir/cmake/Korvane/KorvaneTargets-$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" | tr '[:upper:]' '[:lower:]').cmake" \
  /usr/share/doc/libkorvane-qrcode-dev/copyright /usr/share/doc/libkorvane-qrcode-dev/changelog.gz

# The window needs Qt and the picture libraries; the library only the C++
# runtime; the development files the library of the same version.
check_depends "$programs" libc6 libqt6widgets6 libqt6gui6 libqt6core6 zlib1g libpng16-16 libjpeg62-turbo libqt6svg6 qt6-wayland libzbar0 fonts-dejavu-core
check_depends "$library" libc6 libstdc\\+\\+6 libgcc-s1
check_depends "$development" "$libpkg \\(= $version\\)"
if dpkg-deb -f "$library" Depends | grep -q "$libpkg"; then fail "$libpkg depends on itself"; fi
dpkg-deb --ctrl-tarfile "$library" | tar -tO ./shlibs >/dev/null 2>&1 || fail "$libpkg has no shlibs file"

if command -v lintian >/dev/null; then
  # As root lintian wants to be told that this is meant.
  lintian --allow-root --tag-display-limit 0 "$programs" "$library" "$development" >"$work/lintian.log" 2>&1
  sed 's/^/  lintian: /' "$work/lintian.log"
  if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi
else
  echo "SKIPPED (lintian only): lintian is not installed (scripts/install-deps.sh installs it)"
fi
[[ $failed -eq 0 ]] && echo "packages: $(cd "$work" && ls ./*.deb | tr '\n' ' ')"
exit $failed
