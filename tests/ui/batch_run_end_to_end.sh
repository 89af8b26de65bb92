#!/usr/bin/env bash
# Starts the real pelmox with a file under a virtual X server, answers its message box with
# the Return key as a person would, and checks that the file is written and that the program
# ends by itself with status 0; then does the same with the calculator file it wrote, which
# comes back as a text, and once more for the TI-89, as its desktop action starts it.
set -euo pipefail
pelmox=$1
fixture=$2

source "$(dirname "$0")/../../scripts/xvfb.sh"
work=$(mktemp -d)
app_pid=
cleanup() {
    # Each step on its own: a kill that fails (the program has ended) must not, under set -e,
    # end the cleanup before the server is stopped.
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
# A failure shows what the last run of pelmox said on its standard error.
fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/pelmox.err" ]; then sed 's/^/  pelmox: /' "$work/pelmox.err" >&2; fi
    exit 1
}

# A free display that takes clients.
xvfb_start || fail "Xvfb did not start"
unset QT_QPA_PLATFORM

# Remembered choices go to a scratch place, not the user's.
export XDG_CONFIG_HOME="$work/config"

# batch_run [ARGUMENT...] INPUT WRITTEN: runs pelmox on the arguments and the file, answers its
# result box, and checks that it wrote the file named and then ended by itself with status
# $want_status (0 unless set).
batch_run() {
    local options=("${@:1:$#-2}") input=${*: -2:1} written=${*: -1}
    "$pelmox" "${options[@]}" "$input" >/dev/null 2>"$work/pelmox.err" &
    app_pid=$!

    # The result box is the smaller of the windows called Pelmox (Pelmox Error after a failure).
    local box= id width
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name '^Pelmox( Error)?$' 2>/dev/null); do
            width=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p')
            [ "${width:-9999}" -lt 600 ] && box=$id
        done
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no result box appeared for $input"
    [ -f "$written" ] || fail "$written was not written"

    xdotool windowfocus --sync "$box" key Return
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "pelmox did not end within 10 s of the box"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq "${want_status:-0}" ] || fail "pelmox exited with status $status"
}

mkdir "$work/notes dir"
input="$work/notes dir/shopping list.txt"
cp "$fixture" "$input"
batch_run "$input" "$work/notes dir/notes.lists.v2y"
[ "$(stat -c %s "$work/notes dir/notes.lists.v2y")" -eq 118 ] || fail "wrong output size"

# The calculator file just written, given to the batch run, is read back into a text.
batch_run "$work/notes dir/notes.lists.v2y" "$work/notes dir/notes.lists.txt"
printf '\357\273\277main\\lists\nRead back by Pelmox from notes.lists.v2y\n=\nMilk\nEggs\n=\nCall\n' |
    cmp - "$work/notes dir/notes.lists.txt" || fail "wrong text read back"

# For the TI-89, as the desktop entry's action starts it: the same file but for its signature.
batch_run --model=ti89 "$input" "$work/notes dir/notes.lists.89y"
# The time in its comment label (21 bytes at offset 0x12) is the run's own.
{ printf '**TI89**'; tail -c +9 "${fixture%.txt}.v2y"; } >"$work/expected.89y"
dd if="$work/notes dir/notes.lists.89y" of="$work/expected.89y" bs=1 skip=18 seek=18 count=21 \
    conv=notrunc status=none
cmp "$work/expected.89y" "$work/notes dir/notes.lists.89y" || fail "wrong TI-89 file"
# Three files at once, each its own document; then the same three as one group file, named as
# pelmox-cli names it; then one that fails among them, which gives pelmox-cli's status.
notes="$work/notes dir"
printf 'kurs\\eins\n=\nMilk\n' >"$notes/a.txt"
printf 'kurs\\zwei\n=\nEggs\n' >"$notes/b.txt"
printf '# Call\n\nMum\n' >"$notes/c.md"
batch_run "$notes/a.txt" "$notes/b.txt" "$notes/c.md" "$notes/main.c.v2y"
for written in kurs.eins.v2y kurs.zwei.v2y; do
    [ -f "$notes/$written" ] || fail "$written was not written"
done
(cd "$notes" && batch_run --group=kurs a.txt b.txt c.md "$notes/kurs.v2g")
# The group read back gives the three texts again.
batch_run "$notes/kurs.v2g" "$notes/kurs.main.c.txt"
for text in kurs.main.eins.txt kurs.main.zwei.txt; do
    [ -f "$notes/$text" ] || fail "$text was not read back"
done
grep -q '^Mum' "$notes/kurs.main.c.txt" || fail "the group's third text is not c.md's"
: >"$notes/empty.txt"
want_status=1 batch_run --kind=text "$notes/a.txt" "$notes/empty.txt" "$notes/kurs.eins.v2t"
# --help alone prints the usage and opens no window; a file of that name, named as a path,
# converts.
usage=$("$pelmox" --help) || fail "pelmox --help exited with status $?"
[ "${usage%%$'\n'*}" = "Usage: pelmox [OPTION]... [FILE]..." ] || fail "pelmox --help printed: $usage"
mkdir "$work/help"
printf 'a\\b\n=\ncard\n' >"$work/help/--help"
cd "$work/help"
batch_run ./--help "$work/help/a.b.v2y"
echo "PASS: converted, read back and converted for the TI-89, three files and a group, answered, ended with pelmox-cli's status; --help printed the usage"
