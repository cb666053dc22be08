#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build at once, each for the given number
# of seconds on a copy of its seeds (fuzz/corpus/<name>/ for <name>_fuzz),
# so the checked-in seeds are never written to. A crash, a leak, a failed
# check, an input that takes more than 10 seconds or a process above 2 GB
# of memory fails the run; the input that did it and the log stay in
# <build>/fuzz-work/.
# Usage: scripts/run_fuzzers.sh <fuzz build dir> [seconds]
set -uo pipefail
build=$(cd "${1:?fuzz build folder}" && pwd) || exit 1
seconds=${2:-30}
top=$(cd "$(dirname "$0")/.." && pwd)
work="$build/fuzz-work"
rm -rf "$work" && mkdir -p "$work" || exit 1

names=()
pids=()
for program in "$build"/fuzz/*_fuzz; do
  [ -x "$program" ] || continue
  name=$(basename "$program" _fuzz)
  seeds="$top/fuzz/corpus/$name"
  if [ ! -d "$seeds" ]; then
    echo "FAILED $name: no seeds in fuzz/corpus/$name"
    exit 1
  fi
  mkdir -p "$work/$name/corpus"
  cp -R "$seeds/." "$work/$name/corpus/"
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$name/" "$work/$name/corpus" >"$work/$name.log" 2>&1 &
  names+=("$name")
  pids+=("$!")
done
if [ "${#names[@]}" = 0 ]; then
  echo "no fuzz targets in $build/fuzz"
  exit 1
fi

passed=0
failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  log="$work/$name.log"
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    failed=$((failed + 1))
    echo "FAILED fuzz $name (log: $log)"
    tail -40 "$log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
