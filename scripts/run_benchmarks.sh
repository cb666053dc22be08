#!/usr/bin/env bash
# Runs every benchmark program of the build and prints the ours/peer ratios
# each one reports (lines beginning "ratio "). The pairs of a program are
# timed in MVL_BENCH_ROUNDS interleaved rounds (5), each benchmark running
# for at least 0.1 s a round; colour is off so that every "ratio" line
# begins its line. The present benchmark also shows its pictures on an X
# display: it runs under xvfb-run when Xvfb is installed, and skips those
# cases without it.
set -euo pipefail
build=${1:-build}
status=0
for prog in "$build"/bench/*_bench; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  echo "== $name"
  run=("$prog")
  if [ "$name" = present_bench ]; then
    if command -v xvfb-run >/dev/null 2>&1; then
      run=(xvfb-run -a -s "-screen 0 1024x768x24" "$prog")
    else
      echo "xvfb-run is not installed: the X display cases of $name are skipped"
    fi
  fi
  "${run[@]}" --benchmark_min_time=0.1 --benchmark_color=false || status=1
done
exit $status
