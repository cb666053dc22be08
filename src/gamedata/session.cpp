/*
 * Owns the state shared by the game data: the session record, the general-data words, the master
 * palette and the hook table for the screens above. Paths of lumps are built from the session at
 * each call, so the working folder and archinym must be set before a lump is opened.
 * install_gamedata_hooks connects this state to the graphics, message and start-up hooks through
 * the small adapter functions at the top. reset_gamedata_state clears it together with the caches
 * and states of the neighbouring game-data parts.
 */
#include "gamedata/session.h"
#include "gamedata/upgrade.h"

#include <algorithm>
#include <iterator>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/util_startup.h"
#include "gamedata/datapaths.h"
#include "gamedata/gamefolder.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/heroes_old.h"
#include "gamedata/heroservices.h"
#include "gamedata/maplumps.h"
#include "gamedata/masterpal.h"
#include "gamedata/names.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/spritesets.h"
#include "gamedata/uicolors_io.h"
#include "gamedata/zonemaps.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/text/fonts.h"

namespace {

GameSession g_session;
// Valid indexes are 0 to 499.
BoundedArray<std::int32_t> g_gen(0, kGenWords - 1);
RGBcolor g_master[256];

void log_text(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }
// Drops colour and page, which mean nothing in a log.
void log_box(const std::string& text, std::int32_t, std::int32_t) { log_text(text); }
void no_fade(const RGBcolor*, double) {}
void no_wait() {}
// Fills the table over the range the caller gave it and leaves that range as it is.
void guess_zero(std::int32_t, BoundedArray<std::int32_t>& table) {
  std::fill(table.items().begin(), table.items().end(), 0);
}

constexpr GameDataHooks kDefaultHooks{
    .slice_popup_message = log_text,
    .centered_message_box = log_box,
    .fadein_to_palette = no_fade,
    .wait_for_any_key = no_wait,
    .guessdefaultpals = guess_zero,
};
GameDataHooks g_hooks = kDefaultHooks;

// The hooks below read gen through this at every call, so a changed word takes effect without
// installing anything again.
std::int32_t gen_word(std::int32_t n) { return g_gen[n]; }
std::int32_t highest_box_border() { return gen_word(83); }
std::int32_t highest_sprite_palette() { return gen_word(38); }
RGBcolor* game_master() { return g_master; }
// Empty until both folder and archinym are set, so that no caller gets a path such as "/name".
// Otherwise it is the path of a lump without its dot and extension.
std::string game_base() {
  if (g_session.working_folder.empty() || g_session.archinym.empty()) return "";
  return workingdir_file(g_session.archinym);
}
std::string working_dir() { return g_session.working_folder; }
// Levels from 6 up are shown in every case; lower ones only while general word 205 is not 0.
bool show_by_release_mode(ErrorLevel level) { return static_cast<int>(level) >= 6 || gen_word(205) != 0; }

// The hooks pass x, y, id, while the zone map functions take the id first; these two only reorder
// the arguments.
bool set_zone_tile_at(ZoneMap& z, std::int32_t x, std::int32_t y, std::int32_t id) { return SetZoneTile(z, id, x, y); }
void unset_zone_tile_at(ZoneMap& z, std::int32_t x, std::int32_t y, std::int32_t id) { UnsetZoneTile(z, id, x, y); }

// A font's character pictures are optional, one file each: a missing one
// is no error to announce.
std::string font_data_file(const std::string& name) { return finddatafile(name, false); }

void zero_master() { std::fill(std::begin(g_master), std::end(g_master), RGBcolor{}); }
void zero_gen() { g_gen.redim(0, kGenWords - 1); }

}  // namespace

GameSession& game_session() { return g_session; }

// The folder is not checked: while no game is loaded the result is "/" + name.
std::string workingdir_file(const std::string& name) { return g_session.working_folder + "/" + name; }
std::string game_lump(const std::string& extension) {
  return workingdir_file(g_session.archinym + "." + extension);
}

BoundedArray<std::int32_t>& gen() { return g_gen; }
RGBcolor* master() { return g_master; }

// Works on a copy in which null entries are replaced by the defaults, so code that takes a hook
// from gamedata_hooks can call it without a null test.
void set_gamedata_hooks(const GameDataHooks& hooks) {
  GameDataHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &GameDataHooks::slice_popup_message,
                       &GameDataHooks::centered_message_box, &GameDataHooks::fadein_to_palette,
                       &GameDataHooks::wait_for_any_key, &GameDataHooks::guessdefaultpals);
  g_hooks = h;
}
const GameDataHooks& gamedata_hooks() { return g_hooks; }

// Each block starts from the hooks already in place, changes only its own entries and stores the
// table back, so entries set by other parts survive.
void install_gamedata_hooks() {
  GraphicsHooks g = graphics_hooks();
  g.highest_box_border = highest_box_border;
  g.highest_sprite_palette = highest_sprite_palette;
  set_graphics_hooks(g);

  PaletteHooks p = palette_hooks();
  p.getdefaultpal = getdefaultpal;
  p.game_master_palette = game_master;
  set_palette_hooks(p);

  GameFileHooks f = game_file_hooks();
  f.game_base = game_base;
  f.working_dir = working_dir;
  f.finddatadir = finddatadir;
  set_game_file_hooks(f);

  FontFileHooks font = font_file_hooks();
  font.finddatafile = font_data_file;
  set_font_file_hooks(font);

  MessageHooks m = message_hooks();
  m.show_error_of_level = show_by_release_mode;
  set_message_hooks(m);

  // These are only registered here; the core runs them when it reaches the named step.
  set_core_startup_hook(CoreStartupStep::MasterPalette, zero_master);
  set_core_startup_hook(CoreStartupStep::UiColours, reset_uicolors);
  set_core_startup_hook(CoreStartupStep::GeneralData, zero_gen);
  set_core_startup_hook(CoreStartupStep::GlobalReloadDocument, create_hero_holding_document);
  set_core_shutdown_hook(CoreShutdownStep::GlobalReloadDocument, report_leaked_global_nodes);
  set_zone_tile_hooks(set_zone_tile_at, unset_zone_tile_at);
  install_old_hero_records();
  install_spriteset_hooks();
  // Replaces the guess_zero default and keeps the other entries. A later set_gamedata_hooks call
  // with a null guessdefaultpals would bring guess_zero back, so callers should start from
  // gamedata_hooks().
  GameDataHooks d = gamedata_hooks();
  d.guessdefaultpals = guessdefaultpals;
  set_gamedata_hooks(d);
}

// Also takes back the guessdefaultpals entry that install_gamedata_hooks set. The tables of the
// graphics and message hooks are not touched in this function itself.
void reset_gamedata_state() {
  g_session = GameSession{};
  zero_gen();
  zero_master();
  g_hooks = kDefaultHooks;
  reset_record_caches();
  close_general_reld();
  reset_compatibility_state();
  reset_names_state();
  reset_maplumps_state();
  reset_npc_hooks();
  reset_heroes_state();
  reset_heroservices_state();
  reset_upgrade_state();
  reset_spriteset_indexes();
  forget_uicolors_index();
}
