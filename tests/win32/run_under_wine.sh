#!/bin/sh
# Runs a Windows test program under Wine on a virtual screen, in a Wine
# prefix of its own in a short temporary folder that is removed afterwards
# (under TMPDIR: a test run gives it a scratch folder of its own).
# Usage: run_under_wine.sh <program.exe> [arguments...]
set -eu
# What Debian's wine64 installs, without the wrapper scripts of the wine package.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
prefix=$(mktemp -d "${TMPDIR:-/tmp}/muro-wine.XXXXXX")
cleanup() {
  WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
  WINEPREFIX="$prefix" "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
trap "exit 130" INT
trap "exit 143" TERM
# No Mono or Gecko installer dialogs while the prefix is made, and no menu
# folders, shortcuts or file types put into the user's own desktop.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$wine" wineboot -i >/dev/null 2>&1
# Wine draws the frames itself: a virtual screen has no window manager.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# MURO_WINE_DPI: the screen's dots per inch, as a user's scaling sets them.
if [ -n "${MURO_WINE_DPI:-}" ]; then
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$MURO_WINE_DPI" /f >/dev/null 2>&1
fi
WINEPREFIX="$prefix" "$wineserver" -w
# Absolute paths of this machine as the Windows program names them: Wine's
# drive Z: is the root.
for arg in "$@"; do
  shift
  case $arg in
    /*) arg="Z:$(printf '%s' "$arg" | tr / '\\')" ;;
  esac
  set -- "$@" "$arg"
done
status=0
# The screen listens on its abstract socket only, so it leaves no /tmp/.X11-unix.
xvfb-run -a -s "-nolisten unix -screen 0 1024x768x24" "$wine" "$@" || status=$?
exit $status
