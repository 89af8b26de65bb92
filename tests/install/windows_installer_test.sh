#!/usr/bin/env bash
# Proves the Windows installer under Wine: a silent install puts every file of the zip's folder
# in Program Files, a Start-menu entry and the "Open with" entries for every kind of file the
# window reads and the uninstall entry in the registry; the silent uninstall then keeps the
# remembered choices and leaves the prefix's files and registry otherwise as they were.
# Usage: windows_installer_test.sh INSTALLER STAGE_DIR   (Wine prefix set by the caller)
set -euo pipefail
installer=$(realpath "$1")
stage=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }

drive_c=$WINEPREFIX/drive_c
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app_dir="$drive_c/Program Files/Pelmox"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
kinds=(.txt .md .markdown .docx .odt .v2y .9xy .89y .v2t .9xt .89t .v2g .9xg .89g)
keys=('HKLM\Software\Classes\Applications\pelmox.exe'
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmox')
for kind in "${kinds[@]}"; do keys+=("HKLM\Software\Classes\\$kind\OpenWithList\pelmox.exe"); done
choices='HKCU\Software\pelmox\pelmox'
has_key() { wine reg query "$1" /reg:64 >/dev/null 2>&1 </dev/null; }

# The prefix as it is: its files (but the temporary folders, where the uninstaller leaves the
# copy of itself it ran from, as on Windows until the next start) and its registry keys.
snapshot() {
    (cd "$drive_c" && find . ! -ipath '*/temp/*' | LC_ALL=C sort) >"$1.files"
    local hive
    for hive in HKLM HKCU; do
        wine reg export "$hive\Software" "$(winepath -w "$work/$hive.reg")" /y /reg:64 \
            </dev/null >/dev/null 2>&1 || fail "cannot export $hive"
        iconv -f UTF-16 -t UTF-8 "$work/$hive.reg" | sed -n 's/^\(\[[^]]*\]\).*/\1/p'
    done | LC_ALL=C sort >"$1.keys"
}

snapshot "$work/before"
[ ! -e "$app_dir" ] || fail "Pelmox is installed already"
for key in "${keys[@]}"; do has_key "$key" && fail "$key is there before the install"; done

wine "$installer" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed"
for file in "$stage"/*; do
    cmp "$file" "$app_dir/$(basename "$file")" || fail "$(basename "$file") is not installed as built"
done
[ -f "$app_dir/uninstall.exe" ] || fail "no uninstaller"
[ -f "$start_menu/Pelmox.lnk" ] || fail "no Start-menu entry"
for key in "${keys[@]}"; do has_key "$key" || fail "$key is missing"; done
wine reg query 'HKLM\Software\Classes\Applications\pelmox.exe\shell\open\command' /ve /reg:64 \
    </dev/null 2>/dev/null | grep -qF '"C:\Program Files\Pelmox\pelmox.exe" "%1"' ||
    fail "Open with does not start the installed pelmox.exe"
supported=$(wine reg query 'HKLM\Software\Classes\Applications\pelmox.exe\SupportedTypes' /reg:64 \
    </dev/null 2>/dev/null | tr -d '\r')
for kind in "${kinds[@]}"; do
    grep -qE "^ +\\$kind +REG_SZ" <<<"$supported" || fail "Open with does not offer Pelmox for $kind"
done

# Choices the window remembered: a silent uninstall keeps them.
wine reg add "$choices" /v model /d ti89 /f </dev/null >/dev/null 2>&1 || fail "cannot add $choices"

# The uninstaller hands over to a copy of itself in the temporary folder and returns at once:
# the copy is done when the folder is gone.
wine "$app_dir/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent uninstall failed"
for _ in $(seq 300); do [ -e "$app_dir" ] || break; sleep 0.1; done
[ ! -e "$app_dir" ] || fail "the uninstall left $app_dir"
while pgrep -f 'Temp.~nsu.*Un[^ ]*\.exe' >/dev/null; do sleep 0.1; done
has_key "$choices" || fail "the silent uninstall removed the remembered choices"
wine reg delete 'HKCU\Software\pelmox' /f </dev/null >/dev/null 2>&1
snapshot "$work/after"
diff -u "$work/before.files" "$work/after.files" || fail "the uninstall left files behind"
diff -u "$work/before.keys" "$work/after.keys" || fail "the uninstall left registry keys behind"
echo "PASS: installed silently, files and entries in place, uninstalled keeping the choices"
