#!/usr/bin/env bash
# Checks that no library calls a floor above its own: a symbol a library
# leaves undefined must not be defined by a library higher in the list.
# Usage: scripts/check_floors.sh <build dir>
set -euo pipefail
build=${1:?build folder}
floors=(mvl_os mvl_core mvl_storage mvl_graphics mvl_platform mvl_gamedata mvl_slices mvl_script)
declare -A lib_of
for lib in "${floors[@]}"; do
  a=$(find "$build" -name "lib$lib.a" | head -n 1)
  [ -n "$a" ] || { echo "no lib$lib.a under $build"; exit 1; }
  lib_of[$lib]=$a
done
status=0
for ((i = 0; i < ${#floors[@]}; ++i)); do
  lower=${floors[$i]}
  undefined=$(nm -u "${lib_of[$lower]}" 2>/dev/null | awk '{print $NF}' | sort -u)
  for ((j = i + 1; j < ${#floors[@]}; ++j)); do
    upper=${floors[$j]}
    hits=$(comm -12 <(echo "$undefined") <(nm --defined-only "${lib_of[$upper]}" 2>/dev/null | awk '$2 ~ /[TDBRVW]/ {print $3}' | sort -u))
    if [ -n "$hits" ]; then
      echo "$lower calls $upper:"
      echo "$hits" | c++filt | sed 's/^/  /'
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "every library calls only the floors below it"
exit "$status"
