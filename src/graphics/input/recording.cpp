// Recording the keyboard and the typed text of every tick into a .mvlkeys
// file. The file is written as its name + ".tmp" and renamed over the name
// when the recording ends, so a recording that fails half-way never costs
// the one that was there before.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/random.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/replay.h"
#include "graphics/input/replay_private.h"
#include "graphics/pages/timing.h"

namespace {

struct RecordingState {
  int file = 0;  // file layer number; 0 while closed
  bool active = false;
  bool paused = false;
  bool write_failed = false;
  std::int32_t tick = -1;
  std::string filename;
  KEYBOARDSTATE last_keyboard;  // the key states last written
  // The real keyboard as the pause found it. Kept apart from last_keyboard:
  // the tick's own changes before the pause are still to be written.
  KEYBOARDSTATE paused_keyboard;
};
RecordingState g_recording;

// What the last suspend_running_input suspended.
bool g_suspended_replay = false;
bool g_suspended_recording = false;

std::string temporary_name() { return g_recording.filename + ".tmp"; }

// One tick record at most: header, 128 pairs, text length, 255 text bytes.
using RecordBuffer = std::array<std::uint8_t, 6 + 2 * 128 + 1 + 255>;

void put_i32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; i++) at[i] = std::uint8_t(v >> (8 * i));
}

bool write_header(int fnum, double seed) {
  std::uint8_t header[24];
  std::memcpy(header, "MAVERLINkeys", 12);
  put_i32(header + 12, 4);
  std::uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  for (int i = 0; i < 8; i++) header[16 + i] = std::uint8_t(bits >> (8 * i));
  return file_write(fnum, header, sizeof header) == 0;
}

// Closes the file; the recording replaces the named file only when every
// write, the sync and the close worked.
bool close_recording_file() {
  RecordingState& r = g_recording;
  if (!r.file) return true;
  bool ok = !r.write_failed && file_sync(r.file);
  ok = file_close(r.file) == 0 && ok;
  r.file = 0;
  if (ok && renamefile(temporary_name(), r.filename)) return true;
  delete_file_if_present(temporary_name());
  return false;
}

void write_failed() {
  g_recording.write_failed = true;
  end_input_recording("Couldn't write to " + g_recording.filename, ErrorLevel::ErrorLine);
}

}  // namespace

void begin_input_recording(const std::string& filename) {
  RecordingState& r = g_recording;
  if (replaying_input() || replay_paused()) {
    debug_at_errlvl(ErrorLevel::DebugLine, "Can't record input because already replaying input!");
    return;
  }
  if (is_file(filename))
    debug_at_errlvl(ErrorLevel::DebugLine, "Replacing the input recording that already existed at " + quoted(filename));
  // A recording still running would lose its file number otherwise.
  if (r.active || r.paused) end_input_recording("", ErrorLevel::LogOnly);
  r.active = r.paused = r.write_failed = false;
  r.tick = -1;
  r.filename = filename;
  r.last_keyboard.keyboard_reset();
  int fnum = 0;
  if (OPENFILE(temporary_name(), FOR_BINARY | ACCESS_WRITE, fnum) != 0) {
    end_input_recording("Couldn't open " + filename, ErrorLevel::ErrorLine);
    return;
  }
  r.file = fnum;
  r.active = true;
  double seed = gfx_timer() * 1e9;
  if (!write_header(fnum, seed)) {
    write_failed();
    return;
  }
  seed_random(seed);
  debug_at_errlvl(ErrorLevel::LogOnly, "Recording keyboard input to: " + quoted(filename));
}

void end_input_recording(const std::string& message, ErrorLevel level) {
  RecordingState& r = g_recording;
  if (!message.empty()) {
    debug_at_errlvl(level, message);
    show_overlay_message(message, 3.0);
  }
  if (!r.active && !r.paused) return;
  r.active = r.paused = false;
  bool kept = close_recording_file();
  debug_at_errlvl(ErrorLevel::LogOnly, "STOP recording input");
  if (!kept && !r.write_failed) debug_at_errlvl(ErrorLevel::ErrorLine, "Couldn't write to " + r.filename);
}

void write_recorded_tick() {
  RecordingState& r = g_recording;
  const InputState& input = real_input();
  const KEYBOARDSTATE& keyboard = input.keyboard;
  r.tick++;
  RecordBuffer buf;
  std::size_t n = 0;
  bool any_down = false;
  for (std::int32_t key = 0; key <= kMaxScancode; key++) {
    std::int32_t state = keyboard.keybits[std::size_t(key)];
    if (state != 0) any_down = true;
    if (state == r.last_keyboard.keybits[std::size_t(key)]) continue;
    buf[6 + 2 * n] = std::uint8_t(key);
    buf[7 + 2 * n] = std::uint8_t(state);
    n++;
  }
  // The text byte counts at most 255.
  std::size_t len = std::min<std::size_t>(keyboard.text.size(), 255);
  if (n == 0 && !any_down && len == 0) return;
  put_i32(buf.data(), std::uint32_t(r.tick));
  buf[4] = std::uint8_t(input.elapsed_ms);
  buf[5] = std::uint8_t(n);
  buf[6 + 2 * n] = std::uint8_t(len);
  std::memcpy(buf.data() + 7 + 2 * n, keyboard.text.data(), len);
  if (file_write(r.file, buf.data(), 7 + 2 * n + len) != 0) {
    write_failed();
    return;
  }
  copy_keyboard_state(r.last_keyboard, keyboard);
}

void suspend_input_recording() {
  RecordingState& r = g_recording;
  if (!r.active) return;
  r.active = false;
  r.paused = true;
  copy_keyboard_state(r.paused_keyboard, real_input().keyboard);
}

void continue_input_recording() {
  RecordingState& r = g_recording;
  if (!r.paused) return;
  r.active = true;
  r.paused = false;
  copy_keyboard_state(real_input().keyboard, r.paused_keyboard);
}

bool recording_input() { return g_recording.active; }
bool recording_paused() { return g_recording.paused; }

void suspend_running_input() {
  g_suspended_replay = replaying_input();
  g_suspended_recording = recording_input();
  if (g_suspended_replay) suspend_input_replay();
  if (g_suspended_recording) suspend_input_recording();
}

void continue_suspended_input() {
  if (g_suspended_replay) continue_input_replay();
  if (g_suspended_recording) continue_input_recording();
  g_suspended_replay = g_suspended_recording = false;
}

void reset_recording_state() {
  RecordingState& r = g_recording;
  if (r.file) {
    file_close(r.file);
    delete_file_if_present(temporary_name());
  }
  r.file = 0;
  r.active = r.paused = r.write_failed = false;
  r.tick = -1;
  r.filename.clear();
  r.last_keyboard.keyboard_reset();
  g_suspended_replay = g_suspended_recording = false;
}
