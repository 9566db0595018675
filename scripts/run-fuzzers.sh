#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers, no Qt), writes their seed corpora from the fixture builders and
# runs every target for a bounded time.
#
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_PARALLEL  1: run all targets at once instead of one after the other
#   FUZZ_TARGETS   the targets to run (default: all of them)
#   JOBS           build jobs (default: the number of processors)
#
# Each target's output goes to build/fuzz/logs/<target>.log; an input that
# crashes a target is kept as build/fuzz/artifacts/<target>-crash-<hash>.
# The corpora grow in build/fuzz/corpus/<target>/. Exits non-zero when a
# target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${FUZZ_SECONDS:-60}
PARALLEL=${FUZZ_PARALLEL:-0}
TARGETS=(${FUZZ_TARGETS:-settings savegame equipment fields replace csv cli_import diff backup_names})
BUILD=build/fuzz
JOBS=${JOBS:-$(nproc)}

# Longest input per target: a saved game beyond the 64000-byte read piece, an
# equipment file with a little after its last record, a CSV file of some
# rows, an import table as long as the whole equipment file's, short texts
# elsewhere.
max_len() {
  case "$1" in
    savegame) echo 70000 ;;
    diff) echo 70000 ;;
    equipment) echo 22000 ;;
    settings) echo 8192 ;;
    csv) echo 4096 ;;
    cli_import) echo 32768 ;;
    *) echo 1024 ;;
  esac
}

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMURO_FUZZ=ON -DMURO_QT=OFF -DMURO_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target muro_fuzz_seeds \
  $(printf 'muro_fuzz_%s ' "${TARGETS[@]}")

mkdir -p "$BUILD/logs" "$BUILD/artifacts"
"$BUILD/fuzz/muro_fuzz_seeds" "$BUILD/corpus"

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# The targets' scratch files go in a short folder of this run's own (the
# editor opens no path over 79 characters, and a clone's build tree can be
# deeper than that). A target that crashes leaves its files behind, as
# libFuzzer ends it without the destructors; removing the whole folder when
# the script ends, however it ends, takes them too.
SCRATCH=$(mktemp -d -t muro-fuzz.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export TMPDIR="$SCRATCH"

run() {
  local target=$1
  "$BUILD/fuzz/muro_fuzz_$target" "$BUILD/corpus/$target" \
    -max_total_time="$SECONDS_EACH" -max_len="$(max_len "$target")" -timeout=60 \
    -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$target-" >"$BUILD/logs/$target.log" 2>&1
}

declare -A status
if [[ "$PARALLEL" == 1 ]]; then
  declare -A pids
  for target in "${TARGETS[@]}"; do
    run "$target" &
    pids[$target]=$!
  done
  for target in "${TARGETS[@]}"; do
    if wait "${pids[$target]}"; then status[$target]=0; else status[$target]=$?; fi
  done
else
  for target in "${TARGETS[@]}"; do
    if run "$target"; then status[$target]=0; else status[$target]=$?; fi
  done
fi

failed=0
passed_count=0
failed_count=0
for target in "${TARGETS[@]}"; do
  log="$BUILD/logs/$target.log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  if [[ ${status[$target]} -eq 0 ]]; then
    printf 'fuzz %-10s ok      %10s runs in %ss\n' "$target" "${runs:-?}" "$SECONDS_EACH"
    passed_count=$((passed_count + 1))
  else
    failed=1
    failed_count=$((failed_count + 1))
    printf 'fuzz %-10s FAILED  %10s runs; see %s\n' "$target" "${runs:-?}" "$log"
    grep -E 'PROPERTY BROKEN|ERROR:|SUMMARY:|Test unit written' "$log" | head -5 | sed 's/^/    /'
  fi
done
echo "fuzz: $passed_count passed, $failed_count failed"
exit "$failed"
