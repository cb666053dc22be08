// Replaying a recorded .mvlkeys file into the replayed input.
#include "graphics/input/replay.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "core/filelayer.h"
#include "core/random.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/replay_private.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"

namespace {

constexpr char kMagic[] = "MAVERLINkeys";
// Twelve leaves out the literal's closing zero, which is not part of the file's header.
constexpr std::size_t kMagicSize = 12;
constexpr std::int32_t kVersion = 4;
constexpr std::int32_t kMaxPresses = 128;

// Progress through the open file. Suspending swaps active for paused and keeps the file, the tick
// and the pending record, so continuing goes on at the same place.
struct ReplayState {
  bool active = false;
  bool paused = false;
  std::string filename;
  int file = 0;  // file layer number; 0 while closed
  // Counted up before use, so the first apply_replayed_tick of a replay plays tick 0.
  std::int32_t tick = -1;
  std::int64_t record_position = 0;
  // -1 while no record is pending. Otherwise the record's tick and ms have been read and the file
  // stands at its press count, where apply_record goes on.
  std::int32_t next_tick = -1;
  std::int32_t next_ms = 55;
  std::int32_t last_tick = 0;
  std::int32_t total_ms = 0;
  std::int32_t position_ms = 0;
  std::int32_t repeat_count = 1;
  // Passes finished so far; the replay ends once it reaches repeat_count.
  std::int32_t repeat_index = 0;
};
ReplayState g_replay;
double g_speed = 1.0;
bool g_position_overlay = false;


// A short read counts as a failure, even if some bytes arrived.
bool read_bytes(void* out, std::size_t n) { return file_read(g_replay.file, out, n) == n; }

// A failed read leaves v as it was, so callers that ignore the result depend on the value they put
// in first.
bool read_u8(std::int32_t& v) {
  std::uint8_t b = 0;
  if (!read_bytes(&b, 1)) return false;
  v = b;
  return true;
}

bool read_i32(std::int32_t& v) {
  std::uint8_t b[4];
  if (!read_bytes(b, 4)) return false;
  // Built byte by byte, so the result does not depend on the host's byte order: 04 00 00 00 gives
  // 4. The shifts are done unsigned because a high top byte would reach the sign bit.
  v = std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                   std::uint32_t(b[3]) << 24);
  return true;
}

