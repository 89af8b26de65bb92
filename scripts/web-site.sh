#!/usr/bin/env bash
# Assembles the web page in BUILD/site from the compiled engine (BUILD/pelmox.js and .wasm), the
# page's own files, the icons and the help pages, and writes the service worker's list of files
# with a version taken from their bytes, so that a changed site replaces the kept copy.
set -euo pipefail
build=$1
site=$build/site
cd "$(dirname "$0")/.."

rm -rf "$site"
mkdir -p "$site/help"
cp "$build/pelmox.js" "$build/pelmox.wasm" "$build/pelmox-markdown.js" "$build/pelmox-markdown.wasm" \
    web/index.html web/page.css \
    web/manifest.webmanifest "$site/"
# The page's script as the first visit downloads it: its names shortened and its comments gone
# (the source in web/ keeps them).
terser web/page.js --ecma 2020 --compress passes=2 --mangle -o "$site/page.js"
cp resources/pelmox-192.png "$site/icon-192.png"
cp resources/pelmox-512.png "$site/icon-512.png"
# Browsers ask for /favicon.ico on pages that name no icon, as the help pages do.
cp resources/pelmox.ico "$site/favicon.ico"
# The help pages as the page serves them: for a browser of any width, with a way back to the
# converter, and the page's own words where the window's stand in the compiled help.
python3 scripts/web-help.py help "$site/help"
cp help/style.css "$site/help/"

files=$(cd "$site" && find . -type f | LC_ALL=C sort | sed 's|^\./||')
version=$(cd "$site" && cat $files | sha256sum | cut -c1-16)
list="'./'"
for f in $files; do
    list="$list, '$f'"
done
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" web/sw.js >"$site/sw.js"
echo "Site in $site (version $version)"
