// Script names for messages and the resolution of script triggers, from
// the game's script-name tables.
#pragma once

#include <cstdint>
#include <string>

// 0 gives "[none]"; an id the table lacks gives "[id " + id + "]".
std::string scriptname(std::int32_t id);
// A trigger number (16384 and up, within the trigger table) becomes its
// script id; other ids come back unchanged. A trigger whose script is
// missing gives 0, reported when report is set.
std::int32_t resolve_script_trigger(std::int32_t id, bool report);
