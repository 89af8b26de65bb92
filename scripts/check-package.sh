#!/usr/bin/env bash
# Builds the Debian package (make package) and checks it as a user gets it: lintian finds no
# error in it, its dependencies were computed, and the programs unpacked from it run and convert.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

make package BUILD_DIR="$build"
version=$("$build/bin/pelmox-cli" --version | cut -d' ' -f2)
deb=$build/pelmox_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: $deb was not built" >&2; exit 1; }

# Warnings and notes are shown; an error fails.
lintian --info --fail-on error "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "no computed dependencies"
dpkg-deb -x "$deb" "$root/pkg"
[ "$("$root/pkg/usr/bin/pelmox" --version)" = "pelmox $version" ] || fail "pelmox --version"

# The unpacked pelmox-cli converts each example, and writes the fixture's file but for the
# time in its comment label (21 bytes at offset 0x12).
mkdir "$root/work"
cp examples/*.txt "$root/work/"
cp tests/data/shopping.txt "$root/work/fixture.txt"
for input in "$root"/work/*.txt; do
    "$root/pkg/usr/bin/pelmox-cli" "$input" >/dev/null || fail "pelmox-cli failed on $input"
done
written=$root/work/notes.lists.v2y
dd if=tests/data/shopping.v2y of="$written" bs=1 skip=18 seek=18 count=21 conv=notrunc \
    status=none
cmp tests/data/shopping.v2y "$written" || fail "the converted file differs from the fixture"
echo "PASS: $deb: lintian without errors, unpacked programs run and convert"
