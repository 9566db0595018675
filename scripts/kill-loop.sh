#!/usr/bin/env bash
# muro-cli killed with kill -9 at random moments while it writes a 64 MiB
# saved game (a prestige change: read, backup, write, flush, read-back),
# RUNS times (200 by default). After each kill the game must read as the old
# or the new value; at the end every backup listed must be whole. Prints the
# figures: runs, kills during the write, torn files, cut backups listed.
# Usage: scripts/kill-loop.sh [BUILD]   (a release build; `make kill-loop`)
set -euo pipefail
BUILD=${1:-build/release}
RUNS=${RUNS:-200}
SIZE=$((64 << 20))

WORK=$(mktemp -d -t muro-kill.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin"
# A copy of its own: its settings and backups lie beside it, in $WORK/bin.
cp "$BUILD/app/muro-cli" "$WORK/bin/muro-cli"
CLI="$WORK/bin/muro-cli"
GAME="$WORK/game.sav"
"$BUILD/tools/muro_make_large_game" "$GAME" "$SIZE"
cp "$GAME" "$WORK/base.sav"
export HOME="$WORK"

prestige() { "$CLI" prestige "$GAME" 2>/dev/null | sed -n 's/^allies: //p'; }
backups() { find "$WORK/bin/backups" -type f -name 'game-*' 2>/dev/null | sort; }
temporaries() { find "$WORK/bin/backups" -type f -name '.*.tmp' 2>/dev/null | sort; }

# How long a whole write takes, warm (the last of three): the kills fall
# anywhere within it.
for value in 1 2 1; do
  start=$(date +%s%N)
  "$CLI" prestige "$GAME" allies "$value" >/dev/null
  span_ms=$((($(date +%s%N) - start) / 1000000 + 10))
done

kills=0 during=0 torn=0
for ((run = 1; run <= RUNS; run++)); do
  before=$(prestige)
  value=$((run % 60000 + 3))
  newest_before=$(backups | tail -n 1)
  temporaries_before=$(temporaries)
  "$CLI" prestige "$GAME" allies "$value" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v r="$RANDOM" -v t="$span_ms" 'BEGIN { printf "%.3f", r / 32767 * t / 1000 }')"
  kill -9 "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  after=$(prestige)
  size=$(stat -c %s "$GAME")
  if [[ $status == 137 ]]; then
    kills=$((kills + 1))
    # Inside the write: a temporary backup left, or a backup made and the
    # game not yet (or only partly) written.
    left=$(temporaries)
    if { [[ -n "$left" ]] && [[ "$left" != "$temporaries_before" ]]; } || { [[ "$(backups | tail -n 1)" != "$newest_before" ]] && [[ "$after" != "$value" ]]; }; then
      during=$((during + 1))
    fi
  fi
  if [[ "$size" != "$SIZE" ]] || { [[ "$after" != "$before" ]] && [[ "$after" != "$value" ]]; } ||
    (($(cmp -l "$WORK/base.sav" "$GAME" | wc -l) > 2)); then
    torn=$((torn + 1))
    echo "run $run: the game is neither $before nor $value (reads '$after', $size bytes)" >&2
  fi
done

# Every listed backup whole: its length as its name records, a game that
# reads, and the base game's bytes but for the prestige word.
cut=0 listed=0
while read -r backup; do
  [[ -n "$backup" ]] || continue
  listed=$((listed + 1))
  name=$(basename "$backup" .sav)
  recorded=$(awk -F- '{ print $(NF - 1) }' <<<"$name")
  if [[ "$(stat -c %s "$backup")" != "$recorded" ]] || ! "$CLI" prestige "$backup" >/dev/null 2>&1 ||
    (($(cmp -l "$WORK/base.sav" "$backup" | wc -l) > 2)); then
    cut=$((cut + 1))
    echo "cut backup listed: $backup" >&2
  fi
done < <(backups)

echo "runs: $RUNS"
echo "kills during the write: $during (of $kills kills; a whole write takes about $span_ms ms)"
echo "torn files: $torn"
echo "cut backups listed: $cut (of $listed listed, $(temporaries | grep -c . || true) temporary files left)"
((torn == 0 && cut == 0))
