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
source "$(dirname "$0")/wine-prefix.sh"

# The screen listens on its abstract socket only, so it leaves no /tmp/.X11-unix.
if [[ -z "${MURO_WINE_SCREEN:-}" ]]; then
  exec env MURO_WINE_SCREEN=1 xvfb-run -a -s "-nolisten unix -screen 0 1280x1024x24" bash "$0" "$@"
fi

start=$SECONDS
new_wine_prefix wine-prefix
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
