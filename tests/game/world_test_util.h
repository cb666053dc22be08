// The fixture of the world's tests: the script fixture's game folder,
// temporary folder and message sink, with the world's floor at its start
// before and after each test.
#pragma once

#include "game/game_floor.h"
#include "script/run_test_util.h"

namespace worldtest {

struct WorldScope : scripttest::RunScope {
  WorldScope() { reset_game_floor_state(); }
  ~WorldScope() { reset_game_floor_state(); }
  // The game's palettes.bin with one master palette whose colour i is
  // (i, 255 - i, 7): never a grey, so a grey start palette tells when the
  // game's palette was put on screen.
  bool write_game_palette() const {
    testkit::Bytes pal;
    testkit::put_le16(pal, 4);
    testkit::put_le16(pal, 768);
    for (int i = 0; i < 256; i++) {
      pal.push_back(std::uint8_t(i));
      pal.push_back(std::uint8_t(255 - i));
      pal.push_back(7);
    }
    return testkit::write_file(file("palettes.bin"), pal);
  }
};

}  // namespace worldtest
