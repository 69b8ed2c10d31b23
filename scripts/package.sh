#!/usr/bin/env bash
# Builds Debian's packages of Vantrel: vantrel, libvantrel1, libvantrel-dev,
# speech-dispatcher-vantrel and their -dbgsym packages, into TREE/packages.
# TREE (default build-deb) is a build tree of their own: the system layout
# (/usr, /etc, the multiarch library folder), Debian's compiler and linker
# flags, debug symbols for the -dbgsym packages, and no update check, since
# apt delivers the updates.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="$(realpath -m "${1:-build-deb}")"

# dpkg-buildflags' flags as Debian's own builds use them; CMake takes the
# preprocessor's with the compiler's.
eval "$(dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"

cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DVANTREL_UPDATE_CHECK=OFF -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$tree" -j"$(nproc)"
rm -rf "$tree/packages"
cpack --config "$tree/CPackConfig.cmake" -B "$tree/packages" >/dev/null
ls "$tree"/packages/*.*deb
