// What the files of the recording and replay module share.
#pragma once

#include <cstdint>

// Which of the two the last suspend_input(true) suspended.
void suspend_running_input();
void continue_suspended_input();

void reset_recording_state();
void reset_replay_play_state();

// The keyboard's highest scancode: recordings hold keys 0 .. 127.
constexpr std::int32_t kMaxScancode = 127;
