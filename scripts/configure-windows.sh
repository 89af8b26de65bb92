#!/usr/bin/env bash
# Configures BUILD_DIR to cross-build everything, the window included, for 64-bit Windows with
# MinGW-w64: Qt for Windows comes from scripts/qt-mingw.sh (built once, then taken from its
# cache), GoogleTest from Debian's sources built with the same toolchain, md4c's one C file from
# Debian's source package through scripts/md4c-source.sh, zlib (and minizip) and pugixml from
# theirs through scripts/office-source.sh.
# Usage: scripts/configure-windows.sh BUILD_DIR [JOBS]   (make test-windows installs the packages)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=${2:-2}
mkdir -p "$build"
build=$(cd "$build" && pwd)
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake

qt=$(scripts/qt-mingw.sh "$jobs" | tail -n 1)
qt_toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
[ -f "$qt_toolchain" ] || { echo "no Qt for Windows at $qt" >&2; exit 1; }

# GoogleTest for the target, from Debian's sources, with the same toolchain and statically.
if [ ! -f "$build/googletest-install/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF -DINSTALL_GTEST=ON \
        -DCMAKE_INSTALL_PREFIX="$build/googletest-install" >/dev/null
    cmake --build "$build/googletest" -j"$jobs" --target install >/dev/null
fi

# Markdown's parser: the one C file of Debian's md4c source package, compiled into the engine.
md4c=$(scripts/md4c-source.sh | tail -n 1)
# The document readers' zlib (with minizip) and pugixml, from Debian's source packages.
zlib=$(scripts/office-source.sh zlib | tail -n 1)
pugixml=$(scripts/office-source.sh pugixml | tail -n 1)

# CMake reads a tree's toolchain file only when the tree is first configured: a tree made with
# another one (an older Qt, or none) starts again.
if [ -f "$build/CMakeCache.txt" ] && [ "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' \
    "$build/CMakeCache.txt")" != "$qt_toolchain" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# Qt's toolchain file finds Qt and hands on to ours for the compilers. The chain-loaded file is
# always named: Qt's own records the path of the tree Qt was built from.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGTest_DIR="$build/googletest-install/lib/cmake/GTest" -DPELMOX_MD4C_SOURCE="$md4c" \
    -DPELMOX_ZLIB_SOURCE="$zlib" -DPELMOX_PUGIXML_SOURCE="$pugixml"
