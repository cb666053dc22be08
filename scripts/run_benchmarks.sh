#!/usr/bin/env bash
# Runs every benchmark program of the build and prints the ours/peer ratios
# each one reports (lines beginning "ratio "). The pairs of a program are
# timed in MVL_BENCH_ROUNDS interleaved rounds (5), each benchmark running
# for at least 0.1 s a round; colour is off so that every "ratio" line
# begins its line.
set -euo pipefail
build=${1:-build}
status=0
for prog in "$build"/bench/*_bench; do
  [ -x "$prog" ] || continue
  echo "== $(basename "$prog")"
  "$prog" --benchmark_min_time=0.1 --benchmark_color=false || status=1
done
exit $status
