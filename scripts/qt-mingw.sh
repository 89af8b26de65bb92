#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once, from Debian's own qt6-base source package, with the project's
# MinGW-w64 toolchain, and prints the prefix it lives in. The prefix is a cache outside the clone
# whose name carries the Qt version and a hash of the configure choices below; a prefix that is
# there is reused as it is. A build that fails or is interrupted never leaves a prefix behind:
# it is installed into a scratch folder and renamed into place only when complete; an interrupted
# build resumes where it stopped.
# Usage: scripts/qt-mingw.sh [JOBS]   (prints the prefix on the last line of standard output)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
jobs=${1:-2}
cache=${PELMOX_QT_CACHE:-/var/cache/pelmox}
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake

# The source package and its unpacking (dpkg-dev), the host Qt whose moc, rcc, uic and syncqt.pl
# the build runs, the MinGW-w64 compilers and the build tools. Their messages go to standard
# error: standard output carries the prefix alone.
scripts/install-deps.sh dpkg-dev cmake ninja-build perl qt6-base-dev qt6-base-dev-tools \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix >&2

# Everything the window needs and nothing more: static, so pelmox.exe imports only system DLLs
# (Debian has no windeployqt); Debian's own Qt as the host Qt for moc, rcc and uic; the bundled
# third-party libraries. Debian's source drops src/3rdparty/wintab, so tablet events are off; with
# direct2d off, Qt 6.4 links only when directwrite3 is off too (Qt then uses GDI's fonts).
configure_choices=(
    -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no
    -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_qmake=OFF -DFEATURE_androiddeployqt=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_doubleconversion=OFF
)

version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
[ -n "$version" ] || { echo "qt6-base-dev is not installed" >&2; exit 1; }
hash=$( (printf '%s\n' "${configure_choices[@]}"; cat "$toolchain"; x86_64-w64-mingw32-g++-posix -dumpversion) \
    | sha256sum | cut -c1-12)
prefix=$cache/qt6-mingw-${version%%+*}-$hash
if [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    echo "$prefix"
    exit 0
fi
# One build of a prefix at a time: a second caller waits for the first and then takes its Qt.
lock_cache_entry "$prefix"
if [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    echo "$prefix"
    exit 0
fi

# The source package wants a deb-src entry for the suite the machine uses.
add_deb_src

echo "Building Qt ${version%%+*} for Windows from Debian's source once, into $prefix." >&2
echo "The first build takes the better part of an hour on two cores; later runs reuse it." >&2
# The source and the build tree stay beside the cache until the prefix is complete, so that a
# build that was interrupted (a session or a CI run that ended) goes on where it stopped
# instead of starting again. A link there that leads nowhere any more is dropped.
work=$cache/.build-${version%%+*}-$hash
[ -L "$work" ] && [ ! -d "$work" ] && rm -f "$work"
mkdir -p "$work"
sources=("$work"/qt6-base-*/)
if [ ! -d "${sources[0]}" ]; then
    # The very version of the host Qt, whose tools must match the sources.
    (cd "$work" && apt-get source -qq "qt6-base=$version" >/dev/null)
    sources=("$work"/qt6-base-*/)
fi
src=${sources[0]%/}
rm -rf "$cache"/.staging.*
staging=$(mktemp -d "$cache/.staging.XXXXXX")
trap 'rm -rf "$staging"' EXIT
if [ ! -f "$work/build/build.ninja" ]; then
    cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${configure_choices[@]}" >"$work/configure.log" 2>&1 \
        || { tail -n 40 "$work/configure.log" >&2; rm -rf "$work/build"; exit 1; }
fi
cmake --build "$work/build" -j"$jobs" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; exit 1; }
DESTDIR=$staging cmake --install "$work/build" >/dev/null
mv "$staging$prefix" "$prefix"
rm -rf "$(readlink -f "$work")" "$work"
echo "$prefix"
