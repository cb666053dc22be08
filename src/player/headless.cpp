#include "player/headless.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/menus/menu_stack.h"
#include "game/party/trail.h"
#include "game/program_paths.h"
#include "game/state/audio.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/images/image_export.h"
#include "graphics/input/replay.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/screens/errorscreen.h"
#include "graphics/screens/hosttools.h"
#include "graphics/screens/modal.h"
#include "platform/backends.h"
#include "platform/fb/fbmem.h"
#include "player/world_dump.h"
#include "script/engine_hooks.h"
#include "script/interpreter.h"
#include "script/scriptdialogs.h"
#include "script/scripterr.h"
#include "tools/tools_floor.h"

namespace {

// The script globals' last index (script/interpreter.h keeps 0..50000).
constexpr std::int32_t kLastScriptGlobal = 50000;

struct HeadlessRun {
  HeadlessSettings settings;
  std::int32_t frames = 0;
  std::int32_t ticks = 0;
  bool title_shown = false;
  std::int32_t titles = 0;    // title screens shown, a game quit to the title counting again
  bool title_frame = false;  // the last frame shown was the title screen's
  bool new_game = false;
  bool replay_seen = false;
  bool end_requested = false;
  bool game_frame_seen = false;
  double first_game_frame_time = 0.0;
  std::string snapshot;  // the dump's text as the game left it; "" none
  bool shot_taken = false;  // the final shot was written when the tools gave up
};
HeadlessRun g_run;

std::string absolute_from(const std::string& path, const std::string& orig_dir) {
  if (path.empty() || is_absolute_path(path)) return path;
  return add_trailing_slash(orig_dir) + path;
}

// What a waiting screen would have shown, where a test or a user reads it.
void say(const std::string& text) {
  log_message(text);
  std::fprintf(stderr, "%s\n", text.c_str());
}

int answer_notification(const std::string& text) {
  say(text);
  return 0;
}

void answer_popup(const std::string& text) { say(text); }

void answer_key_wait() {}

// The script error dialog waits for a choice; headless, the error (already
// logged) is said and the scripts go on, as when the player continues. An
// autotest run keeps the dialog: it takes its checkpoint shot and ends.
void answer_script_error(const std::string& message, std::int32_t level) {
  if (autotest_mode()) {
    script_error_dialog(message, level);
    return;
  }
  std::fprintf(stderr, "Script error (%d): %s\n", level, message.c_str());
}

// A key a waiting screen reads: none, at once.
std::int32_t no_key() { return 0; }

void write_final_shot() {
  Frame* shown = page_frame(last_shown_page());
  if (shown)
    frame_export_image(shown, g_run.settings.final_shot, master(), nullptr);
  else
    debug("No page was shown for the final shot " + g_run.settings.final_shot);
}

// The tools' loops wait for keys that only a replay gives a headless run:
// with none playing (it ended, or there never was one) they give up. The
// final shot is the frame shown when that first happens: leaving a tool
// draws more (a help box sliding away) and puts the pages back to 8-bit
// colour, which clears them.
bool no_more_input() {
  if (!g_run.settings.headless || replaying_input() || replay_paused()) return false;
  if (!g_run.settings.final_shot.empty() && !g_run.shot_taken) {
    write_final_shot();
    g_run.shot_taken = true;
  }
  return true;
}

std::string number_text(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// The walking party and its world: the map, each rank's place on the trail,
// the heroes' HP, the camera, the tags that are on, the random battles'
// countdown, the music and the map state files in the temporary folder.
void add_world_lines(std::string& t) {
  auto line = [&t](const std::string& key, const std::string& value) { t += key + " = " + value + "\n"; };
  auto pair = [](std::int32_t a, std::int32_t b) { return std::to_string(a) + "," + std::to_string(b); };
  line("map", std::to_string(current_map()));
  for (std::int32_t r = 0; r <= hero_motion().last(); r++) {
    const std::string rank = "rank " + std::to_string(r) + " ";
    const XYPair tile = hero_tile(r);
    line(rank + "slot", std::to_string(hero_motion()[r].slot));
    line(rank + "entry", std::to_string(trail_index(r)));
    line(rank + "tile", pair(tile.x, tile.y));
    line(rank + "dir", std::to_string(hero_trail_pos(r).dir));
  }
  for (std::int32_t s = 0; s <= party().last(); s++) {
    const HeroState& hero = party()[s];
    if (hero.id >= 0)
      line("slot " + std::to_string(s) + " hp",
           std::to_string(hero.stats.cur[kStatHP]) + "/" + std::to_string(hero.stats.max[kStatHP]));
  }
  const PlayState& play = play_state();
  line("camera", pair(play.camera_pos.x, play.camera_pos.y));
  std::string on;
  for (std::int32_t n = 2; n <= max_tag_number(); n++)
    if (readbit_bool(tags(), 0, n)) on += (on.empty() ? "" : " ") + std::to_string(n);
  line("tags on", on);
  line("battle_countdown", std::to_string(play.random_battle_countdown));
  line("current_song", std::to_string(current_song()));
  if (play.delayed_song.countdown > 0) line("delayed_song", pair(play.delayed_song.song, play.delayed_song.countdown));
  std::string zones;
  for (std::int32_t z : hero_motion()[0].zones) zones += (zones.empty() ? "" : " ") + std::to_string(z);
  line("leader_zones", zones);
  std::vector<std::string> names;
  if (!tmpdir_path().empty()) findfiles(tmpdir_path(), "*.*", fileTypeFile, true, names);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    struct stat st;
    if (::lstat((tmpdir_path() + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      line("tmpfile " + name, std::to_string(st.st_size));
  }
}

// The open menus bottom up, each with its record and the caption of the
// item under its cursor as drawn; the positions the closed menus left; the
// text box and how many of its lines show; the quit request.
void add_menu_lines(std::string& t) {
  auto line = [&t](const std::string& key, const std::string& value) { t += key + " = " + value + "\n"; };
  line("topmenu", std::to_string(topmenu()));
  for (std::int32_t slot = 0; slot <= topmenu(); slot++) {
    const MenuDef& menu = menu_at(slot);
    const MenuState& state = menu_state_at(slot);
    const std::string key = "menu " + std::to_string(slot) + " ";
    line(key + "record", std::to_string(menu.record));
    line(key + "pt", std::to_string(state.pt));
    std::string caption;
    if (state.pt >= 0 && std::size_t(state.pt) < menu.items.size()) {
      const MenuDefItem& item = *menu.items[std::size_t(state.pt)];
      auto fn = menu_engine_hooks().menu_item_caption;
      caption = fn ? fn(item, menu) : item.caption;
    }
    line(key + "cursor", caption);
  }
  std::string pts;
  for (std::int32_t r = 0; r <= remembered_menu_pts().last(); r++)
    pts += (r ? " " : "") + std::to_string(remembered_menu_pts()[r]);
  line("remembered_menu_pts", pts);
  const TextboxState& box = textbox_state();
  line("box", std::to_string(box.showing ? box.id : -1));
  line("lines_shown", std::to_string(box.lines_shown));
  line("box_choice", std::to_string(box.choice_state.pt));
  // The game's own request: the end of a headless run raises it too.
  line("quit_flag", play_state().quit_flag && !g_run.end_requested ? "1" : "0");
}

std::string state_dump_text() {
  std::string t;
  auto line = [&t](const std::string& key, const std::string& value) { t += key + " = " + value + "\n"; };
  line("frames", std::to_string(g_run.frames));
  line("ticks", std::to_string(g_run.ticks));
  line("title_shown", g_run.title_shown ? "1" : "0");
  line("new_game", g_run.new_game ? "1" : "0");
  line("leader_xgo", std::to_string(hero_motion()[0].xgo));
  line("leader_ygo", std::to_string(hero_motion()[0].ygo));
  line("leader_facing", std::to_string(cats()[0].dir));
  for (std::int32_t i = 0; i <= kLastScriptGlobal; i++) {
    std::int32_t v = script_global(i);
    if (v != 0) t += "global " + std::to_string(i) + " = " + std::to_string(v) + "\n";
  }
  add_world_lines(t);
  line("tick_ms", number_text(tick_length()));
  XYPair res = get_resolution();
  WindowStateView ws = backend_getwindowstate();
  std::int32_t zoom = ws.version > 0 && res.x > 0 ? ws.windowsize.x / res.x : 0;
  line("zoom", std::to_string(zoom));
  line("tmpdir", tmpdir_path());
  if (!program_paths().game_path.empty()) line("game", program_paths().game_path);
  if (g_run.game_frame_seen) line("first_game_frame_time", number_text(g_run.first_game_frame_time));
  add_npc_lines(t);
  add_vehicle_and_path_lines(t);
  add_timer_lines(t);
  add_saved_lines(t);
  line("titles", std::to_string(g_run.titles));
  add_menu_lines(t);
  return t;
}

}  // namespace

const HeadlessSettings& headless_settings() { return g_run.settings; }

void begin_headless_mode() {
  g_run.settings.headless = true;
  fb_set_library(&fb_memory_library());
  prefer_gfx_backend("fb");
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void set_end_after(std::int32_t frames) { g_run.settings.end_after = frames > 0 ? frames : 0; }

void set_final_shot(const std::string& path, const std::string& orig_dir) {
  g_run.settings.final_shot = absolute_from(path, orig_dir);
}

void set_state_dump(const std::string& path, const std::string& orig_dir) {
  g_run.settings.state_dump = absolute_from(path, orig_dir);
}

void install_headless_answers() {
  if (!g_run.settings.headless) return;
  MessageHooks m = message_hooks();
  m.notification = answer_notification;
  // The default error screen writes to standard error and the log, and ends
  // a fatal error with status 1, without waiting.
  m.showerror = nullptr;
  set_message_hooks(m);
  GameDataHooks g = gamedata_hooks();
  g.slice_popup_message = answer_popup;
  g.wait_for_any_key = answer_key_wait;
  set_gamedata_hooks(g);
  // The error screen's own paths (a signal's fault report) wait through it.
  ErrorScreenHooks e = error_screen_hooks();
  e.wait_for_key = no_key;
  set_error_screen_hooks(e);
  ModalHooks modal = modal_hooks();
  modal.wait_for_key = no_key;
  set_modal_hooks(modal);
  ScriptEngineHooks script = script_engine_hooks();
  script.script_error_dialog = answer_script_error;
  set_script_engine_hooks(script);
  HostToolHooks h = host_tool_hooks();
  // The default answers the escape value at once.
  h.multiple_choice_menu = nullptr;
  set_host_tool_hooks(h);
  ToolsFloorHooks tools = tools_floor_hooks();
  tools.headless_end = no_more_input;
  set_tools_floor_hooks(tools);
  // Every wait for any key, the screens' own (a learnt spell's box) too.
  GfxLibHooks gfx = gfxlib_hooks();
  gfx.input_ended = no_more_input;
  set_gfxlib_hooks(gfx);
}

bool headless_frame_shown(bool game_frame) {
  g_run.frames++;
  g_run.title_frame = !game_frame;
  // A game is being played again: what the last one was quit with is old.
  g_run.snapshot.clear();
  if (game_frame && !g_run.game_frame_seen) {
    g_run.game_frame_seen = true;
    g_run.first_game_frame_time = log_clock_seconds() - log_start_time();
  }
  if (g_run.settings.end_after <= 0) return false;
  bool replaying = replaying_input();
  if (replaying) g_run.replay_seen = true;
  if (g_run.frames >= g_run.settings.end_after || (g_run.replay_seen && !replaying)) g_run.end_requested = true;
  return g_run.end_requested;
}

void headless_tick_ran() { g_run.ticks++; }
bool headless_end_requested() { return g_run.end_requested; }
void note_title_shown() {
  g_run.title_shown = true;
  if (!g_run.title_frame) g_run.titles++;
}
void note_new_game() { g_run.new_game = true; }

void take_headless_state_snapshot() {
  if (!g_run.settings.state_dump.empty()) g_run.snapshot = state_dump_text();
}

void write_headless_outputs() {
  if (!g_run.settings.state_dump.empty()) {
    const std::string text = g_run.snapshot.empty() ? state_dump_text() : g_run.snapshot;
    if (replace_whole_file(g_run.settings.state_dump, text) != WholeFileWrite::Written)
      debug("Couldn't write the state dump " + g_run.settings.state_dump);
  }
  if (!g_run.settings.final_shot.empty() && !g_run.shot_taken) write_final_shot();
}

void reset_headless_state() { g_run = HeadlessRun{}; }
