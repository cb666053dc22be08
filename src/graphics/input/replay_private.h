// What the files of the recording and replay module share.
#pragma once

#include <cstdint>
#include <string>

// The Pause key's pair: the second resumes what the first suspended.
void suspend_running_input();
void continue_suspended_input();

void reset_recording_state();
void reset_replay_play_state();

// The keyboard's highest scancode: recordings hold keys 0 .. 127.
constexpr std::int32_t kMaxScancode = 127;

inline std::string quoted(const std::string& s) { return "\"" + s + "\""; }
