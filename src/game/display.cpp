/*
 * Fits the window to the loaded game and holds the tick lengths for frames and for sprite
 * animation. apply_fullscreen_setting runs the steps in order: colour depth, resolution (which may
 * switch the backend), zoom, then window mode. The configuration path and the shared flag outlive
 * one call in g_display, so what one game leaves there decides how the next is treated and where
 * write_fullscreen_setting stores the window mode. General data and the program paths must hold
 * the new game before that call.
 */
#include "game/display.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/config.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/strings.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/program_paths.h"
#include "gamedata/session.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/screens/modal.h"
#include "graphics/sprites/spritedata.h"
#include "slices/slice.h"

namespace {

constexpr XYPair kLargestGameSize{1280, 960};

bool no_backend(const std::string&) { return false; }
constexpr DisplayHooks kDefaultHooks{no_backend};
DisplayHooks g_hooks = kDefaultHooks;

// The two tick lengths are set separately: set_tick_ms leaves game_tick_ms alone and
// set_tick_ms_reference leaves tick_length alone, so changing both takes both calls.
struct DisplayState {
  double tick_length = 16.666;
  std::int32_t game_tick_ms = 16;
  DisplayCmdline cmdline;
  bool shared_fullscreen = false;
  std::string fullscreen_config_file;
};
DisplayState g_display;

void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }

// A share as the log shows it: 0.8, not 0.8000000000000000444.
std::string share_text(double share) {
  char text[32];
  // Fifteen significant digits drop the binary rounding tail, and even with a sign and a
  // three-digit exponent the text fits in 32 bytes. to_chars writes no terminator, so result.ptr
  // marks the end.
  auto result = std::to_chars(text, text + sizeof text, share, std::chars_format::general, 15);
  return std::string(text, result.ptr);
}

bool backend_keeps_tick() {
  const BackendProcs procs = installed_backend_procs();
  return procs.gfx_keep_exact_tick && procs.gfx_keep_exact_tick() != 0;
}

// The fourth word of the backend's window state; false when it gives none.
bool backend_fullscreen(bool& fullscreen) {
  const BackendProcs procs = installed_backend_procs();
  WindowState* ws = procs.gfx_getwindowstate ? procs.gfx_getwindowstate() : nullptr;
  // structsize counts words, so the word at index 3 exists only when it is above 3. On false the
  // caller's variable is left untouched.
  if (!ws || ws->structsize <= 3) return false;
  fullscreen = ws->fullscreen != 0;
  return true;
}

void recenter_window_hint() {
  const BackendProcs procs = installed_backend_procs();
  if (procs.gfx_recenter_window_hint) procs.gfx_recenter_window_hint();
}

// The game's screen size, words 194 and 195, kept within the largest a game
// may set for itself: the words come from the game's file, and every video
// page takes this size.
XYPair game_screen_size() {
  // Each side is cut on its own, so 2000 by 500 becomes 1280 by 500. There is no lower limit here;
  // callers deal with tiny or zero sizes themselves.
  return XYPair{std::min(gen()[194], kLargestGameSize.x), std::min(gen()[195], kLargestGameSize.y)};
}

// Step 3 of the mode setting: the game's own resolution.
void apply_game_resolution(std::int32_t w, std::int32_t h) {
  const XYPair current = get_resolution();
  if (current.x == w && current.y == h) return;
  // gfx_sdl2 is preferred to gfx_sdl, and only the first one listed is tried. Support is tested
  // again after the loop because the switch may fail or neither backend may be listed; both cases
  // end in the notification with the resolution unchanged.
  if (!backend_supports_variable_resolution()) {
    for (const char* name : {"sdl2", "sdl"}) {
      if (!g_hooks.backend_in_list(name)) continue;
      log_line(std::string("Attempting to switch to gfx_") + name + " for flexible resolution");
      switch_gfx(name);
      break;
    }
  }
  if (!backend_supports_variable_resolution()) {
    notification(
        "This game requires use of the gfx_sdl/gfx_sdl2 backend; other graphics backends do not support "
        "customisable resolution. Continuing anyway, but the game will probably be unplayable!");
    return;
  }
  set_resolution(w, h);
  if (Slice* root = game_slices().Root) root->Size = XYPair{w, h};
  recenter_window_hint();
  setvispage(vpage, false);
  check_screen_resized(true);
}

}  // namespace

double tick_length() { return g_display.tick_length; }
std::int32_t game_tick_ms() { return g_display.game_tick_ms; }

void set_tick_ms(std::int32_t ms) {
  g_display.tick_length = std::clamp(ms, 16, 200);
  if (backend_keeps_tick()) return;
  // Only a request of exactly 16 or 33: 15 clamped up stays 16.
  if (ms == 16)
    g_display.tick_length = 16.666;
  else if (ms == 33)
    g_display.tick_length = 33.333;
}

void set_tick_ms_reference(std::int32_t ms) { g_display.game_tick_ms = std::clamp(ms, 16, 200); }

