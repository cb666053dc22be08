// The game logic of a tick, and the tick module's own state.
#include "core/bitarray.h"
#include "core/hook_tables.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/menus/menu_stack.h"
#include "game/play_queues.h"
#include "game/textboxes/textboxes.h"
#include "game/tick.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/timing.h"
#include "script/fibres.h"
#include "slices/slice_motion.h"

namespace {

// Control codes of the input layer.
constexpr std::int32_t kControlUp = -2, kControlDown = -3, kControlLeft = -4, kControlRight = -5;
constexpr std::int32_t kControlUse = -6;
constexpr std::int32_t kKeyNewPress = 4;

constexpr TickScreenHooks kDefaultScreen{draw_game_screen, present_game_page};
TickScreenHooks g_screen = kDefaultScreen;
bool g_debug_keys = false;
// When the latest left click started click-to-move, in seconds.
double g_click_time = 0.0;

bool stepping_debugger() { return play_state().debug.script_debugger_mode >= 2; }

bool rank_on_tile(std::int32_t rank) {
  // Both remainders are 0 only when the hero has finished its step; in between, one of them counts
  // down the distance left.
  const HeroMotion& m = hero_motion()[rank];
  return m.xgo == 0 && m.ygo == 0;
}

void main_menu_key() {
  PlayState& p = play_state();
  const GameLoopHooks& h = game_loop_hooks();
  // A request made while the menu is barred is dropped, not kept for later.
  if (player_input_blocked() || gmap_word(379) > 0 || h.vehicle_in_use()) {
    p.menu_request = false;
    return;
  }
  h.mouse_menu_and_path_input();
  // A leader between two tiles leaves menu_request set, so a requested menu opens once the step
  // ends. A key press made then is not remembered.
  if (!(menu_key_pressed() || p.menu_request) || !rank_on_tile(0)) return;
  p.menu_request = false;
  // A positive script number here replaces the built-in menu, and can_open_main_menu is then not
  // asked.
  if (gen()[196] > 0) {
    trigger_script(gen()[196], 0, true, "", "", 0);
  } else if (h.can_open_main_menu()) {
    h.open_menu(0);
    // The sound effect + 1; 0 none.
    if (gen()[173] > 0) h.play_sound_effect(gen()[173] - 1);
  }
}

void click_to_move() {
  const GameLoopHooks& h = game_loop_hooks();
  // A new click starts a path at once. The click time is not renewed while the button stays down,
  // so after a click at 10.0 nothing happens at 10.5, but from just past 10.75 each tick starts
  // the path afresh towards the mouse.
  const MouseState& mouse = get_mouse_state();
  bool restart = false;
  if (mouse.new_clicks & 1) {
    g_click_time = gfx_timer();
    restart = true;
  } else if ((mouse.held & 1) && gfx_timer() - g_click_time > 0.75) {
    restart = true;
  }
  if (!restart) return;
  h.cancel_mouse_hero_pathing(0);
  h.start_click_to_move();
}

// xgo and ygo are the distance still to walk, 20 for one tile, positive for up and left. Facing
// runs clockwise from 0 for up.
struct Arrow {
  std::int32_t control;
  std::int32_t xgo, ygo;
  std::int32_t facing;
};
// In this order the first held wins: up over down over left over right.
constexpr Arrow kArrows[] = {
    {kControlUp, 0, 20, 0}, {kControlDown, 0, -20, 2}, {kControlLeft, 20, 0, 3}, {kControlRight, -20, 0, 1}};

void player_movement() {
  const GameLoopHooks& h = game_loop_hooks();
  if (player_input_blocked()) return;
  if (h.menu_open() && h.top_menu_suspends_player()) return;
  // Handled before the tile check below, so a click made in the middle of a step is not lost.
  if (h.read_gen_bool("/mouse/move_hero")) click_to_move();
  if (!rank_on_tile(0)) return;
  // Needs a new press, while the arrows below also work when held. If an NPC answers, the leader
  // takes no step in this tick; otherwise the arrows still get their turn.
  if ((keyval(kControlUse) & kKeyNewPress) && !h.vehicle_in_use() && h.use_npc(0, -1)) {
    h.cancel_mouse_hero_pathing(0);
    return;
  }
  for (const Arrow& arrow : kArrows) {
    if (keyval(arrow.control) <= 0) continue;
    HeroMotion& leader = hero_motion()[0];
    // Only the arrow's own axis is written. The other is already 0, as the leader stands on a
    // tile, so a step is never diagonal.
    if (arrow.xgo) leader.xgo = arrow.xgo;
    if (arrow.ygo) leader.ygo = arrow.ygo;
    // Rank 0's trail entry is always entry 0.
    cats()[0].dir = arrow.facing;
    h.cancel_mouse_hero_pathing(0);
    return;
  }
}

// The party's step asked for a random battle: fought once the party has
// moved, then the map is entered again behind a fade-in.
void serve_random_battle() {
  PlayState& p = play_state();
  if (p.random_battle < 0) return;
  const GameLoopHooks& h = game_loop_hooks();
  const std::int32_t formation = p.random_battle;
  // Cleared before the fight so it is not fought again on the next tick. The empty value is -1
  // because 0 is a valid formation.
  p.random_battle = -1;
  p.battle_no_closing_fade = false;
  p.last_battle_result = h.battle(formation);
  won_battle() = p.last_battle_result != 0;
  h.enter_map(true, false);
  queue_fade_in(1, 0);
}

}  // namespace

