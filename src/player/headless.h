// This port's own options: -headless (no window, no sound device), -endafter
// (a run of a fixed length), -finalshot and -statedump (what the run leaves
// behind for a test to look at), and the screens that wait for a key, which
// answer at once in headless mode.
#pragma once

#include <cstdint>
#include <string>

struct HeadlessSettings {
  bool headless = false;
  // Frames the title screen and the tick loop may show; 0 no limit. With a
  // limit, the end of a replay that ran also ends the run.
  std::int32_t end_after = 0;
  std::string final_shot;  // absolute; "" none
  std::string state_dump;  // absolute; "" none
};
const HeadlessSettings& headless_settings();

// The in-memory framebuffer library under the fb backend, the fb backend
// first in the preference list, and SDL's dummy audio driver. Before the
// graphics library and the music start.
void begin_headless_mode();
void set_end_after(std::int32_t frames);
// Paths relative to the start folder (orig_dir), since the current folder
// changes once a game is chosen.
void set_final_shot(const std::string& path, const std::string& orig_dir);
void set_state_dump(const std::string& path, const std::string& orig_dir);

// In headless mode, every screen that waits for a key writes its text to the
// log and standard error and returns at once (a fatal error still ends with
// status 1). Once the graphics library has started (it fills its
// screens' hooks again then).
void install_headless_answers();

// The title screen and the tick loop report each frame they show; true when
// the run should end now (the frame limit was reached, or a replay that ran
// has stopped). The tick loop also reports its ticks.
bool headless_frame_shown(bool game_frame);
void headless_tick_ran();
// Set once an end was answered, so that the loops leave and quit the game.
bool headless_end_requested();
void note_title_shown();
void note_new_game();

// Takes the state the dump shows from the game as it was played, before
// quitting it releases the scripts and the party; the game loop takes it
// when it quits a game. Without it the dump shows the state at the end.
void take_headless_state_snapshot();
// Writes the state dump and the final shot, if asked for; the orderly end
// calls it while the pages still exist, before the graphics library closes.
void write_headless_outputs();

void reset_headless_state();
