/*
 * Looks script ids and trigger numbers up in the game's tables. A name is found by a linear search
 * in which the first entry with the id wins, while a trigger number is turned directly into a
 * table index.
 */
#include "script/scriptnames.h"

#include "gamedata/gamefolder.h"
#include "script/scripterr.h"

namespace {

constexpr std::int32_t kFirstTrigger = 16384;

// Index of the entry with that id, or fallback.
std::int32_t find_script_name(std::int32_t id, std::int32_t fallback) {
  const auto& names = script_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].id == id) return static_cast<std::int32_t>(i);
  return fallback;
}

}  // namespace

std::string scriptname(std::int32_t id) {
  if (id == 0) return "[none]";
  std::int32_t at = find_script_name(id, -1);
  if (at < 0) return "[id " + std::to_string(id) + "]";
  return script_names()[static_cast<std::size_t>(at)].name;
}

std::int32_t resolve_script_trigger(std::int32_t id, bool report) {
  const auto& triggers = trigger_table();
  // With 16384 as the first trigger, 16386 reads entry 2. The lower bound is tested first, so the
  // index is never negative.
  if (id < kFirstTrigger || id - kFirstTrigger >= static_cast<std::int64_t>(triggers.size())) return id;
  const ScriptName& entry = triggers[static_cast<std::size_t>(id - kFirstTrigger)];
  if (entry.id == 0 && report)
    scripterr("Tried to use script '" + entry.name +
                  "' but none with that name. (It was missing last time scripts were re-imported. Use \"Find "
                  "broken script triggers\" in the editor.)",
              6);
  return entry.id;
}
