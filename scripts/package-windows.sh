#!/usr/bin/env bash
# Builds BUILD_DIR/pelmox-VERSION-windows-x64.zip: pelmox.exe and pelmox-cli.exe (static and
# stripped, so the folder runs from anywhere with no installer), pelmox.chm beside them, the
# licences, and a read-me with Windows line ends. Qt is linked statically under the LGPL 3:
# its licence and where its source and Pelmox's are go along, so anyone can rebuild and relink.
# Beside it, pelmox-VERSION-windows-x64-setup.exe installs the same files.
# Usage: scripts/package-windows.sh BUILD_DIR [JOBS]   (make package-windows installs the packages)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=${2:-2}
scripts/configure-windows.sh "$build" "$jobs" >/dev/null
build=$(cd "$build" && pwd)
cmake --build "$build" -j"$jobs" --target pelmox pelmox-cli pelmox_help

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
homepage=$(sed -n 's/^CMAKE_PROJECT_HOMEPAGE_URL:STATIC=//p' "$build/CMakeCache.txt")
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
name=pelmox-$version-windows-x64
stage=$build/package/$name
rm -rf "$build/package" "$build/$name.zip"
mkdir -p "$stage"

for program in pelmox pelmox-cli; do
    x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/bin/$program.exe"
    # Only DLLs every Windows has: no Qt, C++ runtime or thread library to carry along.
    imports=$(x86_64-w64-mingw32-objdump -p "$stage/$program.exe" | sed -n 's/^\tDLL Name: //p')
    for dll in $imports; do
        case ${dll,,} in
        kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | \
            oleaut32.dll | comdlg32.dll | imm32.dll | winmm.dll | ws2_32.dll | uxtheme.dll | \
            dwmapi.dll | shlwapi.dll | version.dll | netapi32.dll | userenv.dll | \
            setupapi.dll | msvcrt.dll | mpr.dll | wtsapi32.dll | authz.dll | d3d11.dll | \
            dxgi.dll | dwrite.dll | comctl32.dll | cfgmgr32.dll | bcrypt.dll | d3d9.dll | \
            shcore.dll | api-ms-win-core-*.dll) ;;
        *) echo "$program.exe needs $dll, which Windows does not have" >&2; exit 1 ;;
        esac
    done
done
cp "$build/bin/pelmox.chm" "$stage/"

# Text files with Windows line ends (the licence texts are plain ASCII).
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf LICENSE "$stage/LICENSE.txt"
crlf /usr/share/common-licenses/LGPL-3 "$stage/Qt-LGPL-3.txt"
crlf /usr/share/common-licenses/GPL-3 "$stage/Qt-GPL-3.txt"
crlf /usr/share/doc/libqt6core6/copyright "$stage/Qt-copyright.txt"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/MinGW-w64-copyright.txt"
crlf "$(scripts/md4c-source.sh | tail -n 1)/LICENSE.md" "$stage/md4c-LICENSE.txt"
cat >"$build/package/README.txt" <<README
Pelmox $version for 64-bit Windows

Pelmox turns a plain text file of notes into a NoteFolio document for TI-92 Plus family
calculators (Voyage 200, TI-92 Plus, TI-89 and TI-89 Titanium), and reads such documents
back into text. Nothing to install: keep these files together in any folder.

  pelmox.exe       the window; a text file dropped on its icon converts at once
  pelmox-cli.exe   the same conversion from a command prompt (pelmox-cli --help)
  pelmox.chm       the help, which the window's help button opens
  LICENSE.txt      Pelmox's licence (MIT)
  md4c-LICENSE.txt the licence (MIT) of md4c, the Markdown parser built into both programs

Qt, which draws the window, is built into pelmox.exe. Qt is free software under the GNU
Lesser General Public License version 3 (Qt-LGPL-3.txt, which adds to Qt-GPL-3.txt);
Qt-copyright.txt lists the authors and licences of Qt and the libraries it bundles, and
MinGW-w64-copyright.txt those of the MinGW-w64 runtime built into both programs.
You may rebuild Pelmox with a Qt of your own and link it again:
  - Qt's source is Debian 12's source package qt6-base, version $qt_version
    ("apt-get source qt6-base=$qt_version" on Debian 12), built for Windows with the
    choices written in scripts/qt-mingw.sh of Pelmox's source;
  - Pelmox's source is at $homepage; "make package-windows" there
    builds this folder again (README.md, section Windows).
README
crlf "$build/package/README.txt" "$stage/README.txt"
rm "$build/package/README.txt"

# The files in a fixed order and with no extra attributes, so the same build zips the same.
(cd "$build/package" && find "$name" -type f | LC_ALL=C sort | zip -X -q -9 "$build/$name.zip" -@)
# The same files as an installer: Program Files, a Start-menu entry, "Open with", an uninstaller.
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$PWD/resources/pelmox.ico" \
    -DOUTFILE="$build/$name-setup.exe" \
    packaging/windows/pelmox.nsi
(cd "$build/package" && find "$name" -type f -printf '  %-45p %10s bytes\n' | LC_ALL=C sort)
ls -l "$build/$name.zip" "$build/$name-setup.exe"
