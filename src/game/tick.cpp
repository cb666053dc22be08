/*
 * Runs one tick of the map game and the larger events that can interrupt it. game_tick samples
 * input, runs the game logic unless it is frozen, then serves a requested load and the party's
 * death before drawing, presenting and waiting. Scripts do not start boxes, doors or battles
 * directly: they leave requests in the play state, which process_scripts takes and serves through
 * the loop hooks. Flags such as quit_flag work the same way, raised anywhere in the tick and read
 * after drawing.
 */
#include "game/tick.h"

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/random.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/play_queues.h"
#include "game/program_paths.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/pages/fades.h"
#include "graphics/pages/timing.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/scriptlog.h"

namespace {

constexpr std::int32_t kDebugKeysOffBit = 8;
constexpr std::int32_t kKeepMusicBit = 40;
constexpr std::int32_t kLoadFadeColour = 44;
constexpr std::int32_t kWipeFadeColour = 45;

// Steps to the next random battle after a fight or a map reload.
void restart_battle_countdown() { play_state().random_battle_countdown = random_around(100, 60); }

// Served after the game logic, so menus and text boxes of the old state are
// gone by the reset before the save is read.
void serve_load_request() {
  PlayState& p = play_state();
  // Slots are stored plus 1, so 1 loads slot 0 and anything below 1 means no request.
  if (p.load_request.slot < 1) return;
  const GameLoopHooks& h = game_loop_hooks();
  debug("  Loadgame requested; resetgame");
  if (!read_general_bitset(kKeepMusicBit)) queue_delayed_song(2, -1);
  // The copy outlives the clearing below, which comes before the reset and the load so that the
  // same request is not served again next tick. A "quick" load skips both the fade-out and the
  // queued fade-in.
  LoadRequest request = p.load_request;
  if (request.kind != "quick") {
    fade_to_ui_colour(kLoadFadeColour);
    queue_fade_in(1, -1);
  }
  p.load_request = LoadRequest{};
  h.reset_game();
  h.place_party_at_start();
  h.load_game_slot(request.slot - 1, request.kind);
}

}  // namespace

bool game_tick() {
  PlayState& p = play_state();
  const GameLoopHooks& h = game_loop_hooks();
  // The tick's length is scheduled before any work and DOWAIT comes at the end, so the time spent
  // on logic and drawing counts as part of the tick.
  schedule_tick(tick_length(), 0);
  if (program_paths().editor_mode) h.apply_editor_changes();
  if (!p.logic_frozen) h.update_playtime();
  h.update_onscreen_gamepad();
  SETKEYS(p.text_input);
  if (!read_general_bitset(kDebugKeysOffBit) || debug_keys_option()) h.check_debug_keys();
  if (!p.logic_frozen) game_logic();
  // Served even while the logic is frozen, and ahead of the death check, so that check judges the
  // party as it stands after the load.
  serve_load_request();
  if (p.check_party_death) {
    p.party_dead = party_is_dead();
    p.check_party_death = false;
  }
  // Leads either to quit_flag, which ends the loop just below, or to the death script with
  // party_dead cleared.
  if (p.party_dead) party_wipe();
  tick_screen_hooks().draw();
  if (!p.switch_game_path.empty() || p.quit_flag || p.new_game_flag) return false;
  tick_screen_hooks().present();
  if (!p.logic_frozen) {
    tick_delayed_song();
    tick_fade_in();
  }
  DOWAIT();
  return true;
}

void party_wipe() {
  PlayState& p = play_state();
  // The box is dropped without its closing effects, so no money, tag or next box follows from it.
  game_loop_hooks().reset_textbox();
  std::int32_t death_script = gen()[42];
  if (death_script <= 0) {
    fade_to_ui_colour(kWipeFadeColour);
    p.quit_flag = true;
    return;
  }
  trigger_script(death_script, 0, true, "death", "", 0);
  // Without this the wipe would run again on the next tick, before the death script had a chance
  // to revive anyone.
  p.party_dead = false;
  if (flat_colour_state().shows_palette) queue_fade_in(1, -1);
}

void process_scripts() {
  PlayState& p = play_state();
  ScriptRequests& r = p.script_requests;
  const GameLoopHooks& h = game_loop_hooks();
  run_queued_scripts();
  interpret_scripts();
  script_log_tick();
  advance_script_tick();
  // Each request is taken before it is served, so one the serving makes
  // waits for the next tick.
  if (r.textbox_request > 0) {
    std::int32_t box = r.textbox_request;
    r.textbox_request = 0;
    h.show_textbox(box);
  }
  // Doors, formations and NPCs are requested as index plus 1, so request 1 uses door 0 and 0 is
  // free to mean none. The box number above is used as it is.
  if (r.door_request > 0) {
    std::int32_t door = r.door_request - 1;
    r.door_request = 0;
    h.use_door(door, r.door_mode);
  }
  if (r.battle_request > 0) {
    std::int32_t formation = r.battle_request - 1;
    r.battle_request = 0;
    p.party_dead = false;
    p.last_battle_result = h.battle(formation);
    // The map is entered again after the fight and a new countdown is drawn, so the steps counted
    // before it do not bring on the next one.
    h.enter_map(true, false);
    restart_battle_countdown();
    queue_fade_in(2, 0);
    // The sample from the start of the tick predates the whole battle, so a new one is taken for
    // the rest of this tick.
    SETKEYS(false);
  }
  if (r.map_reload_request) {
    r.map_reload_request = false;
    h.enter_map(false, false);
    restart_battle_countdown();
  }
  // Served last, so the index is looked up among the NPCs present after any door, battle or map
  // reload.
  if (r.npc_use_request > 0) {
    std::int32_t npc = r.npc_use_request - 1;
    r.npc_use_request = 0;
    h.use_npc(2, npc);
  }
}

bool player_input_blocked() {
  const PlayState& p = play_state();
  const GameLoopHooks& h = game_loop_hooks();
  return h.textbox_showing() || p.queued_fade_in.pending || p.free_camera || readbit_bool(gen(), 44, 1) ||
         h.vehicle_busy();
}

std::int32_t count_living_heroes() {
  std::int32_t living = 0;
  for (std::int32_t slot = 0; slot < kActivePartySlots; ++slot) {
    const HeroState& hero = party()[slot];
    if (hero.id < 0) continue;
    // A hero whose maximum HP is below 1 cannot fall: 0 of 0 counts as living, 0 of 50 does not.
    if (hero.stats.cur[kStatHP] > 0 || hero.stats.max[kStatHP] < 1) ++living;
  }
  return living;
}

// A party with no hero in its active slots counts as dead too.
bool party_is_dead() { return count_living_heroes() == 0; }
