#!/usr/bin/env bash
# Runs every test program of a build once with its tests in shuffled order
# (a fixed seed), so that tests of one program that lean on each other's
# leftovers show up. Usage: scripts/run_shuffled.sh <build dir> [label to leave out]
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd) || exit 1
skip=${2:-}
top=$(cd "$(dirname "$0")/.." && pwd)
seed=${MVL_SHUFFLE_SEED:-7}
failed=0
cd "$build/tests" || exit 1
# The programs read nothing: standard input stays the list being walked, so
# each gets /dev/null instead of a share of it.
while read -r program labels; do
  [ -n "$program" ] || continue
  if [ -n "$skip" ] && [[ " $labels " == *" $skip "* ]]; then continue; fi
  if ! MVL_TEST_DIR="$top/tests" "$program" --gtest_shuffle --gtest_random_seed="$seed" </dev/null >"$program.shuffled.log" 2>&1; then
    echo "FAILED shuffled (seed $seed): $program (see $program.shuffled.log)"
    tail -20 "$program.shuffled.log"
    failed=1
  fi
done <"$build/test_programs.txt"
[ "$failed" = 0 ] && echo "every test program passed shuffled (seed $seed)"
exit "$failed"
