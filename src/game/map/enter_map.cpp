/*
 * Brings the map named by current_map() into play and saves the parts of the map left that ask for
 * it. The order matters throughout: saving reads the old map's settings, then the new settings are
 * loaded and steer the music, the choice between saved state and lumps, and the scripts. Coming
 * back from a battle reloads tiles and doors but leaves the NPCs, slices and trail as they are.
 * Zone membership is brought up to date last, once the zone map and the walkers are in place.
 */
#include "game/map/enter_map.h"

#include <string>

#include "core/hook_tables.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/map/map_loading.h"
#include "game/map/map_slices.h"
#include "game/map/map_state_files.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/party/trail.h"
#include "game/play_queues.h"
#include "game/suspend_bits.h"
#include "game/program_paths.h"
#include "game/world_seams.h"
#include "gamedata/general.h"
#include "gamedata/maplumps.h"
#include "gamedata/session.h"
#include "script/fibres.h"
#include "script/handles.h"
#include "script/insertcodes.h"
#include "script/scriptlog.h"

namespace {

constexpr std::int32_t kCaterpillarBit = 1;
constexpr std::int32_t kCameraModeWord = 45;
constexpr std::int32_t kCameraArgWord = 46;
constexpr std::int32_t kCameraFollowsSlice = 4;
constexpr std::int32_t kDefaultAutorunWord = 219;
constexpr std::int32_t kDefaultAfterBattleWord = 217;
// Map-state words.
constexpr std::int32_t kMusicWord = 1;
constexpr std::int32_t kNameTicksWord = 4;
constexpr std::int32_t kAutorunWord = 7;
constexpr std::int32_t kAutorunArgWord = 8;
constexpr std::int32_t kAfterBattleWord = 12;
constexpr std::int32_t kNpcStateWord = 17;
constexpr std::int32_t kTileStateWord = 18;
// The state modes of words 17 and 18.
constexpr std::int32_t kSaveOnLeaving = 1;
// Words 17 and 18 are compared by order as well as by equality: 0 goes through the state loaders
// but saves nothing on leaving, 1 does both, and 2 or more goes straight to the lumps.
constexpr std::int32_t kAlwaysFresh = 2;

const std::string kStatePrefix = "map";

void cancel_leader_pathing() {
  const WorldSeams& seams = world_seams();
  if (seams.hero_is_pathfinding(0)) seams.cancel_hero_pathing(0);
}

// The tile layers, pass map and zones of the map now current.
void load_map_tiles_part(std::int32_t map) {
  if (gmap_word(kTileStateWord) < kAlwaysFresh) {
    loadmapstate_tilemap(map, kStatePrefix, false);
    loadmapstate_passmap(map, kStatePrefix, false);
    loadmapstate_zonemap(map, kStatePrefix, false);
  } else {
    // The tile layers come first because loadmap_tilemap sets map_size(), which loadmap_zonemap
    // uses to size its empty zone map.
    loadmap_tilemap(map);
    loadmap_passmap(map);
    loadmap_zonemap(map);
  }
}

void load_map_npcs_part(std::int32_t map) {
  if (gmap_word(kNpcStateWord) < kAlwaysFresh) {
    loadmapstate_npcd(map, kStatePrefix, false);
    loadmapstate_npcl(map, kStatePrefix, false);
  } else {
    loadmap_npcd(map);
    loadmap_npcl(map);
  }
}

// The music word is one more than the song number: 5 queues song 4, and 0 queues -1. A word of -1
// queues nothing on an ordinary entry but brings back the song from before the battle after a
// fight; lower values queue nothing in either case.
void queue_map_music(bool after_battle) {
  if (world_suspended(kSuspendMapMusic)) return;
  const std::int32_t music = gmap_word(kMusicWord);
  if (music >= 0) {
    queue_delayed_song(2, music - 1);
  } else if (music == -1 && after_battle) {
    queue_delayed_song(2, song_before_battle());
  }
}

}  // namespace

// With a default of 12, v = -1 gives 0, v = 0 gives 12 and v = 7 gives 7, so a map can refuse the
// default script with a negative word.
std::int32_t pick_script_id(std::int32_t v, std::int32_t dflt) {
  if (v < 0) return 0;
  return v == 0 ? dflt : v;
}

bool is_layer_gmap_word(std::int32_t w) {
  return w == 0 || w == 19 || (w >= 22 && w <= 24) || (w >= 26 && w <= 31) || (w >= 370 && w <= 377);
}

std::int32_t walking_party_size() {
  if (!read_general_bitset(kCaterpillarBit)) return 1;
  return active_party_size();
}

