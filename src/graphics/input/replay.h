// Input recording and replay: the keyboard and the typed text of every tick
// written to a .mvlkeys file, and fed back from it into the replayed input,
// with the random generator re-seeded from the file so the run repeats. A
// recording and a replay never run at once.
//
// The file, little-endian: "MAVERLINkeys" (12 bytes), int32 version 4,
// float64 seed, then tick records: int32 tick, uint8 ms, uint8 n, n pairs
// {scancode, state} in ascending scancode order, uint8 text length, text.
#pragma once

#include <cstdint>
#include <string>

#include "core/messages.h"
#include "graphics/pages/gfxlibhooks.h"

void begin_input_recording(const std::string& filename);
// The message (may be empty) is reported at the level and shown for 3 s.
void end_input_recording(const std::string& message, ErrorLevel level);
// Once a tick, after the real input of the tick is complete.
void write_recorded_tick();
// Keys pressed between the two leave no trace in the file.
void suspend_input_recording();
void continue_input_recording();
bool recording_input();
bool recording_paused();

void begin_input_replay(const std::string& filename, std::int32_t repeat_count);
void end_input_replay(const std::string& message, ErrorLevel level);
// Once a tick, into the replayed input.
void apply_replayed_tick();
void suspend_input_replay();
void continue_input_replay();
bool replaying_input();
bool replay_paused();
// Divides the tick length; 1.0 at rest, 0.125 to 512.
double replay_speed();
void set_replay_speed(double speed);
// The replay's own keys, read from the real input.
void REPLAY_CONTROLS();

// True when a key or mouse button was just pressed, read straight from the
// backend; then a recording or replay ends. Page Up + Page Down + Esc, or
// a quit request, end the program.
bool INTERRUPTING_KEYPRESS();

// The overlay message for a time; switches the position overlay off.
void show_overlay_message(const std::string& text, double seconds);
bool position_overlay_shown();
void set_position_overlay(bool on);
ReplayPosition replay_position();

// Fills the library's recording and replay slots that still hold their
// defaults.
void install_replay_hooks();
// Closes any file and puts both states back to idle (for tests).
void reset_replay_state();
