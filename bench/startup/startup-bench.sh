#!/usr/bin/env bash
# The start-up benchmark: the time from starting a program until its first
# window is mapped, on a virtual screen of its own. muro against a bare Qt
# dialog with the main window's controls (Linux), and muro.exe under Wine
# against a bare Win32 dialog from an in-memory template. Runs interleaved,
# 2 warm-ups, then 15 rounds; prints each ratio of the medians with its
# bootstrap interval against its goal ("met", "within noise", "MISSED") and
# fails only when one is missed.
#
# Usage: startup-bench.sh <release build> <windows build>
set -euo pipefail
release=$(realpath "$1")
windows=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
if [[ -z "${MURO_SCRATCH:-}" ]]; then
  exec bash "$here/../../scripts/in-scratch.sh" bash "$0" "$@"
fi
if [[ -z "${MURO_BENCH_SCREEN:-}" ]]; then
  exec env MURO_BENCH_SCREEN=1 xvfb-run -a -s "-nolisten unix -screen 0 1280x1024x24" bash "$0" "$@"
fi

warmups=2 runs=15
timer=$release/bench/startup/muro_map_timer

# Interleaved: each round starts one of each, so that both see the same load.
# Prints one line per round: the program's milliseconds, the bare dialog's.
measure() {  # command_a... -- command_b...
  local -a a=() b=()
  while [[ $1 != -- ]]; do a+=("$1"); shift; done
  shift
  b=("$@")
  for ((i = 0; i < warmups + runs; i++)); do
    local ta tb
    ta=$("$timer" "${a[@]}")
    tb=$("$timer" "${b[@]}")
    if ((i >= warmups)); then echo "$ta $tb"; fi
  done
}

failed=0
verdict() {  # what goal < rounds
  "$release/bench/startup/muro_ratio_verdict" "$1" "$2" || failed=1
}

# ---- Linux: muro with the demo files' settings, straight to its main window.
demo=$TMPDIR/demo
"$release/tools/muro_make_demo" "$demo" >/dev/null
(cd "$demo" && measure "$release/app/muro" -- "$release/bench/startup/muro_bare_qt_dialog") >"$TMPDIR/linux"
verdict "Linux: muro until its main window" 1.05 <"$TMPDIR/linux"

# ---- Wine: muro.exe with settings naming an equipment file, on a warm server.
export WINEPREFIX=$TMPDIR/wine-prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
trap '"$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot -i >/dev/null 2>&1
exe_dir=$TMPDIR/exe
mkdir -p "$exe_dir"
cp "$windows/muro.exe" "$exe_dir/"
printf 'Z:%s\r\n' "$(printf '%s' "$demo/panzequp.eqp" | tr / '\\')" >"$exe_dir/muro.ini"
(cd "$exe_dir" && measure "$wine" "$exe_dir/muro.exe" -- \
  "$wine" "$windows/bench/startup/muro_bare_win32_dialog.exe") >"$TMPDIR/wine"
verdict "Wine: muro.exe until its main window" 1.10 <"$TMPDIR/wine"
exit "$failed"
