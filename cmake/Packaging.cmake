# Debian packages through CPack: `cpack -G DEB` in the build directory makes
#   korvane_<version>_<arch>.deb                  the window, korvane-cli, their data
#   libkorvane-qrcode<N>_<version>_<arch>.deb     the shared encoder library
#   libkorvane-qrcode-dev_<version>_<arch>.deb    headers, static library, CMake and
#                                                 pkg-config files
# with their dependencies worked out by dpkg-shlibdeps. They install under
# /usr whatever the build's CMAKE_INSTALL_PREFIX. They are quick packages for
# local use; the ones to install and hand on are made from debian/
# (dpkg-buildpackage, scripts/package.sh), with Debian's hardening flags, a
# symbols file and the static library stripped of its debugging data.

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "The Korvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${KORVANE_HOMEPAGE_URL}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(KORVANE_LIBRARY_PACKAGE libkorvane-qrcode${KORVANE_QRCODE_SOVERSION})

# The first line of a package's description is its synopsis; CPack indents
# the rest and marks the empty line between paragraphs. The package-wide
# summary stays empty: CPack would put it in front of every description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME korvane)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
# Qt's SVG reader draws the window's icon; it is a plug-in, which
# dpkg-shlibdeps does not see. Both programs read symbols back with libzbar,
# which they load when they first decode a picture, and write and read JPEG
# and read PNG with libjpeg and libpng, loaded when first used
# (readback/CMakeLists.txt): dpkg-shlibdeps cannot see those either. The
# tool's label sheets read DejaVu Sans for their captions.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS
    "libqt6svg6, qt6-wayland, libzbar0 (>= 0.23), libjpeg62-turbo (>= 1.3.1), libpng16-16 (>= 1.6.2), fonts-dejavu-core")
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "QR Code generator for the Linux desktop
Korvane turns a text into a QR Code symbol (ISO/IEC 18004, versions 1 to 40).
The window, in Russian, encodes the text again on every keystroke, shows the
symbol in a live preview and saves it as a BMP, EMF, JPEG, PNG or SVG picture.
The command-line tool korvane-cli makes the same symbols and pictures in
scripts.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${KORVANE_LIBRARY_PACKAGE})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The dynamic linker's cache is brought up to date through dpkg's trigger.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "QR Code encoder library of Korvane
libkorvane-qrcode encodes texts as QR Code symbols of ISO/IEC 18004: the
choice of the data mode, error-correction levels L, M, Q and H, versions 1 to
40, Reed-Solomon error correction and the mask of least penalty.

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkorvane-qrcode-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${KORVANE_LIBRARY_PACKAGE} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "QR Code encoder library of Korvane (development files)
libkorvane-qrcode encodes texts and bytes as QR Code symbols of ISO/IEC
18004 and gives the symbol as a grid of modules: korvane::qr::Encode of
<korvane/qr.h> for C++17 and later, korvane_qr_encode of <korvane/qr_c.h>
for C.

This package holds the headers (include/korvane/), the static library, the
CMake package Korvane (Korvane::qrcode) and the pkg-config file
korvane-qrcode.pc.")

include(CPack)
