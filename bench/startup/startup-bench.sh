#!/usr/bin/env bash
# The start-up benchmark: the time from starting a program until its first
# window is mapped, on a virtual screen of its own. muro against a bare Qt
# dialog with the main window's controls (Linux), and muro.exe under Wine
# against a bare Win32 dialog from an in-memory template. Runs interleaved,
# 2 warm-ups, then the median of 7; prints the ratios against their goals
# and fails when one is missed.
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

warmups=2 runs=7
timer=$release/bench/startup/muro_map_timer
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Interleaved: each round starts one of each, so that both see the same load.
measure() {  # label_a command_a... -- label_b command_b...
  local -a a=() b=()
  while [[ $1 != -- ]]; do a+=("$1"); shift; done
  shift
  b=("$@")
  : >"$TMPDIR/a" && : >"$TMPDIR/b"
  for ((i = 0; i < warmups + runs; i++)); do
    local ta tb
    ta=$("$timer" "${a[@]}")
    tb=$("$timer" "${b[@]}")
    if ((i >= warmups)); then echo "$ta" >>"$TMPDIR/a"; echo "$tb" >>"$TMPDIR/b"; fi
  done
  echo "$(median <"$TMPDIR/a") $(median <"$TMPDIR/b")"
}

failed=0
verdict() {  # what program_ms bare_ms goal
  local ratio
  ratio=$(awk -v p="$2" -v b="$3" 'BEGIN {printf "%.2f", p / b}')
  local ok
  ok=$(awk -v r="$ratio" -v g="$4" 'BEGIN {print (r <= g) ? "met" : "MISSED"}')
  [[ $ok == met ]] || failed=1
  printf '%-40s %8.1f ms  bare %8.1f ms  ratio %s  (goal at most %s: %s)\n' "$1" "$2" "$3" "$ratio" "$4" "$ok"
}

# ---- Linux: muro with the demo files' settings, straight to its main window.
demo=$TMPDIR/demo
"$release/tools/muro_make_demo" "$demo" >/dev/null
read -r muro_ms bare_ms < <(cd "$demo" && measure "$release/app/muro" -- "$release/bench/startup/muro_bare_qt_dialog")
verdict "Linux: muro until its main window" "$muro_ms" "$bare_ms" 1.05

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
read -r exe_ms bare_exe_ms < <(cd "$exe_dir" && measure "$wine" "$exe_dir/muro.exe" -- \
  "$wine" "$windows/bench/startup/muro_bare_win32_dialog.exe")
verdict "Wine: muro.exe until its main window" "$exe_ms" "$bare_exe_ms" 1.10
exit "$failed"
