# Sourced by the scripts that run Pelmox's Windows programs under Wine: `wine_prefix DIR` makes
# DIR a Wine prefix of its own, starts its server (stopped when the script exits) and warms it.
# shellcheck shell=bash
wine_prefix() {
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    # No Mono or Gecko installer prompts; and no menu entries or file types of the host's
    # desktop made from the prefix's Start menu (winemenubuilder).
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    mkdir -p "$WINEPREFIX"
    # A persistent server, warmed once, keeps Wine's start-up services from holding the first
    # program's output pipe open, which would stall ctest until its timeout.
    wineserver -p
    trap 'wineserver -k || true' EXIT
    wine cmd /c exit >/dev/null 2>&1 </dev/null
    # Wine has no Courier New, which the output box asks for; Windows has. Liberation Mono has
    # its metrics.
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ \
        /d 'Liberation Mono' /f >/dev/null 2>&1 </dev/null
}
