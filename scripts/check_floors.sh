#!/usr/bin/env bash
# Checks that no floor calls one above its own, in two ways: no source file
# under src/<floor>/ includes a header of a higher floor, and no symbol a
# library leaves undefined is defined by a library higher in the list.
# Floors whose folder does not exist yet are passed over.
# Usage: scripts/check_floors.sh <build dir>
set -euo pipefail
build=${1:?build folder}
top=$(cd "$(dirname "$0")/.." && pwd)
# Bottom up: folder under src/ and its library.
floors=(os:mvl_os core:mvl_core storage:mvl_storage graphics:mvl_graphics
        platform:mvl_platform gamedata:mvl_gamedata slices:mvl_slices
        script:mvl_script game:mvl_game menus:mvl_menus tools:mvl_tools
        savegame:mvl_savegame commands:mvl_commands screens:mvl_screens
        battle:mvl_battle player:mvl_player)
status=0

declare -A rank
present=()
for ((i = 0; i < ${#floors[@]}; ++i)); do
  folder=${floors[$i]%%:*}
  rank[$folder]=$i
  [ -d "$top/src/$folder" ] && present+=("${floors[$i]}")
done
for folder in "$top"/src/*/; do
  name=$(basename "$folder")
  [ -n "${rank[$name]+x}" ] || { echo "src/$name is no floor of the house"; status=1; }
done

# Includes: "<floor>/..." only of the same floor or one below.
for entry in "${present[@]}"; do
  folder=${entry%%:*}
  while IFS=: read -r file line text; do
    inc=$(sed -E 's/^#include "([a-z_]+)\/.*/\1/' <<<"$text")
    [ -n "${rank[$inc]+x}" ] || continue
    if ((rank[$inc] > rank[$folder])); then
      echo "src/$folder includes a higher floor: ${file#"$top"/}:$line: $text"
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$top/src/$folder" --include='*.h' --include='*.cpp' || true)
done

# Symbols.
declare -A lib_of
libs=()
for entry in "${present[@]}"; do
  lib=${entry##*:}
  a=$(find "$build" -name "lib$lib.a" | head -n 1)
  [ -n "$a" ] || { echo "no lib$lib.a under $build"; exit 1; }
  lib_of[$lib]=$a
  libs+=("$lib")
done
for ((i = 0; i < ${#libs[@]}; ++i)); do
  lower=${libs[$i]}
  undefined=$(nm -u "${lib_of[$lower]}" 2>/dev/null | awk '{print $NF}' | sort -u)
  for ((j = i + 1; j < ${#libs[@]}; ++j)); do
    upper=${libs[$j]}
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
