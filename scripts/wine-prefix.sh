# Sourced by the scripts that run Pelmox's Windows programs under Wine: `wine_prefix DIR` makes
# DIR a Wine prefix of its own on a virtual X server of its own, starts its server and warms it;
# both stop when the script exits.
# shellcheck shell=bash
wine_xvfb_pid=
wine_stop() {
    [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null || true
    [ -z "$wine_xvfb_pid" ] || kill "$wine_xvfb_pid" 2>/dev/null || true
    wine_xvfb_pid=
}

wine_prefix() {
    wine_stop
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    # No Mono or Gecko installer prompts; and no menu entries or file types of the host's
    # desktop made from the prefix's Start menu (winemenubuilder).
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    mkdir -p "$WINEPREFIX"
    # Wine creates even a hidden window only on a display, and windows must not reach the
    # user's: a virtual X server, which picks a free display and writes its number to fd 3.
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
    wine_xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
    [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$display_file")"
    rm -f "$display_file"
    trap wine_stop EXIT
    # A persistent server, warmed once, keeps Wine's start-up services from holding the first
    # program's output pipe open, which would stall ctest until its timeout.
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 </dev/null
    # Wine has no Courier New, which the output box asks for; Windows has. Liberation Mono has
    # its metrics.
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ \
        /d 'Liberation Mono' /f >/dev/null 2>&1 </dev/null
}
