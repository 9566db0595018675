#!/usr/bin/env bash
# Runs the tests of the Windows build (default build/windows) under Wine, in a
# Wine prefix of their own made for this run in a short temporary folder and
# removed afterwards, on a virtual screen for the tests that open windows.
# Everything it makes (prefixes, Wine's server folders, the screen's files)
# lies in one scratch folder that goes when the run ends, however it ends.
set -euo pipefail

if [[ -z "${MURO_SCRATCH:-}" ]]; then
  exec bash "$(dirname "$0")/in-scratch.sh" bash "$0" "$@"
fi

build=${1:-build/windows}
jobs=${JOBS:-6}
wine=/usr/lib/wine/wine64          # the 64-bit loader: no wine32 needed
wineserver=/usr/lib/wine/wineserver

# The screen listens on its abstract socket only, so it leaves no /tmp/.X11-unix.
if [[ -z "${MURO_WINE_SCREEN:-}" ]]; then
  exec env MURO_WINE_SCREEN=1 xvfb-run -a -s "-nolisten unix -screen 0 1280x1024x24" bash "$0" "$@"
fi

prefix=$(mktemp -d "$TMPDIR/wine-prefix.XXXXXX")
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$SECONDS
# One server for the whole run: each test program then starts in a tenth of a
# second instead of seconds.
"$wineserver" -p
"$wine" wineboot -i >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - start)) s"

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
# Starts that Wine ended before they printed anything were run once more
# (tests/win32/wine_once_more.sh); they are named here, whatever the result.
reruns=$MURO_SCRATCH/wine-reruns.txt
if [[ -s $reruns ]]; then
  echo "Run once more after a silent failed start under Wine ($(wc -l <"$reruns")):"
  sed 's/^/  /' "$reruns"
fi
exit "$status"
