// The top menu's input of a tick.
#include <algorithm>
#include <string>

#include "core/config.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_activation.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/menus/menu_stack.h"
#include "game/state/audio.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/window.h"
#include "slices/planks.h"

namespace {

constexpr std::int32_t kControlUp = -2, kControlDown = -3, kControlLeft = -4, kControlRight = -5;
constexpr std::int32_t kControlUse = -6;
constexpr float kVolumeStep = 0.0625f;
constexpr std::int32_t kMaxMargin = 10;
constexpr std::int32_t kLeftButton = 1;

bool pressed(std::int32_t control) { return keyval(control) > 1; }

// The step is a sixteenth, so 16 presses span silence to full. Left is applied first: with both
// pressed 0.5 stays 0.5, but 0 is held at 0 and then rises to 0.0625.
float stepped_volume(float volume) {
  if (pressed(kControlLeft)) volume = std::max(0.0f, volume - kVolumeStep);
  if (pressed(kControlRight)) volume = std::min(1.0f, volume + kVolumeStep);
  return volume;
}

// Left and Right on the items that act by them, before any activation.
void side_keys(const MenuDefItem& item) {
  if (item.type != kMenuItemSpecial || !(pressed(kControlLeft) || pressed(kControlRight))) return;
  switch (item.subtype) {
    case kSpecialVolume:
    case kSpecialMusic:
      set_music_volume(stepped_volume(get_music_volume()));
      break;
    case kSpecialSound:
      set_global_sfx_volume(stepped_volume(get_sfx_volume()));
      break;
    case kSpecialMargins: {
      std::int32_t margin = get_safe_zone_margin();
      if (pressed(kControlLeft)) margin = std::max(margin - 1, 0);
      if (pressed(kControlRight)) margin = std::min(margin + 1, kMaxMargin);
      set_safe_zone_margin(margin);
      // The margin is read back, so the config stores the value in force after the setter and not
      // the one asked for.
      write_config(game_key_prefix() + "gfx.margin", std::to_string(get_safe_zone_margin()));
      break;
    }
    default:
      break;
  }
}

// esc_menu is read before remove_menu, which destroys the menu holding it. It is a record number
// plus one: 3 opens record 2, 0 opens nothing.
void cancel_top_menu() {
  SETKEYS(play_state().text_input);
  const std::int32_t esc_menu = menu_at(topmenu()).esc_menu;
  remove_menu(topmenu(), true);
  // The sound is stored plus one as well: 5 plays effect 4, 0 is silent.
  if (gen()[174] > 0) game_loop_hooks().play_sound_effect(gen()[174] - 1);
  if (esc_menu - 1 >= 0) add_menu(esc_menu - 1, false);
}

}  // namespace

void update_top_menu() {
  if (topmenu() < 0 || play_state().free_camera) return;
  const MenuEngineHooks& engine = menu_engine_hooks();
  MenuDef& menu = menu_at(topmenu());
  MenuState& state = menu_state_at(topmenu());
  // Tested ahead of the cancel check, so a menu without controls can't be closed by the player
  // here either.
  if (menu.bits[kMenuNoControls]) return;
  if (engine.mouse_menu_cancel(menu, state)) {
    cancel_top_menu();
    return;
  }
  // This comes after the cancel check, so a menu with no last row can still be closed.
  if (state.last == -1) return;
  const std::int32_t cursor = state.pt;
  engine.menu_state_from_items(state, menu, kControlUp, kControlDown);
  // The cursor is compared instead of using the hook's result, which is also true when only the
  // top row scrolled.
  if (state.pt != cursor && gen()[175] > 0) restart_sound_effect(gen()[175]);
  if (game_loop_hooks().read_gen_bool("/mouse/mouse_menus")) engine.mouse_drag_menu(state, kLeftButton, 10, 1.0);
  if (!menu_state_cursor_valid(state) || state.pt >= static_cast<std::int32_t>(menu.items.size())) return;
  // A copy: activation may close the menu that owns the item.
  const MenuDefItem item = *menu.items[state.pt];
  if (item.disabled) return;
  side_keys(item);
  // The Use control wins over the mouse, whose click is then not even asked for. With a draw_count
  // of 3, a button held for 5 ticks is ignored and one held for 3 activates.
  if (pressed(kControlUse)) {
    activate_menu_item(item, topmenu());
  } else if (engine.mouse_menu_left_click(state) && get_mouse_state().left_held_ticks <= menu.draw_count) {
    // A press that began before the menu was shown activates nothing.
    activate_menu_item(item, topmenu());
  }
}
