// The world's state: the game's arrays, the single records and the play
// flags and requests through which scripts, menus and text boxes ask the
// tick for what it alone may do (fight, use a door, load, quit). All of it
// belongs to the main thread. The script globals, the command arguments and
// the plot strings are the script engine's and are not repeated here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bounded_array.h"
#include "core/xypair.h"
#include "gamedata/items.h"
#include "gamedata/npcs.h"
#include "gamedata/textbox.h"
#include "graphics/tiles/tilemap.h"
#include "slices/planks.h"

struct Slice;
struct SpriteHolder;

constexpr std::int32_t kLastTagWord = 1000;
constexpr std::int32_t kLastInventorySlot = 599;
constexpr std::int32_t kLastPartySlot = 40;
constexpr std::int32_t kActivePartySlots = 4;
constexpr std::int32_t kLastTrailPoint = 60;
constexpr std::int32_t kMapLayerTilesets = 16;
constexpr std::int32_t kLegacySoundSlots = 8;
constexpr std::int32_t kStatCount = 12;
constexpr std::int32_t kStatHP = 0;

struct HeroStats {
  std::array<std::int32_t, kStatCount> base{}, cur{}, max{};
};

struct PicturePalette {
  std::int32_t pic = 0;
  std::int32_t pal = 0;
};

// One party slot. A slot is empty while id is negative; only id counts then.
struct HeroState {
  std::int32_t id = -1;
  std::string name;
  std::int32_t locked = 0;  // -1 locked in its slot
  HeroStats stats;
  std::array<std::array<std::int32_t, 24>, 4> spell_lists{};  // attack id + 1, 0 empty
  std::array<std::int32_t, 8> level_mp{};
  std::array<std::int32_t, 5> equipment{};  // item id, -1 nothing
  std::int32_t lev = 0;
  std::int32_t lev_gain = 0;
  std::array<std::int32_t, 6> learnt_spells{};  // 16 bits a word
  std::int32_t exp = 0;
  std::int32_t exp_next = 0;
  PicturePalette in_battle;
  double exp_mult = 0.0;
  std::int32_t def_wep = 0;  // item id + 1, 0 none
  Slice* sl = nullptr;       // the walkabout container; the walkabouts' module deletes it
  PicturePalette walkabout;
  PicturePalette portrait;
  std::int32_t rename_on_status = 0;
  std::array<float, 64> elements{};
  std::array<XYPair, 2> hand{};
  std::int32_t hand_set_by_script = 0;
};

// One party rank's walk. xgo/ygo are the pixels still to go; both 0 means
// the hero stands on a tile.
struct HeroMotion {
  std::int32_t slot = -1;
  Slice* walkabout = nullptr;
  std::int32_t xgo = 0, ygo = 0;
  std::int32_t walk_counter = 0;
  std::int32_t speed = 4;
  std::vector<std::int32_t> zones;
};

struct TrailPoint {
  std::int32_t x = 0, y = 0, z = 0, dir = 0;
};

// The riding state; its behaviour belongs to the vehicles' module.
struct VehicleState {
  bool active = false;
  std::int32_t id = -1;
  std::string name;
  std::array<std::int32_t, 40> definition{};  // the record's words as read
  std::int32_t npc = 0;
  std::int32_t old_speed = 0;
  bool mounting = false, rising = false, falling = false;
  bool init_dismount = false, trigger_cleanup = false, ahead = false;
  XYPair landing{};
};

// The text box on screen; its behaviour belongs to the text boxes' module,
// which owns sl (the box's slice tree) and deletes it on every reset.
struct TextboxState {
  std::int32_t id = -1;
  TextBox box;  // its lines expanded and cut to 38 characters
  bool showing = false;
  bool fully_shown = false;
  MenuState choice_state;  // pt the chosen option, 0 or 1
  std::int32_t prev_song = -1;
  std::int32_t lines_shown = 0;  // -1 just shown
  std::int32_t speaker = -1;     // NPC instance, -1 none
  std::int32_t speaker_dir = -1;
  Slice* sl = nullptr;
};

struct LoadRequest {
  std::int32_t slot = 0;  // save slot + 1; 0 none
  std::string kind;       // "quick" skips the fades
};

// Requests above 0 ask for something; the door, battle and NPC requests
// hold its number + 1, the text box request the box itself.
struct ScriptRequests {
  std::int32_t textbox_request = 0;
  std::int32_t door_request = 0;
  std::int32_t door_mode = 0;
  std::int32_t battle_request = 0;
  bool map_reload_request = false;
  std::int32_t npc_use_request = 0;
};