double read_f64() {
  // Zeroed first because the read's result is not checked; the value stays defined when the file
  // is too short.
  std::uint8_t b[8] = {};
  read_bytes(b, 8);
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; i--) bits = bits << 8 | b[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

bool skip(std::int64_t n) { return file_seek(g_replay.file, file_tell(g_replay.file) + n); }

bool at_end() { return file_eof(g_replay.file); }

// The length of the file in play time, read ahead from the current record
// and then returned to. Ticks without a record count with the length of the
// next record.
void measure_replay() {
  ReplayState& r = g_replay;
  std::int64_t start = file_tell(r.file);
  std::int64_t total = 0;
  std::int32_t previous = 0;
  while (!at_end()) {
    std::int32_t tick = 0, ms = 0, n = 0, len = 0;
    if (!read_i32(tick)) break;
    // Equal ticks are let through and add no time; only a step backwards stops the count.
    if (tick < previous) {
      debug_and_notify("Replay corrupt: tick " + std::to_string(tick) + " occurs after " + std::to_string(previous));
      break;
    }
    if (!read_u8(ms)) break;
    // Charges the whole gap since the previous record at this record's length: from tick 10 to
    // tick 13 at 55 ms adds 3 * 55 = 165. The product is 64-bit so that a large tick cannot
    // overflow it.
    total += (std::int64_t(tick) - previous) * ms;
    previous = tick;
    if (!read_u8(n)) break;
    if (n > kMaxPresses) {
      debug_and_notify("Replay corrupt: presses=" + std::to_string(n));
      break;
    }
    // Steps over two bytes for each press, then the text by its length byte. A failure keeps the
    // total reached so far.
    if (!skip(2 * n) || !read_u8(len) || !skip(len)) break;
  }
  r.total_ms = std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
  r.last_tick = previous;
  // Playing must start at the first record, where read_header had left the file.
  file_seek(r.file, start);
}

// False when the replay had to end.
bool read_header() {
  // Runs at the start of each pass and expects the file at position 0. On failure it has already
  // ended the replay, so callers just stop.
  ReplayState& r = g_replay;
  char magic[kMagicSize] = {};
  if (!read_bytes(magic, kMagicSize) || std::memcmp(magic, kMagic, kMagicSize) != 0) {
    end_input_replay("No MAVERLINkeys header in " + quoted(r.filename), ErrorLevel::ErrorLine);
    return false;
  }
  std::int32_t version = 0;
  // A failed read leaves version at 0, which the next test rejects.
  read_i32(version);
  if (version != kVersion) {
    end_input_replay("Unknown mvlkey version code " + std::to_string(version) + " in " + quoted(r.filename) +
                         ". Only know how to understand version 4",
                     ErrorLevel::ErrorLine);
    return false;
  }
  // Seeding again on each pass gives every repeat the same random numbers. It must come before
  // measure_replay, because the seed lies between the version and the first record.
  seed_random(read_f64());
  debug_at_errlvl(ErrorLevel::LogOnly, "Replaying keyboard input from: " + quoted(r.filename));
  measure_replay();
  // Only the first pass switches the overlay on, so a player who turned it off keeps it off
  // through the repeats.
  if (r.repeat_index == 0) set_position_overlay(true);
  return true;
}

void close_replay_file() {
  if (g_replay.file) file_close(g_replay.file);
  // Zero marks the file as closed and makes a second call harmless.
  g_replay.file = 0;
}

// Applies the pending record; false when the replay had to end.
bool apply_record(KEYBOARDSTATE& keyboard, InputState& input) {
  // The caller has read the record's tick and ms; this takes the rest, from the press count to the
  // end of the text. Keys not listed in the record keep the state they had.
  ReplayState& r = g_replay;
  r.position_ms += r.next_ms;
  input.elapsed_ms = r.next_ms;
  std::int32_t n = 0;
  read_u8(n);
  if (n > kMaxPresses) {
    end_input_replay("input replay tick " + std::to_string(r.next_tick) + " has invalid number of keypresses " +
                         std::to_string(n),
                     ErrorLevel::ErrorLine);
    return false;
  }
  for (std::int32_t i = 0; i < n; i++) {
    std::int32_t code = 0, state = 0;
    read_u8(code);
    read_u8(state);
    // A scancode byte above the keyboard's keys is a damaged file, never a key.
    if (code <= kMaxScancode) keyboard.keybits[std::size_t(code)] = state;
  }
  std::int32_t len = 0;
  read_u8(len);
  // The length is one byte, at most 255, so the text fits. A file that ends early gives the
  // shorter text that was read.
  std::array<char, 256> text;
  std::size_t got = file_read(r.file, text.data(), std::size_t(len));
  keyboard.text.assign(text.data(), got);
  return true;
}

}  // namespace

void begin_input_replay(const std::string& filename, std::int32_t repeat_count) {
  if (recording_input() || recording_paused()) {
    debug_at_errlvl(ErrorLevel::DebugLine, "Can't replay input because already recording input!");
    return;
  }
  // A replay still open is dropped here without a message; the fresh state also clears its pause,
  // counters and pending record.
  close_replay_file();
  g_replay = ReplayState{};
  g_replay.filename = filename;
  // Records overwrite only the keys they list, so keys left down by an earlier replay would
  // otherwise stay down.
  replayed_input().keyboard.keyboard_reset();
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    end_input_replay("Couldn't open " + filename, ErrorLevel::ErrorLine);
    return;
  }
  g_replay.file = fnum;
  // Set only after the open succeeded, so a failed open reports its message without the "STOP"
  // line.
  g_replay.active = true;
  g_replay.repeat_count = repeat_count;
  read_header();
}

