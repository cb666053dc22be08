#!/usr/bin/env bash
# Runs every test program of a build once with its tests in shuffled order
# (a fixed seed), so that tests of one program that lean on each other's
# leftovers show up. Usage: scripts/run_shuffled.sh <build dir> [label to leave out]
# MVL_SHUFFLE_JOBS programs run at once (default: the processors); those
# whose tests took longest in the build's last ctest run start first, so
# that no long program is left running alone at the end.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd) || exit 1
skip=${2:-}
top=$(cd "$(dirname "$0")/.." && pwd)
seed=${MVL_SHUFFLE_SEED:-7}
jobs=${MVL_SHUFFLE_JOBS:-$(nproc 2>/dev/null || echo 4)}
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || jobs=1
failed=0
cd "$build/tests" || exit 1

programs=()
while read -r program labels; do
  [ -n "$program" ] || continue
  if [ -n "$skip" ] && [[ " $labels " == *" $skip "* ]]; then continue; fi
  programs+=("$program")
done <"$build/test_programs.txt"

# The programs by the summed ctest times of their tests, longest first; the
# list's own order where ctest has no times (or says nothing usable).
ordered=$(cd "$build" && ctest --show-only=json-v1 2>/dev/null |
  /usr/bin/python3 "$top/scripts/order_by_cost.py" "$build/Testing/Temporary/CTestCostData.txt" "${programs[@]}" 2>/dev/null)
if [ -n "$ordered" ]; then
  mapfile -t programs <<<"$ordered"
fi

declare -A running=()
# Waits for one program to end and reports it when it failed.
reap() {
  local pid status=0
  wait -n -p pid || status=$?
  [ -n "${pid:-}" ] || return 0
  local program=${running[$pid]}
  unset "running[$pid]"
  if [ "$status" != 0 ]; then
    echo "FAILED shuffled (seed $seed): $program (see $program.shuffled.log)"
    tail -20 "$program.shuffled.log"
    failed=1
  fi
}
# The programs read nothing: each gets /dev/null as its standard input.
for program in "${programs[@]}"; do
  while [ "${#running[@]}" -ge "$jobs" ]; do reap; done
  MVL_TEST_DIR="$top/tests" "$program" --gtest_shuffle --gtest_random_seed="$seed" </dev/null \
    >"$program.shuffled.log" 2>&1 &
  running[$!]=$program
done
while [ "${#running[@]}" -gt 0 ]; do reap; done
[ "$failed" = 0 ] && echo "every test program passed shuffled (seed $seed)"
exit "$failed"
