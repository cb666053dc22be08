// The game's option settings kept as nodes of general.reld ("/mouse/...",
// "/mobile_options/..."), read with built-in defaults and limits; hidden
// hero stats; and the arrow sets (key sets) of the built-in screens and the
// multiplayer gamepads.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace RELOAD {
struct ReloadNode;
}
struct HeroDefinition;

// A missing node reads as the built-in default of its path (NO, with a log
// line, for a path that has none).
bool read_gen_bool(const std::string& path);
// A missing node reads as def.
bool read_gen_bool(const std::string& path, bool def);
// A stored value is clamped to the path's limits; a missing node reads as
// the built-in default (0, with a log line, for a path that has none).
std::int32_t read_gen_int(const std::string& path);
// A missing node reads as def, unclamped.
std::int32_t read_gen_int(const std::string& path, std::int32_t def);

bool default_gen_bool(const std::string& path);
std::int32_t default_gen_int(const std::string& path);
// (least, greatest); the full 32-bit range for a path without limits, which
// warn logs.
std::pair<std::int32_t, std::int32_t> gen_int_limits(const std::string& path, bool warn);
// Wider than 32 bits so that a stored value past the range is corrected, not
// wrapped.
std::int32_t clamp_gen_int(const std::string& path, std::int64_t value);

// Stat stat of the hero is hidden in the menus.
bool stat_is_hidden(const HeroDefinition& definition, std::int32_t stat);
bool hero_stat_is_hidden(std::int32_t hero_id, std::int32_t stat);

// Key codes as keyval takes them; 0 no key.
struct ArrowSet {
  std::int32_t up = 0, right = 0, down = 0, left = 0;
  std::int32_t confirms[3] = {0, 0, 0};
  std::int32_t cancels[2] = {0, 0};
  bool operator==(const ArrowSet&) const = default;
};

ArrowSet default_arrowset();
// A gamepad node's "UP", "RIGHT", "DOWN", "LEFT", "A", "B", "X" over the
// default set.
ArrowSet arrowset_from_node(RELOAD::ReloadNode* node);
// Player 0 the root's "gamepad", players 1-3 "/multiplayer_gamepads/player[N]".
ArrowSet arrowset_for_multiplayer_gamepad(std::int32_t player);
bool arrowset_cancel_pressed(const ArrowSet& arrows);
bool arrowset_confirm_pressed(const ArrowSet& arrows);

// Fills GameLoopHooks::read_gen_bool and KeyvalMouseHooks::click_keys.
void install_gen_settings_hooks();
