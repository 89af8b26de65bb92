#!/usr/bin/env bash
# Proves under Wine that pelmox-cli.exe shows its account right in a console whatever the
# console's code page: run on a terminal, Wine gives it a console (code page 437 here, as cmd
# has in many countries), and the account's umlauts must reach the terminal as the characters
# they are, not as the code page's reading of their UTF-8 bytes ("SchÃ¼ler"). Through a pipe
# the account stays UTF-8 byte for byte (scripts/compare-windows-linux.sh compares it).
# Usage: windows_console_test.sh PELMOX_CLI_EXE   (Wine prefix set by the caller)
set -euo pipefail
cli=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'x\\gr\xc3\xb6\xc3\x9fen\n=\nGr\xc3\xb6\xc3\x9fen\n' >"$work/Schüler.txt"

# `script` gives the program a terminal, which Wine makes its console; the cursor and line
# controls Wine's console writes around each piece are taken out before the text is compared.
(cd "$work" && LANG=C.UTF-8 script -qec "wine '$cli' Schüler.txt" /dev/null </dev/null) \
    >"$work/console.raw" 2>&1 || fail "pelmox-cli.exe failed on a console"
sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$work/console.raw" >"$work/console.txt"
grep -qF 'Opening Schüler.txt ...' "$work/console.txt" ||
    fail "the console shows the path otherwise: $(grep -a Opening "$work/console.txt")"
grep -qF '  1: Größen' "$work/console.txt" ||
    fail "the console shows the title otherwise: $(grep -a '1:' "$work/console.txt")"
echo "PASS: the console shows Schüler.txt and Größen as they are"