void end_input_replay(const std::string& message, ErrorLevel level) {
  if (!message.empty()) {
    debug_at_errlvl(level, message);
    show_overlay_message(message, 3.0);
  }
  // A paused replay ends too, which replay_menu needs because it suspends before asking. The
  // counters stay as they were for replay_position.
  if (g_replay.active || g_replay.paused) {
    close_replay_file();
    g_replay.paused = false;
    g_replay.active = false;
    debug_at_errlvl(level, "STOP replaying input");
    set_speed_control(true);
  }
  g_speed = 1.0;
}

void apply_replayed_tick() {
  ReplayState& r = g_replay;
  InputState& input = replayed_input();
  KEYBOARDSTATE& keyboard = input.keyboard;
  r.tick++;
  for (;;) {
    // Tested before each record. A repeat_count of 1 ends after the first pass, and so does 0 or
    // less, since the index is raised before the comparison.
    if (at_end()) {
      r.repeat_index++;
      if (r.repeat_index >= r.repeat_count) {
        end_input_replay("The end of the playback file was reached.", ErrorLevel::LogOnly);
        return;
      }
      r.tick = -1;
      r.next_tick = -1;
      r.position_ms = 0;
      file_seek(r.file, 0);
      if (!read_header()) return;
    }
    if (r.next_tick == -1) {
      r.record_position = file_tell(r.file);
      // A record cut off by the end of the file ends the pass.
      if (!read_i32(r.next_tick) || !read_u8(r.next_ms)) {
        // The tick may have been read although the ms byte was missing, so the pending mark is put
        // back before the seek to the end.
        r.next_tick = -1;
        file_seek(r.file, file_length(r.file));
        continue;
      }
    }
    std::int32_t applied = r.next_tick;
    // A late record is still applied and the loop goes on to the next, so key states catch up.
    // Record 5 met at tick 7 is logged with (-2).
    if (r.tick > applied) {
      debug_at_errlvl(ErrorLevel::DebugLine, "input replay late for tick " + std::to_string(applied) + " (" +
                                                 std::to_string(std::int64_t(applied) - r.tick) + ")");
    } else if (r.tick < applied) {
      // A gap in the ticks is expected only while no key is down. The first held key is logged and
      // the replay goes on.
      for (std::int32_t key = 0; key <= kMaxScancode; key++) {
        if (keyboard.keybits[std::size_t(key)] != 0) {
          debug_at_errlvl(ErrorLevel::DebugLine, "bad recorded key input: key " + std::to_string(key) +
                                                     " is down, but expected tick " + std::to_string(r.tick) +
                                                     " is missing");
          break;
        }
      }
      input.elapsed_ms = 1;
      // Counts the gap at the pending record's length, as measure_replay does, so position and
      // total use the same measure.
      r.position_ms += r.next_ms;
      // Without this the last record's text would be typed again on each tick of the gap.
      keyboard.text.clear();
      return;
    }
    if (!apply_record(keyboard, input)) return;
    r.next_tick = -1;
    if (applied == r.tick) return;
  }
}

void suspend_input_replay() {
  if (!g_replay.active) return;
  g_replay.active = false;
  g_replay.paused = true;
}

void continue_input_replay() {
  if (!g_replay.paused) return;
  g_replay.active = true;
  g_replay.paused = false;
}

bool replaying_input() { return g_replay.active; }
bool replay_paused() { return g_replay.paused; }

double replay_speed() { return g_speed; }
// The limits are powers of two: from 1.0, three halvings reach 0.125 and nine doublings reach 512.
void set_replay_speed(double speed) { g_speed = std::clamp(speed, 0.125, 512.0); }

void show_overlay_message(const std::string& text, double seconds) {
  OverlayMessage& m = overlay_message();
  m.text = text;
  g_position_overlay = false;
  m.expiry = gfx_timer() + seconds;
}

bool position_overlay_shown() { return g_position_overlay; }
void set_position_overlay(bool on) { g_position_overlay = on; }

ReplayPosition replay_position() {
  const ReplayState& r = g_replay;
  return ReplayPosition{r.position_ms, r.total_ms, r.tick, r.last_tick, r.repeat_count, r.repeat_index};
}

void reset_replay_play_state() {
  // Must come before the state is replaced, or the open file's number would be lost.
  close_replay_file();
  g_replay = ReplayState{};
  g_speed = 1.0;
  g_position_overlay = false;
}
