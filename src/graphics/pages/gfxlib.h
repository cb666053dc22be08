// Start-up, options and shutdown of the graphics library: preparing it,
// bringing up a backend and its input side, switching backends, the
// library's command-line options, the events backends post back, and the
// global hotkeys checked at every input sample.
#pragma once

#include <cstdint>
#include <string>

// The library's option settings (the command line sets them).
struct GfxOptions {
  bool native_text_input_disabled = false;
  bool native_text_input_chosen = false;  // by the user, on the command line
  double maxfps = 60.0;
  double giffps = 30.0;
  bool record_overlays = false;
  bool show_overlays = true;
  bool show_keys = false;
  bool show_mouse = false;
  bool input_debug = false;
  bool log_slow = false;
  bool joysticks_disabled = false;
  bool numpad_remapping = true;
  // Cycled 0, 1, 2 by Ctrl+Backquote.
  std::int32_t debug_overlay_mode = 0;
};
GfxOptions& gfx_options();
inline bool log_slow_calls() { return gfx_options().log_slow; }

void init_graphics();
void prepare_graphics_library();
void allmodex_init_io();
void close_gfx_library();
// Closes music, then the sound effects; the program's end calls it before close_gfx_library.
void close_music();
void stop_polling_thread();
void switch_gfx(const std::string& name);
bool gfx_library_initialised();
// The event callback given to backends: 0 window closed, 1 fullscreen
// toggled by the user; anything else answers INT32_MIN.
std::int32_t post_event(std::int32_t event, std::int32_t value1, std::int32_t value2);
// Not available on this platform: logs what would have been sent.
void email_files(const std::string& address, const std::string& subject, const std::string& body,
                 const std::string& file1, const std::string& file2, const std::string& file3);

// 0 when the option (without its leading dash) is not the library's, 1 when
// it took the name only, 2 when it took the value too.
std::int32_t allmodex_setoption(const std::string& name, const std::string& value);
// The help lines of the library's options, each ending in a line feed.
std::string allmodex_option_help();

void check_global_hotkeys();

// Set by the window's close button and the emergency-exit keys.
bool get_quit_request();
void set_quit_request(bool on);
// Whether the user toggled fullscreen (inside the backend, or through the
// game's own menu) since start-up or since it was last cleared.
bool window_mode_changed_by_user();
void set_window_mode_changed_by_user(bool changed);
// Re-applied after a backend switch; the pointer code stores it.
void set_stored_mouse_visibility(std::int32_t visibility);
std::int32_t stored_mouse_visibility();

// The polling thread's body polls until this is true.
bool polling_thread_should_stop();
bool polling_thread_running();

// The vector element type "Frame ptr": copying an element adds a reference
// to its Frame, destroying one drops it.
struct TypeTable;
extern const TypeTable type_table_Frame_ptr;

// Options at their defaults, not initialised, no thread (for tests).
void reset_gfxlib();
