#pragma once

// The window adapted to the loaded game: colour depth, resolution (which may
// take another graphics backend), zoom and the full-screen or windowed mode
// remembered in the game's configuration file; and the length of a tick.

#include <cstdint>
#include <string>

// The frame scheduler's tick length in ms: 16 and 33 become 16.666 and
// 33.333, so that 60 and 30 frames a second come out even.
double tick_length();
// The whole-ms tick length the sprite animation reads.
std::int32_t game_tick_ms();
// tick_length = ms clamped to 16..200, unless the backend keeps the tick
// itself, then without the 16/33 adjustment.
void set_tick_ms(std::int32_t ms);
// game_tick_ms = ms clamped to 16..200.
void set_tick_ms_reference(std::int32_t ms);

// What the command line said of the window; its options set these.
struct DisplayCmdline {
  bool zoom_given = false;
  bool window_mode_given = false;
};
DisplayCmdline& display_cmdline();

// The player changed the window mode while this game ran (a menu item or
// the backend's own key); quitting writes it back and clears it.
bool window_mode_changed();
void set_window_mode_changed(bool changed);
// The window mode passes on to the game a switch starts.
bool shared_fullscreen();
void set_shared_fullscreen(bool shared);
// Where "gfx.fullscreen" is read and written: the game's configuration
// file, kept from the first game while the mode is shared.
const std::string& fullscreen_config_file();

// Once per loaded game, from general data words 194, 195 (size, at most
// 1280 by 960 as a game may set it), 208/209 (zoom share), 210 (full
// screen), 213 (independent mode) and 235 (32-bit).
void apply_fullscreen_setting();
// The largest zoom (1 or more) at which the game fills at most `share` of
// the desktop and fits it, leaving 19 pixels for a title bar; 2 when the
// desktop size is unknown.
std::int32_t automatic_scale_factor(double share);
// Writes the window's full-screen state as "gfx.fullscreen" when the
// backend can tell it.
void write_fullscreen_setting();
void write_fullscreen_if_changed();

// What the screen mode asks of the backend selection, which lives on the
// platform floor: whether a backend of that name is available. The player's
// start-up fills it; default: none is.
struct DisplayHooks {
  bool (*backend_in_list)(const std::string& name) = nullptr;
};
void set_display_hooks(const DisplayHooks& hooks);
const DisplayHooks& display_hooks();

// Points the sprite animation's tick length at game_tick_ms.
void install_display_hooks();
// Tick lengths, flags and hooks back to their start.
void reset_display_state();