struct QueuedFadeIn {
  bool pending = false;
  std::int32_t count = 0;  // ticks to wait
  std::int32_t mode = 0;   // a script's fade-out cancels a pending mode other than 0
};

struct DelayedSong {
  std::int32_t countdown = 0;  // the song changes when this passes 1
  std::int32_t song = 0;       // -1 stops the music
};

struct DebugSwitches {
  std::int32_t map_overlay = 0;  // 0-2
  bool textbox_description = false;
  bool tag_view = false;
  std::int32_t script_debugger_mode = 0;  // 2 and above step
};

struct DebugMessage {
  std::string text;
  std::int32_t ticks = 0;
};

struct PlayState {
  bool quit_flag = false;
  bool new_game_flag = false;
  bool load_menu_quit = false;  // Quit chosen in a script's load menu
  std::string switch_game_path;
  bool switched_game = false;
  LoadRequest load_request;
  ScriptRequests script_requests;
  bool party_dead = false;
  bool check_party_death = false;
  bool menu_request = false;
  bool logic_frozen = false;
  QueuedFadeIn queued_fade_in;
  bool present_fade_pending = false;
  bool text_input = false;  // handed to SETKEYS every tick
  DebugSwitches debug;
  bool free_camera = false;  // a debug switch too: cleared with them
  DebugMessage debug_message;
  std::vector<std::int32_t> new_game_args;
  // Handed to the game's load script after the next load, then erased.
  std::vector<std::int32_t> load_game_args;
  std::int32_t last_formation = -1;
  std::int32_t last_battle_result = 0;  // what the scripts read after a fight
  DelayedSong delayed_song;
  XYPair camera_pos{};
  std::int32_t master_palette = -1;  // -1 before a game is loaded
  bool game_running = false;
  // Steps to the next random battle; the maps' module counts it down.
  std::int32_t random_battle_countdown = 0;
  // The formation a random battle asks for, -1 none; served by the tick
  // after the party's movement.
  std::int32_t random_battle = -1;
  // Set before a battle that must end without its closing fade.
  bool battle_no_closing_fade = false;
  std::int32_t money = 0;
  std::int32_t last_save_slot = 0;
  // The timer's seconds when the game began: the scripts' milliseconds
  // count from it.
  double start_time = 0.0;
};

PlayState& play_state();
VehicleState& vehicle_state();
TextboxState& textbox_state();

// The arrays, bounds inclusive as the game addresses them.
BoundedArray<std::int32_t>& tags();     // 0..1000, 16 tag bits a word
BoundedArray<std::int32_t>& onetime();  // 0..1000, 16 bits a word
BoundedArray<InventorySlot>& inventory();        // 0..599
BoundedArray<HeroState>& party();                // 0..40; 0-3 active
BoundedArray<HeroMotion>& hero_motion();         // 0..3, one a party rank
BoundedArray<TrailPoint>& cats();                // 0..60, the caterpillar trail
BoundedArray<NPCDefinitionPool>& npc_pools();    // 0 the map's, 1 the global NPCs
NPCInstances& npc_instances();                   // kMapNPCInstances
BoundedArray<std::int32_t>& gmap();              // the current map's settings
BoundedArray<TileMap>& map_tiles();              // one a map layer
std::array<SpriteHolder*, kMapLayerTilesets>& layer_tilesets();
BoundedArray<std::int32_t>& sound_slots();       // 0..7: 0 free, else sfx + 1
// Per menu record, the list position of the item selected when a menu of
// that record last closed.
BoundedArray<std::int32_t>& remembered_menu_pts();  // 0..highest menu number

// gmap word i, 0 outside the array: an older game's map records are shorter
// than the words the tick reads.
std::int32_t gmap_word(std::int32_t i);
// gmap becomes 0..(record_bytes / 2 - 1), zeroed; 0..0 when that is none.
void dim_gmap(std::int32_t record_bytes);
// dim_gmap with the loaded game's map-state record size (binsize.bin).
void dim_gmap_for_game();
// remembered_menu_pts becomes 0..last_menu (gen word 80), zeroed.
void dim_remembered_menu_pts(std::int32_t last_menu);

// Every record to its first value: zeroes and the -1 markers. Once, before
// the command line is read.
void main_module_init();
// Releases the strings, menus, pools, motion records, inventory, text box
// and vectors; at the end of the process.
void main_module_final();
// The start of every game-loop pass: requests, the load request, quit and
// death flags, the debug switches and message, the last formation and the
// vehicle. The pending game switch and the fade queue are kept.
void clear_game_pass_state();
