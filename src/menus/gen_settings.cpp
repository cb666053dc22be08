/*
 * Reads option settings by node path from the general document, and builds and tests the key sets
 * used as arrows, confirm and cancel. A setting's node is looked up first; when it is missing, the
 * value comes from the tables here or from the caller's own default. Stored integers pass through
 * clamp_gen_int on the way out, while defaults do not. A gamepad's key set starts as the default
 * set and is then overlaid with the node's keys. install_gen_settings_hooks makes the boolean
 * settings reachable from the game loop and the keyboard code.
 */
#include "menus/gen_settings.h"

#include <limits>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "game/loop_hooks.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "graphics/input/keyqueries.h"
#include "script/handles.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

namespace {

using std::int32_t;
using RELOAD::ReloadNode;

struct BoolDefault {
  const char* path;
  bool value;
};

// Paths are compared as whole strings, so "/mouse/move_hero" gives nothing to the paths below it;
// each needs its own row.
constexpr BoolDefault kBoolDefaults[] = {
    {"/mouse/move_hero", false},
    {"/mouse/move_hero/display_dest", false},
    {"/mouse/move_hero/cancel_on_battle", true},
    {"/mouse/move_hero/cancel_on_textbox", true},
    {"/mouse/move_hero/cancel_on_menu", true},
    {"/mouse/menu_right_click", false},
    {"/mouse/mouse_menus", false},
    {"/mouse/mouse_battles", false},
    {"/mouse/click_textboxes", false},
    {"/mouse/click_keys", false},
    {"/mouse/show_cursor", false},
    {"/mobile_options/touch_textboxes/enabled", true},
};

// value is the default for a missing node; least and greatest are both allowed values.
struct IntSetting {
  const char* path;
  int32_t value, least, greatest;
};

constexpr IntSetting kIntSettings[] = {
    {"/mouse/move_hero/max_path_length", 0, 0, 100000},
};

// Null for a path without a row, which the callers turn into 0 or the full 32-bit range.
const IntSetting* int_setting(const std::string& path) {
  for (const IntSetting& s : kIntSettings)
    if (path == s.path) return &s;
  return nullptr;
}

ReloadNode* gen_node(const std::string& path) { return RELOAD::EXT::NodeByPath(get_general_reld(), path, false); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Key code 0 stands for no key and is never asked of keyval; a keyval of 1 does not count as a
// press here.
bool fired(int32_t key) { return key != 0 && keyval(key) > 1; }

// Key code of a child, 0 when it is missing.
int32_t child_key(ReloadNode* node, const char* name) {
  return static_cast<int32_t>(RELOAD::ChildInteger(node, name, 0));
}

bool hook_read_gen_bool(const std::string& path) { return read_gen_bool(path); }
// Looks the setting up again at each call, so a changed node counts from the next call on.
bool hook_click_keys() { return read_gen_bool("/mouse/click_keys"); }

}  // namespace

bool default_gen_bool(const std::string& path) {
  for (const BoolDefault& d : kBoolDefaults)
    if (path == d.path) return d.value;
  debug_at_errlvl(ErrorLevel::LogOnly,
                  "default_gen_bool: no default for nodepath " + quoted(path) + " falling back to NO");
  return false;
}

int32_t default_gen_int(const std::string& path) {
  if (const IntSetting* s = int_setting(path)) return s->value;
  debug_at_errlvl(ErrorLevel::LogOnly,
                  "default_gen_int: no default for nodepath " + quoted(path) + " falling back to 0");
  return 0;
}

std::pair<int32_t, int32_t> gen_int_limits(const std::string& path, bool warn) {
  if (const IntSetting* s = int_setting(path)) return {s->least, s->greatest};
  if (warn) debug_at_errlvl(ErrorLevel::DebugLine, "gen_int_limits: no limits for " + quoted(path));
  return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
}

// For "/mouse/move_hero/max_path_length" a stored 100001 becomes 100000 and -5 becomes 0. A path
// without limits is still held to 32 bits: 5000000000 becomes 2147483647.
int32_t clamp_gen_int(const std::string& path, std::int64_t value) {
  auto [least, greatest] = gen_int_limits(path, false);
  if (value > greatest) {
    debug_at_errlvl(ErrorLevel::DebugLine, path + " " + std::to_string(value) + " is greater than " +
                                               std::to_string(greatest) + " (correcting)");
    return greatest;
  }
  if (value < least) {
    debug_at_errlvl(ErrorLevel::DebugLine, path + " " + std::to_string(value) + " is less than " +
                                               std::to_string(least) + " (correcting)");
    return least;
  }
  // The value lies between two 32-bit limits by now, so the cast loses nothing.
  return static_cast<int32_t>(value);
}

// Any stored number but 0 reads as true.
bool read_gen_bool(const std::string& path) {
  ReloadNode* node = gen_node(path);
  return node ? RELOAD::NodeInteger(node) != 0 : default_gen_bool(path);
}

bool read_gen_bool(const std::string& path, bool def) {
  ReloadNode* node = gen_node(path);
  return node ? RELOAD::NodeInteger(node) != 0 : def;
}

int32_t read_gen_int(const std::string& path) {
  ReloadNode* node = gen_node(path);
  return node ? clamp_gen_int(path, RELOAD::NodeInteger(node)) : default_gen_int(path);
}

int32_t read_gen_int(const std::string& path, int32_t def) {
  ReloadNode* node = gen_node(path);
  return node ? clamp_gen_int(path, RELOAD::NodeInteger(node)) : def;
}

// Only the presence of the "hide" node counts, not its value. A definition without a node hides
// nothing.
bool stat_is_hidden(const HeroDefinition& definition, int32_t stat) {
  if (!definition.node) return false;
  std::string path = "/stat_options/stat[" + std::to_string(stat) + "]/hide";
  return RELOAD::EXT::NodeByPath(definition.node, path, false) != nullptr;
}

// Loads the hero's definition on every call; a caller that already holds one can ask
// stat_is_hidden directly.
bool hero_stat_is_hidden(int32_t hero_id, int32_t stat) {
  HeroDefinition definition;
  load_hero_definition(definition, hero_id);
  return stat_is_hidden(definition, stat);
}

ArrowSet default_arrowset() {
  ArrowSet a;
  a.up = 72;
  a.right = 77;
  a.down = 80;
  a.left = 75;
  a.confirms[0] = 28;
  a.confirms[1] = 57;
  a.confirms[2] = 29;
  a.cancels[0] = 1;
  a.cancels[1] = 119;
  return a;
}

ArrowSet arrowset_from_node(ReloadNode* node) {
  // Of these defaults only the directions can survive; the confirm and cancel keys are replaced
  // below.
  ArrowSet a = default_arrowset();
  struct Direction {
    const char* name;
    int32_t ArrowSet::*field;
  };
  const Direction directions[] = {
      {"UP", &ArrowSet::up}, {"RIGHT", &ArrowSet::right}, {"DOWN", &ArrowSet::down}, {"LEFT", &ArrowSet::left}};
  // The test is for the child itself, so a stored 0 leaves the direction without a key, while a
  // missing child keeps the default.
  for (const Direction& d : directions)
    if (RELOAD::ChildByName(node, d.name)) a.*d.field = child_key(node, d.name);

  a.confirms[0] = child_key(node, "A");
  // Clears the default set's extra confirm keys, which would otherwise still work beside the
  // gamepad's "A".
  a.confirms[1] = a.confirms[2] = 0;
  if (a.confirms[0] == 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "WARNING: gamepad node has no confirm, using default");
    a.confirms[0] = 28;
  }
  a.cancels[0] = child_key(node, "B");
  a.cancels[1] = child_key(node, "X");
  // One cancel key is enough: the default comes in only when both "B" and "X" are missing or 0.
  // With the confirm fallback above, the set can always confirm and cancel.
  if (a.cancels[0] == 0 && a.cancels[1] == 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "WARNING: gamepad node has no cancel, using default");
    a.cancels[0] = 1;
  }
  return a;
}

