#!/usr/bin/env bash
# Cross-builds the engine, pelmox-cli and their tests for 64-bit Windows with MinGW-w64 and runs
# them under Wine, then checks that the Windows and the Linux pelmox-cli write the same files.
# Usage: scripts/test-windows.sh BUILD_DIR [JOBS]   (make test-windows installs the packages)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=${2:-2}
mkdir -p "$build"
build=$(cd "$build" && pwd)
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake

# GoogleTest for the target, from Debian's sources, with the same toolchain and statically.
cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF -DINSTALL_GTEST=ON \
    -DCMAKE_INSTALL_PREFIX="$build/googletest-install" >/dev/null
cmake --build "$build/googletest" -j"$jobs" --target install >/dev/null

# The engine, pelmox-cli and their tests; Qt for Windows is not to be had here.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELMOX_BUILD_UI=OFF -DGTest_DIR="$build/googletest-install/lib/cmake/GTest"
cmake --build "$build" -j"$jobs"

# The Linux pelmox-cli to compare with, in a tree of its own.
cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMOX_BUILD_UI=OFF \
    -DPELMOX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build/linux" -j"$jobs" --target pelmox-cli

# A Wine prefix of our own. A persistent server, warmed once, keeps Wine's start-up services
# from holding the first test's output pipe open, which would stall ctest until its timeout.
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
wine cmd /c exit >/dev/null 2>&1 </dev/null

(cd "$build" && ctest --output-on-failure -j"$jobs")
scripts/compare-windows-linux.sh "$build/linux/bin/pelmox-cli" "$build/bin/pelmox-cli.exe" \
    "$build/compare"