void show_map_name() {
  play_state().debug_message = DebugMessage{expand_insert_codes(map_name(), -1), gmap_word(kNameTicksWord)};
}

// Expects current_map() to name the new map already, while last_map() and the settings in memory
// still belong to the old one.
void enter_map(bool after_battle, bool loading) {
  const WorldSeams& seams = world_seams();
  const std::int32_t map = current_map();
  script_log_text("\nLoading map " + std::to_string(map) + (after_battle ? " (reloading after a battle)" : ""));
  // Must come before loadmapstate_gmap, since words 17 and 18 are still those of the map being
  // left. last_map() names that map, because current_map() has already moved on; at -1 there is
  // nothing to save.
  if (last_map() >= 0) {
    if (gmap_word(kNpcStateWord) == kSaveOnLeaving) save_map_state(last_map(), kMapBitNpcl | kMapBitNpcd, kStatePrefix);
    if (gmap_word(kTileStateWord) == kSaveOnLeaving)
      save_map_state(last_map(), kMapBitTiles | kMapBitPass | kMapBitZones, kStatePrefix);
  }
  if (program_paths().editor_mode) seams.editor_map_backups();
  last_map() = map;
  // The settings come before the other parts because the music, tile, NPC, name and script steps
  // below all read their words from them.
  loadmapstate_gmap(map, kStatePrefix, false);
  queue_map_music(after_battle);
  map_name() = get_map_name(map);
  load_map_tiles_part(map);
  // Read from the lump whatever word 18 says; the choice between state and lump covers only tiles,
  // pass map and zones.
  loadmap_foemap(map);
  if (!after_battle) {
    cancel_leader_pathing();
    // Deletes the NPC walkabout slices, so it has to run before the new map's instances are
    // loaded, or slices made for those would go too.
    prepare_map_slices();
    show_map_name();
    load_map_npcs_part(map);
  } else if (game_loop_hooks().read_gen_bool("/mouse/move_hero/cancel_on_battle")) {
    cancel_leader_pathing();
  }
  // Needed for entries that do not come through use_door, which has loaded these doors already.
  load_doors(game_lump("dox"), map_doors(), map);
  // A door back into the same map lets the party stay on its vehicle; the heights are then dealt
  // with below.
  if (!after_battle && !same_map()) seams.dismount_at_once();
  if (!after_battle && !loading) reset_caterpillar_trail();
  if (loading) {
    HeroMotion& leader = hero_motion()[0];
    leader.xgo = 0;
    leader.ygo = 0;
    leader.speed = 4;
  }
  if (same_map() && vehicle_state().active) seams.vehicle_same_map_heights();
  seams.clear_textbox_speaker();
  if (!after_battle) {
    // Checked after prepare_map_slices, which may have deleted the slice that the camera followed.
    // Mode 0 with argument 0 falls back to following the leader.
    if (gen()[kCameraModeWord] == kCameraFollowsSlice && !valid_plotslice(gen()[kCameraArgWord], 0)) {
      gen()[kCameraModeWord] = 0;
      gen()[kCameraArgWord] = 0;
    }
    const std::int32_t id = pick_script_id(gmap_word(kAutorunWord), gen()[kDefaultAutorunWord]);
    if (id != 0) {
      trigger_script(id, 1, true, "map autorun", "map " + std::to_string(map), 0);
      TRIGGER_SCRIPT_ARG(0, gmap_word(kAutorunArgWord), "arg");
    }
  } else {
    const std::int32_t id = pick_script_id(gmap_word(kAfterBattleWord), gen()[kDefaultAfterBattleWord]);
    if (id != 0) {
      trigger_script(id, 1, false, "afterbattle", "", 0);
      TRIGGER_SCRIPT_ARG(0, won_battle() ? 1 : 0, "wonbattle");
    }
  }
  // Cleared only after both tests above have read it, so that a later entry without a door is not
  // taken for one into the same map.
  same_map() = false;
  const std::int32_t walkers = walking_party_size();
  for (std::int32_t rank = 0; rank < walkers; rank++) update_hero_zones(rank);
  const NPCInstances& npcs = npc_instances();
  for (std::size_t i = 0; i < npcs.size(); i++) {
    // Entries with an id of 0 or less are skipped but still counted, so i stays the instance's
    // index.
    if (npcs[i].id > 0) seams.update_npc_zones(std::int32_t(i));
  }
  seams.cancel_offmap_pathing();
}

void install_enter_map_hooks() {
  GameLoopHooks h = game_loop_hooks();
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::enter_map, enter_map);
  set_game_loop_hooks(h);
}
