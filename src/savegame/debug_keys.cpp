/*
 * Runs the quick-save, save menu, quick-load and load menu entries. run_debug_commands asks
 * debug_key_pressed about one entry after another and acts on a yes; the state passed in decides
 * whether that means a key press or a menu choice. Saves are done at once, while a load is left as
 * a request in play_state().
 */
#include "savegame/debug_keys.h"

#include <algorithm>

#include "core/hook_tables.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "graphics/input/keyqueries.h"
#include "savegame/save_slots.h"
#include "tools/prompts.h"

namespace {

constexpr std::int32_t kScanF2 = 60, kScanF3 = 61;
constexpr std::int32_t kScanCtrl = 29, kScanShift = 97;
constexpr std::int32_t kKeyHeld = 1, kKeyNewPress = 4;
constexpr std::int32_t kNoticeTicks = 20;
const std::string kQuickPrefix = "quick";

bool held(std::int32_t key) { return (keyval(key) & kKeyHeld) != 0; }

// The first two cases exclude each other, so F2 pressed with Ctrl held opens the save menu and
// does not quick-save as well.
bool modifier_holds(std::int32_t modifier) {
  const bool ctrl_or_shift = held(kScanCtrl) || held(kScanShift);
  if (modifier == kDebugNoModifier) return !ctrl_or_shift;
  if (modifier == kDebugCtrlOrShift) return ctrl_or_shift;
  return held(modifier);
}

void notice(const std::string& text) { play_state().debug_message = DebugMessage{text, kNoticeTicks}; }

void quick_save() {
  if (!yes_no_prompt("Quick-save game?", true, false)) return;
  // A save that was not written must not promise a quick-load.
  if (savegame(0, kQuickPrefix)) notice("Quick-saved. Press F3 to quick-load");
}

void save_menu_save() {
  const std::int32_t slot = menu_screen_hooks().save_menu();
  // A negative slot means the menu was left without a choice.
  if (slot >= 0) savegame(slot, "");
}

void quick_load() {
  if (!save_slot_used(0, kQuickPrefix)) {
    notice("Quick-save slot is empty");
    return;
  }
  // Requests count slots from 1, so 1 here is slot 0 under the quick prefix.
  if (yes_no_prompt("Load quick-saved game?", true, false)) play_state().load_request = LoadRequest{1, kQuickPrefix};
}

void load_menu_load() {
  // Cancelling asks for slot 0, which loads nothing.
  const std::int32_t picked = game_loop_hooks().load_menu();
  // Slot 3 asks for 4; a cancelled menu's -1 becomes 0.
  play_state().load_request = LoadRequest{std::max(picked + 1, 0), ""};
}

}  // namespace

bool debug_key_pressed(DebugCommandState& state, std::int32_t modifier, std::int32_t key,
                       const std::string& caption) {
  if (state.menu_mode) {
    // Entries are matched by their text, so captions must differ, or one choice would run two
    // actions.
    if (!state.chosen.empty()) return caption == state.chosen;
    if (!caption.empty()) state.captions.push_back(caption);
    return false;
  }
  return key != 0 && modifier_holds(modifier) && (keyval(key) & kKeyNewPress) != 0;
}

void run_debug_commands(DebugCommandState& state) {
  // A text box on screen takes the place of the entries before the load
  // menu's.
  const bool box = game_loop_hooks().textbox_showing();
  if (!box) {
    if (debug_key_pressed(state, kDebugNoModifier, kScanF2, "Quick-save (F2)")) quick_save();
    if (debug_key_pressed(state, kDebugCtrlOrShift, kScanF2, "Save menu (Shft/Ctrl-F2)")) save_menu_save();
    if (debug_key_pressed(state, kDebugNoModifier, kScanF3, "Quick-load (F3)")) quick_load();
  }
  if (debug_key_pressed(state, kDebugCtrlOrShift, kScanF3, "Load menu (Shft/Ctrl-F3)")) load_menu_load();
}

void check_debug_keys() {
  DebugCommandState state;
  run_debug_commands(state);
}

void install_debug_keys_hooks() {
  // The hooks are a table copied, changed and set back as a whole, so the other slots keep their
  // values.
  GameLoopHooks loop = game_loop_hooks();
  hooks::fill_if_default(loop, default_game_loop_hooks(), &GameLoopHooks::check_debug_keys, check_debug_keys);
  set_game_loop_hooks(loop);
}

void reset_debug_keys_state() {
  GameLoopHooks loop = game_loop_hooks();
  loop.check_debug_keys = default_game_loop_hooks().check_debug_keys;
  set_game_loop_hooks(loop);
}
