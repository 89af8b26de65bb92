#!/usr/bin/env bash
# Takes docs/window.png: the real pelmox under a virtual X server, right after converting
# examples/shopping.txt. Run it after `make build`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xdotool imagemagick

work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
app_pid= xvfb_pid=

Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

mkdir "$work/notes"
cp examples/shopping.txt "$work/notes/shopping.txt"
build/bin/pelmox "$work/notes/shopping.txt" >/dev/null 2>&1 &
app_pid=$!

# Started with a file, pelmox converts it at once and shows the result in a box; move the box
# aside and take the window.
main= box=
for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^Pelmox$' 2>/dev/null); do
        width=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p')
        if [ "$width" -lt 600 ]; then box=$id; else main=$id; fi
    done
    [ -n "$box" ] && [ -n "$main" ] && break
    sleep 0.1
done
xdotool windowmove --sync "$box" 1000 800
xdotool windowmove --sync "$main" 0 0
sleep 0.5
mkdir -p docs
import -window "$main" docs/window.png
xdotool windowfocus --sync "$box" key Return
echo "wrote docs/window.png"
