// Starting, switching and closing the graphics library.
#include "graphics/pages/gfxlib.h"

#include <atomic>
#include <climits>
#include <thread>

#include "core/filesys.h"
#include "core/intstack.h"
#include "core/messages.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/macros.h"
#include "graphics/input/replay.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/screens/boxes.h"
#include "graphics/screens/errorscreen.h"
#include "graphics/screens/modal.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"
#include "graphics/tiles/tilemap.h"
#include "os/process.h"

namespace {

// Held in one struct so that reset_gfxlib can restore the defaults with a single assignment.
struct LibraryState {
  bool initialised = false;
  bool window_mode_changed = false;
  std::int32_t mouse_visibility = -2;
};
LibraryState g_lib;
// The backend's close callback may come from the polling thread.
std::atomic<bool> g_quit_request{false};
GfxOptions g_options;

// Being joinable serves as the running flag, even if the body has already returned. It must be
// joined before the program ends, since destroying a joinable std::thread terminates the process.
std::thread g_polling_thread;
std::atomic<bool> g_polling_stop{false};

void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }

// The hook is looked up when the new thread starts, so the polling body has to be installed before
// allmodex_init_io runs.
void poll_until_stopped() { gfxlib_hooks().POLLINGTHREAD(); }

}  // namespace

GfxOptions& gfx_options() { return g_options; }

// The hooks reference is to the live table, not a copy, so entries replaced by the install calls
// are the ones used further down. That is why sprite_cache_init and set_macro_file come after
// their install calls.
void prepare_graphics_library() {
  const GfxLibHooks& hooks = gfxlib_hooks();
  rebuild_palette_lookup();
  PALETTE16_RELOAD_CACHE();
  for (int i = 0; i < 4; i++) {
    Frame* f = frame_new(320, 200, 1, true);
    register_page(f);
    frame_unload(&f);
  }
  install_font_hooks();
  install_text_hooks();
  install_sprite_cache_hooks();
  hooks.sprite_cache_init();
  install_tilemap_hooks();
  install_input_hooks();
  install_replay_hooks();
  install_macro_hooks();
  install_box_hooks();
  install_error_screen_hooks();
  install_modal_hooks();
  // The process id keeps the macro files of two running copies apart: process 1234 uses
  // macro1234.mvlkeys.
  hooks.set_macro_file(tmpdir_path() + "macro" + std::to_string(get_process_id()) + ".mvlkeys");
}

// The initialised flag is raised last, so close_gfx_library does nothing until every start-up step
// has returned.
void init_graphics() {
  prepare_graphics_library();
  backend_init_preferred();
  allmodex_init_io();
  g_lib.initialised = true;
}

// Runs at start-up and again after each backend switch, so every step here has to bear repeating.
void allmodex_init_io() {
  if (g_options.input_debug) backend_setoption("-input-debug", "");
  // Lowered before a thread starts: an earlier stop leaves it true, and a new thread would then
  // end at once.
  g_polling_stop = false;
  reset_polled_buttons();
  if (backend_needs_polling_thread()) {
    log_line("Starting IO polling thread");
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (!g_polling_thread.joinable()) g_polling_thread = std::thread(poll_until_stopped);
  }
  backend_io_init();
  if (!g_options.native_text_input_chosen) g_options.native_text_input_disabled = false;
  log_line(std::string("disable_native_text_input=") + (g_options.native_text_input_disabled ? "-1" : "0"));
  if (backend_name() == "fb") g_options.numpad_remapping = false;
  reset_fps_counter();
  // A backend with a fixed resolution gets the 320x200 window size, whatever was set before.
  if (!backend_supports_variable_resolution()) {
    log_line("Resolution changing not supported");
    set_window_size_state(XYPair{320, 200});
    apply_window_size();
  }
}