ArrowSet arrowset_for_multiplayer_gamepad(int32_t player) {
  ReloadNode* node = nullptr;
  if (player == 0) {
    node = RELOAD::ChildByName(get_general_reld(), "gamepad");
  } else if (player >= 1 && player <= 3) {
    // Player 2 reads "/multiplayer_gamepads/player[2]"; a number outside 0 to 3 leaves node null
    // and ends in the default set.
    node = gen_node("/multiplayer_gamepads/player[" + std::to_string(player) + "]");
  }
  if (!node) {
    debug_at_errlvl(ErrorLevel::DebugLine, "arrowset_for_multiplayer_gamepad: failed to find node for player " +
                                               std::to_string(player) + ". using default arrowset instead");
    return default_arrowset();
  }
  return arrowset_from_node(node);
}

bool arrowset_cancel_pressed(const ArrowSet& arrows) {
  return fired(arrows.cancels[0]) || fired(arrows.cancels[1]);
}

bool arrowset_confirm_pressed(const ArrowSet& arrows) {
  return fired(arrows.confirms[0]) || fired(arrows.confirms[1]) || fired(arrows.confirms[2]);
}

// Both tables are fetched as copies, so a change takes effect only once the copy is set again.
// Starting from the current table keeps the other mouse hooks; click_keys is replaced whatever it
// held.
void install_gen_settings_hooks() {
  GameLoopHooks loop = game_loop_hooks();
  hooks::fill_if_default(loop, default_game_loop_hooks(), &GameLoopHooks::read_gen_bool, hook_read_gen_bool);
  set_game_loop_hooks(loop);
  KeyvalMouseHooks mouse = keyval_mouse_hooks();
  mouse.click_keys = hook_click_keys;
  set_keyval_mouse_hooks(mouse);
}
