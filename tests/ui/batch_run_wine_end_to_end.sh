#!/usr/bin/env bash
# Starts the real pelmox.exe under Wine on a virtual X server with a file, as Explorer's "Open
# with" would: the main window and the result box must map, the file written must hold the
# same bytes as the Linux pelmox-cli writes (but for the time in the comment label), and the
# program must end by itself with status 0 once the box is answered with Return. Then the same
# with the calculator file it wrote, which comes back as the text pelmox-cli reads back (with
# Windows line ends).
# Usage: batch_run_wine_end_to_end.sh PELMOX_EXE LINUX_CLI FIXTURE
# (the Wine prefix and its virtual X server set up by the caller: scripts/wine-prefix.sh)
set -euo pipefail
pelmox=$(realpath "$1")
cli=$(realpath "$2")
fixture=$3

work=$(mktemp -d)
app_pid=
cleanup() {
    # Each step on its own: a kill that fails (the program has ended) must not, under set -e,
    # end the cleanup before the rest of it.
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

label_offset=18  # 0x12: "pelmox:" and the 14 digits of the time it was written
label_size=21
[ -n "${DISPLAY:-}" ] || fail "no display"

# Runs pelmox.exe on one file (named by its Windows path), checks that both windows map and the
# file named is written, answers the box and checks that the program ended with status 0.
batch_run() {
    local input=$1 written=$2
    wine "$pelmox" "$(winepath -w "$input")" >/dev/null 2>&1 &
    app_pid=$!

    # Both windows are called Pelmox; the result box is the narrower.
    local main= box= id width
    for _ in $(seq 300); do
        main= box=
        for id in $(xdotool search --onlyvisible --name '^Pelmox$' 2>/dev/null); do
            width=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p')
            if [ "${width:-0}" -lt 600 ]; then box=$id; else main=$id; fi
        done
        [ -n "$main" ] && [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || fail "the main window did not map for $input"
    [ -n "$box" ] || fail "no result box appeared for $input"
    [ -f "$written" ] || fail "$written was not written"

    # Return to the focused box, pressed as a person presses it (XTEST, not a sent event).
    timeout 5 xdotool windowfocus --sync "$box" || true
    xdotool key Return
    for _ in $(seq 200); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "pelmox.exe did not end within 20 s of the box"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "pelmox.exe exited with status $status"
}

# Copies FILE to COPY with its time label zeroed.
masked() {
    local copy=$2
    cp "$1" "$copy"
    local label
    label=$(dd if="$copy" bs=1 skip=$label_offset count=$label_size 2>/dev/null)
    [[ $label =~ ^pelmox:[0-9]{14}$ ]] || fail "$1: no label at 0x12: $label"
    printf "%0${label_size}d" 0 | dd of="$copy" bs=1 seek=$label_offset conv=notrunc 2>/dev/null
}

mkdir "$work/windows dir" "$work/linux"
cp "$fixture" "$work/windows dir/shopping list.txt"
cp "$fixture" "$work/linux/shopping list.txt"
"$cli" "$work/linux/shopping list.txt" >/dev/null

batch_run "$work/windows dir/shopping list.txt" "$work/windows dir/notes.lists.v2y"
masked "$work/linux/notes.lists.v2y" "$work/linux.masked"
masked "$work/windows dir/notes.lists.v2y" "$work/windows.masked"
cmp "$work/linux.masked" "$work/windows.masked" ||
    fail "pelmox.exe and the Linux pelmox-cli wrote different files"

# The calculator file just written, given to the batch run, is read back into a text.
"$cli" "$work/linux/notes.lists.v2y" >/dev/null
batch_run "$work/windows dir/notes.lists.v2y" "$work/windows dir/notes.lists.txt"
# The text's lines end as the host ends them: CR LF on Windows, LF on Linux.
grep -q $'\r$' "$work/windows dir/notes.lists.txt" || fail "the text read back has no CR LF"
sed 's/\r$//' "$work/windows dir/notes.lists.txt" | cmp "$work/linux/notes.lists.txt" - ||
    fail "pelmox.exe and the Linux pelmox-cli read back different texts"
echo "PASS: pelmox.exe under Wine converted and read back as pelmox-cli does, answered, ended with status 0"
