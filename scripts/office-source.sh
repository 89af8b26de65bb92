#!/usr/bin/env bash
# Prints the folder that holds the sources of one of the document readers' libraries from
# Debian's own source package, of the version of the -dev package the Linux build links, so that
# the Windows build, which compiles them itself, reads documents as the Linux build does:
#   zlib     Debian's zlib (zlib1g-dev), whose contrib/minizip is minizip (libminizip-dev)
#   pugixml  Debian's pugixml (libpugixml-dev)
# The folder is a cache outside the clone, named for the version; one that is there is reused
# as it is, and an unpacking that fails or is interrupted never leaves one behind.
# Usage: scripts/office-source.sh zlib|pugixml   (prints the folder on the last line)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
cache=${PELMOX_OFFICE_CACHE:-/var/cache/pelmox}

case ${1:-} in
    zlib) dev=zlib1g-dev; extra=libminizip-dev; check=contrib/minizip/unzip.c ;;
    pugixml) dev=libpugixml-dev; extra=; check=src/pugixml.cpp ;;
    *) echo "usage: $0 zlib|pugixml" >&2; exit 2 ;;
esac
scripts/install-deps.sh dpkg-dev $dev $extra >&2

version=$(dpkg-query -W -f='${Version}' "$dev" 2>/dev/null || true)
[ -n "$version" ] || { echo "$dev is not installed" >&2; exit 1; }
source=$(dpkg-query -W -f='${source:Package}' "$dev")
folder=$cache/$1-${version#*:}
if [ -f "$folder/$check" ]; then
    echo "$folder"
    exit 0
fi
# One unpacking at a time: a second caller waits for the first and then takes its folder.
lock_cache_entry "$folder"
if [ -f "$folder/$check" ]; then
    echo "$folder"
    exit 0
fi

add_deb_src
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmox-$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq "$source=$version" >/dev/null 2>"$work/apt.log") || {
    sed 's/^/  /' "$work/apt.log" >&2
    exit 1
}
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -f "$src/$check" ] || { echo "no $check in Debian's $source $version" >&2; exit 1; }
staging=$(mktemp -d "$cache/.$1-staging.XXXXXX")
trap 'rm -rf "$work" "$staging"' EXIT
cp -a "$src/." "$staging/"
chmod 755 "$staging"
mv "$staging" "$folder"
echo "$folder"
