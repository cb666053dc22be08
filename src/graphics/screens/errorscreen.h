// The error screens: a full-screen message in the engine's own default
// palette and font, readable whatever the game did to its graphics, with
// the crash-report hand-off, repeat detection, ESC to silence a call site,
// and the fatal end.
#pragma once

#include <cstdint>
#include <string>

#include "core/messages.h"

// The screen; returns only when not fatal.
void showerror(CallSite site, const std::string& text, bool fatal, bool bug);

// false when no crash reporter is loaded; else whether one made a report.
bool crash_reporter(const std::string& text);
bool crash_report_sent();

// What the screen calls below and beside it; a null entry is the default.
struct ErrorScreenHooks {
  // Default: save_backtrace of the crash handler.
  bool (*save_backtrace)() = nullptr;
  // Default: the crash handler's reporter: none on this platform.
  bool (*crash_reporter_loaded)() = nullptr;
  bool (*generate_crash_report)(const std::string& text) = nullptr;
  // Whether a screen can be drawn. Default: the graphics library started
  // with a backend.
  bool (*display_ready)() = nullptr;
  // Draws the screen's text. Default: centered_message_box.
  std::int32_t (*message_box)(const std::string& text, std::int32_t colour, std::int32_t page, std::int32_t y,
                              std::int32_t wrap_width, bool centre_lines, bool borderless, std::int32_t font) = nullptr;
  // Shows the page. Default: setvispage, not skippable.
  void (*show_page)(std::int32_t page) = nullptr;
  // Default: wait_for_any_key without resizing, for a new press.
  std::int32_t (*wait_for_key)() = nullptr;
  // Default: get_quit_request.
  bool (*quit_requested)() = nullptr;
  // The running game's master palette number, below 0 for none. Default -1.
  std::int32_t (*game_palette_number)() = nullptr;
  // Loads master palette n of the game with its UI colours and box styles
  // and makes them current. Default: nothing.
  void (*load_palette_and_uicolors)(std::int32_t n) = nullptr;
};
void set_error_screen_hooks(const ErrorScreenHooks& hooks);
ErrorScreenHooks error_screen_hooks();

// A termination signal received since the last call becomes a fatal bug
// here, on the main thread; input sampling calls it every tick.
void take_signal_fault();

// The four title lines, each centred for the box with leading blanks.
const char* error_screen_title(bool fatal, bool bug);

// Fills the error screen and crash-report slots of the message hooks.
// The program's start-up calls it once the graphics library is there.
void install_error_screen_hooks();

// No silenced sites, no last message, no report sent, default hooks.
void reset_error_screen();
