#!/usr/bin/env bash
# The cross build's test emulator: runs a Windows test program under Wine's
# 64-bit loader. A start that ends in failure before printing anything at all
# is run once more, and says so: every test program prints GoogleTest's
# first line before any test of ours runs, so a silent end is Wine's start
# failing, never a test's failure. Output that holds even one line is passed
# on as it is, with its status; a second silent failure fails.
#
# Usage: wine_once_more.sh <wine64 loader> <program.exe> [arguments...]
set -uo pipefail

wine=$1
shift
output=$(mktemp "${TMPDIR:-/tmp}/wine-output.XXXXXX") || exit 1
trap 'rm -f "$output"' EXIT

"$wine" "$@" >"$output" 2>&1
status=$?
if [[ $status -ne 0 && ! -s $output ]]; then
  note="wine_once_more: $(basename "$1") ${*:2} ended with status $status before printing anything; running it once more"
  echo "$note"
  # Gathered by scripts/run-wine-tests.sh, which lists them at the end.
  [[ -n ${MURO_SCRATCH:-} ]] && echo "$note" >>"$MURO_SCRATCH/wine-reruns.txt"
  "$wine" "$@" >"$output" 2>&1
  status=$?
fi
cat "$output"
exit "$status"
