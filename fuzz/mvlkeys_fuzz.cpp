// The replay on arbitrary bytes as a .mvlkeys file, played twice. Every tick
// must leave the replayed keyboard with 128 keys holding one byte each and
// at most 255 typed bytes, the position and the length never negative; the
// replay must end by itself, or still run after a long stretch only when
// the file names a tick that far away.
#include <cstdint>

#include "fuzz_files.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/replay.h"
#include "graphics/pages/gfxlibhooks.h"

namespace {

using fuzzfiles::check;

constexpr int kTicks = 4000;

// The largest tick number any 4-byte window of the input names after the
// header: a replay may wait for it.
std::int64_t farthest_tick(const std::uint8_t* data, std::size_t size) {
  std::int64_t far = 0;
  for (std::size_t i = 24; i + 4 <= size; i++) {
    std::int32_t t = std::int32_t(std::uint32_t(data[i]) | std::uint32_t(data[i + 1]) << 8 |
                                  std::uint32_t(data[i + 2]) << 16 | std::uint32_t(data[i + 3]) << 24);
    if (t > far) far = t;
  }
  return far;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  static bool installed = false;
  if (!installed) {
    install_replay_hooks();
    installed = true;
  }
  const std::string path = dir.file("input.mvlkeys");
  dir.write(path, data, size);

  begin_input_replay(path, 2);
  int ticks = 0;
  for (; ticks < kTicks && replaying_input(); ticks++) {
    apply_replayed_tick();
    const KEYBOARDSTATE& kb = replayed_input().keyboard;
    check(kb.keybits.size() == 128);
    for (std::int32_t v : kb.keybits) check(v >= 0 && v <= 255);
    check(kb.text.size() <= 255);
    ReplayPosition pos = replay_position();
    check(pos.position_ms >= 0 && pos.total_ms >= 0 && pos.repeat_index <= 2);
  }
  if (replaying_input()) check(farthest_tick(data, size) >= kTicks / 2 - 2);
  end_input_replay("", ErrorLevel::LogOnly);
  check(!replaying_input() && replay_speed() == 1.0);
  return 0;
}