void close_gfx_library() {
  if (!g_lib.initialised) return;
  // Returns with the library still marked initialised, so that a later call from outside the
  // backend can do the closing.
  if (inside_backend()) {
    debug_at_errlvl(ErrorLevel::DebugLine, "skipping gfx_close");
    return;
  }
  // Cleared before the work starts, so a second call made during the shutdown returns at once.
  g_lib.initialised = false;
  log_line("Closing gfx backend & allmodex...");
  // The polling thread ends before its backend closes, and recordings end before pages, fonts and
  // sprites are freed.
  stop_polling_thread();
  backend_close();
  const GfxLibHooks& hooks = gfxlib_hooks();
  hooks.end_input_recording();
  hooks.stop_video_recorder();
  unload_all_pages();
  hooks.unload_fonts();
  hooks.sprite_cache_free();
  release_stack();
  hooks.delete_macro_file();
  log_line("...done");
}

// The join blocks until the polling body sees the flag and returns. With no thread to join, the
// skipped page and screenshot settings are still cleared, so repeated calls are harmless.
void stop_polling_thread() {
  if (g_polling_thread.joinable()) {
    g_polling_stop = true;
    g_polling_thread.join();
  }
  clear_skipped_page();
  gfxlib_hooks().forget_screenshot_settings();
}

bool polling_thread_should_stop() { return g_polling_stop; }
bool polling_thread_running() { return g_polling_thread.joinable(); }

void close_music() {
  log_line("Closing music backend...");
  gfxlib_hooks().music_close();
  gfxlib_hooks().sound_close();
  log_line("...done");
}

// The thread must be stopped before the backend is replaced; allmodex_init_io starts another if
// the new backend needs one. Title and pointer visibility are then passed on again. Pages, fonts
// and hooks stay as they are.
void switch_gfx(const std::string& name) {
  log_line("switch_gfx " + name);
  stop_polling_thread();
  backend_switch(name);
  allmodex_init_io();
  set_window_title(window_title());
  backend_setmousevisibility(g_lib.mouse_visibility);
}

bool gfx_library_initialised() { return g_lib.initialised; }

// Known events only raise a flag for the program to read later; the two values are used just in
// the log line for an unknown event.
std::int32_t post_event(std::int32_t event, std::int32_t value1, std::int32_t value2) {
  switch (event) {
    case 0:
      g_quit_request = true;
      return 0;
    case 1:
      g_lib.window_mode_changed = true;
      return 0;
    default:
      log_line("post_event: unknown event " + std::to_string(event) + " " + std::to_string(value1) + " " +
               std::to_string(value2));
      return INT32_MIN;
  }
}

void email_files(const std::string& address, const std::string& subject, const std::string& body,
                 const std::string& file1, const std::string& file2, const std::string& file3) {
  log_line("Emailing " + file1 + " " + file2 + " " + file3 + " to " + address);
  log_line(" subject: '" + subject + "' body: '" + body + "'");
  debug_at_errlvl(ErrorLevel::DebugLine, "email_files only supported on Android");
}

bool get_quit_request() { return g_quit_request; }
// A request stays set until it is cleared here or by reset_gfxlib.
void set_quit_request(bool on) { g_quit_request = on; }
bool window_mode_changed_by_user() { return g_lib.window_mode_changed; }
void set_window_mode_changed_by_user(bool changed) { g_lib.window_mode_changed = changed; }
void set_stored_mouse_visibility(std::int32_t visibility) { g_lib.mouse_visibility = visibility; }
std::int32_t stored_mouse_visibility() { return g_lib.mouse_visibility; }

// Joins the thread before touching the state it may read. Unlike stop_polling_thread it calls no
// hooks and leaves the skipped page alone.
void reset_gfxlib() {
  if (g_polling_thread.joinable()) {
    g_polling_stop = true;
    g_polling_thread.join();
  }
  g_polling_stop = false;
  g_lib = LibraryState{};
  g_quit_request = false;
  g_options = GfxOptions{};
}
