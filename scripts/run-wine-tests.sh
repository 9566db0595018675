#!/usr/bin/env bash
# Runs the tests of the Windows build (default build/windows) under Wine, in a
# Wine prefix of their own made for this run in a short temporary folder and
# removed afterwards, on a virtual screen for the tests that open windows.
set -euo pipefail

build=${1:-build/windows}
jobs=${JOBS:-6}
wine=/usr/lib/wine/wine64          # the 64-bit loader: no wine32 needed
wineserver=/usr/lib/wine/wineserver

if [[ -z "${MURO_WINE_SCREEN:-}" ]]; then
  exec env MURO_WINE_SCREEN=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

prefix=$(mktemp -d /tmp/winepfx.XXXXXX)
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

start=$SECONDS
# One server for the whole run: each test program then starts in a tenth of a
# second instead of seconds.
"$wineserver" -p
"$wine" wineboot -i >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - start)) s"

ctest --test-dir "$build" --output-on-failure -j "$jobs"