void game_logic() {
  PlayState& p = play_state();
  const GameLoopHooks& h = game_loop_hooks();
  h.update_menu_item_visibility();
  h.update_top_menu();
  // A menu that stops gameplay leaves only the timers allowed in menus running, mode 2. This
  // return and the one after the scripts both come before serve_textbox_actions, so actions still
  // pending wait for a later tick.
  if (!h.top_menu_allows_gameplay()) {
    if (stepping_debugger()) h.debugger_step_check();
    h.tick_script_timers(2);
    return;
  }
  trigger_onkey_script();
  if (stepping_debugger()) h.debugger_step_check();
  h.update_menu_item_visibility();

  process_scripts();
  h.tick_script_timers(0);
  // A script asked for a fade-in at the next present: nothing may move
  // before that frame.
  if (p.present_fade_pending) return;

  main_menu_key();
  player_movement();
  // Runs after the player's keys: a leader who has just been given a step is no longer at rest, so
  // the path adds nothing on top of it.
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank)
    if (rank_on_tile(rank)) h.update_hero_pathing(rank);
  if (h.textbox_showing()) {
    // Advancing can close the box or put up another, so the choice handlers below read the record
    // anew and check for choices themselves.
    if (!readbit_bool(gen(), 44, 7)) h.textbox_advance_input();
    if (!readbit_bool(gen(), 44, 12))
      h.textbox_mouse_choice();
    else
      h.textbox_key_choice();
  }
  if (h.vehicle_in_use()) h.update_vehicle();
  h.update_heroes_and_steps(0);
  serve_random_battle();
  h.update_npcs();
  if (Slice* root = game_slices().Root) AdvanceSlice(root);
  // Comes last, so a battle, shop or door from a box starts once heroes, NPCs and slices have
  // finished moving.
  serve_textbox_actions();
}

void set_tick_screen_hooks(const TickScreenHooks& hooks) {
  TickScreenHooks h = hooks;
  // Filling the empty slots lets game_tick call both steps without testing them.
  hooks::fill_defaults(h, kDefaultScreen, &TickScreenHooks::draw, &TickScreenHooks::present);
  g_screen = h;
}
const TickScreenHooks& tick_screen_hooks() { return g_screen; }

void set_debug_keys_option(bool on) { g_debug_keys = on; }
bool debug_keys_option() { return g_debug_keys; }

void reset_tick_state() {
  g_screen = kDefaultScreen;
  g_debug_keys = false;
  g_click_time = 0.0;
}
