#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR as a package would (prefix /usr) and checks what
# landed there: the programs run and report the version, the installed pelmox-cli converts, the
# installed pelmox finds the installed help, and the desktop entry, AppStream file, MIME file,
# icons and manual pages pass their own validators.
set -euo pipefail
cmake=$1
build=$2
probe=$3
version=$4
app_id=$5
data=$6

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null
usr=$root/usr

for file in bin/pelmox bin/pelmox-cli share/pelmox/pelmox.chm \
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    "share/mime/packages/$app_id.xml" share/man/man1/pelmox.1.gz share/man/man1/pelmox-cli.1.gz \
    share/doc/pelmox/copyright share/doc/pelmox/changelog.gz; do
    [ -f "$usr/$file" ] || fail "$file is not installed"
done

# The version, one for the whole project.
[ "$("$usr/bin/pelmox-cli" --version)" = "pelmox-cli $version" ] || fail "pelmox-cli --version"
[ "$("$usr/bin/pelmox" --version)" = "pelmox $version" ] || fail "pelmox --version"
zcat "$usr/share/doc/pelmox/changelog.gz" | head -n1 | grep -qF "pelmox ($version) " ||
    fail "the changelog's first entry is not $version"

# The installed converter writes the fixture's file, but for the time in its comment label
# (21 bytes at offset 0x12).
mkdir "$root/work"
cp "$data/shopping.txt" "$root/work/"
"$usr/bin/pelmox-cli" "$root/work/shopping.txt" >"$root/work/account" ||
    fail "the installed pelmox-cli failed: $(cat "$root/work/account")"
written=$root/work/notes.lists.v2y
if [ -f "$written" ]; then
    dd if="$data/shopping.v2y" of="$written" bs=1 skip=18 seek=18 count=21 conv=notrunc \
        status=none
    cmp "$data/shopping.v2y" "$written" || fail "the converted file differs from the fixture"
else
    fail "the installed pelmox-cli wrote no notes.lists.v2y"
fi

# The help button of the installed pelmox opens the installed help.
expected="$usr/share/pelmox/pelmox.chm::/intro.htm"
location=$("$probe" "$usr/bin/pelmox") || fail "the help at '$location' cannot be read"
[ "$location" = "$expected" ] || fail "help location '$location', expected '$expected'"

out=$(desktop-file-validate "$usr/share/applications/$app_id.desktop" 2>&1) ||
    fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"

# Each Open With action names its calculator and gives pelmox that model's option.
desktop=$usr/share/applications/$app_id.desktop
for action in "ti89|Convert for TI-89 / Titanium" "ti92plus|Convert for TI-92 Plus" \
    "v200|Convert for Voyage 200"; do
    id=${action%%|*}
    got=$(awk -v group="[Desktop Action $id]" '/^\[/ { inside = ($0 == group); next }
        inside && /^(Name|Exec)=/' "$desktop")
    expected=$(printf 'Name=%s\nExec=pelmox --model=%s %%F' "${action#*|}" "$id")
    [ "$got" = "$expected" ] || fail "desktop action $id: $got"
done
grep -qx 'Actions=ti89;ti92plus;v200;' "$desktop" || fail "the desktop entry lists no actions"

out=$(appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"

# The MIME file builds a database in which the calculator files have their type.
cp -r "$usr/share/mime" "$root/mime"
out=$(XDG_DATA_HOME=$root XDG_DATA_DIRS=$root update-mime-database "$root/mime" 2>&1) ||
    fail "update-mime-database failed"
[ -z "$out" ] || fail "update-mime-database: $out"
for ext in 89y 9xy v2y; do
    grep -qx "50:application/x-notefolio:\*\.$ext" "$root/mime/globs2" ||
        fail "*.$ext has no type in the MIME database"
done

# Each icon is as large as the folder it is in says.
for icon in "$usr"/share/icons/hicolor/*/apps/"$app_id.png"; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$icon")
    actual="$((w0 << 24 | w1 << 16 | w2 << 8 | w3))x$((h0 << 24 | h1 << 16 | h2 << 8 | h3))"
    [ "$actual" = "$size" ] || fail "icon in $size is $actual"
done
[ "$(ls "$usr"/share/icons/hicolor/*/apps/"$app_id.png" | wc -l)" -eq 2 ] ||
    fail "expected the icon at 32x32 and 96x96"

# The manual pages render without a warning.
for page in pelmox pelmox-cli; do
    out=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man $page: $out"
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS: installed, converted, help found, entry, metainfo, MIME, icons and manuals valid"