DisplayCmdline& display_cmdline() { return g_display.cmdline; }
// The graphics library keeps the flag, because the backend reports its own
// toggle there.
bool window_mode_changed() { return window_mode_changed_by_user(); }
void set_window_mode_changed(bool changed) { set_window_mode_changed_by_user(changed); }
bool shared_fullscreen() { return g_display.shared_fullscreen; }
void set_shared_fullscreen(bool shared) { g_display.shared_fullscreen = shared; }
const std::string& fullscreen_config_file() { return g_display.fullscreen_config_file; }

void apply_fullscreen_setting() {
  BoundedArray<std::int32_t>& g = gen();
  if (g[235] != 0)
    switch_to_32bit_color();
  else
    switch_to_8bit_color();
  // A side below 10 ends the work here: only the colour depth has been applied, while the
  // resolution, zoom, window mode, configuration path and shared flag stay as they were.
  if (g[194] < 10 || g[195] < 10) return;
  lock_resolution();
  const XYPair size = game_screen_size();
  apply_game_resolution(size.x, size.y);

  const ProgramPaths& paths = program_paths();
  if (!g_display.cmdline.zoom_given) {
    // The words count tenths of the desktop, so 8 gives a share of 0.8. A zoom from the command
    // line wins over both.
    const double share = (paths.editor_mode ? g[209] : g[208]) * 0.1;
    set_scale_factor(automatic_scale_factor(share), true);
  }
  // The flag still holds the previous game's answer here, since it is updated only at the end of
  // this function. A first game that shares its mode therefore records its own file, and the game
  // after it keeps that file.
  if (!g_display.shared_fullscreen) g_display.fullscreen_config_file = paths.game_config_file;

  if (!g_display.shared_fullscreen && !g_display.cmdline.window_mode_given && !window_mode_changed() &&
      !paths.editor_mode) {
    const std::string& file = g_display.fullscreen_config_file;
    // -2 stands for no stored choice, and then word 210 decides. Only 0 means windowed; 1 and -1
    // both give full screen.
    std::int32_t value = parse_int_or_default(read_config_from_file(file, "gfx.fullscreen", "-2"), -2, false);
    log_line(file + " : gfx.fullscreen = " + std::to_string(value) + ", genFullscreen = " + std::to_string(g[210]));
    if (value == -2) value = g[210];
    backend_setwindowed(value == 0);
  } else {
    log_line("Preserving fullscreen/windowed state");
  }

  // After a switch the flag is not read from word 213 again, so the setting of the game that began
  // the chain holds for the games that follow.
  if (play_state().switched_game) {
    log_line("A previous game set shared_fullscreen_setting");
    return;
  }
  log_line("genRungameFullscreenIndependent: " + std::to_string(g[213]));
  g_display.shared_fullscreen = g[213] == 0;
}

std::int32_t automatic_scale_factor(double share) {
  std::int32_t w = 0, h = 0;
  get_desktop_size(w, h);
  log_line("automatic_scale_factor(" + share_text(share) + "), screen size: " + std::to_string(w) + "*" +
           std::to_string(h));
  if (w < 1 || h < 1) return 2;
  const XYPair size = game_screen_size();
  // At least 1, because both sides are divisors below and the general data may hold 0.
  const std::int32_t gw = std::max(size.x, 1), gh = std::max(size.y, 1);
  // Kept to the zooms the graphics library takes (1 to 16), so that a
  // large share cannot ask for a zoom beyond any integer.
  const double wanted = std::min(h * share / gh, w * share / gw);
  // The tighter side decides: a 320 by 200 game at share 0.8 on a 1920 by 1080 desktop gives
  // min(4.32, 4.8), so zoom 4. The loop then steps down until the window fits: at share 1.0 on
  // 1280 by 800 the wanted zoom is 4, but 800 is not below 781, so it becomes 3. It stops at 1
  // even if the game is still too large.
  std::int32_t zoom = static_cast<std::int32_t>(std::nearbyint(std::clamp(wanted, 1.0, 16.0)));
  while (zoom > 1 && (zoom * gw > w || zoom * gh >= h - 19)) zoom--;
  return zoom;
}

void write_fullscreen_setting() {
  bool fullscreen = false;
  if (!backend_fullscreen(fullscreen)) return;
  const std::string& file = g_display.fullscreen_config_file;
  // The path stays empty until apply_fullscreen_setting has got past its size check, so there may
  // be no file to write to yet.
  if (file.empty()) return;
  const std::int32_t value = fullscreen ? 1 : 0;
  log_line("write " + file + " : gfx.fullscreen = " + std::to_string(value));
  write_ini_int_to_file(file, "gfx.fullscreen", value);
}

// The flag is left set; clearing it is up to the caller.
void write_fullscreen_if_changed() {
  if (window_mode_changed()) write_fullscreen_setting();
}

void set_display_hooks(const DisplayHooks& hooks) {
  DisplayHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &DisplayHooks::backend_in_list);
  g_hooks = h;
}
const DisplayHooks& display_hooks() { return g_hooks; }

void install_display_hooks() {
  // Reads the table in place and changes one entry, so what other modules have filled in survives.
  SpriteDataHooks h = sprite_data_hooks();
  h.game_tick_ms = game_tick_ms;
  set_sprite_data_hooks(h);
}

void reset_display_state() {
  g_display = DisplayState{};
  // This flag lives in the graphics library, so the fresh DisplayState does not cover it.
  set_window_mode_changed(false);
  g_hooks = kDefaultHooks;
}
