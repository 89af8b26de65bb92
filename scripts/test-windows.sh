#!/usr/bin/env bash
# Cross-builds everything, the window and its Qt tests included, for 64-bit Windows with
# MinGW-w64 and runs the tests under Wine; then checks that the Windows and the Linux
# pelmox-cli write the same files, and runs pelmox.exe itself under Wine on a virtual X server;
# checks the console, the version resources and pelmox.exe --version; last, packs the zip and
# the installer and proves the installer under Wine.
# Usage: scripts/test-windows.sh BUILD_DIR [JOBS]   (make test-windows installs the packages)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=${2:-2}
scripts/configure-windows.sh "$build" "$jobs"
build=$(cd "$build" && pwd)
cmake --build "$build" -j"$jobs"

# The Linux pelmox-cli to compare with, in a tree of its own.
cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMOX_BUILD_UI=OFF \
    -DPELMOX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build/linux" -j"$jobs" --target pelmox-cli

source scripts/wine-prefix.sh
wine_prefix "$build/wineprefix"

(cd "$build" && ctest --output-on-failure -j"$jobs")
# The console shows the account's umlauts whatever its code page; both programs carry the
# project's version, their icon and their manifest; the window program's --version reaches
# whoever started it.
tests/cli/windows_console_test.sh "$build/bin/pelmox-cli.exe"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
python3 tests/install/pe_version.py "$version" "$build/bin/pelmox.exe" "$build/bin/pelmox-cli.exe"
[ "$(wine "$build/bin/pelmox.exe" --version </dev/null 2>/dev/null | tr -d '\r')" = \
    "pelmox $version" ] || { echo "FAIL: pelmox.exe --version said nothing through a pipe" >&2; exit 1; }
scripts/compare-windows-linux.sh "$build/linux/bin/pelmox-cli" "$build/bin/pelmox-cli.exe" \
    "$build/compare"
tests/ui/batch_run_wine_end_to_end.sh "$build/bin/pelmox.exe" "$build/linux/bin/pelmox-cli" \
    tests/data/shopping.txt

# The zip's folder and the installer, which installs it, then uninstalls, in a prefix of its own.
scripts/package-windows.sh "$build" "$jobs"
wine_stop
rm -rf "$build/installer-prefix"
wine_prefix "$build/installer-prefix"
tests/install/windows_installer_test.sh "$build"/pelmox-*-windows-x64-setup.exe \
    "$build"/package/pelmox-*-windows-x64
