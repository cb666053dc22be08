// What the video pages, the tick timing, the library's start-up, the fades
// and the window code call in the parts of the graphics library and of the
// program built after them: input sampling, key state, recording and replay,
// macros, screenshots, video recorders, text, popups and the game's root
// slice. A null entry means the default given with it; every default is the
// least the caller needs, mostly "nothing there".
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "graphics/draw/palette.h"

struct Frame;
struct Surface;

// The replay fields the position overlay shows.
struct ReplayPosition {
  std::int32_t position_ms = 0;
  std::int32_t total_ms = 0;
  std::int32_t tick = 0;
  std::int32_t last_tick = 0;
  std::int32_t repeat_count = 0;
  std::int32_t repeat_index = 0;
};

// What the show-mouse overlay reads of the mouse state.
struct MouseOverlayState {
  XYPair pos;
  std::int32_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

struct GfxLibHooks {
  // Input sampling (SETKEYS). Default: nothing.
  void (*SETKEYS)(bool enable_text_input) = nullptr;
  // The body of the input polling thread; returns once
  // polling_thread_should_stop() is true. Default: returns at once.
  void (*POLLINGTHREAD)() = nullptr;
  // The first key code whose state reaches min_level, else 0. Default: 0.
  std::int32_t (*first_pressed_key)(bool check_joysticks, bool check_mouse, std::int32_t min_level) = nullptr;

  // The key-state value of a scancode on the real keyboard, or on the
  // replayed one. Default: 0 (not held).
  std::int32_t (*real_keyval)(std::int32_t scancode) = nullptr;
  std::int32_t (*replayed_keyval)(std::int32_t scancode) = nullptr;
  // Strips a press to its held bit and zeroes its held time. Default: nothing.
  void (*consume_keypress)(std::int32_t scancode, bool replayed) = nullptr;
  // How long a key has been held (replayed keys while replaying), and the
  // elapsed milliseconds of this tick's input. Default: 0.
  std::int32_t (*key_down_ms)(std::int32_t scancode) = nullptr;
  std::int32_t (*input_elapsed_ms)() = nullptr;
  // The mouse as the last input sample saw it. Default: all 0.
  MouseOverlayState (*mouse_state)() = nullptr;
  // Pointer confinement wanted by the game; releasing it marks it freed by
  // the user. Default: false; nothing.
  bool (*mouse_confinement_wanted)() = nullptr;
  void (*release_mouse_confinement)() = nullptr;

  // Input recording and replay. Defaults: not running, nothing, speed 1.0.
  bool (*replaying_input)() = nullptr;
  bool (*recording_input)() = nullptr;
  void (*REPLAY_CONTROLS)() = nullptr;
  double (*replay_speed)() = nullptr;
  void (*begin_input_recording)(const std::string& filename) = nullptr;
  void (*begin_input_replay)(const std::string& filename, std::int32_t repeat_count) = nullptr;
  void (*end_input_recording)() = nullptr;
  // Suspends (true) or resumes (false) whatever of replay and recording runs.
  void (*suspend_input)(bool suspend) = nullptr;
  void (*show_overlay_message)(const std::string& text, double seconds) = nullptr;
  bool (*position_overlay_shown)() = nullptr;
  ReplayPosition (*replay_position)() = nullptr;
  // True once a headless run has no more input to give (its replay ended):
  // a wait for a key then gives up, so that the run can end. Default:
  // never (the player fills it).
  bool (*input_ended)() = nullptr;

  // Macros: the macro file's name, its deletion, the hotkey and its guard.
  // Defaults: nothing; guard not set.
  void (*set_macro_file)(const std::string& path) = nullptr;
  void (*delete_macro_file)() = nullptr;
  bool (*macro_hotkey_guard)() = nullptr;
  void (*macro_hotkey)() = nullptr;

  // Text wrapped to show in a colour of the UI table. Default: the text.
  std::string (*color_markup)(const std::string& text, std::int32_t uicolour) = nullptr;
  // Outlined text at (x, y) on a page; relative positions allowed.
  // Default: nothing drawn.
  void (*print_text_at)(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour,
                        std::int32_t page, bool with_markup) = nullptr;
  // Width in pixels of one line in a font. Default: 8 a character.
  std::int32_t (*text_width)(const std::string& text, std::int32_t font, bool with_markup) = nullptr;
  // Unloads every font. Default: nothing.
  void (*unload_fonts)() = nullptr;
  // A box of wrapped text centred on a page; returns the y below it.
  // Default: nothing drawn, y.
  std::int32_t (*centered_message_box)(const std::string& text, std::int32_t colour, std::int32_t page,
                                       std::int32_t y, std::int32_t wrap_width, bool centre_lines, bool borderless,
                                       std::int32_t font) = nullptr;

  // Closes the music backend, then frees the sound-effect slots.
  // Default: nothing.
  void (*music_close)() = nullptr;
  void (*sound_close)() = nullptr;
  // The sprite cache's table and unused list. Default: nothing.
  void (*sprite_cache_init)() = nullptr;
  void (*sprite_cache_free)() = nullptr;

  // Screenshots (page -1: no page). Default: nothing.
  void (*screenshot_key_check)(std::int32_t page) = nullptr;
  void (*forget_screenshot_settings)() = nullptr;
  // Video recorders. Default: none active; nothing.
  bool (*video_recorder_active)() = nullptr;
  void (*record_frame)(Frame* page, const RGBcolor* palette) = nullptr;
  void (*stop_video_recorder)() = nullptr;
  void (*toggle_gif_recording)() = nullptr;
  // Clears every state bit of a real key but its held bit, so a press the
  // screenshot key used is not seen again. Default: nothing.
  void (*clear_key_press_bits)(std::int32_t scancode) = nullptr;
  // The loaded game's file or folder, which names the screenshots.
  // Default: "" (no game loaded).
  std::string (*game_source_path)() = nullptr;

  // The desktop size the operating system reports. Default: 0 by 0, not
  // known.
  void (*os_desktop_size)(std::int32_t& w, std::int32_t& h) = nullptr;
  // The width/height pair of the game's root slice, or null. Default: null.
  XYPair* (*root_slice_size)() = nullptr;
  // Prints the text (line ends converted) and ends the program with the
  // code. Default: the text and a line end to standard output, then exit.
  void (*print_message_and_exit)(const std::string& text, std::int32_t code) = nullptr;
  // The orderly end of the program. Default: the messages' orderly end.
  void (*exit_program)(std::int32_t code) = nullptr;
};

// Replaces all hooks; fill one with: h = gfxlib_hooks(); h.x = ...; set.
void set_gfxlib_hooks(const GfxLibHooks& hooks);
const GfxLibHooks& gfxlib_hooks();
void reset_gfxlib_hooks();
